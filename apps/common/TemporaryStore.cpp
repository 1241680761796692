// The folder of a one-run prefs store: made beside no other user's files, removed on every way
// out, and swept by the next run when a kill left it behind.
#include "apps/common/TemporaryStore.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fizz::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "fizzwright-run-";
constexpr const char* kLock = "lock";
constexpr const char* kLockBeingTaken = "lock.new";
// A folder whose lock never got its name (killed in the microseconds between) is old news after this.
constexpr auto kUnlockedAge = std::chrono::hours(24);

// Only real folders of this user are ever removed: never a link, never someone else's.
bool IsOwnFolder(const fs::path& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

bool LongUnlocked(const fs::path& folder) {
    std::error_code ec;
    const auto written = fs::last_write_time(folder, ec);
    return !ec && fs::file_time_type::clock::now() - written > kUnlockedAge;
}

}  // namespace

std::string TemporaryStore::TemporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int TemporaryStore::SweepLeftovers(const std::string& temporaryFolder) {
    std::vector<fs::path> leftovers;
    std::vector<int> locks;
    std::error_code ec;
    for (fs::directory_iterator it(temporaryFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(kPrefix, 0) != 0 || !IsOwnFolder(folder)) continue;
        const int fd = open((folder / kLock).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            if (errno == ENOENT && LongUnlocked(folder)) leftovers.push_back(folder);
            continue;  // a run is starting in it
        }
        // A run holds its lock until it ends; the kernel lets go of it when the run is killed.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            leftovers.push_back(folder);
            locks.push_back(fd);  // held while the folder goes
        } else {
            close(fd);
        }
    }
    int removed = 0;
    for (const fs::path& folder : leftovers) {
        std::error_code removeError;
        fs::remove_all(folder, removeError);
        if (!removeError) ++removed;
    }
    for (int fd : locks) close(fd);
    return removed;
}

bool TemporaryStore::Create(std::string& error) {
    const std::string base = TemporaryFolder();
    std::error_code ec;
    const fs::file_status status = fs::status(base, ec);
    if (status.type() == fs::file_type::not_found) {
        error = fmt::format("the temporary folder {} does not exist (set TMPDIR to a folder)", base);
        return false;
    }
    if (ec || !fs::is_directory(status)) {
        error = ec ? fmt::format("the temporary folder {} cannot be used ({})", base, ec.message())
                   : fmt::format("the temporary folder {} is not a folder (set TMPDIR to a folder)", base);
        return false;
    }
    SweepLeftovers(base);

    std::string pattern = (fs::path(base) / (std::string(kPrefix) + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error =
            fmt::format("no folder can be made in the temporary folder {} ({})", base, std::strerror(errno));
        return false;
    }
    folder_ = name.data();
    // The lock is taken under another name and only then given the one sweeps look for, so a
    // sweep never finds the lock of a starting run free.
    const std::string taking = folder_ + "/" + kLockBeingTaken, lock = folder_ + "/" + kLock;
    lock_ = open(taking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_ < 0 || flock(lock_, LOCK_EX | LOCK_NB) != 0 || rename(taking.c_str(), lock.c_str()) != 0) {
        error = fmt::format("the temporary folder {} cannot be locked ({})", folder_, std::strerror(errno));
        if (lock_ >= 0) close(lock_);
        lock_ = -1;
        fs::remove_all(folder_, ec);
        folder_.clear();
        return false;
    }
    path_ = folder_ + "/prefs.sqlite";
    return true;
}

TemporaryStore::~TemporaryStore() {
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    if (lock_ >= 0) close(lock_);
}

}  // namespace fizz::app
