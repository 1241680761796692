// The durable prefs store on SQLite: opening (telling damage from a file that cannot be read
// now), loading, the per-frame commit, and handing checkpoints and backups to the background.
// Also the default prefs location.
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
#include <system_error>

#include "engine/core/Console.h"
#include "engine/prefs/sqlite/PrefsFile.h"
#include "engine/prefs/sqlite/SaveBackups.h"
#include "engine/prefs/sqlite/SaveFiles.h"
#include "engine/prefs/sqlite/SqliteCalls.h"
#include "engine/prefs/sqlite/StoreKeeper.h"

namespace fizz {

namespace fs = std::filesystem;
using namespace sqlitecalls;
using Status = prefsfile::Contents::Status;

namespace {

// Only another running copy of the game holds the file; waiting longer would stall a frame.
constexpr int kBusyTimeoutMs = 200;

using savefiles::Exists;

// Names at most five rows to keep the log line short: seven bad rows show five, followed by "; and
// 2 more".
std::string RowsLine(const std::vector<prefsfile::BadRow>& rows) {
    std::string shown;
    for (size_t i = 0; i < rows.size() && i < 5; ++i) {
        shown += fmt::format("{}'{}' ({})", i == 0 ? "" : "; ", rows[i].shownKey, rows[i].reason);
    }
    if (rows.size() > 5) shown += fmt::format("; and {} more", rows.size() - 5);
    return shown;
}

}  // namespace

// A relative or empty XDG_DATA_HOME is ignored and HOME is tried under the same test. When neither
// will do, the result is empty, which the constructor takes as having no file and so plays in
// memory only.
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

SqlitePrefsStore::SqlitePrefsStore(const std::string& path, Console& console, SqlitePrefsOptions options)
    : console_(&console), options_(options) {
    if (path.empty()) {
        notice_ = "Progress is not saved: no save file was named.";
        Report("Prefs: no file was named; saved values are kept in memory only and lost on exit.");
        return;
    }
    // An absolute path also keeps SQLite from reading a name such as ":memory:" or "file:..."
    // as anything but a file.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // The lock file, the backups and the set-aside name are all built from path_, so it is fixed
    // once here. The cleanup is textual: "/a/./b/../p.sqlite" becomes "/a/p.sqlite". If no
    // absolute path can be made, the given one is kept.
    path_ = ec ? path : absolute.lexically_normal().string();
    OpenFile(false);
}

SqlitePrefsStore::~SqlitePrefsStore() {
    // The last commit needs the prepared statements, so it comes before CloseDb. The writer lock
    // is a member and is dropped only after this body, so the close still writes under it.
    Commit();
    // The keeper goes first: closing the last connection then folds the log into the file.
    keeper_.reset();
    CloseDb();
}

void SqlitePrefsStore::Report(std::string line) { console_->Log(line); }

// Runs once from the constructor and again at a scene change while the store is in memory-only
// mode. OpenExisting answers Done when it has settled the mode, or Retry when the damaged file was
// moved away and a new one has to be made.
void SqlitePrefsStore::OpenFile(bool retrying) {
    retrying_ = retrying;
    if (Exists(path_)) {
        std::error_code ec;
        // Exists looks at the link itself while this test follows it, so a dangling link counts as
        // present and ends here instead of having a file created through it.
        if (!fs::is_regular_file(path_, ec)) {
            GoMemoryOnly(fmt::format("Prefs path {} is not a file; saved values are kept in memory only and lost on "
                                     "exit.",
                                     path_),
                         false);
            return;
        }
        if (OpenExisting(retrying) == Opened::Done) return;
    }
    OpenNew(retrying);
}

// Works in three stages: read the file with as few rights as the lock allows, settle the cases
// where nothing usable was read, then take over the values and pick saving or read-only mode. The
// lock is kept only when the store ends up saving.
SqlitePrefsStore::Opened SqlitePrefsStore::OpenExisting(bool retrying) {
    std::string lockReason;
    const SaveLock::State lock = lock_.Acquire(path_, lockReason);
    // Only the lock's holder may write; everyone else reads without ever changing the file.
    const bool mayWrite = lock == SaveLock::State::Held;
    Connection db;
    prefsfile::Contents contents;
    if (mayWrite) {
        const int rc = Open(path_, SQLITE_OPEN_READWRITE, db, options_.vfs);
        if (rc == SQLITE_OK) {
            // Until the file has proved readable nothing may change it, and closing the last
            // connection would otherwise fold a write-ahead log back into the main file.
            sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
            contents = prefsfile::Read(db.get());
        } else {
            // A failed open is sorted by the same rule as a failed read: only damage codes may
            // lead to the file being moved aside, everything else leaves it where it is.
            contents.status = IsDamage(rc) ? Status::Damaged : Status::Unavailable;
            contents.code = rc;
            contents.reason = Describe(db.get(), rc);
        }
        // A folder we cannot write to (no log beside the file) may still read the file on its own.
        if (contents.status == Status::Unavailable) {
            Connection readOnly;
            prefsfile::Contents again = prefsfile::ReadOnlyFile(path_, readOnly, options_.vfs);
            if (again.status != Status::Unavailable) {
                contents = std::move(again);
                db = std::move(readOnly);
                // This connection cannot write, so the lock is given back. That also makes
                // `writing` false below, which leads to read-only mode.
                lock_.Release();
                lockReason = "the file or its folder is read-only";
            }
        }
    } else {
        contents = prefsfile::ReadOnlyFile(path_, db, options_.vfs);
    }
    // SQLite may grant a read-write request as read-only when the file is write-protected, so a
    // successful open and a held lock do not yet prove that writing is possible.
    const bool writing = lock_.Held() && sqlite3_db_readonly(db.get(), "main") == 0;
    if (lock_.Held() && !writing) lockReason = "the file or its folder is read-only";

    switch (contents.status) {
        case Status::Unavailable:
            lock_.Release();
            db.reset();
            if (retrying) return Opened::Done;  // still unreadable: stay in memory quietly
            GoMemoryOnly(fmt::format("Prefs file {} cannot be read right now ({}); it was left untouched, play goes on "
                                     "in memory and the file is tried again at the next scene change.",
                                     path_, contents.reason),
                         true);
            return Opened::Done;
        case Status::Damaged: {
            // The connection is closed before the file is renamed, because an open one would go on
            // using the moved file and its log.
            db.reset();
            // The lock's holder may still be writing this file, so it is not moved from under it.
            if (lock == SaveLock::State::HeldByOther) {
                lock_.Release();
                GoMemoryOnly(fmt::format("Prefs file {} could not be read ({}) and {}; it was left untouched and saved "
                                         "values are kept in memory only.",
                                         path_, contents.reason, lockReason),
                             true);
                return Opened::Done;
            }
            std::string moveFailure;
            if (!MoveAside(moveFailure)) {
                lock_.Release();
                GoMemoryOnly(fmt::format("Prefs file {} could not be read ({}) and could not be moved aside ({}); it "
                                         "was left untouched and saved values are kept in memory only.",
                                         path_, contents.reason, moveFailure),
                             true);
                return Opened::Done;
            }
            std::string restored;
            // Once per open: a restored copy that fails too must not pull in the next one forever.
            if (!triedRestore_ && (triedRestore_ = true, RestoreBackup(restored))) {
                Report(fmt::format("Prefs file {} was damaged ({}); it was moved to {} and {}.", path_, contents.reason,
                                   movedAsidePath_, restored));
                lock_.Release();
                // The restored file goes through the whole opening again, lock and reading
                // included, since it is a different file from the one examined above.
                return OpenExisting(retrying);
            }
            Report(fmt::format("Prefs file {} could not be read ({}); it was moved to {} and play starts with empty "
                               "prefs{}.",
                               path_, contents.reason, movedAsidePath_, restored));
            lock_.Release();
            return Opened::Retry;
        }
        case Status::Empty:
        case Status::Read:
            break;
    }

    if (retrying) {
        // What was played from nothing gives way to the real save.
        queue_.clear();
        for (auto& [key, queued] : queuedFlags_) queued = false;
        Report(fmt::format("Prefs file {} can be read again; its values are back and what was played since it could "
                           "not be read is dropped.",
                           path_));
    }
    values_ = std::move(contents.values);
    // From here db_ owns the connection, and CloseDb must finalize the statements made on it
    // before closing.
    db_ = db.release();
    std::string reason;
    // Tested before writability, so a newer file is not written even when it could be. Closing it
    // leaves its log alone as well, because the checkpoint on close is turned back on only in
    // StartSaving.
    if (contents.Newer()) {
        CloseDb();
        lock_.Release();
        mode_ = Mode::ReadOnly;
        notice_ = "Progress is not saved: the save comes from a newer version of the game.";
        Report(fmt::format("Prefs file {} was written by a newer version of the game (format {}; this build writes "
                           "{}); it is opened read-only: its values are loaded, changes are kept in memory only and the "
                           "file is never replaced.",
                           path_, contents.version, kSchemaVersion));
    } else if (!writing) {
        CloseDb();
        lock_.Release();
        mode_ = Mode::ReadOnly;
        notice_ = lock == SaveLock::State::HeldByOther
                      ? "Progress is not saved: the game is already open on this save."
                      : "Progress is not saved: the save cannot be written.";
        Report(fmt::format("Prefs file {} is opened read-only ({}); its values were loaded but changes are kept in "
                           "memory only and lost on exit.",
                           path_, lockReason));
    } else if (contents.status == Status::Empty && prefsfile::CreateSchema(db_) != SQLITE_OK) {
        // An empty database (such as a zero-byte file) holds nothing to lose: it is made ours.
        reason = Describe(db_, sqlite3_extended_errcode(db_));
        CloseDb();
        lock_.Release();
        mode_ = Mode::ReadOnly;
        notice_ = "Progress is not saved: the save cannot be written.";
        Report(fmt::format("Prefs file {} cannot be written ({}); changes are kept in memory only.", path_, reason));
    } else if (!StartSaving(reason)) {
        CloseDb();
        lock_.Release();
        mode_ = Mode::ReadOnly;
        notice_ = "Progress is not saved: the save cannot be written.";
        Report(fmt::format("Prefs file {} cannot be written ({}); its values were loaded but changes are kept in "
                           "memory only and lost on exit.",
                           path_, reason));
    }
    // Comes after the mode has been chosen, because rows can be moved only over a connection that
    // is saving. In read-only mode db_ is already closed and the rows are merely reported.
    if (!contents.badRows.empty()) {
        std::string kept = "they stay in the file";
        if (mode_ == Mode::Saving) {
            std::string why;
            kept = prefsfile::SetAside(db_, contents.badRows, why) == SQLITE_OK
                       ? fmt::format("they were moved to its table {}", prefsfile::kSetAsideTable)
                       : fmt::format("they stay in the file ({})", why);
        }
        Report(fmt::format("Prefs file {}: {} row(s) could not be read and were skipped, every other value is loaded "
                           "({}): {}.",
                           path_, contents.badRows.size(), kept, RowsLine(contents.badRows)));
    }
    return Opened::Done;
}

// Here `reason` doubles as the failure flag: each step runs only while it is empty, and any text
// in it leads to the common cleanup at the end. Acquire fills it when the lock is not obtained,
// which is why that branch has no body.
void SqlitePrefsStore::OpenNew(bool retrying) {
    std::string reason;
    std::error_code ec;
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) reason = fmt::format("cannot create folder {}: {}", parent.string(), ec.message());
    if (reason.empty() && lock_.Acquire(path_, reason) != SaveLock::State::Held) {
        // Another copy is creating this very save; its file is the one to keep.
    } else if (reason.empty()) {
        Connection db;
        const int rc = Open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db, options_.vfs);
        if (rc != SQLITE_OK) {
            reason = Describe(db.get(), rc);
        } else {
            sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
            db_ = db.release();
            // The schema must exist before StartSaving, whose statements name the prefs table and
            // would fail to prepare without it.
            if (prefsfile::CreateSchema(db_) != SQLITE_OK) reason = Describe(db_, sqlite3_extended_errcode(db_));
            if (reason.empty()) StartSaving(reason);
        }
    }
    if (reason.empty()) {
        // A retry that could make the file: what was played in memory is all there is of this
        // save, so all of it is written.
        if (retrying) {
            // Must follow StartSaving: OnChanged ignores changes while db_ is null, so nothing
            // played in memory has been queued until now.
            QueueEverything();
            Report(fmt::format("Prefs file {} was created; play from now on is saved.", path_));
        }
        return;
    }
    CloseDb();
    lock_.Release();
    // The store is already in memory-only mode with its notice set, so a failed retry leaves both
    // as they were and is tried again at the next scene change.
    if (retrying) return;
    GoMemoryOnly(fmt::format("Prefs file {} could not be created ({}); saved values are kept in memory only and lost "
                             "on exit.",
                             path_, reason),
                 false);
}

