#!/usr/bin/env bash
# Times the start of ombrelux.exe under Wine, from exec until its main window
# is mapped, against that of a plain window of the Windows API with the same
# menu and the same controls made plainly (PlainFormWin.cpp), the floor for
# this form, and prints the ratio; the aim is 1.10 or less (bench/README.md).
# A bare window with the same menu (BareWindowWin.cpp) is timed as well, for
# reference. All three are built the same way.
#
#   bench/windows-startup.sh [LINUX_BUILD_DIR] [N]
#
# The Windows programs are built in build/windows (the windows-mingw preset),
# the clock ombrelux-startup-watch in LINUX_BUILD_DIR (default build/release,
# configured as the release preset when it holds no build yet). Each program
# is started N times (default 9), the three in turn, on an X server of its
# own with openbox, in a Wine prefix of its own whose server stays up between
# the starts. Exit status 0 when the editor is within the aim of the plain
# window, 1 when it is not, 2 when nothing could be measured.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=${1:-build/release}
runs=${2:-9}
limit=1.10
case "$runs" in '' | *[!0-9]* | 0) echo "N must be a number of starts, not $runs" >&2; exit 2 ;; esac

tools/install-deps.sh wine64 g++-mingw-w64-x86-64-posix icoutils xvfb openbox xdotool x11-utils libxcb1-dev

. bench/release-build.sh
BuildOptimised "$build" ombrelux-startup-watch
watch=$build/bench/ombrelux-startup-watch
cmake --preset windows-mingw >/dev/null
cmake --build --preset windows-mingw --target ombrelux ombrelux-bare-window-win ombrelux-plain-form-win
editor=$root/build/windows/src/win/ombrelux.exe
bare=$root/build/windows/bench/ombrelux-bare-window-win.exe
plain=$root/build/windows/bench/ombrelux-plain-form-win.exe

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$root/build/windows/bench-wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
. tests/win/WineDisplay.sh
start_display
[ -d "$WINEPREFIX" ] || "$wine" wineboot --init >/dev/null 2>&1
# The Wine server stays up, as it does on a desktop where Wine runs.
"$wineserver" -p

# Prints the microseconds from exec until the program had mapped its window
# titled "Ombrelux CZ".
start() {
  local line
  if ! line=$("$watch" "$wine" "$1"); then
    echo "$1 mapped no window" >&2
    exit 2
  fi
  if [ "${line#*$'\t'}" != "Ombrelux CZ" ]; then
    echo "$1 mapped \"${line#*$'\t'}\" first" >&2
    exit 2
  fi
  echo "${line%%$'\t'*}"
}

work=$(mktemp -d)
names=(bare plain editor)
programs=("$bare" "$plain" "$editor")
# The first start of each fills the caches and is not counted.
for program in "${programs[@]}"; do start "$program" >/dev/null; done
# Each round begins with the next program, so that each takes every place in
# the order as often as the others.
for round in $(seq "$runs"); do
  for i in 0 1 2; do
    k=$(((round + i) % 3))
    start "${programs[k]}" >>"$work/${names[k]}"
  done
done

median() { sort -n "$1" | awk '{ t[NR] = $1 } END { print (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'; }
status=0
awk -v bare="$(median "$work/bare")" -v plain="$(median "$work/plain")" -v editor="$(median "$work/editor")" \
  -v runs="$runs" -v limit="$limit" 'BEGIN {
  printf "under Wine, from exec to the mapped main window, median of %d starts each:\n", runs
  printf "  bare window with the same menu (for reference):   %7.2f ms\n", bare / 1000
  printf "  plain window with the same controls:              %7.2f ms\n", plain / 1000
  printf "  ombrelux.exe:                                     %7.2f ms\n", editor / 1000
  printf "ombrelux.exe against the bare window, for reference: x%.2f\n", editor / bare
  ratio = editor / plain
  printf "ombrelux.exe against the plain window with the same controls: x%.2f, %s (aim: at most x%s)\n", ratio,
    (ratio <= limit ? "fine" : "TOO SLOW"), limit
  exit (ratio <= limit ? 0 : 1)
}' || status=$?
rm -rf "$work"
exit "$status"
