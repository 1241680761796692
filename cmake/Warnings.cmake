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
