// An SQLite VFS for tests that passes everything to the default one but can fail chosen calls
// the way a full disk, a refused permission or a read-only file does, also when tests run as root.
#pragma once

#include <atomic>

namespace fizz::testing {

struct Faults {
    std::atomic<int> openMain{0};   // xOpen of a main database returns this code
    std::atomic<bool> readOnlyMain{false};  // main databases open read-only, as a read-only file does
    std::atomic<int> read{0};       // xRead returns this code
    std::atomic<int> write{0};      // xWrite and xTruncate return this code
    std::atomic<int> shmMap{0};     // mapping the log's shared memory returns this code

    void Clear() {
        openMain = 0;
        readOnlyMain = false;
        read = 0;
        write = 0;
        shmMap = 0;
    }
};

// Registers the VFS once (not as the default) and returns its name and its faults.
const char* FaultVfsName();
Faults& FaultVfsFaults();

}  // namespace fizz::testing
