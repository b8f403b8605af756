#!/usr/bin/env bash
# The Windows build, tested under Wine:
# 1. cross-builds the core, ombrelux-cli.exe, the editor ombrelux.exe and
#    their tests with MinGW-w64 (build/windows) and runs the tests under Wine
#    in a fresh WINEPREFIX (build/windows/wineprefix), on an X server of their
#    own (Xvfb) with a window manager (openbox): the editor's test drives its
#    real window;
# 2. checks that ombrelux.exe is one file of at most 4 MiB that needs no DLL
#    but the system's, and runs it end to end under Wine with real key and
#    mouse events (tests/win/end-to-end.sh);
# 3. makes the Windows download (tools/package-windows.sh) and checks it
#    (tests/install/WindowsPackageTest.sh): the ZIP's files and licences,
#    the programs' and the setup's versions and icons, the installer's
#    silent install, the installed ombrelux-cli.exe, the setup and the
#    uninstaller refusing while a program runs or a file is held open, and
#    the silent uninstall that leaves nothing behind;
# 4. checks that the ZIP's programs carry their icon, version and manifest,
#    and runs ombrelux-cli.exe from the ZIP and the Linux build's
#    ombrelux-cli side by side on copies of the sample file: each command's
#    output, errors and exit status and every file written must be the same
#    bytes, a vehicle file under C:\Hry\Řidič aut, one under a path longer
#    than 260 characters, rooted names, NUL and a FIFO as the .bak included;
#    and -o CON under a terminal of its own;
# 5. starts ombrelux-cli.exe without arguments in a console of its own, as
#    Explorer does, from cmd, and without a console.
# JOBS limits the builds' parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools/install-deps.sh wine64 g++-mingw-w64-x86-64-posix googletest icoutils xvfb openbox xdotool x11-utils nsis unzip

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$root/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine reads the command line in the locale's character set.
export LC_ALL=C.UTF-8

cmake --preset windows-mingw >/dev/null
cmake --build --preset windows-mingw ${JOBS:+-j "$JOBS"}

# A fresh prefix; a Wine server left running on an earlier one goes first.
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX" "$root/build/windows/tests/win/wineprefix-czech"
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

. tests/win/WineDisplay.sh
start_display
ctest --preset windows-mingw -j2

# The editor: one file with its runtime linked in, which loads nothing but
# the system's DLLs.
editor=$root/build/windows/src/win/ombrelux.exe
editor_size=$(stat -c %s "$editor")
if [ "$editor_size" -gt $((4 * 1024 * 1024)) ]; then
  echo "FAILED: ombrelux.exe has $editor_size bytes, more than 4 MiB" >&2
  exit 1
fi
system_dlls='^(advapi32|comctl32|comdlg32|gdi32|imm32|kernel32|msvcrt|ole32|shell32|user32|ucrtbase|api-ms-win-.*)\.dll$'
foreign=$(x86_64-w64-mingw32-objdump -p "$editor" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | grep -Ev "$system_dlls" || true)
if [ -n "$foreign" ]; then
  echo "FAILED: ombrelux.exe needs DLLs that Windows does not have: $foreign" >&2
  exit 1
fi
tests/win/end-to-end.sh "$editor" samples/cars.bin "$root/build/windows/tests/win/ombrelux-accessible-probe.exe"

# The Linux tool to compare with: the test build's (made by tools/test.sh).
cmake --preset test >/dev/null
cmake --build --preset test --target ombrelux-cli ${JOBS:+-j "$JOBS"}
linux_cli=$root/build/test/src/cli/ombrelux-cli

packages=$(tools/package-windows.sh | tail -n2)
zip=$(echo "$packages" | head -n1)
setup=$(echo "$packages" | tail -n1)
tests/install/WindowsPackageTest.sh "$zip" "$setup" "$root/build/windows/tests/win/ombrelux-hold-file.exe"

compare=$root/build/windows/compare
rm -rf "$compare"
mkdir -p "$compare/exe" "$compare/linux" "$compare/windows"
(cd "$compare/exe" && cmake -E tar xf "$root/$zip")
windows_cli=$(find "$compare/exe" -name ombrelux-cli.exe)
windows_editor=$(dirname "$windows_cli")/ombrelux.exe

