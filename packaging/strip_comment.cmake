# Run by CPack on the staged files, before it packs them: removes the .comment section (the
# compilers' version strings, nothing the programs use) from the installed programs, as
# Debian's own packaging tools do when they strip.
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT programs)
  message(FATAL_ERROR "strip_comment.cmake: no programs under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_KORVEL_OBJCOPY} --remove-section=.comment ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy --remove-section=.comment ${program} failed (${status})")
  endif()
endforeach()
