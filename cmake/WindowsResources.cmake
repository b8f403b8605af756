# The resources of the Windows programs, from one template
# (WindowsResources.rc.in): the application icon, the version and the
# program's manifest.
#
#   ombrelux_windows_resources(TARGET DESCRIPTION LANGUAGE MANIFEST)
#
# DESCRIPTION is the short name that Windows shows for the running program
# (Task Manager, the Properties' Details), LANGUAGE the language of its
# version (four hexadecimal digits, 0405 Czech, 0409 US English): the
# language of the program's own texts.
#
# The icon is drawn once at build time from the SVG in desktop/: each size
# from the drawing, the largest kept as PNG inside the .ico, as Windows takes
# it since Vista. Every program that takes the icon shares that one file.
include(${CMAKE_CURRENT_LIST_DIR}/IconPictures.cmake)
find_program(ICOTOOL icotool REQUIRED)

set(OMBRELUX_ICON_FILE ${PROJECT_BINARY_DIR}/icon/ombrelux.ico)
set(OMBRELUX_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)

function(ombrelux_windows_icon)
  set(icon_dir ${PROJECT_BINARY_DIR}/icon)
  set(icon_small)
  foreach(size 16 20 24 32 40 48 64)
    list(APPEND icon_small ${icon_dir}/${size}.png)
  endforeach()
  set(icon_large ${icon_dir}/256.png)
  foreach(png ${icon_small} ${icon_large})
    get_filename_component(size ${png} NAME_WE)
    ombrelux_icon_png(${size} ${png})
  endforeach()
  add_custom_command(OUTPUT ${OMBRELUX_ICON_FILE}
    COMMAND ${ICOTOOL} --create --output=${OMBRELUX_ICON_FILE} ${icon_small} --raw=${icon_large}
    DEPENDS ${icon_small} ${icon_large}
    VERBATIM)
  # The programs' resources wait for it, whichever folder they are made in.
  add_custom_target(ombrelux_windows_icon DEPENDS ${OMBRELUX_ICON_FILE})
endfunction()

function(ombrelux_windows_resources target description language manifest)
  if(NOT TARGET ombrelux_windows_icon)
    ombrelux_windows_icon()
  endif()
  get_target_property(OMBRELUX_RC_NAME ${target} OUTPUT_NAME)
  if(NOT OMBRELUX_RC_NAME)
    set(OMBRELUX_RC_NAME ${target})
  endif()
  set(OMBRELUX_RC_DESCRIPTION ${description})
  set(OMBRELUX_RC_LANGUAGE ${language})
  # A language id is the primary language in its low 10 bits, the
  # sublanguage above them, as the resource script's LANGUAGE takes them.
  math(EXPR OMBRELUX_RC_PRIMARY_LANGUAGE "0x${language} & 0x3FF" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR OMBRELUX_RC_SUBLANGUAGE "0x${language} >> 10" OUTPUT_FORMAT HEXADECIMAL)
  set(OMBRELUX_RC_MANIFEST ${manifest})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/WindowsResources.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${OMBRELUX_ICON_FILE};${manifest}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} ombrelux_windows_icon)
endfunction()
