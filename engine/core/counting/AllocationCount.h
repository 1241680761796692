// How many heap allocations the program has made through operator new, for the frame reports and
// the benchmarks that show a steady frame allocates nothing.
#pragma once

#include <cstdint>

namespace fizz {

// Every operator new since the program started (on every thread). The library that defines it
// (fizz_alloc_count) replaces the global operator new with a counting one, so only programs link
// it (the command line, the client, the benchmarks), never the tests; the counting costs one
// relaxed increment.
uint64_t AllocationCount();

}  // namespace fizz
