# Debian's header-only CLI11 (libcli11-dev) for the MinGW-w64 build.
include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
if(NOT TARGET CLI11::CLI11)
  ombrelux_host_headers(CLI11::CLI11 CLI)
endif()
