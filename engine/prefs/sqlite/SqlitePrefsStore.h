// The durable prefs store: every value in memory for reads, changes committed to an SQLite
// file in one transaction per Commit. Also owns where that file lives by default.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/prefs/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fizz {

class Console;

// $XDG_DATA_HOME/fizzwright/prefs.sqlite, else $HOME/.local/share/fizzwright/prefs.sqlite.
// Empty when neither variable names an absolute folder. The store creates missing folders.
std::string DefaultPrefsPath();

class SqlitePrefsStore final : public PrefsStore {
public:
    // The schema version written into new files; files with any other version are not read.
    static constexpr int kSchemaVersion = 1;

    // Never fails. Loads every value from `path` (creating the file and its folders when
    // missing). A file that cannot be read is moved aside, reported on the console, and play
    // starts from an empty store in a new file. When no file can be written at all, the
    // store keeps working in memory only (IsDurable() is false).
    // `console` must outlive the store: a failed commit, also the one in the destructor, is
    // reported there.
    SqlitePrefsStore(const std::string& path, Console& console);
    ~SqlitePrefsStore() override;  // commits whatever is still queued
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    // Writes every change queued since the last successful commit, deletes included, in one
    // transaction; nothing is done when nothing is queued. On failure the changes stay queued
    // for the next call and the first failure in a row is reported on the console.
    void Commit() override;

    bool IsDurable() const { return db_ != nullptr; }
    // The file the store writes to (absolute); empty when no path was given.
    const std::string& Path() const { return path_; }
    // Where an unreadable file found at Path() was moved on open; empty when none was.
    const std::string& MovedAsidePath() const { return movedAsidePath_; }

protected:
    void OnChanged(const std::string& key) override;

private:
    enum class LoadOutcome { Loaded, Unreadable, NotWritable, InUse };

    LoadOutcome LoadExisting(std::string& reason);
    bool CreateNew(std::string& reason);
    bool PrepareWriting(std::string& reason);
    bool CreateSchema(std::string& reason);
    bool PrepareStatements(std::string& reason);
    bool MoveAside(std::string& reason);
    void CloseDb();

    Console* console_;
    std::string path_;
    std::string movedAsidePath_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;

    // Keys changed since the last commit, in first-change order. The flags keep one entry per
    // key ever changed, so queuing a key again in later frames allocates nothing.
    std::unordered_map<std::string, bool> queuedFlags_;
    std::vector<std::pair<const std::string, bool>*> queue_;
    bool reportedCommitFailure_ = false;
};

}  // namespace fizz