// Expects the damaged save to have been moved away, since CopyInto refuses an existing target.
// Backups come newest first and bad ones are passed over; if copying the first good one fails, the
// search ends with the reason in `line`. With no good backup `line` stays empty.
bool SqlitePrefsStore::RestoreBackup(std::string& line) {
    for (const backups::Info& b : backups::List(path_, options_.vfs)) {
        if (!b.good) continue;
        std::string reason;
        if (!backups::CopyInto(b.path, path_, reason, options_.vfs)) {
            line = fmt::format(" (its backup {} could not be restored: {})", b.path, reason);
            return false;
        }
        restoredBackup_ = b.path;
        line = fmt::format("the newest good backup, {} (made {}), was restored", b.path, backups::ShowTime(b.madeAt));
        return true;
    }
    return false;
}

// Turns an open connection with a schema into a saving one. On failure it leaves db_ and any
// prepared statements in place, and the caller must run CloseDb.
bool SqlitePrefsStore::StartSaving(std::string& reason) {
    if (!PrepareWriting(reason) || !PrepareStatements(reason)) return false;
    // The file has now proved readable and writable, so the protection set at opening is lifted
    // and the last close may fold the log into the file again.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // The log is checkpointed by the background connection only: done inside a commit it would
    // stall that frame for the length of two syncs.
    sqlite3_wal_hook(db_, &SqlitePrefsStore::OnLogGrew, this);
    mode_ = Mode::Saving;
    notice_.clear();
    unreadFileExists_ = false;
    try {
        if (!keeper_) keeper_ = std::make_unique<StoreKeeper>(path_, options_.vfs);
    } catch (const std::system_error&) {
        // No thread: checkpoints then happen between scenes and on exit.
    }
    nextBackup_ = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(options_.backupIntervalSeconds));
    return true;
}

