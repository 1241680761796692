// The durable prefs store: every value in memory for reads, changes committed to an SQLite
// file in one transaction per Commit. Also owns where that file lives by default.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/sqlite/SaveLock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fizz {

class Console;
class StoreKeeper;

// $XDG_DATA_HOME/fizzwright/prefs.sqlite, else $HOME/.local/share/fizzwright/prefs.sqlite.
// Empty when neither variable names an absolute folder. The store creates missing folders.
std::string DefaultPrefsPath();

struct SqlitePrefsOptions {
    // The SQLite VFS to use (tests give one that injects faults); null is the default.
    const char* vfs = nullptr;
    // A backup is made when a scene starts and then after this much time of play.
    double backupIntervalSeconds = 3600.0;
    // Log size (pages) at which the background connection checkpoints it.
    int checkpointPages = 1000;
};

class SqlitePrefsStore final : public PrefsStore {
public:
    // The schema version written into new files; newer files are read but never written.
    static constexpr int kSchemaVersion = 1;

    // How the store keeps what the game writes.
    enum class Mode {
        Saving,      // committed to the file
        ReadOnly,    // the file's values are loaded; changes stay in memory (read-only file or
                     // folder, a newer format, another copy of the game writing it)
        MemoryOnly,  // no file could be read or made; retried at every scene change
    };

    // Never fails, and never writes over a file it could not read. Loads every value from `path`
    // (creating the file and its folders when missing). A damaged file is moved aside and the
    // newest good backup is restored in its place (else play starts empty); a damaged row is
    // set aside in the file and the rest loads. A file that cannot be read now (I/O error, full
    // disk, permission, lock) is left untouched and play goes on in memory. Each case is one
    // line on the console, which must outlive the store (failed commits are reported there too).
    SqlitePrefsStore(const std::string& path, Console& console, SqlitePrefsOptions options = {});
    ~SqlitePrefsStore() override;  // commits whatever is still queued
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    // Writes every change queued since the last successful commit, deletes included, in one
    // transaction; nothing is done when nothing is queued. On failure the changes stay queued
    // for the next call and the first failure in a row is reported on the console. Never
    // checkpoints the log: the background connection does.
    void Commit() override;
    // Between two scenes: retries a file that could not be read, asks for a backup.
    void OnSceneChange() override;
    std::string SavingNotice() const override;

    Mode mode() const { return mode_; }
    bool IsDurable() const { return mode_ == Mode::Saving; }
    // The file the store reads and writes (absolute); empty when no path was given.
    const std::string& Path() const { return path_; }
    // Where a damaged file found at Path() was moved on open; empty when none was.
    const std::string& MovedAsidePath() const { return movedAsidePath_; }
    // The backup restored in place of a damaged file on open; empty when none was.
    const std::string& RestoredBackup() const { return restoredBackup_; }
    // Waits until the background connection has done what it was asked (tools and tests).
    void WaitForBackground();

protected:
    void OnChanged(const std::string& key) override;

private:
    enum class Opened { Done, Retry };

    void OpenFile(bool retrying);
    Opened OpenExisting(bool retrying);
    void OpenNew(bool retrying);
    bool RestoreBackup(std::string& line);
    bool StartSaving(std::string& reason);
    bool PrepareWriting(std::string& reason);
    bool PrepareStatements(std::string& reason);
    bool MoveAside(std::string& reason);
    void GoMemoryOnly(std::string line, bool fileExists);
    void CloseDb();
    void QueueEverything();
    void Report(std::string line);
    static int OnLogGrew(void* self, sqlite3* db, const char* name, int pages);

    Console* console_;
    SqlitePrefsOptions options_;
    std::string path_;
    std::string movedAsidePath_;
    std::string restoredBackup_;
    std::string notice_;
    Mode mode_ = Mode::MemoryOnly;
    // MemoryOnly over a file that exists but could not be read: a retry that reads it replaces
    // what is in memory (played from nothing), rather than writing over the real save.
    bool unreadFileExists_ = false;
    bool triedRestore_ = false;
    bool retrying_ = false;  // while an open is a retry at a scene change
    SaveLock lock_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    std::unique_ptr<StoreKeeper> keeper_;
    std::chrono::steady_clock::time_point nextBackup_;

    // Keys changed since the last commit, in first-change order. The flags keep one entry per
    // key ever changed, so queuing a key again in later frames allocates nothing.
    std::unordered_map<std::string, bool> queuedFlags_;
    std::vector<std::pair<const std::string, bool>*> queue_;
    bool reportedCommitFailure_ = false;
};

}  // namespace fizz
