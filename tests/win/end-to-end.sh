#!/usr/bin/env bash
# ombrelux.exe itself under Wine, on an X server with a window manager,
# driven with real key and mouse events (xdotool): opens a copy of the sample
# in C:\Hry\Řidič aut through the open dialog, types a weight into the first
# car (a letter among the digits, which the edit refuses), saves, answers the
# backup question with Enter (Yes), closes the message and the window by its
# menu, and checks the exit code and the bytes of the file and its backup.
# Then starts it with a file named on its command line, lets
# ombrelux-cli.exe (beside it in the build, or in the same folder) change
# another value of the car in a process of its own, and saves into it: the
# window writes its typed value against the file as it is now, and the other
# value stays.
#
#   tests/win/end-to-end.sh ombrelux.exe samples/cars.bin [ombrelux-accessible-probe.exe]
#
# With the probe, it first reads what a screen reader in another process
# reads of the window through MSAA.
# WINEPREFIX must be set; a display is started unless DISPLAY has one.
set -euo pipefail
exe=$(realpath "$1")
sample=$(realpath "$2")
probe=${3:+$(realpath "$3")}
here=$(dirname "$0")
cli=$(dirname "$exe")/ombrelux-cli.exe
[ -f "$cli" ] || cli=$(dirname "$exe")/../cli/ombrelux-cli.exe
[ -f "$cli" ] || { echo "FAILED: no ombrelux-cli.exe beside $exe or in ../cli" >&2; exit 1; }
. "$here/WineDisplay.sh"
[ -n "${DISPLAY:-}" ] || start_display

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# save_weight TEXT KEY: saves TEXT as the weight, answers the backup
# question with KEY and closes the message that follows.
save_weight() {
  ask_save_weight "$1"
  xdotool key "$2"
  wait_gone '^Confirm$'
  wait_active '^Ombrelux$' >/dev/null
  xdotool key Return
  wait_gone '^Ombrelux$'
  wait_active '^Ombrelux CZ$' >/dev/null
}

# exit_editor: Soubor > Ukončit, then the exit code must be 0.
exit_editor() {
  menu_command 20 2
  local status=0
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || fail "ombrelux.exe ended with exit code $status"
}

folder="$WINEPREFIX/drive_c/Hry/Řidič aut"
rm -rf "$WINEPREFIX/drive_c/Hry"
mkdir -p "$folder"
cp "$sample" "$folder/cars.bin"

start_editor

# The names and descriptions a screen reader reads from another process: the
# car list (control 201), the weight's edit (301) and the front-wheel-drive
# check box (206).
if [ -n "$probe" ]; then
  read_out=$("$wine" "$probe" | tr -d '\r') || fail "the accessibility probe found no window"
  for expected in $'201\tAuto\tClick Here to Select A Car Record' $'301\tHmotnost v kg\tWeight in Kilograms' \
      $'206\tPohon předních kol\tPohon předních kol zapnut/vypnut'; do
    grep -qxF "$expected" <<<"$read_out" || fail "a screen reader does not read \"$expected\"; it reads: $read_out"
  done
fi

# Soubor > Otevřít; the folder by its path, then into "Řidič aut", the one
# folder there, and its one file from the list.
open_by_menu 'C:\Hry' 'shift+Tab Home Return' 'Home Return'

save_weight '13x00' Return
exit_editor

# The weight of the first car (file offset 8 + 44) is 1300 as a float32
# (00 80 A2 44); every other byte is the sample's, and the backup is the
# sample.
expected=$(mktemp)
cp "$sample" "$expected"
printf '\x00\x80\xa2\x44' | dd of="$expected" bs=1 seek=52 conv=notrunc status=none
cmp "$expected" "$folder/cars.bin" || fail "the saved file is not the sample with the weight 1300"
cmp "$sample" "$folder/cars.bak" || fail "the backup is not the sample"
echo "ombrelux.exe under Wine: opened C:\\Hry\\Řidič aut\\cars.bin, saved 1300 with its backup, exit code 0"

# Started with a file, as Explorer's "Open with" and a drop on the .exe start
# it: a Czech path with spaces, quoted as Windows quotes it; a second name
# is ignored. The file is open at once: the weight typed over is saved.
cp "$sample" "$folder/my cars.bin"
start_editor 'C:\Hry\Řidič aut\my cars.bin' 'C:\Hry\Řidič aut\cars.bin'
sleep 1
# Another program sets the first car's Gears (file offset 8 + 120) to 3.5
# (00 00 60 40) while the window shows the car.
"$wine" "$cli" set 'C:\Hry\Řidič aut\my cars.bin' 0 Gears=3.5 >/dev/null ||
  fail "ombrelux-cli.exe did not set the Gears"
printf '\x00\x00\x60\x40' | dd of="$expected" bs=1 seek=128 conv=notrunc status=none
save_weight 1300 Escape
exit_editor
cmp "$expected" "$folder/my cars.bin" ||
  fail "the file named at the start does not hold the weight 1300 with the Gears another program set"
rm -rf "$expected" "$WINEPREFIX/drive_c/Hry"
echo "ombrelux.exe under Wine: started with C:\\Hry\\Řidič aut\\my cars.bin, saved 1300 into it beside another program's value"
