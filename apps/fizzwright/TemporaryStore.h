// A prefs store file that lives for one run (--fresh): a new name in the temporary folder, and
// the file with its journal files removed on every way out.
#pragma once

#include <string>

namespace fizz::cli {

// A new file name in the temporary folder (the store creates the file); empty when none can be made.
std::string MakeTemporaryStorePath(const std::string& prefix);
void RemoveStoreFiles(const std::string& path);

struct TemporaryStore {
    std::string path;
    TemporaryStore() = default;
    TemporaryStore(const TemporaryStore&) = delete;
    TemporaryStore& operator=(const TemporaryStore&) = delete;
    ~TemporaryStore() {
        if (!path.empty()) RemoveStoreFiles(path);
    }
};

}  // namespace fizz::cli
