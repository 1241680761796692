// The count of heap allocations made so far in the benchmark binary (FrameBench.cpp replaces the
// global operator new to count them), for benchmarks that show a steady state allocates nothing.
#pragma once

#include <cstdint>

namespace fizz::bench {
uint64_t AllocationsSoFar();
}  // namespace fizz::bench
