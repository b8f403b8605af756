# Only the Qt window links Qt: its targets, its tests and the bare Qt window
# of the start-up benchmark carry the target property OMBRELUX_QT_WINDOW.
# Every other target of the build (the core, the presenter, the command-line
# tool, the Windows face, their tests and tools) is checked, through
# everything it links directly or by way of other targets, once the whole
# build is described.

# Every target that the folder `dir` and the folders below it define.
function(ombrelux_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    ombrelux_targets_below(${folder} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The Qt items that `target` links: its own link items, then those of every
# target they name, and so on. Qt is known by its name: a Qt target (Qt6::...)
# or a Qt library file (libQt6...). Generator expressions are looked into,
# whatever their condition.
function(ombrelux_qt_links target out)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  set(pending)
  foreach(items IN ITEMS direct interface)
    if(${items})
      list(APPEND pending ${${items}})
    endif()
  endforeach()
  set(seen)
  set(qt)
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(item MATCHES "(^|[^A-Za-z0-9_])(lib)?Qt[0-9]*(::|[A-Z])")
      list(APPEND qt "${item}")
      continue()
    endif()
    # $<LINK_ONLY:x>, $<BUILD_INTERFACE:x>, $<$<CONFIG:Debug>:x> and the like
    # stand for x.
    while(item MATCHES "^\\$<(\\$<[^>]*>|[A-Za-z_]+):(.*)>$")
      set(item "${CMAKE_MATCH_2}")
    endwhile()
    if(TARGET "${item}")
      get_target_property(aliased "${item}" ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      get_target_property(links "${item}" INTERFACE_LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    endif()
  endwhile()
  set(${out} ${qt} PARENT_SCOPE)
endfunction()

function(ombrelux_check_qt_boundary)
  ombrelux_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(qt_window ${target} OMBRELUX_QT_WINDOW)
    if(qt_window)
      continue()
    endif()
    ombrelux_qt_links(${target} qt)
    if(qt)
      list(JOIN qt ", " qt)
      message(FATAL_ERROR "${target} must not link Qt, but links ${qt}; only the Qt window "
                          "(target property OMBRELUX_QT_WINDOW) does")
    endif()
  endforeach()
endfunction()
