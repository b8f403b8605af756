# `target`: an imported target whose include folder holds only the named
# folders of the host's /usr/include, for a header-only library in the cross
# build.
function(ombrelux_host_headers target)
  string(MAKE_C_IDENTIFIER ${target} name)
  set(folder ${CMAKE_BINARY_DIR}/host-headers/${name})
  file(MAKE_DIRECTORY ${folder})
  foreach(headers IN LISTS ARGN)
    if(NOT EXISTS /usr/include/${headers})
      message(FATAL_ERROR "/usr/include/${headers} is missing: tools/install-deps.sh installs it")
    endif()
    file(CREATE_LINK /usr/include/${headers} ${folder}/${headers} SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${folder})
endfunction()
