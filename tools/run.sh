#!/usr/bin/env bash
# Builds the editor and the command-line tool (build/release) and starts the
# editor. Without a display (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)
# the editor cannot start: the script says so first and builds ombrelux-cli
# only.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are not set): the editor needs one." >&2
  echo "Building only the command-line tool, build/release/src/cli/ombrelux-cli." >&2
  tools/install-deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target ombrelux-cli
  echo "Put it on PATH with: export PATH=\"$PWD/build/release/src/cli:\$PATH\"" >&2
  exit 0
fi
tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -x build/release/src/ui/ombrelux ]; then
  exec build/release/src/ui/ombrelux "$@"
fi
exec build/release/src/cli/ombrelux-cli --help
