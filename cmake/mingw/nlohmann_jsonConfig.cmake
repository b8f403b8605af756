# Debian's header-only nlohmann-json (nlohmann-json3-dev) for the MinGW-w64 build.
include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
if(NOT TARGET nlohmann_json::nlohmann_json)
  ombrelux_host_headers(nlohmann_json::nlohmann_json nlohmann)
endif()
