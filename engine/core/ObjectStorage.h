// Where objects, behaviours and their life tokens are allocated: blocks made ahead in a load frame
// and kept by size, per thread, so that a frame making many objects at once pops them off a list.
#pragma once

#include <cstddef>
#include <vector>

namespace fizz {

// Blocks are kept only when made ahead (Reserve): an object takes a waiting block of its size
// class if there is one, else comes from the heap as any other allocation; a freed object always
// goes back to the heap. Blocks are not kept from freed objects: those of a whole unloaded
// restaurant lie scattered over the heap, and a pool built from them missed the cache at every
// object (a third slower than the heap's own fresh, adjacent blocks). Sizes are rounded up to a
// multiple of kGrain; larger than kLargest is never kept. Under AddressSanitizer a waiting block
// stays poisoned.
class ObjectStorage {
public:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargest = 2048;

    // A waiting block of the size's class, else one from the heap.
    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;

    // Makes sure that `copies` copies of something made of objects of these sizes (in the order
    // it makes them) find their blocks waiting on this thread's lists, their memory written once,
    // so that the frame making them meets neither the heap nor a page the system has yet to map.
    // Blocks already waiting count; the missing ones are made copy by copy, in that order, so
    // that one copy's objects sit next to each other as the heap would have put them.
    static void Reserve(const std::vector<std::size_t>& sizesOfOneCopy, std::size_t copies);
    // How many blocks for objects of `size` bytes wait on this thread's list (0 for a size too
    // large to keep).
    static std::size_t Waiting(std::size_t size);

    // Waiting blocks are handed out only while one of these lives on the thread (a copy of a
    // template that reserved them is being built). An object made at any other time (a burst of
    // coins between a restaurant's load and its second stand) comes from the heap, so that the
    // copies still take their blocks in the order they were made, side by side.
    class TakingReserved {
    public:
        TakingReserved();
        ~TakingReserved();
        TakingReserved(const TakingReserved&) = delete;
        TakingReserved& operator=(const TakingReserved&) = delete;
    };
};

// For a container an object owns (its behaviour list): its block comes from the same storage, so
// that a copy built from reserved blocks does not meet the heap for the list either.
template <class T>
struct StorageAllocator {
    using value_type = T;
    StorageAllocator() = default;
    template <class U>
    StorageAllocator(const StorageAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(ObjectStorage::Allocate(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { ObjectStorage::Free(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const StorageAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const StorageAllocator<U>&) const {
        return false;
    }
};

}  // namespace fizz
