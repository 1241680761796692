// Every program of the asan build is compiled with basic-block and comparison tracing for the fuzz
// targets. The tracers that neither the sanitizers' runtime nor libFuzzer's provide are empty here:
// the tests, the command line and the client ignore the tracing, and the fuzz targets replace the
// block tracer with fuzz/GccCoverage.cpp's.
#include <cstdint>

#define FIZZ_UNTRACED extern "C" __attribute__((weak, no_sanitize_coverage))

FIZZ_UNTRACED void __sanitizer_cov_trace_pc() {}
FIZZ_UNTRACED void __sanitizer_cov_trace_cmpf(float, float) {}
FIZZ_UNTRACED void __sanitizer_cov_trace_cmpd(double, double) {}
