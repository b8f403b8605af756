#!/usr/bin/env bash
# Installs the Debian package that tools/package.sh wrote into a scratch root
# with dpkg -x and runs it from there (tests/install/CheckInstalledTree.sh);
# checks that its Depends come from the linked libraries and that the fonts
# are recommended.
#
#   tests/install/PackageTest.sh [DEB]   (default: build/package/ombrelux_<version>_<arch>.deb)
set -euo pipefail
cd "$(dirname "$0")/../.."

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt 2>/dev/null || true)
deb=${1:-build/package/ombrelux_${version}_$(dpkg --print-architecture).deb}
[ -f "$deb" ] || { echo "no package $deb: run tools/package.sh first" >&2; exit 1; }
version=$(dpkg-deb -f "$deb" Version)

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
  [[ ", $depends" == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for font in fonts-liberation fonts-dejavu-core; do
  [[ $recommends == *"$font"* ]] || fail "Recommends lacks $font: $recommends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
tests/install/CheckInstalledTree.sh "$root/usr" "$version" || failed=1

[ "$failed" -eq 0 ] && echo "package test passed: $deb"
exit "$failed"
