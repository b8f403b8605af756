#!/usr/bin/env bash
# Cross-builds ombrelux-cli.exe for 64-bit Windows with MinGW-w64
# (build/windows) and writes the Windows download of the command-line tool:
# build/package/ombrelux-cli-<version>-win64.zip, holding the folder
# ombrelux-cli-<version>-win64 with ombrelux-cli.exe, README.md and the licence.
# JOBS limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh g++-mingw-w64-x86-64-posix googletest

cmake --preset windows-mingw >/dev/null
cmake --build --preset windows-mingw --target ombrelux-cli ${JOBS:+-j "$JOBS"}

version=$(grep -A3 '^project(Ombrelux' CMakeLists.txt | grep -o 'VERSION [0-9.]*' | head -n1 | cut -d' ' -f2)
name=ombrelux-cli-$version-win64
stage=build/package/$name
rm -rf "$stage" "build/package/$name.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/ombrelux-cli.exe" build/windows/src/cli/ombrelux-cli.exe
cp README.md "$stage/"
for licence in LICENSE LICENSE.md LICENSE.txt COPYING; do
  if [ -f "$licence" ]; then cp "$licence" "$stage/"; fi
done
(cd build/package && cmake -E tar cf "$name.zip" --format=zip "$name")
rm -rf "$stage"
echo "build/package/$name.zip"
