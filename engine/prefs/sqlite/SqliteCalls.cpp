// Small wrappers over SQLite's C calls shared by the durable store, its backups and its tools.
#include "engine/prefs/sqlite/SqliteCalls.h"

#include <fmt/format.h>

namespace fizz::sqlitecalls {

// Wraps SQLite's C calls so that handles land in owning pointers and results come back as plain
// codes. Both open functions switch on extended result codes, which is why the classifiers cut a
// code down to its low byte before comparing. Describe uses the connection's detailed message only
// while its last error is still `rc`, so it must be called before another call on that connection.
std::string Describe(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_extended_errcode(db) == rc) return sqlite3_errmsg(db);
    if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

bool IsBusy(int rc) {
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
    // SQLITE_BUSY.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

int Prepare(sqlite3* db, const char* sql, Statement& out, unsigned flags) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    out.reset(raw);
    return rc;
}

int RunConstant(sqlite3* db, const char* sql, std::string* firstText) {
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
    // A statement without a row leaves `value` unset, so it must not return success.
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    value = sqlite3_column_int64(stmt.get(), 0);
    return SQLITE_OK;
}

std::string ColumnString(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The byte count is asked for after the text, since fetching the text may convert the value.
    // Using it keeps embedded zero bytes.
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text != nullptr ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

int Open(const std::string& path, int flags, Connection& out, const char* vfs) {
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_URI a name is always a file name; the callers pass absolute paths, so
    // ":memory:" cannot be meant either.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags & ~SQLITE_OPEN_URI, vfs);
    out.reset(raw);
    if (raw != nullptr) sqlite3_extended_result_codes(raw, 1);
    return rc;
}

int OpenImmutable(const std::string& path, Connection& out, const char* vfs) {
    // A URI, with every byte that could mean something in one escaped.
    std::string uri = "file:";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        // For example, "/my saves/50%.db" becomes "file:/my%20saves/50%25.db?immutable=1". An
        // unescaped '?' or '#' would cut the path short.
        uri += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    }
    uri += "?immutable=1";
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
    out.reset(raw);
    if (raw != nullptr) sqlite3_extended_result_codes(raw, 1);
    return rc;
}

}  // namespace fizz::sqlitecalls
