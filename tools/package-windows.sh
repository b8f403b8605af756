#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 (the windows-mingw preset,
# build/windows) and writes their download with CPack
# (packaging/windows/CMakeLists.txt) from the install tree:
#   build/package/ombrelux-<version>-win64.zip: the folder
#     ombrelux-<version>-win64 with the programs, README.txt, Manual.txt and
#     the folder licences;
#   build/package/ombrelux-<version>-setup.exe: the NSIS installer of the
#     same files.
# Prints the two files' names, the ZIP first. JOBS limits the build's
# parallel jobs. tests/install/WindowsPackageTest.sh checks both.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh g++-mingw-w64-x86-64-posix googletest nsis

cmake --preset windows-mingw >/dev/null
cmake --build --preset windows-mingw ${JOBS:+-j "$JOBS"}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
zip=build/package/ombrelux-$version-win64.zip
setup=build/package/ombrelux-$version-setup.exe
rm -f "$zip" "$setup"
cpack --preset windows-mingw >/dev/null
for package in "$zip" "$setup"; do
  [ -f "$package" ] || { echo "CPack wrote no $package" >&2; exit 1; }
  echo "$package"
done
