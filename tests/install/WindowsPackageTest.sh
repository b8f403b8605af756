#!/usr/bin/env bash
# Checks the Windows download that tools/package-windows.sh wrote:
# 1. the ZIP: its one folder holds ombrelux-cli.exe, README.txt (a byte
#    order mark, CR LF line ends, a part for each program it carries),
#    Manual.txt and the licences of packaging/licences.list
#    (NoticesTest.sh);
# 2. the versions and icons: ombrelux.exe, ombrelux-cli.exe and the setup
#    name one maker, a short description each and their texts' language; the
#    setup and its uninstaller show the programs' icon;
# 3. the installer under Wine: /S installs the ZIP's files into
#    %LOCALAPPDATA%\Programs\Ombrelux, registers the uninstaller under HKCU
#    and adds the Start-menu entry exactly when the editor is there; the
#    installed ombrelux-cli.exe runs;
# 4. with one of the installed programs running, or an installed file held
#    open by another program: the silent setup and the silent uninstaller end
#    with a non-zero exit status; the uninstaller removes nothing while a
#    program runs, and keeps the held file, itself, its entry and the
#    Start-menu entry;
# 5. the uninstaller started with the editor running asks for it to be
#    closed, and removes everything once it is and Retry is chosen;
# 6. then, with nothing in use, the registered quiet uninstaller leaves no
#    folder, entry or key behind.
#
#   tests/install/WindowsPackageTest.sh ZIP SETUP [HOLD-FILE]
#
# HOLD-FILE is the Windows build's ombrelux-hold-file.exe
# (build/windows/tests/win/ unless given). Wine runs in WINEPREFIX
# (build/windows/wineprefix unless set); the editor runs on DISPLAY, or on
# a display of the test's own when none is set.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 ZIP SETUP [HOLD-FILE]" >&2; exit 2; }
zip=$(realpath "$1")
setup=$(realpath "$2")
holder=$(realpath -m "${3:-build/windows/tests/win/ombrelux-hold-file.exe}")
[ -f "$holder" ] || { echo "FAILED: no $holder: build the Windows tests first" >&2; exit 1; }
vendor="The Ombrelux authors"

export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

work=$(mktemp -d)
# start_busy WHAT: WHAT (a file name) is in use until stop_busy: the
# installed program of that name runs (the tool reading a tune from a pipe
# that stays open), or another program holds the installed file open. It is
# in use once Wine has loaded the program's first DLL, or once the holder
# says "held". busy is the process that keeps it in use.
busy=
start_busy() {
  local ready=loaddll
  : >"$work/busy/log"
  case $1 in
  ombrelux.exe)
    WINEDEBUG=+loaddll "$wine" "$installed/ombrelux.exe" </dev/null >/dev/null 2>"$work/busy/log" &
    busy=$!
    ;;
  ombrelux-cli.exe)
    WINEDEBUG=+loaddll "$wine" "$installed/ombrelux-cli.exe" import "$work/busy/cars.bin" - --dry-run \
      <"$fifo" >/dev/null 2>"$work/busy/log" &
    busy=$!
    exec 4>"$fifo"
    ;;
  *)
    "$wine" "$holder" "$install_location\\$1" <"$fifo" >"$work/busy/log" 2>&1 &
    busy=$!
    exec 4>"$fifo"
    ready=held
    ;;
  esac
  for _ in $(seq 300); do
    grep -q "$ready" "$work/busy/log" && return 0
    kill -0 "$busy" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}
stop_busy() {
  [ -n "$busy" ] || return 0
  if { true >&4; } 2>/dev/null; then
    exec 4>&-
  else
    kill "$busy" 2>/dev/null
  fi
  wait "$busy" 2>/dev/null || true
  busy=
}
own_display=
cleanup() {
  set +e
  stop_busy
  rm -rf "$work"
  if [ -n "$own_display" ]; then
    "$wineserver" -k 2>/dev/null
    kill "$window_manager" "$display_server" 2>/dev/null
  fi
}
trap cleanup EXIT
. tests/win/WineDisplay.sh
if [ -z "${DISPLAY:-}" ]; then
  start_display
  own_display=1
  trap cleanup EXIT