bool SqlitePrefsStore::PrepareWriting(std::string& reason) {
    std::string mode;
    int rc = RunConstant(db_, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return false;
    }
    // SQLite reports success even when it keeps the old mode, so the mode it answers with has to
    // be compared.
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

// Compiles the statements once for reuse in every commit. BEGIN IMMEDIATE takes the write lock at
// the start, so a file busy with another writer fails before any row is touched. If one statement
// fails to compile, those made before it are left for CloseDb.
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
    return savefiles::MoveAside(path_, "corrupt", movedAsidePath_, reason);
}

// Loaded or played values stay in values_; only the connection goes. `fileExists` chooses the
// notice and records that an unread file is still at the path.
void SqlitePrefsStore::GoMemoryOnly(std::string line, bool fileExists) {
    CloseDb();
    mode_ = Mode::MemoryOnly;
    unreadFileExists_ = fileExists;
    notice_ = fileExists ? "Progress is not saved: the save cannot be read right now."
                         : "Progress is not saved: no save file can be made.";
    // A retry that fails the same way again has nothing new to say.
    if (!retrying_) Report(std::move(line));
}

// Can be called at any time and more than once: finalizing or closing a null pointer does nothing,
// and the pointers are set to null afterwards.
void SqlitePrefsStore::CloseDb() {
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &erase_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    // Every statement is finalized, so the close cannot be refused.
    sqlite3_close(db_);
    db_ = nullptr;
}

