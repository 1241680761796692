# Warnings for our own targets only; third-party headers come in as system includes.
function(fizz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(FIZZ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(FIZZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A unity build compiles each .cpp as an include of its batch file, so GCC takes every source for
# a header and warns when a class defined there holds a type from the file's anonymous namespace.
# In a source file that is no fault, so the warning goes.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()
