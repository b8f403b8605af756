#!/bin/sh
# Builds the editor's screenshot test and runs it; it writes main.png,
# copy.png and about.png into <build>/tests/ui/screenshots.
#
#   tools/take-screenshots.sh [build folder]   (default: build/test)
set -eu
build=${1:-build/test}
cmake --build "$build" --target ui_ScreenshotTest
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" -R '^ui\.ScreenshotTest$' --output-on-failure
echo "Screenshots: $build/tests/ui/screenshots"
ls "$build/tests/ui/screenshots"
