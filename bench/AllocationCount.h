// The count of heap allocations made so far in the benchmark binary (the binary links fizz_alloc_count,
// whose operator new counts them), for benchmarks that show a steady state allocates nothing.
#pragma once

#include <cstdint>

namespace fizz::bench {
uint64_t AllocationsSoFar();
}  // namespace fizz::bench
