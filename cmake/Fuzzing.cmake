# The asan build also holds the libFuzzer targets of fuzz/ when libFuzzer's runtime is installed
# (scripts/setup fuzz). Everything is then compiled with basic-block and comparison tracing, which
# the fuzz targets feed to libFuzzer and every other program ignores (fuzz/CoverageStub.cpp).
set(FIZZ_FUZZ OFF)
if(FIZZ_SANITIZE)
  file(GLOB FIZZ_LIBFUZZER_CANDIDATES /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a)
  if(FIZZ_LIBFUZZER_CANDIDATES)
    list(GET FIZZ_LIBFUZZER_CANDIDATES -1 FIZZ_LIBFUZZER)
    set(FIZZ_FUZZ ON)
    add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp)
    add_library(fizz_coverage_stub STATIC ${PROJECT_SOURCE_DIR}/fuzz/CoverageStub.cpp)
  else()
    message(STATUS "libFuzzer's runtime is not installed (scripts/setup fuzz): no fuzz targets")
  endif()
endif()
