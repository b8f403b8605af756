#!/usr/bin/env bash
# Checks the Debian package that tools/package.sh wrote: lintian --pedantic
# and appstreamcli find nothing but information, its Depends come from the
# linked libraries, the fonts are recommended and its copyright covers
# everything compiled or linked in (NoticesTest.sh). Then installs it into a
# scratch root with dpkg -x and runs it from there (CheckInstalledTree.sh).
#
#   tests/install/PackageTest.sh [DEB]   (default: build/package/ombrelux_<version>_<arch>.deb)
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh lintian dpkg-dev xvfb xdotool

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

# Information (I:) is all lintian and appstreamcli may report.
lintian_out=$(lintian --pedantic --display-info --display-experimental "$deb" 2>/dev/null) ||
  fail "lintian failed on $deb"
if echo "$lintian_out" | grep -q '^[^IN]:'; then
  fail "lintian reports more than information on $deb:"
  echo "$lintian_out" | grep '^[^IN]:' >&2
fi

tests/install/NoticesTest.sh --deb "$deb" || failed=1

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
metainfo=$root/usr/share/metainfo/cz.ombrelux.ombrelux.metainfo.xml
appstream_out=$(appstreamcli validate --pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli validate fails on the metainfo: $appstream_out"
if echo "$appstream_out" | grep -q '^[EWP]:'; then
  fail "appstreamcli reports more than information on the metainfo: $appstream_out"
fi
tests/install/CheckInstalledTree.sh "$root/usr" "$version" || failed=1

[ "$failed" -eq 0 ] && echo "package test passed: $deb"
exit "$failed"
