#!/usr/bin/env bash
# Times the editor's start, from exec until its main window is mapped, against
# that of a bare Qt main window built the same way, and tells whether the
# editor takes at most 1.10 times as long (bench/README.md). The bare window
# showing one line of text is timed as well: it shows what reading the fonts
# before the window maps costs any program.
#
#   bench/startup.sh [BUILD_DIR] [N]
#
# BUILD_DIR (default build/release) is configured as the release preset is
# when it holds no build yet; a debug or sanitizer build is refused. Each
# program is started N times (default 9), the three in turn. Exit status 0 when
# the editor is within the limit, 1 when it is not, 2 when nothing could be
# measured.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
runs=${2:-9}
# The editor may take this many times as long as the bare window.
limit=1.10

case "$runs" in '' | *[!0-9]* | 0) echo "N must be a number of starts, not $runs" >&2; exit 2 ;; esac

tools/install-deps.sh xvfb dbus-daemon libxcb1-dev

. bench/release-build.sh
BuildOptimised "$build" ombrelux ombrelux-bare-window ombrelux-startup-watch
editor=$build/src/ui/ombrelux
bare=$build/bench/ombrelux-bare-window
watch=$build/bench/ombrelux-startup-watch

work=$(mktemp -d)
servers=()
cleanup() {
  for pid in "${servers[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits until the server started last has written its first line to $1.
await() {
  for _ in $(seq 100); do
    if [ -s "$1" ]; then return 0; fi
    sleep 0.1
  done
  echo "a server of the benchmark did not start" >&2
  exit 2
}

# An X server of its own on a free display, without a window manager: a
# window is mapped the moment its program asks for it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
servers+=($!)
await "$work/display"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

# A session bus, as every desktop session has one; without it each program
# would first try to start one through dbus-launch.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>/dev/null &
servers+=($!)
await "$work/bus"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

# A plain start on the X platform: no file, and no settings of the user's
# (the open dialog, for one, remembers its last folder).
mkdir -m 700 "$work/config" "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Prints the microseconds from exec until the program $2... had mapped its
# window; the window must be the one titled $1, so no other window came first.
start() {
  local title=$1 line
  shift
  if ! line=$("$watch" "$@"); then
    kill -0 "${servers[0]}" 2>/dev/null || echo "the benchmark's X server has stopped" >&2
    exit 2
  fi
  if [ "${line#*$'\t'}" != "$title" ]; then
    echo "$1 mapped \"${line#*$'\t'}\" first, not \"$title\"" >&2
    exit 2
  fi
  echo "${line%%$'\t'*}"
}

# The three programs, each as: result file, window title, command.
bare_run=("$work/bare" "Bare window" "$bare")
text_run=("$work/text" "Bare window with text" "$bare" --text)
editor_run=("$work/editor" "Ombrelux CZ" "$editor")
measure() { start "${@:2}" >>"$1"; }

# The first start of each fills the caches of the system and of the session
# (the accessibility bus, for one) and is not counted.
for program in bare text editor; do
  unset -n run; declare -n run=${program}_run
  start "${run[@]:1}" >/dev/null
  : >"${run[0]}"
done
for round in $(seq "$runs"); do
  # The order turns each round, so that no program always follows another.
  case $((round % 3)) in
    1) order=(bare text editor) ;;
    2) order=(text editor bare) ;;
    0) order=(editor bare text) ;;
  esac
  for program in "${order[@]}"; do
    unset -n run; declare -n run=${program}_run
    measure "${run[@]}"
  done
done

median() { sort -n "$1" | awk '{ t[NR] = $1 } END { print (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'; }

awk -v bare="$(median "$work/bare")" -v text="$(median "$work/text")" -v editor="$(median "$work/editor")" \
  -v runs="$runs" -v limit="$limit" 'BEGIN {
  printf "from exec to the mapped main window, median of %d starts each:\n", runs
  printf "  bare Qt main window:           %7.2f ms\n", bare / 1000
  printf "  the same with one line of text:%7.2f ms  (x%.2f of the bare window)\n", text / 1000, text / bare
  printf "  editor:                        %7.2f ms  (x%.2f of the window with text)\n", editor / 1000, editor / text
  ratio = editor / bare
  if (ratio <= limit)
    printf "editor against bare window: x%.2f, fine (at most x%s)\n", ratio, limit
  else
    printf "editor against bare window: x%.2f, TOO SLOW (more than x%s)\n", ratio, limit
  exit (ratio <= limit ? 0 : 1)
}'
