#!/bin/sh
# Builds the editor's screenshot test and runs it; it writes main.png,
# copy.png and about.png into <build>/tests/ui/screenshots. When Xvfb and
# openbox are installed it runs the test once more on an X server of its own
# with that window manager, which adds screen-main.png, screen-question.png
# and screen-message.png: the whole screen, window frames and places included.
# When the Windows build has made ombrelux.exe and xdotool is installed too,
# it adds the Windows window under Wine (tests/win/screenshots.sh).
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

# The Windows window under Wine, when the Windows build (tools/test-windows.sh)
# has made it: win-main.png, win-copy.png, win-about.png and win-question.png
# in build/windows/screenshots.
windows_editor=build/windows/src/win/ombrelux.exe
if [ -x "$windows_editor" ] && command -v Xvfb >/dev/null && command -v openbox >/dev/null &&
    command -v xdotool >/dev/null && command -v import >/dev/null; then
    WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        tests/win/screenshots.sh "$windows_editor" samples/cars.bin build/windows/screenshots
    echo "Screenshots of the Windows window: build/windows/screenshots"
    ls build/windows/screenshots
fi
