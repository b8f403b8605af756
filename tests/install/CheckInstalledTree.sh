#!/bin/sh
# Checks an installed Ombrelux: every file is in its place under PREFIX, the
# icons have their sizes, ombrelux-cli tells its version and the editor keeps
# running on the offscreen platform.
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
  share/doc/ombrelux/copyright share/doc/ombrelux/changelog.gz
do
  [ -f "$prefix/$file" ] || fail "$prefix/$file is missing"
done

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

# The editor runs until its window is closed: alive after 3 seconds is a
# start that found its libraries and its platform plugin.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/ombrelux" >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the editor ended with status $status within 3 seconds"

[ "$failed" -eq 0 ] && echo "installed tree complete: $prefix"
exit "$failed"
