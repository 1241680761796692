// Small wrappers over SQLite's C calls that every part of the durable store uses, and the one
// rule that tells a damaged file from one that cannot be read right now.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

namespace fizz::sqlitecalls {

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ValueDeleter {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using OwnedValue = std::unique_ptr<sqlite3_value, ValueDeleter>;

// A connection that closes itself; every statement must be finalized first.
struct ConnectionDeleter {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

std::string Describe(sqlite3* db, int rc);
bool IsBusy(int rc);
// Only these codes say the bytes themselves are wrong. Everything else (an I/O error, a full
// disk, a refused permission, a read-only folder, a lock) says the file cannot be reached now,
// and such a file must be left exactly as it is.
bool IsDamage(int rc);

int Prepare(sqlite3* db, const char* sql, Statement& out, unsigned flags = 0);
// Runs one constant statement to its end; `firstText` receives the first column of its first row.
int RunConstant(sqlite3* db, const char* sql, std::string* firstText = nullptr);
int RunConstantInt(sqlite3* db, const char* sql, int64_t& value);
std::string ColumnString(sqlite3_stmt* stmt, int column);

// Opens `path` as a plain file name (never as a URI or ":memory:"); the connection is returned
// even when the open failed, so its message can be read.
int Open(const std::string& path, int flags, Connection& out, const char* vfs = nullptr);
// Opens `path` read-only as a file nobody changes while it is open: no lock, no shared memory,
// and its write-ahead log is not read. Only for a file whose log is absent or empty and whose
// folder is read-only (so nobody can be writing it), where SQLite cannot open it otherwise.
int OpenImmutable(const std::string& path, Connection& out, const char* vfs = nullptr);

}  // namespace fizz::sqlitecalls
