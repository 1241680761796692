// The store's background connection: write-ahead log checkpoints and backups run here, so that a
// frame's commit never waits for them (a checkpoint syncs the file, several milliseconds).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace fizz {

// Its rules: the main thread only raises wishes and takes reports; the keeper's thread owns its
// own connection and never touches the store's values; nothing waits for the thread but
// WaitIdle (tools, tests) and the destructor, which finishes the work in hand and joins.
class StoreKeeper {
public:
    StoreKeeper(std::string path, const char* vfs);
    ~StoreKeeper();
    StoreKeeper(const StoreKeeper&) = delete;
    StoreKeeper& operator=(const StoreKeeper&) = delete;

    void WantCheckpoint();
    void WantBackup();
    // Lines to show on the console (taken by the main thread, which owns the console).
    bool HasReports() const;
    std::vector<std::string> TakeReports();
    // Blocks until every wish raised so far is done.
    void WaitIdle();

private:
    void Run();
    void Checkpoint();
    void Backup();
    bool Connect();

    std::string path_;
    const char* vfs_;
    sqlite3* db_ = nullptr;  // used by the keeper's thread only
    bool reportedCheckpointFailure_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    bool checkpoint_ = false, backup_ = false, stop_ = false, working_ = false;
    std::vector<std::string> reports_;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace fizz
