#!/usr/bin/env bash
# Builds the Debian package build/package/ombrelux_<version>_amd64.deb: an
# optimised tree in build/package (the package preset) with Debian's
# hardening flags, installed under /usr by CPack's DEB generator, whose
# Depends dpkg-shlibdeps takes from the linked libraries. lintian then checks
# it; an error stops the script. tests/install/PackageTest.sh installs and
# runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) and file find the Depends.
tools/install-deps.sh dpkg-dev file lintian

# Every hardening option, immediate binding included.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake --preset package \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build --preset package
cpack --preset package >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
deb=build/package/ombrelux_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "CPack wrote no $deb" >&2; exit 1; }
echo "lintian $deb"
lintian --fail-on error "$deb"
echo "Package: $deb"
