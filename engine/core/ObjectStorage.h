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
};

}  // namespace fizz
