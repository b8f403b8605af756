# Read by cpack for each generator: the installer is named
# ombrelux-<version>-setup.exe, the ZIP keeps ombrelux-<version>-win64. The
# programs are stripped with the release day as their time stamp, unless
# SOURCE_DATE_EPOCH gives another.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "ombrelux-${CPACK_PACKAGE_VERSION}-setup")
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_OMBRELUX_RELEASE_EPOCH}")
endif()