# The programs carry a group icon (resource type 14), a version (16) and a
# manifest (24); ombrelux-cli.exe is a console program, ombrelux.exe one with
# windows (tests/win/ResourcesTest.cpp checks what the resources hold).
for program in "$windows_cli:Windows CUI" "$windows_editor:Windows GUI"; do
  file=${program%:*}
  [ -f "$file" ] || continue
  for type in 14 16 24; do
    if [ -z "$(wrestool -l --type=$type "$file")" ]; then
      echo "FAILED: $(basename "$file") in the ZIP has no resource of type $type" >&2
      exit 1
    fi
  done
  subsystem=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^Subsystem\s.*(\(.*\))$/\1/p')
  if [ "$subsystem" != "${program##*:}" ]; then
    echo "FAILED: $(basename "$file") in the ZIP is no ${program##*:} program" >&2
    exit 1
  fi
done

for side in linux windows; do
  mkdir -p "$compare/$side/files" "$compare/$side/output"
  cp samples/cars.bin "$compare/$side/files/cars.bin"
  cp samples/cars.bin "$compare/$side/files/friend.bin"
done

# side_run SIDE NAME INPUT ARGS...: the command in SIDE's files folder, with
# INPUT (a file there, or /dev/null) as its standard input.
side_run() {
  local side=$1 name=$2 input=$3 status=0
  shift 3
  local tool=("$linux_cli")
  if [ "$side" = windows ]; then tool=("$wine" "$windows_cli"); fi
  (cd "$compare/$side/files" && "${tool[@]}" "$@" <"$input" >"../output/$name.out" 2>"../output/$name.err") ||
    status=$?
  echo "$status" >"$compare/$side/output/$name.status"
}
run() {
  side_run linux "$@"
  side_run windows "$@"
}

run list /dev/null list cars.bin
run show /dev/null show cars.bin alfa
run show-json /dev/null show cars.bin alfa --json
run set /dev/null set cars.bin alfa Weight=1300 Gears=4.5 --backup
run copy /dev/null copy cars.bin fordtco miller --backup
run diff /dev/null diff cars.bak cars.bin
run export-json /dev/null export cars.bin alfa -o alfa-tune.json
run export-csv /dev/null export cars.bin --csv -o all.csv
run export-stdout /dev/null export cars.bin fordtco
run export-stdout-csv /dev/null export cars.bin --csv
run import-dry /dev/null import friend.bin alfa-tune.json --dry-run
run import-stdin alfa-tune.json import friend.bin - --dry-run
run import-csv /dev/null import friend.bin all.csv --backup
run check /dev/null check cars.bin
run check-friend /dev/null check friend.bin
run error-missing /dev/null list missing.bin
run error-value /dev/null set cars.bin alfa Weight=heavy
run error-command /dev/null frob cars.bin

# Options begin with "-" on Windows too: a rooted name is a file name, "/h"
# and "/backup" are no options.
run slash-h /dev/null list /h
run slash-backup /dev/null set cars.bin alfa Weight=1300 /backup
side_run linux rooted-list /dev/null list "$compare/linux/files/cars.bin"
side_run windows rooted-list /dev/null list "$compare/windows/files/cars.bin"

# NUL is the null device, written into as /dev/null is. A .bak that is a
# FIFO (a pipe to the Windows side) is refused as on Linux and is no output.
side_run linux export-null /dev/null export cars.bin alfa -o /dev/null
side_run windows export-null /dev/null export cars.bin alfa -o NUL
for side in linux windows; do
  cp samples/cars.bin "$compare/$side/files/piped.bin"
  mkfifo "$compare/$side/files/piped.bak"
done
run piped-backup /dev/null set piped.bin alfa Weight=1300 --backup
run piped-export /dev/null export piped.bin alfa -o piped.json
rm "$compare/linux/files/piped.bak" "$compare/windows/files/piped.bak"

# CON is the console, where there is one: under a terminal of its own
# (script), the tune reaches it and nothing is refused. Wine draws the console
# with escape sequences, so only the tune's first line is looked for.
con_status=0
(cd "$compare/windows/files" &&
  script -qec "$(printf '%q ' "$wine" "$windows_cli" export cars.bin alfa --csv -o CON) 2>$(printf '%q' "$compare/con.err")" \
    /dev/null </dev/null >"$compare/con.out") || con_status=$?
sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$compare/con.out" >"$compare/con.text"
if [ "$con_status" -ne 0 ] || [ -s "$compare/con.err" ] || ! grep -q 'name,Weight,HitPoints,' "$compare/con.text"; then
  echo "FAILED: export -o CON under a console: exit status $con_status, errors and console in $compare/con.*" >&2
  exit 1
fi

# A Czech folder name: C:\Hry\Řidič aut on Windows, arriving through the
# wide command line.
czech='Řidič aut'
mkdir -p "$compare/linux/files/Hry/$czech" "$WINEPREFIX/drive_c/Hry/$czech"
cp samples/cars.bin "$compare/linux/files/Hry/$czech/cars.bin"
cp samples/cars.bin "$WINEPREFIX/drive_c/Hry/$czech/cars.bin"
linux_path="Hry/$czech/cars.bin"
windows_path="C:\\Hry\\$czech\\cars.bin"
side_run linux czech-list /dev/null list "$linux_path"
side_run windows czech-list /dev/null list "$windows_path"
side_run linux czech-set /dev/null set "$linux_path" alfa Weight=1250 --backup
side_run windows czech-set /dev/null set "$windows_path" alfa Weight=1250 --backup
mkdir -p "$compare/windows/files/Hry"
mv "$WINEPREFIX/drive_c/Hry/$czech" "$compare/windows/files/Hry/"

# A path longer than 260 characters (MAX_PATH): a vehicle file six folders
# deep, given relative and, on Windows, as a whole name of some 470
# characters. Windows takes such paths from a program whose manifest says
# longPathAware only where LongPathsEnabled is set, as here; Wine 8 takes
# them either way. Wine cannot start in such a folder, so the programs run
# beside it.
"$wine" reg add 'HKLM\SYSTEM\CurrentControlSet\Control\FileSystem' /v LongPathsEnabled /t REG_DWORD /d 1 /f \
  >/dev/null 2>&1
deep=deep
for level in 1 2 3 4 5 6; do deep="$deep/folder-$level-of-a-path-longer-than-the-260-characters-of-max-path"; done
for side in linux windows; do
  mkdir -p "$compare/$side/files/$deep"
  cp samples/cars.bin "$compare/$side/files/$deep/cars.bin"
