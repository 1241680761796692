// Coverage for libFuzzer from GCC's basic-block tracing. GCC calls __sanitizer_cov_trace_pc at
// every block; libFuzzer counts 8-bit counters it is given. Each block's address and the previous
// block's are hashed into one counter, so the fuzzer sees edges, as with clang's own
// instrumentation. This lets the fuzz targets share the asan build CI already makes.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* end);
extern "C" void __sanitizer_cov_pcs_init(const uintptr_t* start, const uintptr_t* end);

namespace {

constexpr size_t kCounters = size_t{1} << 18;
uint8_t counters[kCounters];
// libFuzzer wants one (address, flags) pair per counter; the counter's number stands for its address.
uintptr_t pcs[2 * kCounters];
thread_local uintptr_t previousBlock = 0;

struct Registration {
    Registration() {
        for (size_t i = 0; i < kCounters; ++i) pcs[2 * i] = i + 1;
        __sanitizer_cov_8bit_counters_init(counters, counters + kCounters);
        __sanitizer_cov_pcs_init(pcs, pcs + 2 * kCounters);
    }
} registration;

}  // namespace

// Not traced itself (it would call itself), and not checked: it runs at every block of the program.
extern "C" __attribute__((no_sanitize_coverage, no_sanitize_address, no_sanitize_undefined)) void
__sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    const uintptr_t block = (pc ^ (pc >> 17)) * 0x9E3779B97F4A7C15ull >> 40;
    counters[(block ^ previousBlock) & (kCounters - 1)]++;
    previousBlock = block >> 1;
}
