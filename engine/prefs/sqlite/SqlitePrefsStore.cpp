// The durable prefs store on SQLite: opening (and moving unreadable files aside), loading,
// and the per-frame commit. Also the default prefs location.
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Console.h"

namespace fizz {

namespace fs = std::filesystem;

namespace {

// Only another running copy of the game holds the file; waiting longer would stall a frame.
constexpr int kBusyTimeoutMs = 200;

// Floats are stored as their 32 bits (an unsigned integer) so that every value, NaN and -0
// included, comes back exactly; SQLite's REAL would turn NaN into NULL.
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeString = "string";

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string Describe(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int Prepare(sqlite3* db, const char* sql, Statement& out, unsigned flags = 0) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    out.reset(raw);
    return rc;
}

// Runs one constant statement to its end; `firstText` receives the first column of its first row.
int RunConstant(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    Statement stmt;
    int rc = Prepare(db, sql, stmt);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (first && firstText != nullptr) {
            const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
            *firstText = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int RunConstantInt(sqlite3* db, const char* sql, int64_t& value) {
    Statement stmt;
    int rc = Prepare(db, sql, stmt);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    value = sqlite3_column_int64(stmt.get(), 0);
    return SQLITE_OK;
}

std::string ColumnString(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text != nullptr ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// Turns one stored row into a value; false (with the reason) when the row makes no sense.
bool ReadRow(sqlite3_stmt* stmt, std::string& key, PrefsValue& value, std::string& reason) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
        reason = "a row has a key that is not text";
        return false;
    }
    key = ColumnString(stmt, 0);
    const std::string type =
        sqlite3_column_type(stmt, 1) == SQLITE_TEXT ? ColumnString(stmt, 1) : std::string("?");
    const int storage = sqlite3_column_type(stmt, 2);
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (v >= INT32_MIN && v <= INT32_MAX) {
            value = static_cast<int32_t>(v);
            return true;
        }
    } else if (type == kTypeFloat && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (v >= 0 && v <= static_cast<sqlite3_int64>(UINT32_MAX)) {
            const auto bits = static_cast<uint32_t>(v);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            value = f;
            return true;
        }
    } else if (type == kTypeString && storage == SQLITE_TEXT) {
        value = ColumnString(stmt, 2);
        return true;
    }
    reason = fmt::format("the row of key '{}' (type '{}') holds a value that cannot be read", key, type);
    return false;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

const char* const kSidecars[] = {"-wal", "-shm"};

}  // namespace

std::string DefaultPrefsPath() {
    const auto usable = [](const char* dir) {
        return dir != nullptr && *dir != '\0' && fs::path(dir).is_absolute();
    };
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (usable(dataHome)) return (fs::path(dataHome) / "fizzwright" / "prefs.sqlite").string();
    const char* home = std::getenv("HOME");
    if (usable(home)) {
        return (fs::path(home) / ".local" / "share" / "fizzwright" / "prefs.sqlite").string();
    }
    return {};
}

SqlitePrefsStore::SqlitePrefsStore(const std::string& path, Console& console) : console_(&console) {
    if (path.empty()) {
        console_->Log("Prefs: no file was named; saved values are kept in memory only and lost on exit.");
        return;
    }
    // An absolute path also keeps SQLite from reading a name such as ":memory:" or "file:..."
    // as anything but a file.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    path_ = ec ? path : absolute.lexically_normal().string();

    if (Exists(path_)) {
        if (!fs::is_regular_file(path_, ec)) {
            console_->Log(fmt::format(
                "Prefs path {} is not a file; saved values are kept in memory only and lost on exit.",
                path_));
            return;
        }
        std::string reason;
        switch (LoadExisting(reason)) {
            case LoadOutcome::Loaded:
                return;
            case LoadOutcome::NotWritable:
                CloseDb();
                console_->Log(fmt::format(
                    "Prefs file {} cannot be written ({}); its values were loaded but changes are kept "
                    "in memory only and lost on exit.",
                    path_, reason));
                return;
            case LoadOutcome::InUse:
                CloseDb();
                console_->Log(fmt::format(
                    "Prefs file {} is in use by another process ({}); it was left untouched and saved "
                    "values are kept in memory only.",
                    path_, reason));
                return;
            case LoadOutcome::Unreadable: {
                CloseDb();
                std::string moveFailure;
                if (!MoveAside(moveFailure)) {
                    console_->Log(fmt::format(
                        "Prefs file {} could not be read ({}) and could not be moved aside ({}); it was "
                        "left untouched and saved values are kept in memory only.",
                        path_, reason, moveFailure));
                    return;
                }
                console_->Log(fmt::format(
                    "Prefs file {} could not be read ({}); it was moved to {} and play starts with "
                    "empty prefs.",
                    path_, reason, movedAsidePath_));
                break;
            }
        }
    }

    std::string reason;
    if (!CreateNew(reason)) {
        CloseDb();
        console_->Log(fmt::format(
            "Prefs file {} could not be created ({}); saved values are kept in memory only and lost "
            "on exit.",
            path_, reason));
    }
}

SqlitePrefsStore::~SqlitePrefsStore() {
    Commit();
    CloseDb();
}

SqlitePrefsStore::LoadOutcome SqlitePrefsStore::LoadExisting(std::string& reason) {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    const auto fail = [&](int code, std::string why) {
        reason = std::move(why);
        return IsBusy(code) ? LoadOutcome::InUse : LoadOutcome::Unreadable;
    };
    if (rc != SQLITE_OK) return fail(rc, Describe(db_, rc));
    // Until the file has proved readable nothing may change it, and closing the last
    // connection would otherwise fold a write-ahead log back into the main file.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    std::string check;
    rc = RunConstant(db_, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return fail(rc, Describe(db_, rc));
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + check);

    int64_t version = 0;
    rc = RunConstantInt(db_, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return fail(rc, Describe(db_, rc));
    if (version == 0) {
        int64_t objects = 0;
        rc = RunConstantInt(db_, "SELECT count(*) FROM sqlite_schema", objects);
        if (rc != SQLITE_OK) return fail(rc, Describe(db_, rc));
        if (objects != 0) return fail(SQLITE_ERROR, "it is an SQLite file without a prefs schema");
        // An empty database (such as a zero-byte file) holds nothing to lose: make it ours.
        if (!PrepareWriting(reason)) return LoadOutcome::NotWritable;
        if (!CreateSchema(reason)) return LoadOutcome::NotWritable;
        if (!PrepareStatements(reason)) return LoadOutcome::NotWritable;
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return LoadOutcome::Loaded;
    }
    if (version > kSchemaVersion) {
        return fail(SQLITE_ERROR, fmt::format("its schema version {} is newer than this build reads ({})",
                                              version, kSchemaVersion));
    }
    if (version != kSchemaVersion) {
        return fail(SQLITE_ERROR, fmt::format("unknown schema version {}", version));
    }

    Statement select;
    rc = Prepare(db_, "SELECT key, type, value FROM prefs", select);
    if (rc != SQLITE_OK) {
        return fail(rc, fmt::format("its prefs table is missing or malformed: {}", Describe(db_, rc)));
    }
    std::map<std::string, PrefsValue> loaded;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key;
        PrefsValue value;
        if (!ReadRow(select.get(), key, value, reason)) return LoadOutcome::Unreadable;
        loaded.emplace(std::move(key), std::move(value));
    }
    if (rc != SQLITE_DONE) return fail(rc, Describe(db_, rc));
    select.reset();

    // Everything is read: from here on a failure means the file cannot be written, not that
    // it is broken, so its values stay in play.
    values_ = std::move(loaded);
    if (!PrepareWriting(reason) || !PrepareStatements(reason)) {
        return IsBusy(sqlite3_errcode(db_)) ? LoadOutcome::InUse : LoadOutcome::NotWritable;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return LoadOutcome::Loaded;
}

bool SqlitePrefsStore::CreateNew(std::string& reason) {
    std::error_code ec;
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        reason = fmt::format("cannot create folder {}: {}", parent.string(), ec.message());
        return false;
    }
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return PrepareWriting(reason) && CreateSchema(reason) && PrepareStatements(reason);
}

bool SqlitePrefsStore::PrepareWriting(std::string& reason) {
    if (sqlite3_db_readonly(db_, "main") == 1) {
        reason = "the file is read-only";
        return false;
    }
    std::string mode;
    int rc = RunConstant(db_, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return false;
    }
    if (mode != "wal") {
        reason = fmt::format("it cannot use a write-ahead log (journal mode stays '{}')", mode);
        return false;
    }
    // In WAL mode NORMAL loses no committed change when the process dies; only a power cut may
    // drop the last commits, and it never corrupts the file. FULL would sync every frame.
    rc = RunConstant(db_, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return false;
    }
    return true;
}

bool SqlitePrefsStore::CreateSchema(std::string& reason) {
    // One transaction, so that a file either has the whole schema and its version or neither.
    const char* const steps[] = {
        "BEGIN IMMEDIATE",
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) "
        "WITHOUT ROWID",
        "PRAGMA user_version = 1",
        "COMMIT",
    };
    static_assert(kSchemaVersion == 1, "the schema steps write version 1");
    for (const char* sql : steps) {
        const int rc = RunConstant(db_, sql);
        if (rc != SQLITE_OK) {
            reason = Describe(db_, rc);
            if (sqlite3_get_autocommit(db_) == 0) RunConstant(db_, "ROLLBACK");
            return false;
        }
    }
    return true;
}

bool SqlitePrefsStore::PrepareStatements(std::string& reason) {
    struct Entry {
        const char* sql;
        sqlite3_stmt** out;
    };
    const Entry entries[] = {
        {"BEGIN IMMEDIATE", &begin_},
        {"COMMIT", &commit_},
        {"ROLLBACK", &rollback_},
        {"INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", &upsert_},
        {"DELETE FROM prefs WHERE key = ?1", &erase_},
    };
    for (const Entry& e : entries) {
        const int rc = sqlite3_prepare_v3(db_, e.sql, -1, SQLITE_PREPARE_PERSISTENT, e.out, nullptr);
        if (rc != SQLITE_OK) {
            reason = Describe(db_, rc);
            return false;
        }
    }
    return true;
}

bool SqlitePrefsStore::MoveAside(std::string& reason) {
    const std::string stem = path_ + ".corrupt-" + UtcStamp();
    std::string target = stem;
    const auto taken = [](const std::string& name) {
        if (Exists(name)) return true;
        for (const char* s : kSidecars) {
            if (Exists(name + s)) return true;
        }
        return false;
    };
    for (int counter = 1; taken(target); ++counter) target = fmt::format("{}-{}", stem, counter);

    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    movedAsidePath_ = target;
    // A log left behind would be replayed into the new file, so it must go with its file.
    for (const char* s : kSidecars) {
        if (!Exists(path_ + s)) continue;
        fs::rename(path_ + s, target + s, ec);
        if (ec) {
            reason = fmt::format("the file went to {} but its {} file could not follow: {}", target, s + 1,
                                 ec.message());
            return false;
        }
    }
    return true;
}

void SqlitePrefsStore::CloseDb() {
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &erase_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    // Every statement is finalized, so the close cannot be refused.
    sqlite3_close(db_);
    db_ = nullptr;
}

void SqlitePrefsStore::OnChanged(const std::string& key) {
    if (db_ == nullptr) return;
    auto& entry = *queuedFlags_.try_emplace(key, false).first;
    if (entry.second) return;
    entry.second = true;
    queue_.push_back(&entry);
}

void SqlitePrefsStore::Commit() {
    if (queue_.empty()) return;
    assert(db_ != nullptr);

    const auto run = [this](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    const auto bindText = [](sqlite3_stmt* stmt, int index, const std::string& text) {
        assert(text.size() <= static_cast<size_t>(INT_MAX));
        return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    };

    int rc = run(begin_);
    for (size_t i = 0; rc == SQLITE_OK && i < queue_.size(); ++i) {
        const std::string& key = queue_[i]->first;
        const auto it = values_.find(key);
        if (it == values_.end()) {
            rc = bindText(erase_, 1, key);
            if (rc == SQLITE_OK) rc = run(erase_);
            continue;
        }
        rc = bindText(upsert_, 1, key);
        if (rc != SQLITE_OK) break;
        if (const auto* v = std::get_if<int32_t>(&it->second)) {
            sqlite3_bind_text(upsert_, 2, kTypeInt, -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *v);
        } else if (const auto* f = std::get_if<float>(&it->second)) {
            uint32_t bits;
            std::memcpy(&bits, f, sizeof bits);
            sqlite3_bind_text(upsert_, 2, kTypeFloat, -1, SQLITE_STATIC);
            sqlite3_bind_int64(upsert_, 3, static_cast<sqlite3_int64>(bits));
        } else {
            sqlite3_bind_text(upsert_, 2, kTypeString, -1, SQLITE_STATIC);
            rc = bindText(upsert_, 3, std::get<std::string>(it->second));
            if (rc != SQLITE_OK) {
                sqlite3_clear_bindings(upsert_);
                break;
            }
        }
        rc = run(upsert_);
    }
    if (rc == SQLITE_OK) rc = run(commit_);

    if (rc != SQLITE_OK) {
        const std::string why = Describe(db_, rc);
        if (sqlite3_get_autocommit(db_) == 0) run(rollback_);
        // Every frame retries; one line per run of failures is enough to tell what happened.
        if (!reportedCommitFailure_) {
            console_->Log(fmt::format(
                "Prefs file {} could not be saved ({}); the changes stay queued and are retried at "
                "the next commit.",
                path_, why));
            reportedCommitFailure_ = true;
        }
        return;
    }
    reportedCommitFailure_ = false;
    for (auto* entry : queue_) entry->second = false;
    queue_.clear();
}

}  // namespace fizz
