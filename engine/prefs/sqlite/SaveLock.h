// One writer per save: an advisory lock on a file beside the save, held while a store writes it.
// The kernel drops the lock when the process ends, also when it is killed.
#pragma once

#include <string>

namespace fizz {

class SaveLock {
public:
    enum class State { Held, HeldByOther, Unavailable };

    SaveLock() = default;
    ~SaveLock() { Release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Takes the lock of `savePath` (the file `savePath` + ".lock"), without waiting.
    // HeldByOther: another store (in this or another process) writes the save; `reason` names
    // its process when known. Unavailable: the lock file cannot be made (a read-only folder).
    State Acquire(const std::string& savePath, std::string& reason);
    void Release();
    bool Held() const { return fd_ >= 0; }

    static std::string LockPath(const std::string& savePath) { return savePath + ".lock"; }
    // True when some store holds the lock of `savePath` now (for tools that must not touch it).
    static bool InUse(const std::string& savePath, std::string* holder = nullptr);

private:
    int fd_ = -1;
};

}  // namespace fizz
