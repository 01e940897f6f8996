# Warnings and sanitizers applied to every target of the project.
add_compile_options(-Wall -Wextra)
# GCC 12 reports false overlaps inside std::basic_string at -O3 (its bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-restrict)
endif()
if(KELVANE_WERROR)
  add_compile_options(-Werror)
endif()

if(KELVANE_SANITIZE)
  add_compile_options(-fsanitize=${KELVANE_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${KELVANE_SANITIZE})
  if(KELVANE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
