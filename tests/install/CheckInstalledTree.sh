#!/bin/sh
# Checks an installed Ombrelux: every file is in its place under PREFIX, the
# sample is the source tree's, the icons have their sizes, ombrelux-cli tells
# its version and the editor shows its window on an X server of its own
# (Xvfb; xdotool finds the window).
#
#   tests/install/CheckInstalledTree.sh PREFIX VERSION
#
# Used on `cmake --install` into a temporary prefix (the test install.Tree)
# and on the Debian package unpacked with dpkg -x (PackageTest.sh).
set -eu
prefix=$1
version=$2
app=cz.ombrelux.ombrelux
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

for file in \
  bin/ombrelux bin/ombrelux-cli \
  share/applications/$app.desktop \
  share/metainfo/$app.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app.svg \
  share/man/man1/ombrelux.1.gz share/man/man1/ombrelux-cli.1.gz \
  share/bash-completion/completions/ombrelux-cli \
  share/zsh/vendor-completions/_ombrelux-cli \
  share/fish/vendor_completions.d/ombrelux-cli.fish \
  share/doc/ombrelux/copyright share/doc/ombrelux/changelog.gz \
  share/doc/ombrelux/README.md.gz share/doc/ombrelux/examples/cars.bin
do
  [ -f "$prefix/$file" ] || fail "$prefix/$file is missing"
done

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cmp -s "$source_dir/samples/cars.bin" "$prefix/share/doc/ombrelux/examples/cars.bin" ||
  fail "the installed sample is not samples/cars.bin"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$app.png
  if [ ! -f "$png" ]; then
    fail "$png is missing"
    continue
  fi
  dimensions=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')
  [ "$dimensions" = "${size}x$size" ] || fail "$png is $dimensions"
done

cli_version=$("$prefix/bin/ombrelux-cli" --version) || fail "ombrelux-cli --version failed"
[ "$cli_version" = "ombrelux-cli $version" ] || fail "ombrelux-cli --version printed '$cli_version'"

# The editor has started when its window is on the screen: within 30
# seconds, the time a sanitizer build may take.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
server=$!
editor=
trap 'kill $editor $server 2>/dev/null; rm -f "$number_file"' EXIT
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  sleep 0.1
done
if [ ! -s "$number_file" ]; then
  fail "Xvfb did not start"
else
  display=:$(cat "$number_file")
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$prefix/bin/ombrelux" >/dev/null 2>&1 &
  editor=$!
  DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --pid "$editor" >/dev/null 2>&1 ||
    fail "the editor showed no window within 30 seconds"
fi

[ "$failed" -eq 0 ] && echo "installed tree complete: $prefix"
exit "$failed"
