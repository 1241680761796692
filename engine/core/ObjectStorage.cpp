// Where objects, behaviours and their life tokens are allocated: blocks made ahead in a load frame
// and kept by size, per thread, so that a frame making many objects at once pops them off a list.
#include "engine/core/ObjectStorage.h"

#include <cstring>
#include <new>
#include <utility>

#include "engine/core/AddressPoisoning.h"

namespace fizz {

namespace {
constexpr std::size_t kStorageClasses = ObjectStorage::kLargest / ObjectStorage::kGrain;

struct StoredBlock {
    StoredBlock* next;
};

// Trivially destructible, so it can still be read once the lists themselves are gone: an object
// owned by a static outlives the main thread's locals.
thread_local bool storageListsClosed = false;

// The lists themselves are plain data, so that taking a block reads them without a check that
// they were made on this thread; what gives the waiting blocks back when the thread ends is made
// apart, by the first reservation.
struct StorageLists {
    StoredBlock* head[kStorageClasses];
    std::size_t waiting[kStorageClasses];
    void Push(std::size_t c, void* block) {
        head[c] = new (block) StoredBlock{head[c]};
        ++waiting[c];
        ASAN_POISON_MEMORY_REGION(block, (c + 1) * ObjectStorage::kGrain);
    }
};
thread_local StorageLists storageLists = {};

struct StorageListsCloser {
    bool armed = false;
    ~StorageListsCloser() {
        storageListsClosed = true;
        for (std::size_t c = 0; c < kStorageClasses; ++c) {
            while (StoredBlock* block = storageLists.head[c]) {
                ASAN_UNPOISON_MEMORY_REGION(block, (c + 1) * ObjectStorage::kGrain);
                storageLists.head[c] = block->next;
                ::operator delete(block);
            }
            storageLists.waiting[c] = 0;
        }
    }
};
thread_local StorageListsCloser storageListsCloser;
// How many TakingReserved scopes are open on this thread.
thread_local int takingReserved = 0;

std::size_t StorageClassOf(std::size_t size) { return (size == 0 ? 0 : (size - 1) / ObjectStorage::kGrain); }
std::size_t StorageClassBytes(std::size_t c) { return (c + 1) * ObjectStorage::kGrain; }
}  // namespace

void* ObjectStorage::Allocate(std::size_t size) {
    if (size > kLargest || takingReserved == 0 || storageListsClosed) return ::operator new(size);
    const std::size_t c = StorageClassOf(size);
    if (StoredBlock* block = storageLists.head[c]) {
        ASAN_UNPOISON_MEMORY_REGION(block, StorageClassBytes(c));
        storageLists.head[c] = block->next;
        --storageLists.waiting[c];
        return block;
    }
    return ::operator new(size);
}

// Waiting blocks and heap blocks alike are plain heap blocks, so the heap takes either back, on
// any thread.
void ObjectStorage::Free(void* block, std::size_t) noexcept { ::operator delete(block); }

void ObjectStorage::Reserve(const std::vector<std::size_t>& sizesOfOneCopy, std::size_t copies) {
    if (storageListsClosed || copies == 0) return;
    std::size_t missing[kStorageClasses] = {};
    for (std::size_t size : sizesOfOneCopy) {
        if (size <= kLargest) missing[StorageClassOf(size)] += copies;
    }
    for (std::size_t c = 0; c < kStorageClasses; ++c)
        missing[c] = missing[c] > storageLists.waiting[c] ? missing[c] - storageLists.waiting[c] : 0;
    // Made in the order the copies will take them, and pushed last first, so that the first copy
    // takes the first blocks made, each copy its own stretch of the heap in the order it fills it.
    std::vector<std::pair<std::size_t, void*>> made;
    for (std::size_t copy = 0; copy < copies; ++copy) {
        for (std::size_t size : sizesOfOneCopy) {
            if (size > kLargest) continue;
            const std::size_t c = StorageClassOf(size);
            if (missing[c] == 0) continue;
            --missing[c];
            void* block = ::operator new(StorageClassBytes(c));
            // Written through, so that every page of it is mapped now and not in the frame that
            // makes the object.
            std::memset(block, 0, StorageClassBytes(c));
            made.emplace_back(c, block);
        }
    }
    // Used here, so that this thread gives its waiting blocks back when it ends.
    storageListsCloser.armed = true;
    for (auto it = made.rbegin(); it != made.rend(); ++it) storageLists.Push(it->first, it->second);
}

ObjectStorage::TakingReserved::TakingReserved() { ++takingReserved; }
ObjectStorage::TakingReserved::~TakingReserved() { --takingReserved; }

std::size_t ObjectStorage::Waiting(std::size_t size) {
    if (size > kLargest || storageListsClosed) return 0;
    return storageLists.waiting[StorageClassOf(size)];
}

}  // namespace fizz
