// The store's background connection and thread: checkpoints and backups off the frame.
#include "engine/prefs/sqlite/StoreKeeper.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "engine/prefs/sqlite/SaveBackups.h"
#include "engine/prefs/sqlite/SqliteCalls.h"

namespace fizz {

using namespace sqlitecalls;

StoreKeeper::StoreKeeper(std::string path, const char* vfs)
    : path_(std::move(path)), vfs_(vfs), thread_([this] { Run(); }) {}

StoreKeeper::~StoreKeeper() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    sqlite3_close(db_);
}

void StoreKeeper::WantCheckpoint() {
    {
        std::lock_guard lock(mutex_);
        if (checkpoint_) return;
        checkpoint_ = true;
    }
    wake_.notify_one();
}

void StoreKeeper::WantBackup() {
    {
        std::lock_guard lock(mutex_);
        backup_ = true;
    }
    wake_.notify_one();
}

bool StoreKeeper::HasReports() const {
    std::lock_guard lock(mutex_);
    return !reports_.empty();
}

std::vector<std::string> StoreKeeper::TakeReports() {
    std::lock_guard lock(mutex_);
    return std::move(reports_);
}

void StoreKeeper::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !checkpoint_ && !backup_ && !working_; });
}

void StoreKeeper::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || checkpoint_ || backup_; });
        // Work in hand is finished on stop: a backup cut short would only be thrown away.
        if (!checkpoint_ && !backup_) break;
        const bool checkpoint = checkpoint_, backup = backup_;
        checkpoint_ = backup_ = false;
        working_ = true;
        lock.unlock();
        if (Connect()) {
            if (backup) Backup();
            if (checkpoint) Checkpoint();
        }
        lock.lock();
        working_ = false;
        idle_.notify_all();
    }
    working_ = false;
    idle_.notify_all();
}

bool StoreKeeper::Connect() {
    if (db_ != nullptr) return true;
    Connection db;
    const int rc = Open(path_, SQLITE_OPEN_READWRITE, db, vfs_);
    if (rc != SQLITE_OK) {
        std::lock_guard lock(mutex_);
        reports_.push_back(fmt::format("Prefs file {}: the background connection could not open ({}); the log is "
                                       "checkpointed when the game closes.",
                                       path_, Describe(db.get(), rc)));
        return false;
    }
    // Off the frame a wait costs nothing, and the game's own commit is short.
    sqlite3_busy_timeout(db.get(), 2000);
    // This connection never folds the log back on its own: the game's store does that on close.
    sqlite3_wal_autocheckpoint(db.get(), 0);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db_ = db.release();
    return true;
}

void StoreKeeper::Checkpoint() {
    // Passive: copies what it can without ever blocking the game's writes. The log starts over
    // (and stops growing) only at a write that finds it wholly copied, so while it is not, every
    // commit asks again and the next pass copies what that commit added.
    const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK || IsBusy(rc)) {
        reportedCheckpointFailure_ = false;
        return;
    }
    if (reportedCheckpointFailure_) return;
    reportedCheckpointFailure_ = true;
    std::lock_guard lock(mutex_);
    reports_.push_back(fmt::format("Prefs file {}: the write-ahead log could not be checkpointed ({}); it is "
                                   "retried later.",
                                   path_, Describe(db_, rc)));
}

void StoreKeeper::Backup() {
    std::string reason;
    if (backups::Make(db_, path_, reason, vfs_) != backups::Made::Failed) return;
    std::lock_guard lock(mutex_);
    reports_.push_back(fmt::format("Prefs file {}: no backup was made ({}); the earlier backups are kept.", path_,
                                   reason));
}

}  // namespace fizz
