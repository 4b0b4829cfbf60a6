# Run by cpack after it installs into its staging folder, before it packs:
# Debian wants manual pages compressed (an installation from `cmake --install`
# keeps them as they are).
file(GLOB_RECURSE _pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*.[1-9]")
foreach(page ${_pages})
  execute_process(COMMAND gzip -9 -n -f "${page}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot compress ${page}")
  endif()
endforeach()
if(NOT _pages)
  message(FATAL_ERROR "no manual page in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
