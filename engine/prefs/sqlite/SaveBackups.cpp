// Making, listing, checking and restoring the save's rotating backups.
#include "engine/prefs/sqlite/SaveBackups.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/prefs/sqlite/PrefsFile.h"
#include "engine/prefs/sqlite/SqliteCalls.h"

namespace fizz::backups {

namespace fs = std::filesystem;
using namespace sqlitecalls;

namespace {

// Makes and restores numbered backup copies of a save through SQLite's backup API. A copy is first
// built whole under a temporary name, and a rename then puts it in place, so a failed copy never
// touches a numbered backup or the save. Make reads the new copy back and compares it with the
// newest backup before it rotates; List applies the same reading test to what is on disk. Journal
// files are removed with a discarded copy, since a stale one could be replayed into a later file
// of that name.
void RemoveWithJournals(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(path + suffix, ec);
}

// Copies all of `from` into `to` (a new file) and leaves `to` in rollback-journal mode, so that
// a backup is one file that reads anywhere, also in a read-only folder.
bool CopyDatabase(sqlite3* from, const std::string& to, std::string& reason, const char* vfs) {
    RemoveWithJournals(to);
    Connection dest;
    int rc = Open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, dest, vfs);
    if (rc != SQLITE_OK) {
        reason = Describe(dest.get(), rc);
        return false;
    }
    sqlite3_busy_timeout(dest.get(), 1000);
    sqlite3_backup* copy = sqlite3_backup_init(dest.get(), "main", from, "main");
    if (copy == nullptr) {
        reason = sqlite3_errmsg(dest.get());
        return false;
    }
    // A page count of -1 copies every page in one step, so no loop is needed to resume the copy.
    rc = sqlite3_backup_step(copy, -1);
    // The finish call releases the copy object and must run even after a failed step. The step's
    // own error is preferred for the message.
    const int finished = sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        reason = Describe(dest.get(), rc != SQLITE_DONE ? rc : finished);
        return false;
    }
    std::string mode;
    // The copied pages carry the source's write-ahead-log mark in the file header, so the mode has
    // to be set after the copy, not before.
    rc = RunConstant(dest.get(), "PRAGMA journal_mode=DELETE", &mode);
    if (rc != SQLITE_OK) {
        reason = Describe(dest.get(), rc);
        return false;
    }
    return true;
}

prefsfile::Contents ReadFile(const std::string& path, const char* vfs) {
    Connection db;
    return prefsfile::ReadOnlyFile(path, db, vfs);
}

// Bad rows are not looked at here; List and Make check them on their own.
bool Usable(const prefsfile::Contents& c, std::string& reason) {
    if (c.status != prefsfile::Contents::Status::Read) {
        reason = c.reason.empty() ? "it holds no prefs" : c.reason;
        return false;
    }
    if (c.Newer()) {
        reason = fmt::format("it was written by a newer version (format {})", c.version);
        return false;
    }
    return true;
}

}  // namespace

std::string PathOf(const std::string& savePath, int number) { return fmt::format("{}.backup-{}", savePath, number); }

std::string ShowTime(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

std::vector<Info> List(const std::string& savePath, const char* vfs) {
    std::vector<Info> found;
    // A gap is skipped without renumbering: with files 1 and 3 on disk the result holds numbers 1
    // and 3.
    for (int n = 1; n <= kKept; ++n) {
        Info info;
        info.number = n;
        info.path = PathOf(savePath, n);
        struct stat st {};
        if (stat(info.path.c_str(), &st) != 0) continue;
        info.madeAt = st.st_mtime;
        const prefsfile::Contents c = ReadFile(info.path, vfs);
        info.good = Usable(c, info.reason) && c.badRows.empty();
        if (info.good) info.values = c.values.size();
        if (c.status == prefsfile::Contents::Status::Read && !c.badRows.empty()) {
            info.reason = fmt::format("{} of its rows cannot be read", c.badRows.size());
        }
        found.push_back(std::move(info));
    }
    return found;
}

Made Make(sqlite3* source, const std::string& savePath, std::string& reason, const char* vfs) {
    const std::string fresh = savePath + ".backup-new";
    if (!CopyDatabase(source, fresh, reason, vfs)) {
        RemoveWithJournals(fresh);
        return Made::Failed;
    }
    // Reading goes through a new connection, after the copying one has closed, so it tests the
    // file on disk.
    const prefsfile::Contents copy = ReadFile(fresh, vfs);
    if (!Usable(copy, reason) || !copy.badRows.empty()) {
        if (!copy.badRows.empty()) reason = "some of its rows cannot be read";
        reason = "the copy did not read back: " + reason;
        RemoveWithJournals(fresh);
        return Made::Failed;
    }
    std::error_code ec;
    if (copy.values.empty()) {
        // An empty save has nothing to keep, and would push out a backup that has.
        RemoveWithJournals(fresh);
        return Made::Unchanged;
    }
    if (fs::exists(PathOf(savePath, 1), ec)) {
        const prefsfile::Contents newest = ReadFile(PathOf(savePath, 1), vfs);
        if (newest.status == prefsfile::Contents::Status::Read && prefsfile::SameValues(newest.values, copy.values)) {
            // Rotating an equal copy in would push out an older state for nothing.
            RemoveWithJournals(fresh);
            return Made::Unchanged;
        }
    }
    // Going from the oldest down frees each slot before it is filled: with kKept 3, 2 replaces 3
    // and then 1 becomes 2. Counting upwards would put 1 over 2 first and lose a state.
    for (int n = kKept - 1; n >= 1; --n) {
        if (fs::exists(PathOf(savePath, n), ec)) fs::rename(PathOf(savePath, n), PathOf(savePath, n + 1), ec);
    }
    fs::rename(fresh, PathOf(savePath, 1), ec);
    if (ec) {
        reason = ec.message();
        RemoveWithJournals(fresh);
        return Made::Failed;
    }
    return Made::Rotated;
}

bool CopyInto(const std::string& from, const std::string& savePath, std::string& reason, const char* vfs) {
    Connection source;
    int rc = Open(from, SQLITE_OPEN_READONLY, source, vfs);
    if (rc != SQLITE_OK) {
        reason = Describe(source.get(), rc);
        return false;
    }
    const std::string fresh = savePath + ".restoring";
    if (!CopyDatabase(source.get(), fresh, reason, vfs)) {
        RemoveWithJournals(fresh);
        return false;
    }
    std::error_code ec;
    // Checked after the copy, which takes time, because the rename would silently replace a file
    // that is there.
    if (fs::exists(savePath, ec)) {
        reason = "a save appeared there meanwhile";
        RemoveWithJournals(fresh);
        return false;
    }
    fs::rename(fresh, savePath, ec);
    if (ec) {
        reason = ec.message();
        RemoveWithJournals(fresh);
        return false;
    }
    return true;
}

}  // namespace fizz::backups
