# The asan build (Clang) also holds the libFuzzer targets of fuzz/. The engine and the game, the
# code the targets reach, are compiled there with libFuzzer's coverage instrumentation, so the
# targets need no second build of them; in the tests and the programs the sanitizers' runtime
# takes the coverage calls and does nothing with them. The tests themselves go uninstrumented:
# nothing fuzzes them, and Clang 14 cannot instrument some of their coroutines.
set(FIZZ_FUZZ OFF)
if(FIZZ_SANITIZE)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(FIZZ_FUZZ ON)
  else()
    message(STATUS "the fuzz targets need Clang (the asan preset builds with it): none in this build")
  endif()
endif()

# Gives `target` the fuzzers' coverage instrumentation in a build that has fuzz targets.
function(fizz_fuzz_coverage target)
  if(FIZZ_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
