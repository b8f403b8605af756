#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/test) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Xvfb and xdotool: the installed editor's window is looked for on an X
# server of the test's own (tests/install/CheckInstalledTree.sh).
tools/install-deps.sh xvfb xdotool
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test "$@"
