// The fault-injecting VFS: each file wraps the default VFS's file and forwards every call.
#include "FaultVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace fizz::testing {

namespace {

// Makes SQLite calls fail on demand by standing between the library and its default VFS.
// `FaultVfsName` registers the wrapper, and `Open` then gives each file a method table whose calls
// go on to the real file. Tests set result codes in this one shared object: zero, which is
// SQLITE_OK, lets a call through, and another value is returned in its place. Read, write and
// shared memory faults are looked up at each call, so they also reach files already open.
Faults faults;
sqlite3_vfs* base = nullptr;
sqlite3_vfs vfs;

// SQLite handles this as a plain sqlite3_file, so `file` must stay the first member. The real
// file's storage follows directly after the struct in the same allocation.
struct FaultFile {
    sqlite3_file file;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    if (int rc = faults.read.load()) return rc;
    return Real(f)->pMethods->xRead(Real(f), out, n, at);
}
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    if (int rc = faults.write.load()) return rc;
    return Real(f)->pMethods->xWrite(Real(f), in, n, at);
}
// Shares the write fault, as cutting a file short changes it too.
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (int rc = faults.write.load()) return rc;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// Called for the shared memory index of write-ahead logging, so this fault strikes there and
// leaves ordinary reads and writes alone.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (int rc = faults.shmMap.load()) return rc;
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

// Filled by position, so the order must match sqlite3_io_methods. Version 3 tells SQLite that the
// shared memory and fetch entries are present.
const sqlite3_io_methods kMethods = {
    3,          Close,       Read,      Write,    Truncate,   Sync,    FileSize,  Lock,    Unlock,
    CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
    Fetch,      Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<FaultFile*>(f);
    // SQLite calls xClose after a failed open if the methods are set, so they stay null until
    // there is a real file to close.
    file->file.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    if (flags & SQLITE_OPEN_MAIN_DB) {
        if (int rc = faults.openMain.load()) return rc;
        if (faults.readOnlyMain.load()) {
            // Read-write with create, 2 | 4, becomes read-only, 1. Journals and logs keep their
            // flags, as this applies to the main database.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
    }
    const int rc = base->xOpen(base, name, file->real, flags, outFlags);
    // Tests the real file's methods rather than `rc`, because a failed open may still leave a file
    // that must be closed.
    if (file->real->pMethods != nullptr) file->file.pMethods = &kMethods;
    return rc;
}

}  // namespace

const char* FaultVfsName() {
    if (base == nullptr) {
        base = sqlite3_vfs_find(nullptr);
        // The copy keeps the default entries for deleting, checking access and the like; name,
        // file size and open are replaced below.
        vfs = *base;
        vfs.zName = "fizz-fault";
        // SQLite allocates this many bytes for each file, so it must cover the wrapper and the
        // real file behind it.
        vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + base->szOsFile;
        vfs.xOpen = Open;
        // Zero keeps the default VFS in place, so just connections that ask for this name get the
        // faults.
        sqlite3_vfs_register(&vfs, 0);
    }
    return vfs.zName;
}

Faults& FaultVfsFaults() { return faults; }

}  // namespace fizz::testing
