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
    // Free stretches are mapped already, and the heap serves from them before growing its top. A
    // heap with twice that much free (a scene just unloaded) only needs one large request, which
    // makes glibc gather its small free blocks into stretches. Otherwise the pieces take the free
    // stretches first (some too cut up to serve the copies) and then the top, until the top has
    // grown by `bytes`.
    const std::size_t freeBytes = mallinfo2().fordblks;
    const std::size_t missing = freeBytes >= 2 * bytes ? 0 : bytes;
    const char* const start = static_cast<const char*>(sbrk(0));
    auto grown = [start] { return static_cast<std::size_t>(static_cast<const char*>(sbrk(0)) - start); };
    const std::size_t limit = missing == 0 ? 1 : bytes + freeBytes;
    std::vector<void*> pieces;
    pieces.reserve(limit / kWarmPiece + 1);
    for (std::size_t done = 0; done < limit && (done == 0 || grown() < missing); done += kWarmPiece) {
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
