# The language standard and the compiler warnings of this project's own targets (the warnings
# as an interface target they link). Every build that compiles calc/ includes this file (the
# main build, Windows in win/, the page and its WebAssembly build in web/), so all of them
# compile the code as the same C++ and hold it to the same warnings.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

option(KORVEL_WERROR "Treat compiler warnings as errors" OFF)
add_library(korvel_warnings INTERFACE)
target_compile_options(korvel_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                 -Wsign-conversion -Wold-style-cast)
if(KORVEL_WERROR)
  target_compile_options(korvel_warnings INTERFACE -Werror)
endif()
