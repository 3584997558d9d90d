# Shared by the projects that build calc/ (and korvel-calc) for another system with a
# toolchain file of cmake/: the program's version from the main project, and the header-only
# libraries from the host.

# The main project's version (CMakeLists.txt at the repository's root) into `out`.
function(korvel_main_version root out)
  file(READ ${root}/CMakeLists.txt top)
  if(NOT top MATCHES "project\\(Korvel VERSION ([0-9.]+)")
    message(FATAL_ERROR "no version in ${root}/CMakeLists.txt")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${root}/CMakeLists.txt)
endfunction()

# fast_float and CLI11 are header-only Debian packages in /usr/include, beside the host's C
# library headers, which must not reach a cross compile. Each gets a folder that holds it
# alone, as a system folder (their warnings are not ours); CLI11 also as the imported target
# CLI11::CLI11 that cli/ links, found through a small package file of its own.
macro(korvel_host_header_libraries)
  set(korvel_host_headers ${CMAKE_BINARY_DIR}/host_headers)
  file(MAKE_DIRECTORY ${korvel_host_headers}/include)
  foreach(header fast_float/fast_float.h CLI/CLI.hpp)
    get_filename_component(folder ${header} DIRECTORY)
    find_path(korvel_host_${folder} ${header} PATHS /usr/include /usr/local/include
              NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
    file(CREATE_LINK ${korvel_host_${folder}}/${folder} ${korvel_host_headers}/include/${folder}
         SYMBOLIC)
  endforeach()
  set(FAST_FLOAT_INCLUDE_DIR ${korvel_host_headers}/include CACHE PATH "fast_float alone")
  list(APPEND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES ${korvel_host_headers}/include)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${korvel_host_headers}/include)
  file(WRITE ${korvel_host_headers}/CLI11Config.cmake
       "if(NOT TARGET CLI11::CLI11)\n"
       "  add_library(CLI11::CLI11 INTERFACE IMPORTED)\n"
       "  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "
       "${korvel_host_headers}/include)\n"
       "endif()\n")
  set(CLI11_DIR ${korvel_host_headers} CACHE PATH "CLI11 alone" FORCE)
endmacro()
