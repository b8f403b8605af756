#!/usr/bin/env bash
# Builds the editor and the command-line tool (build/release) and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -x build/release/src/ui/ombrelux ]; then
  exec build/release/src/ui/ombrelux "$@"
fi
exec build/release/src/cli/ombrelux-cli --help
