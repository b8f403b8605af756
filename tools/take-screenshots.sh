#!/bin/sh
# Builds the editor's screenshot test and runs it; it writes main.png,
# copy.png and about.png into <build>/tests/ui/screenshots. When Xvfb and
# openbox are installed it runs the test once more on an X server of its own
# with that window manager, which adds screen-main.png, screen-question.png
# and screen-message.png: the whole screen, window frames and places included.
#
#   tools/take-screenshots.sh [build folder]   (default: build/test)
set -eu
build=${1:-build/test}
cmake --build "$build" --target ui_ScreenshotTest
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" -R '^ui\.ScreenshotTest$' --output-on-failure

if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
    display=:$((90 + $$ % 100))
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    server=$!
    trap 'kill $manager $server 2>/dev/null || true' EXIT
    sleep 1
    DISPLAY=$display openbox >/dev/null 2>&1 &
    manager=$!
    sleep 1
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/tests/ui/ui_ScreenshotTest"
fi
echo "Screenshots: $build/tests/ui/screenshots"
ls "$build/tests/ui/screenshots"
