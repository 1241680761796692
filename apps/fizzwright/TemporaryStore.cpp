/*
 * Picks an unused name in the temporary folder for a store, and deletes a store together with its
 * side files.
 */
#include "TemporaryStore.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

namespace fizz::cli {

std::string MakeTemporaryStorePath(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) return {};
    close(fd);
    std::string path(buf.data());
    std::filesystem::remove(path);  // the store creates its own file with its schema
    return path + ".sqlite";
}

void RemoveStoreFiles(const std::string& path) {
    // Given an error code, remove does not throw on a missing file, so the TemporaryStore
    // destructor can call this.
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ec);
}

}  // namespace fizz::cli
