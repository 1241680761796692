// Test helpers for the durable store: files made byte by byte or through plain SQLite, and a
// fixture with a fresh folder and a console that keeps its lines.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Console.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

namespace fizz::prefstest {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it is, without newline translation. A file that can't be opened
// gives an empty string, the same as an empty file.
inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content, so nothing of a longer earlier file is left behind the new bytes.
inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The seed is fixed, so each call gives the same 8192 bytes and a test can compare a file with a
// second call. The unsigned arithmetic wraps at 32 bits by design, and the top byte is taken
// because the low bits of such a generator repeat after short periods.
inline std::string Garbage() {
    std::string bytes;
    uint32_t x = 12345;
    for (int i = 0; i < 8192; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(x >> 24));
    }
    return bytes;
}

// Builds files the store did not write, through plain SQLite.
inline void RunSql(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only, not from the calling test, and it compiles
    // only in a function returning void.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

inline std::string PragmaText(const fs::path& path, const char* pragma) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // The column's text belongs to the statement, so it has to be copied into the result
        // before this call.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

constexpr const char* kPrefsTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) "
    "WITHOUT ROWID;";

class SqlitePrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, which is why the name is a writable
        // string. Each test thus works in a folder of its own. Stores held in a test's local
        // variables are closed before TearDown deletes that folder.
        std::string name = (fs::temp_directory_path() / "fizz-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
        path_ = dir_ / "prefs.sqlite";
        console_.AddSink(capture_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<SqlitePrefsStore> Open(const fs::path& path, SqlitePrefsOptions options = {}) {
        return std::make_unique<SqlitePrefsStore>(path.string(), console_, options);
    }
    std::unique_ptr<SqlitePrefsStore> Open() { return Open(path_); }

    fs::path dir_;
    fs::path path_;
    Console console_;
    std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
};

}  // namespace fizz::prefstest
