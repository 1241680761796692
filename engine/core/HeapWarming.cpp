// Heap memory made resident ahead, in a load frame, for a later frame that allocates much at once.
#include "engine/core/HeapWarming.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace fizz {

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
namespace {
// Below glibc's default mmap threshold, so each piece comes from the heap itself.
constexpr std::size_t kWarmPiece = 64 * 1024;
}  // namespace

void WarmHeap(std::size_t bytes) {
    if (bytes == 0) return;
    // glibc gives a free stretch at the top of the heap back to the system once it passes the trim
    // threshold, which would undo the warming at the free below. Fixing the trim threshold also
    // fixes the mmap threshold (glibc stops adapting it), so it is set where glibc's adapting
    // would take it, and large buffers keep coming from the heap.
    static const bool tuned = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
        return true;
    }();
    (void)tuned;
    // The pieces come first from the heap's free stretches, which are mapped already, and only then
    // from its top, which the heap grows into: it is warm once the top has grown by `bytes`. At
    // most the free stretches and `bytes` are asked for, so a heap that cannot grow ends it too.
    const char* const start = static_cast<const char*>(sbrk(0));
    auto grown = [start] { return static_cast<std::size_t>(static_cast<const char*>(sbrk(0)) - start); };
    const std::size_t limit = bytes + mallinfo2().fordblks;
    std::vector<void*> pieces;
    pieces.reserve(limit / kWarmPiece + 1);
    for (std::size_t done = 0; done < limit && grown() < bytes; done += kWarmPiece) {
        void* piece = std::malloc(kWarmPiece);
        if (!piece) break;
        std::memset(piece, 0, kWarmPiece);
        pieces.push_back(piece);
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) std::free(*it);
}
#else
void WarmHeap(std::size_t) {}
#endif

}  // namespace fizz
