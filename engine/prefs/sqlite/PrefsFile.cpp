// Reading and shaping the prefs file: the checks that tell damage from a file that cannot be
// read now, one row at a time, and the set-aside table for rows that make no sense.
#include "engine/prefs/sqlite/PrefsFile.h"

#include <fmt/format.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fizz::prefsfile {

using namespace sqlitecalls;
namespace fs = std::filesystem;

namespace {

// Turns a prefs database into a Contents, checking in order the file's integrity, its schema
// version and then each row, so that each stage can rely on the one before. Failures are split
// into Damaged, where the content is wrong, and Unavailable, where it cannot be read now. Rows
// that do not decode are collected with copies of their columns, the form SetAside takes to move
// them into a second table. ReadOnlyFile wraps the same Read with opening rules that leave the
// file untouched.
std::string ShownKey(sqlite3_stmt* stmt) {
    switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_TEXT:
            return ColumnString(stmt, 0);
        case SQLITE_NULL:
            return "(no key)";
        default:
            return fmt::format("(key {})", ColumnString(stmt, 0));
    }
}

// Turns one stored row into a value; false (with the reason) when the row makes no sense.
bool ReadRow(sqlite3_stmt* stmt, std::string& key, PrefsValue& value, std::string& reason) {
    // SQLite keeps a type with each value rather than each column, so all three columns are tested
    // before use.
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
        reason = "its key is not text";
        return false;
    }
    key = ColumnString(stmt, 0);
    // A type column that is not text is treated as "?", which matches no known type and so ends in
    // the unknown-type branch below.
    const bool typed = sqlite3_column_type(stmt, 1) == SQLITE_TEXT;
    const std::string type = typed ? ColumnString(stmt, 1) : std::string("?");
    const int storage = sqlite3_column_type(stmt, 2);
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        // An integer outside 32 bits falls through to the "does not fit" reason at the end.
        if (v >= INT32_MIN && v <= INT32_MAX) {
            value = static_cast<int32_t>(v);
            return true;
        }
    } else if (type == kTypeFloat && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        // A float is stored as its 32 bits read as an unsigned integer: 1065353216 is 0x3F800000,
        // which is 1.0f. Copying the bits brings back the same float, NaN and negative zero
        // included.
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
    } else if (type != kTypeInt && type != kTypeFloat && type != kTypeString) {
        reason = fmt::format("its type '{}' is unknown", type);
        return false;
    }
    reason = fmt::format("its value ({}) does not fit the type '{}'", ColumnString(stmt, 2), type);
    return false;
}

// Drops rows gathered so far, so a failed result never carries part of a save, but keeps the
// version already read.
Contents Fail(Contents c, Contents::Status status, int code, std::string reason) {
    c.status = status;
    c.code = code;
    c.reason = std::move(reason);
    c.values.clear();
    c.badRows.clear();
    return c;
}

// A failed call: damage when SQLite says the bytes are wrong, otherwise "cannot read now".
Contents FailCall(Contents c, sqlite3* db, int rc) {
    return Fail(std::move(c), IsDamage(rc) ? Contents::Status::Damaged : Contents::Status::Unavailable, rc,
                Describe(db, rc));
}

// False has two meanings, told apart by rc: SQLITE_OK when the table is absent, an error code when
// the query failed. Callers must look at rc as well.
bool HasTable(sqlite3* db, const char* name, int& rc) {
    Statement stmt;
    rc = Prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", stmt);
    if (rc != SQLITE_OK) return false;
    sqlite3_bind_text(stmt.get(), 1, name, -1, SQLITE_STATIC);
    rc = sqlite3_step(stmt.get());
    const bool found = rc == SQLITE_ROW;
    rc = (rc == SQLITE_ROW || rc == SQLITE_DONE) ? SQLITE_OK : rc;
    return found;
}

}  // namespace

