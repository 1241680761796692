// The save's writer lock: flock on "<save>.lock", which also holds the writer's process id for
// the message a second copy shows.
#include "engine/prefs/sqlite/SaveLock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace fizz {

namespace {

std::string ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string pid(text, static_cast<size_t>(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return {};
    return pid;
}

}  // namespace

SaveLock::State SaveLock::Acquire(const std::string& savePath, std::string& reason) {
    Release();
    // The lock file is never removed: removing it would let a later copy lock a new file while
    // an earlier one still holds the old.
    const int fd = open(LockPath(savePath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = fmt::format("its lock file cannot be made: {}", std::strerror(errno));
        return State::Unavailable;
    }
    // flock locks belong to the open file, so a second store in this same process is refused
    // as another process would be.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const std::string holder = ReadHolder(fd);
        close(fd);
        if (error != EWOULDBLOCK) {
            reason = fmt::format("its lock file cannot be locked: {}", std::strerror(error));
            return State::Unavailable;
        }
        reason = holder.empty() ? "another copy of the game has it open"
                                : fmt::format("another copy of the game (process {}) has it open", holder);
        return State::HeldByOther;
    }
    // The process id is only for messages; a full disk may refuse it, which changes nothing.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    return State::Held;
}

void SaveLock::Release() {
    if (fd_ < 0) return;
    close(fd_);  // closing drops the lock
    fd_ = -1;
}

bool SaveLock::InUse(const std::string& savePath, std::string* holder) {
    const int fd = open(LockPath(savePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool used = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (used && holder != nullptr) *holder = ReadHolder(fd);
    close(fd);
    return used;
}

}  // namespace fizz
