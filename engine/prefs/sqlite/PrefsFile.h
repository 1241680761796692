// The prefs file's format: its schema and version, reading every row (a bad row costs that
// row only), setting bad rows aside, and telling a damaged file from one that cannot be read now.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/sqlite/SqliteCalls.h"

namespace fizz::prefsfile {

// The format version written into new files. A newer file is read if its rows still read, and
// never written.
constexpr int kSchemaVersion = 1;
// Rows that could not be read are moved here (same file) so that nothing is thrown away.
constexpr const char* kSetAsideTable = "prefs_set_aside";

// Floats are stored as their 32 bits (an unsigned integer) so that every value, NaN and -0
// included, comes back exactly; SQLite's REAL would turn NaN into NULL.
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeString = "string";

struct BadRow {
    std::string shownKey;  // the key as text, or a note when it is not text
    std::string reason;
    // The row as stored, to move it aside untouched.
    sqlitecalls::OwnedValue key, type, value;
};

struct Contents {
    enum class Status {
        Read,         // every value that could be read is in `values` (see `badRows`)
        Empty,        // an empty database (such as a zero-byte file): nothing to lose
        Damaged,      // the file itself is broken or is not a prefs file
        Unavailable,  // the file could not be read now (I/O, permission, lock): try again later
    };
    Status status = Status::Unavailable;
    std::string reason;  // why, for Damaged and Unavailable
    int code = SQLITE_OK;
    int64_t version = 0;
    std::map<std::string, PrefsValue> values;
    std::vector<BadRow> badRows;
    int64_t setAsideRows = 0;  // rows kept aside by an earlier load
    bool Newer() const { return version > kSchemaVersion; }
};

// Reads the whole file through `db`; writes nothing. `fullCheck` runs the full integrity check
// instead of the quick one.
Contents Read(sqlite3* db, bool fullCheck = false);

// Opens `path` read-only and reads it, writing nothing; in a read-only folder, where SQLite
// cannot make the log's shared memory, a file without a log is read as immutable. `db` stays
// open (when it could be) for further reads.
Contents ReadOnlyFile(const std::string& path, sqlitecalls::Connection& db, const char* vfs = nullptr,
                      bool fullCheck = false);

// Writes the schema and version into an empty database, in one transaction.
int CreateSchema(sqlite3* db);

// Moves the bad rows into the set-aside table (created when missing), in one transaction.
int SetAside(sqlite3* db, const std::vector<BadRow>& rows, std::string& reason);

// True when both hold the same keys with the same types and bits.
bool SameValues(const std::map<std::string, PrefsValue>& a, const std::map<std::string, PrefsValue>& b);

}  // namespace fizz::prefsfile
