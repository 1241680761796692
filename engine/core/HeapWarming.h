// Heap memory made resident ahead, in a load frame, for a later frame that allocates much at once.
#pragma once

#include <cstddef>

namespace fizz {

// Has at least `bytes` of the heap's free memory mapped and kept, so that the next allocations
// of that much take no first-touch page faults. A no-op where the allocator is not glibc's.
void WarmHeap(std::size_t bytes);

}  // namespace fizz
