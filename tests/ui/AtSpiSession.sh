#!/bin/sh
# Runs COMMAND where a screen reader can read its windows: on an X server of
# its own (Xvfb) through Qt's xcb platform, the only one with an AT-SPI
# bridge, in a D-Bus session of its own whose accessibility bus is up before
# COMMAND starts: Qt's bridge joins a bus that is there and starts none.
#
#   tests/ui/AtSpiSession.sh COMMAND [ARGUMENT...]
#
# A missing piece fails the run with its name.
set -eu
fail() { echo "AT-SPI session: $*" >&2; exit 1; }

if [ -z "${OMBRELUX_ATSPI_DISPLAY:-}" ]; then
  for tool in Xvfb dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || fail "$tool is missing: tools/install-deps.sh installs it"
  done
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  server=$!
  trap 'kill $server 2>/dev/null; rm -f "$number_file"' EXIT
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    kill -0 $server 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
  [ -s "$number_file" ] || fail "Xvfb told no display number"
  OMBRELUX_ATSPI_DISPLAY=":$(cat "$number_file")" dbus-run-session -- sh "$0" "$@"
  exit 0
fi

export DISPLAY="$OMBRELUX_ATSPI_DISPLAY"
# Its output goes elsewhere, so that the buses it leaves behind for a moment
# hold no pipe of the caller's open.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null' EXIT
has_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do
  has_bus && break
  kill -0 $launcher 2>/dev/null || fail "at-spi-bus-launcher ended"
  sleep 0.1
done
has_bus || fail "the accessibility bus (org.a11y.Bus) did not come up"

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