Contents Read(sqlite3* db, bool fullCheck) {
    Contents c;
    std::string check;
    // quick_check is the faster of the two because it does not compare indexes with their tables.
    // Either one yields the single text "ok" when it finds nothing.
    int rc = RunConstant(db, fullCheck ? "PRAGMA integrity_check" : "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return FailCall(std::move(c), db, rc);
    if (check != "ok") return Fail(std::move(c), Contents::Status::Damaged, SQLITE_CORRUPT, "integrity check: " + check);

    rc = RunConstantInt(db, "PRAGMA user_version", c.version);
    if (rc != SQLITE_OK) return FailCall(std::move(c), db, rc);
    // SQLite gives a new file user_version 0, so 0 with no schema objects is a fresh file ready
    // for CreateSchema, while 0 with tables in it belongs to something else.
    if (c.version == 0) {
        int64_t objects = 0;
        rc = RunConstantInt(db, "SELECT count(*) FROM sqlite_schema", objects);
        if (rc != SQLITE_OK) return FailCall(std::move(c), db, rc);
        if (objects != 0) {
            return Fail(std::move(c), Contents::Status::Damaged, SQLITE_ERROR,
                        "it is an SQLite file without a prefs schema");
        }
        c.status = Contents::Status::Empty;
        return c;
    }
    if (c.version < 0) {
        return Fail(std::move(c), Contents::Status::Damaged, SQLITE_ERROR,
                    fmt::format("unknown schema version {}", c.version));
    }

    Statement select;
    rc = Prepare(db, "SELECT key, type, value FROM prefs", select);
    if (rc != SQLITE_OK) {
        // A missing table or column is a shape this build cannot read; a lock or an I/O error
        // while preparing is not damage.
        if (!IsDamage(rc) && (rc & 0xff) != SQLITE_ERROR) return FailCall(std::move(c), db, rc);
        // A newer version may have changed the table: that is not damage, and the file is the
        // player's save as that version left it.
        if (c.Newer()) {
            return Fail(std::move(c), Contents::Status::Unavailable, rc,
                        fmt::format("it was written by a newer version of the game (format {}) in a shape this "
                                    "build cannot read",
                                    c.version));
        }
        return Fail(std::move(c), Contents::Status::Damaged, rc,
                    fmt::format("its prefs table is missing or malformed: {}", Describe(db, rc)));
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key;
        PrefsValue value;
        std::string reason;
        if (ReadRow(select.get(), key, value, reason)) {
            c.values.insert_or_assign(std::move(key), std::move(value));
            continue;
        }
        BadRow bad;
        bad.shownKey = ShownKey(select.get());
        bad.reason = std::move(reason);
        // Column values last only until the next step, so each is duplicated to outlive the loop.
        bad.key.reset(sqlite3_value_dup(sqlite3_column_value(select.get(), 0)));
        bad.type.reset(sqlite3_value_dup(sqlite3_column_value(select.get(), 1)));
        bad.value.reset(sqlite3_value_dup(sqlite3_column_value(select.get(), 2)));
        // An SQL NULL still duplicates to a non-null object, so a null pointer here means that
        // memory ran out; the file is not to blame, hence Unavailable.
        if (!bad.key || !bad.type || !bad.value) return Fail(std::move(c), Contents::Status::Unavailable, SQLITE_NOMEM, "out of memory");
        c.badRows.push_back(std::move(bad));
    }
    // The loop ends on any code but SQLITE_ROW. Only SQLITE_DONE means every row was seen; after
    // another code the values would be an incomplete save.
    if (rc != SQLITE_DONE) return FailCall(std::move(c), db, rc);
    select.reset();

    if (HasTable(db, kSetAsideTable, rc)) {
        RunConstantInt(db, "SELECT count(*) FROM prefs_set_aside", c.setAsideRows);
    }
    if (rc != SQLITE_OK) return FailCall(std::move(c), db, rc);
    c.status = Contents::Status::Read;
    return c;
}

Contents ReadOnlyFile(const std::string& path, Connection& db, const char* vfs, bool fullCheck) {
    const auto attempt = [&](bool immutable) {
        const int rc = immutable ? OpenImmutable(path, db, vfs) : Open(path, SQLITE_OPEN_READONLY, db, vfs);
        if (rc != SQLITE_OK) {
            Contents c;
            c.status = IsDamage(rc) ? Contents::Status::Damaged : Contents::Status::Unavailable;
            c.code = rc;
            c.reason = Describe(db.get(), rc);
            return c;
        }
        // A reader never folds the log into the file, even as the last connection.
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Waits up to 200 ms for another connection's lock before giving up as busy.
        sqlite3_busy_timeout(db.get(), 200);
        return Read(db.get(), fullCheck);
    };
    Contents c = attempt(false);
    // The low byte of an extended result code is the primary code, so every variant of "cannot
    // open" matches. One cause is a database in write-ahead mode in a folder where its helper
    // files cannot be created; opening it as immutable avoids the need for them.
    if (c.status != Contents::Status::Unavailable || (c.code & 0xff) != SQLITE_CANTOPEN) return c;
    std::error_code ec;
    const auto logSize = fs::file_size(path + "-wal", ec);
    if (!ec && logSize > 0) return c;  // its log holds commits that an immutable read would miss
    // In a writable folder the helper files could have been created, so the failure has another
    // cause and the first result stands.
    if (access(fs::path(path).parent_path().c_str(), W_OK) == 0) return c;
    Contents immutable = attempt(true);
    // If the second attempt is no better, the first error is the one worth reporting.
    if (immutable.status == Contents::Status::Unavailable) return c;
    return immutable;
}

int CreateSchema(sqlite3* db) {
    // The table and the version number are committed together. If the process stops midway, the
    // file still has version 0 and no objects, which Read reports as Empty, so creation can be
    // tried again.
    const char* const steps[] = {
        "BEGIN IMMEDIATE",
        ("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) "
         "WITHOUT ROWID"),
        "PRAGMA user_version = 1",
        "COMMIT",
    };
    static_assert(kSchemaVersion == 1, "the schema steps write version 1");
    for (const char* sql : steps) {
        const int rc = RunConstant(db, sql);
        if (rc != SQLITE_OK) {
            // Autocommit is off only while a transaction is open. A failed BEGIN opens none, and
            // some errors make SQLite roll back by itself; a ROLLBACK would then be an error.
            if (sqlite3_get_autocommit(db) == 0) RunConstant(db, "ROLLBACK");
            return rc;
        }
    }
    return SQLITE_OK;
}

// Moves the rows into prefs_set_aside in one transaction, so a failure at any step leaves them in
// prefs, neither lost nor stored twice. With no rows it does not touch the database, not even to
// create the table.
int SetAside(sqlite3* db, const std::vector<BadRow>& rows, std::string& reason) {
    if (rows.empty()) return SQLITE_OK;
    const std::time_t now = std::time(nullptr);
    const auto fail = [&](int rc) {
        // Described before the ROLLBACK, which would replace the connection's error message with
        // its own.
        reason = Describe(db, rc);
        if (sqlite3_get_autocommit(db) == 0) RunConstant(db, "ROLLBACK");
        return rc;
    };
    int rc = RunConstant(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fail(rc);
    rc = RunConstant(db,
                     "CREATE TABLE IF NOT EXISTS prefs_set_aside "
                     "(key, type, value, reason TEXT, set_aside_at INTEGER)");
    if (rc != SQLITE_OK) return fail(rc);
    Statement insert, erase;
    rc = Prepare(db, "INSERT INTO prefs_set_aside VALUES (?1, ?2, ?3, ?4, ?5)", insert);
    if (rc != SQLITE_OK) return fail(rc);
    // IS rather than =, so that a NULL key or type matches too.
    rc = Prepare(db, "DELETE FROM prefs WHERE key IS ?1 AND type IS ?2 AND value IS ?3", erase);
    if (rc != SQLITE_OK) return fail(rc);
    for (const BadRow& row : rows) {
        // Parameters 1 to 3 mean key, type and value in both statements, so one loop binds both;
        // only the insert also takes the reason and the time.
        for (sqlite3_stmt* s : {insert.get(), erase.get()}) {
            sqlite3_bind_value(s, 1, row.key.get());
            sqlite3_bind_value(s, 2, row.type.get());
            sqlite3_bind_value(s, 3, row.value.get());
        }
        sqlite3_bind_text(insert.get(), 4, row.reason.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.get(), 5, static_cast<sqlite3_int64>(now));
        // The copy is inserted before the original is deleted. Each statement is reset straight
        // after its step so that it can be bound again for the next row, with the step's own code
        // kept in rc.
        for (sqlite3_stmt* s : {insert.get(), erase.get()}) {
            rc = sqlite3_step(s);
            sqlite3_reset(s);
            if (rc != SQLITE_DONE) return fail(rc);
        }
    }
    rc = RunConstant(db, "COMMIT");
    if (rc != SQLITE_OK) return fail(rc);
    return SQLITE_OK;
}

// Both maps are sorted by key and equal in size, so walking them in step compares matching
// entries. The type counts too: int 1 and float 1 differ.
bool SameValues(const std::map<std::string, PrefsValue>& a, const std::map<std::string, PrefsValue>& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
        if (const auto* f = std::get_if<float>(&ia->second)) {
            // Compared by bits, so a NaN equals an identical NaN, which == would deny, and 0.0
            // differs from -0.0, which == would call equal.
            if (std::memcmp(f, &std::get<float>(ib->second), sizeof(float)) != 0) return false;
        } else if (ia->second != ib->second) {
            return false;
        }
    }
    return true;
}

}  // namespace fizz::prefsfile