fi

# 1. The ZIP.
version=${zip##*/ombrelux-}
version=${version%-win64.zip}
folder=ombrelux-$version-win64
(cd "$work" && unzip -q "$zip")
[ "$(ls "$work")" = "$folder" ] || fail "the ZIP holds $(ls "$work" | tr '\n' ' ')instead of the one folder $folder"
unzipped=$work/$folder
for file in ombrelux-cli.exe README.txt Manual.txt; do
  [ -s "$unzipped/$file" ] || fail "the ZIP has no $file"
done

tests/install/NoticesTest.sh --zip "$zip" || failed=1

readme=$unzipped/README.txt
[ "$(head -c3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt does not begin with a byte order mark"
if [ "$(grep -c $'\r$' "$readme")" -ne "$(wc -l <"$readme")" ]; then
  fail "README.txt has lines that do not end with CR LF"
fi
grep -q "^ombrelux-cli.exe: the command-line tool" "$readme" || fail "README.txt does not tell what ombrelux-cli.exe is"
if [ -f "$unzipped/ombrelux.exe" ]; then
  grep -q "^ombrelux.exe: the editor" "$readme" || fail "README.txt does not tell what ombrelux.exe is"
  for word in Soubor Otevřít Ukončit Pomoc Info Ulož Kopíruj Confirm; do
    grep -q "$word" "$readme" || fail "README.txt does not explain $word"
  done
else
  ! grep -qF "ombrelux.exe" "$readme" || fail "README.txt tells of ombrelux.exe, which the ZIP does not carry"
fi

# 2. The versions and icons.
# version_strings FILE: the texts of FILE's version resource, one a line;
# a value is on the line after the one that ends with its name.
version_strings() {
  wrestool -x --raw --type=16 "$1" | iconv -c -f UTF-16LE -t UTF-8 | tr '\0' '\n' | grep -av '^$'
}
# check_version FILE DESCRIPTION LANGUAGE: FILE's version names the maker and
# DESCRIPTION, in LANGUAGE (four hexadecimal digits), under that language's
# id too.
check_version() {
  local name strings value table id
  name=$(basename "$1")
  strings=$(version_strings "$1") || true
  for pair in "CompanyName=$vendor" "FileDescription=$2"; do
    value=$(sed -n "/${pair%%=*}\$/{n;p;q}" <<<"$strings")
    [ "$value" = "${pair#*=}" ] || fail "$name's ${pair%%=*} is '$value', not '${pair#*=}'"
  done
  table=$(sed -n '/StringFileInfo$/,$p' <<<"$strings" | grep -m1 -aoE '[0-9A-Fa-f]{8}$' | tr a-f A-F) || true
  [ "${table:0:4}" = "$3" ] || fail "$name's version texts are in the language ${table:0:4}, not $3"
  id=$(wrestool -l --type=16 "$1" | sed -n 's/.*--language=\([0-9]*\).*/\1/p')
  [ "$id" = "$((16#$3))" ] || fail "$name's version is a resource of the language $id, not $((16#$3))"
}
check_version "$unzipped/ombrelux-cli.exe" "Ombrelux command-line tool" 0409
if [ -f "$unzipped/ombrelux.exe" ]; then
  check_version "$unzipped/ombrelux.exe" Ombrelux 0405
fi
check_version "$setup" "Ombrelux setup" 0409

# The icon as an .ico of all its pictures; the programs share one.
icon() { wrestool -x --type=14 "$1"; }
program_icon=$work/program.ico
icon "$unzipped/ombrelux-cli.exe" >"$program_icon" || true
[ -s "$program_icon" ] || fail "ombrelux-cli.exe has no icon"
icon "$setup" | cmp -s - "$program_icon" || fail "the setup's icon is not the programs'"

# 3. The installer.
"$wineserver" -k 2>/dev/null || true
[ -d "$WINEPREFIX" ] || { "$wine" wineboot --init >/dev/null 2>&1; "$wineserver" -w; }

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ombrelux'
# reg_value NAME: the value NAME of the uninstall key, or nothing.
reg_value() {
  "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

local_app_data=$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
app_data=$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
install_location="$local_app_data\\Programs\\Ombrelux"
installed=$(unix_path "$install_location")
shortcut=$(unix_path "$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Ombrelux.lnk")
[ -n "$installed" ] && [ -n "$shortcut" ] || { echo "FAILED: Wine tells no %LOCALAPPDATA% or %APPDATA%" >&2; exit 1; }
[ ! -e "$installed" ] || fail "$installed is there before the installer runs"

install_status=0
"$wine" "$setup" /S || install_status=$?
"$wineserver" -w
[ "$install_status" -eq 0 ] || fail "the silent install exits with $install_status"

if [ ! -d "$installed" ]; then
  fail "the silent install made no $installed"
else
  [ -f "$installed/Uninstall.exe" ] || fail "the installed folder has no Uninstall.exe"
  diff -r -x Uninstall.exe "$unzipped" "$installed" >"$work/installed.diff" ||
    fail "the installed folder differs from the ZIP's: $(cat "$work/installed.diff")"
fi
if [ -f "$unzipped/ombrelux.exe" ]; then
  [ -f "$shortcut" ] || fail "no Start-menu entry $shortcut for the editor"
else
  [ ! -e "$shortcut" ] || fail "a Start-menu entry $shortcut, and no editor to start"
fi

check_value() {
  local actual
  actual=$(reg_value "$1")
  [ "$actual" = "$2" ] || fail "the uninstall key's $1 is '$actual', not '$2'"
}
check_value DisplayName Ombrelux
check_value DisplayVersion "$version"
check_value Publisher "$vendor"
check_value InstallLocation "$install_location"
check_value UninstallString "\"$install_location\\Uninstall.exe\""
check_value QuietUninstallString "\"$install_location\\Uninstall.exe\" /S"

cli_status=0
cli_version=$("$wine" "$installed/ombrelux-cli.exe" --version 2>&1 | tr -d '\r') || cli_status=$?
[ "$cli_status" -eq 0 ] && [ "$cli_version" = "ombrelux-cli $version" ] ||
  fail "the installed ombrelux-cli.exe --version exits with $cli_status and prints '$cli_version'"

if [ -f "$installed/Uninstall.exe" ] && ! icon "$installed/Uninstall.exe" | cmp -s - "$program_icon"; then
  fail "the uninstaller's icon is not the programs'"
fi

# 4. A file of the installation in use.
mkdir "$work/busy"
fifo=$work/busy/stdin
mkfifo "$fifo"
cp samples/cars.bin "$work/busy/cars.bin"
# installed_tree: each installed file with its checksum.
installed_tree() { (cd "$installed" && find . -type f -exec md5sum {} + | sort -k2); }

in_use=(ombrelux-cli.exe README.txt)
[ -f "$unzipped/ombrelux.exe" ] && in_use=(ombrelux.exe "${in_use[@]}")
for what in "${in_use[@]}"; do
  if ! start_busy "$what"; then
    fail "$what did not come into use: $(cat "$work/busy/log")"
    stop_busy
    continue
  fi
  program=
  [[ $what == *.exe ]] && program=1

  # The setup over the installation: Manual.txt, removed first, comes back
  # only from a setup that installs, which none may while a program runs.
  rm -f "$installed/Manual.txt"
  status=0
  "$wine" "$setup" /S || status=$?
  [ "$status" -ne 0 ] || fail "the silent setup exits with 0 while $what is in use"
  [ -z "$program" ] || [ ! -e "$installed/Manual.txt" ] || fail "the silent setup installs while $what runs"

  # The uninstaller's exit status is that of the copy it starts; the copy run
  # here with _?= is the one Uninstall.exe starts, waited for.
  installed_tree >"$work/busy/before"
  cp "$installed/Uninstall.exe" "$work/busy/Uninstall.exe"
  status=0
  "$wine" "$work/busy/Uninstall.exe" /S "_?=$install_location" || status=$?
  [ "$status" -ne 0 ] || fail "the silent uninstall exits with 0 while $what is in use"
  if [ -n "$program" ]; then
    installed_tree >"$work/busy/after"
    diff "$work/busy/before" "$work/busy/after" >"$work/busy/tree.diff" ||
      fail "the silent uninstall changes the installation while $what runs: $(cat "$work/busy/tree.diff")"
  else
    for file in "$what" Uninstall.exe; do
      [ -f "$installed/$file" ] || fail "the silent uninstall with $what held removes $file"
    done
  fi
  "$wine" reg query "$key" >/dev/null 2>&1 || fail "the silent uninstall with $what in use removes the key $key"
  if [ -f "$unzipped/ombrelux.exe" ] && [ ! -f "$shortcut" ]; then
    fail "the silent uninstall with $what in use removes the Start-menu entry"
  fi
  stop_busy

  # Then the setup repairs the installation.
  status=0
  "$wine" "$setup" /S || status=$?
  diff -r -x Uninstall.exe "$unzipped" "$installed" >"$work/installed.diff" || status=$?
  [ "$status" -eq 0 ] ||
    fail "the silent setup after $what was in use exits with $status: $(cat "$work/installed.diff")"
done

# 5. The uninstaller as the player starts it, with the editor running: after
# its first page it asks for the editor to be closed, and goes on once the
# editor is closed and Retry chosen. Its page and its question have one
# title; the question is the second window. The editor's window is awaited
# first, so that it cannot take the keys meant for the uninstaller.
# question_window PAGE: the uninstaller's window that is not PAGE, once shown.
question_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name '^Ombrelux Uninstall' 2>/dev/null | grep -vx "$1" | head -n1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
if [ -f "$unzipped/ombrelux.exe" ]; then
  if ! start_busy ombrelux.exe || ! wait_window '^Ombrelux CZ$' >/dev/null; then
    fail "the editor did not start: $(cat "$work/busy/log")"
  elif ! installed_tree >"$work/busy/before" || ! "$wine" "$installed/Uninstall.exe" ||
      ! page=$(wait_active '^Ombrelux Uninstall'); then
    fail "the uninstaller shows no page"
  elif ! xdotool windowactivate --sync "$page" key Return || ! question=$(question_window "$page"); then
    fail "the uninstaller does not ask for the running editor to be closed"
  else
    installed_tree >"$work/busy/after"
    diff "$work/busy/before" "$work/busy/after" >"$work/busy/tree.diff" ||
      fail "the uninstaller removes files before the editor is closed: $(cat "$work/busy/tree.diff")"
    stop_busy
    xdotool windowactivate --sync "$question" key Return || fail "the uninstaller's question takes no Retry"
    for _ in $(seq 200); do
      [ -e "$installed" ] || break
      sleep 0.1
    done
    xdotool windowactivate --sync "$page" key Return || fail "the uninstaller's page does not close"
  fi
  stop_busy
  timeout 60 "$wineserver" -w || { fail "the uninstaller's windows stay open"; "$wineserver" -k; }
  [ ! -e "$installed" ] || fail "the uninstall after Retry leaves $installed: $(find "$installed" | tr '\n' ' ')"
  ! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstall after Retry leaves the key $key"
  status=0
  "$wine" "$setup" /S || status=$?
  [ "$status" -eq 0 ] || fail "the silent setup after the uninstall exits with $status"
fi

# 6. The uninstaller as Windows starts it: the registered quiet command line.
# It copies itself away and returns at once; wineserver -w waits for it.
quiet=$(reg_value QuietUninstallString)
uninstaller=$(unix_path "$(echo "$quiet" | sed -n 's/^"\(.*\)" \/S$/\1/p')")
uninstall_status=0
[ -n "$uninstaller" ] && "$wine" "$uninstaller" /S || uninstall_status=$?
"$wineserver" -w
[ "$uninstall_status" -eq 0 ] || fail "the quiet uninstall '$quiet' exits with $uninstall_status"
[ ! -e "$installed" ] || fail "the uninstall leaves $installed: $(find "$installed" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the uninstall leaves the Start-menu entry $shortcut"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstall leaves the key $key"

[ "$failed" -eq 0 ] && echo "Windows package test passed: $zip, $setup"
exit "$failed"