done
# The name on Wine's drive Z:, which is /; winepath cuts it at 260.
windows_deep=Z:$(echo "$compare/windows/files/$deep/cars.bin" | tr / '\\')
if [ ${#windows_deep} -le 260 ]; then
  echo "FAILED: the long path $windows_deep has no more than 260 characters" >&2
  exit 1
fi
run long-show /dev/null show "$deep/cars.bin" alfa
side_run linux long-set /dev/null set "$compare/linux/files/$deep/cars.bin" alfa Weight=1250 --backup
side_run windows long-set /dev/null set "$windows_deep" alfa Weight=1250 --backup
run long-copy /dev/null copy "$deep/cars.bin" fordtco miller --backup
run long-export /dev/null export "$deep/cars.bin" alfa -o "$deep/alfa-tune.json"

if ! diff -r "$compare/linux" "$compare/windows"; then
  echo "FAILED: ombrelux-cli.exe under Wine and ombrelux-cli on Linux differ (above; files in $compare)" >&2
  exit 1
fi
echo "ombrelux-cli.exe under Wine: $(ls "$compare/linux/output" | wc -l) outputs and every written file" \
  "the same bytes as on Linux"

# Two runs that set one car at once take turns (the lock on a byte beyond
# the file's end): the car holds every value of a run that exited 0, never a
# mix; a run that finds the other's values in the car when its turn comes is
# refused (exit 2, "has changed since it was loaded"). The tool's output sent
# by the shell into the vehicle file is refused, as on Linux, leaving the
# file as it was.
turns=$compare/turns
mkdir -p "$turns"
# sound STATUS ERRORS: the run wrote, or was refused because the other run's
# values came first.
sound() { [ "$1" -eq 0 ] || { [ "$1" -eq 2 ] && grep -q 'has changed since it was loaded' "$turns/$2"; }; }
for run in 1 2 3 4 5 6 7 8 9 10; do
  cp samples/cars.bin "$turns/cars.bin"
  first=0 second=0
  (cd "$turns" && "$wine" "$windows_cli" set cars.bin alfa Weight=1001 MaxRPM=1001 >/dev/null 2>first.err) &
  first_pid=$!
  (cd "$turns" && "$wine" "$windows_cli" set cars.bin alfa Weight=2002 MaxRPM=2002 >/dev/null 2>second.err) &
  second_pid=$!
  wait "$first_pid" || first=$?
  wait "$second_pid" || second=$?
  values=$("$linux_cli" show "$turns/cars.bin" alfa | awk -F'\t' '$1 == "Weight" || $1 == "MaxRPM" { print $2 }' | sort -u)
  if ! sound "$first" first.err || ! sound "$second" second.err ||
      ! { { [ "$values" = 1001 ] && [ "$first" -eq 0 ]; } || { [ "$values" = 2002 ] && [ "$second" -eq 0 ]; }; }; then
    echo "FAILED: two ombrelux-cli.exe set at once (run $run): exit $first and $second, values $values," \
      "errors in $turns" >&2
    exit 1
  fi
done
cp samples/cars.bin "$turns/cars.bin"
into_status=0
(cd "$turns" && "$wine" "$windows_cli" export cars.bin >>cars.bin 2>into.err) || into_status=$?
if [ "$into_status" -ne 2 ] || ! cmp -s samples/cars.bin "$turns/cars.bin" ||
    [ "$(cat "$turns/into.err")" != "ombrelux-cli: /dev/stdout is the vehicle file itself; give the tune another name" ]; then
  echo "FAILED: ombrelux-cli.exe export cars.bin >> cars.bin exits with $into_status: $(cat "$turns/into.err")" >&2
  exit 1
fi
echo "ombrelux-cli.exe: two writers at once took turns 10 times; its output into the vehicle file was refused"

# Started without arguments in a console of its own, as a double-click in
# Explorer starts it (Wine makes one for it on a terminal), the tool tells
# what it is and where the editor is, and waits for a key; from cmd, whose
# console it shares, and without a console it says that a command is
# required. Wine draws the console with escape sequences and cursor moves,
# so the texts are compared without them and without spaces.
start=$compare/start
mkdir -p "$start"
console_text() { sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$1" | tr -d '\r\n '; }
required='ombrelux-cli: a command is required; see --help'
# The key comes after 5 s; the time is that of script alone.
(sleep 5; printf x) | {
  begun=$SECONDS
  status=0
  timeout 60 script -qec "$(printf '%q ' "$wine" "$windows_cli")" /dev/null >"$start/own.out" || status=$?
  echo "$status $((SECONDS - begun))" >"$start/own.result"
} || true
read -r own_status waited <"$start/own.result"
own=$(console_text "$start/own.out")
editor_line=
[ -f "$windows_editor" ] && editor_line=$("$wine" winepath -w "$windows_editor" 2>/dev/null | tr -d '\r ')
if [ "$own_status" -ne 2 ] || [ "$waited" -lt 4 ] || [[ $own != *Pressanykeytoclosethiswindow.* ]] ||
    [[ $own != *"$editor_line"* ]] || [[ $own == *"${required// /}"* ]]; then
  echo "FAILED: started in a console of its own, ombrelux-cli.exe exits with $own_status after $waited s" \
    "and shows: $own" >&2
  exit 1
fi
cmd_status=0
timeout 60 script -qec "$(printf '%q ' "$wine" cmd /c "$("$wine" winepath -w "$windows_cli" 2>/dev/null | tr -d '\r')")" \
  /dev/null </dev/null >"$start/cmd.out" || cmd_status=$?
shared=$(console_text "$start/cmd.out")
if [ "$cmd_status" -ne 2 ] || [[ $shared != *"${required// /}"* ]] || [[ $shared == *Pressanykey* ]]; then
  echo "FAILED: started from cmd, ombrelux-cli.exe exits with $cmd_status and shows: $shared" >&2
  exit 1
fi
none_status=0
"$wine" "$windows_cli" </dev/null >"$start/none.out" 2>"$start/none.err" || none_status=$?
if [ "$none_status" -ne 2 ] || [ -s "$start/none.out" ] || [ "$(cat "$start/none.err")" != "$required" ]; then
  echo "FAILED: started without a console, ombrelux-cli.exe exits with $none_status and writes" \
    "$(cat "$start/none.out" "$start/none.err")" >&2
  exit 1
fi
echo "ombrelux-cli.exe without arguments: the note and a key in a console of its own, the usual error from cmd" \
  "and without a console"
