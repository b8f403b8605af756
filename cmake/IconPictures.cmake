# The editor's icon is drawn once, as SVG (desktop/<application id>.svg);
# every picture of it that a build needs is drawn from it with rsvg-convert.
include_guard(GLOBAL)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Makes `png`, the icon drawn `size` pixels square, when a target of the
# calling folder needs it.
function(ombrelux_icon_png size png)
  set(svg ${PROJECT_SOURCE_DIR}/desktop/${OMBRELUX_APP_ID}.svg)
  get_filename_component(folder ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
    DEPENDS ${svg}
    VERBATIM)
endfunction()