void SqlitePrefsStore::QueueEverything() {
    for (const auto& [key, value] : values_) OnChanged(key);
}

// A scene change is where slow work is allowed. In memory-only mode the whole opening is tried
// again; when saving, a backup and a checkpoint are requested. Read-only mode stays as it is until
// the store is built anew.
void SqlitePrefsStore::OnSceneChange() {
    if (mode_ == Mode::MemoryOnly && !path_.empty()) {
        OpenFile(true);
        return;
    }
    if (mode_ != Mode::Saving) return;
    if (keeper_) {
        keeper_->WantBackup();
        keeper_->WantCheckpoint();
    } else {
        // Without the background thread the log is folded in here. The passive kind copies what it
        // can without waiting for other readers or writers.
        sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

std::string SqlitePrefsStore::SavingNotice() const { return notice_; }

void SqlitePrefsStore::WaitForBackground() {
    if (keeper_) keeper_->WaitIdle();
}

// SQLite calls this on the committing thread after a commit, with the number of pages now in the
// log. It only signals the keeper, and it returns SQLITE_OK because any other code would be
// reported as the commit's own error.
int SqlitePrefsStore::OnLogGrew(void* self, sqlite3* /*db*/, const char* /*name*/, int pages) {
    auto* store = static_cast<SqlitePrefsStore*>(self);
    if (pages >= store->options_.checkpointPages && store->keeper_) store->keeper_->WantCheckpoint();
    return SQLITE_OK;
}

// Queues the key, not its value: Commit looks the value up later, so three changes to one key in a
// frame cost one write of the last value. The queue points at entries of queuedFlags_, so an entry
// must not be removed while it is queued.
void SqlitePrefsStore::OnChanged(const std::string& key) {
    if (db_ == nullptr) return;
    auto& entry = *queuedFlags_.try_emplace(key, false).first;
    if (entry.second) return;
    entry.second = true;
    queue_.push_back(&entry);
}

// Writes all queued keys in one transaction, so the file gets the whole set or none of it. Queue
// and flags are cleared only after COMMIT succeeds; after a failure they stay, and later changes
// to the same keys do not queue them twice.
void SqlitePrefsStore::Commit() {
    // Done before the test for an empty queue, so background reports reach the log even in frames
    // where nothing changed.
    if (keeper_ && keeper_->HasReports()) {
        for (std::string& line : keeper_->TakeReports()) Report(std::move(line));
    }
    if (queue_.empty()) return;
    assert(db_ != nullptr);

    // The reset makes the statement ready for its next use and ends its hold on the database;
    // clearing the bindings drops pointers into strings that may change after this commit.
    const auto run = [](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    const auto bindText = [](sqlite3_stmt* stmt, int index, const std::string& text) {
        assert(text.size() <= static_cast<size_t>(INT_MAX));
        // SQLITE_STATIC makes SQLite read the string in place without a copy. That holds because
        // keys and values are not changed between the bind and the clearing in `run`.
        return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    };

    int rc = run(begin_);
    for (size_t i = 0; rc == SQLITE_OK && i < queue_.size(); ++i) {
        const std::string& key = queue_[i]->first;
        const auto it = values_.find(key);
        // A queued key that is no longer in values_ was erased. Deleting a key that never reached
        // the file matches no row and still succeeds.
        if (it == values_.end()) {
            rc = bindText(erase_, 1, key);
            if (rc == SQLITE_OK) rc = run(erase_);
            continue;
        }
        rc = bindText(upsert_, 1, key);
        if (rc != SQLITE_OK) break;
        if (const auto* v = std::get_if<int32_t>(&it->second)) {
            sqlite3_bind_text(upsert_, 2, prefsfile::kTypeInt, -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *v);
        } else if (const auto* f = std::get_if<float>(&it->second)) {
            uint32_t bits;
            std::memcpy(&bits, f, sizeof bits);
            sqlite3_bind_text(upsert_, 2, prefsfile::kTypeFloat, -1, SQLITE_STATIC);
            // Goes through 64 bits because the pattern is unsigned: -0.0f has the bits 0x80000000,
            // stored as 2147483648, which a signed 32-bit bind would turn negative.
            sqlite3_bind_int64(upsert_, 3, static_cast<sqlite3_int64>(bits));
        } else {
            sqlite3_bind_text(upsert_, 2, prefsfile::kTypeString, -1, SQLITE_STATIC);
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
        // The message is read before the rollback, which would replace the connection's last
        // error.
        const std::string why = Describe(db_, rc);
        // Autocommit is off only inside a transaction. If BEGIN itself failed there is none, and a
        // rollback would only add another error.
        if (sqlite3_get_autocommit(db_) == 0) run(rollback_);
        // Every frame retries; one line per run of failures is enough to tell what happened.
        if (!reportedCommitFailure_) {
            Report(fmt::format(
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
    // Reached only after a commit that wrote something, so the timer alone asks for no backup
    // while nothing changes.
    if (keeper_ && std::chrono::steady_clock::now() >= nextBackup_) {
        nextBackup_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(options_.backupIntervalSeconds));
        keeper_->WantBackup();
    }
}

}  // namespace fizz
