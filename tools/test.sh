#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/test) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Xvfb and xdotool: the installed editor's window is looked for on an X
# server of the test's own (tests/install/CheckInstalledTree.sh). Xvfb, a
# D-Bus session (dbus-daemon, dbus-bin), the accessibility bus (at-spi2-core)
# and pyatspi for Debian's Python: the windows are read as a screen reader
# reads them (tests/ui/AtSpiSession.sh).
tools/install-deps.sh xvfb xdotool dbus-daemon dbus-bin at-spi2-core python3-pyatspi
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test "$@"
