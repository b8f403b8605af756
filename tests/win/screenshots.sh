#!/usr/bin/env bash
# Screenshots of ombrelux.exe under Wine, for a look: the whole screen of an X
# server with openbox showing the main window with the sample opened
# (win-main.png), the copy dialog (win-copy.png), the about box
# (win-about.png) and the backup question (win-question.png).
#
#   tests/win/screenshots.sh ombrelux.exe samples/cars.bin OUTPUT-FOLDER
# WINEPREFIX must be set.
set -euo pipefail
exe=$(realpath "$1")
sample=$(realpath "$2")
out=$3
. "$(dirname "$0")/WineDisplay.sh"
start_display
mkdir -p "$out"
shot() { import -window root "$out/$1"; }

folder="$WINEPREFIX/drive_c/Ombrelux"
mkdir -p "$folder"
cp "$sample" "$folder/cars.bin"

start_editor
open_by_menu 'C:\Ombrelux\cars.bin'
shot win-main.png

click_client 312 13
wait_active '^Zkopírovat hodnoty$' >/dev/null
sleep 0.5
shot win-copy.png
xdotool key Escape
wait_gone '^Zkopírovat hodnoty$'

# Pomoc > Info.
menu_command 68 1
wait_active '^Info$' >/dev/null
sleep 0.5
shot win-about.png
xdotool key alt+F4
wait_gone '^Info$'

ask_save_weight 1300
sleep 0.5
shot win-question.png
xdotool key Escape
wait_active '^Ombrelux$' >/dev/null
xdotool key Return
wait_gone '^Ombrelux$'

wait_active '^Ombrelux CZ$' >/dev/null
menu_command 20 2
wait "$program"
rm -rf "$folder"
