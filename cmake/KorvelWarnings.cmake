# The compiler warnings of this project's own targets, as an interface target they link.
# Every build that compiles calc/ includes this file (the main build and the WebAssembly
# build of web/), so all of them hold the code to the same warnings.
option(KORVEL_WERROR "Treat compiler warnings as errors" OFF)
add_library(korvel_warnings INTERFACE)
target_compile_options(korvel_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                 -Wsign-conversion -Wold-style-cast)
if(KORVEL_WERROR)
  target_compile_options(korvel_warnings INTERFACE -Werror)
endif()
