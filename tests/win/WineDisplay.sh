# Sourced by the scripts that drive ombrelux.exe under Wine with real key and
# mouse events (tests/win/end-to-end.sh, tools/take-screenshots.sh): an X
# server of its own with a window manager, without which new Wine windows
# get no keyboard focus, and the helpers that find the program's windows and
# drive its main window.

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)

# start_display: Xvfb on a free display and openbox on it; DISPLAY is set,
# and both go when the shell exits.
start_display() {
  local number_file log
  number_file=$(mktemp)
  log=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  display_server=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(cat "$number_file")"
  rm -f "$number_file"
  # Wine's processes of this prefix go before the server they draw on; the
  # trap runs without errexit, so that every step is taken.
  trap 'set +e; "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null; kill $window_manager $display_server 2>/dev/null; true' EXIT
  window_manager=
  for _ in 1 2 3; do
    openbox >"$log" 2>&1 &
    window_manager=$!
    # openbox is up when it has set its check window on the root window.
    for _ in $(seq 100); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        rm -f "$log"
        return 0
      fi
      kill -0 "$window_manager" 2>/dev/null || break
      sleep 0.1
    done
    kill "$window_manager" 2>/dev/null || true
  done
  echo "openbox did not start on $DISPLAY:" >&2
  cat "$log" >&2
  rm -f "$log"
  return 1
}

# wait_window TITLE: the id of the visible window whose title matches TITLE
# (a regular expression), once it is shown.
wait_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "no window '$1' appeared" >&2
  return 1
}

# wait_active TITLE: as wait_window, and until that window has the keyboard
# focus, so that the keys typed next reach it.
wait_active() {
  local id
  id=$(wait_window "$1") || return 1
  for attempt in $(seq 100); do
    if [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]; then
      echo "$id"
      return 0
    fi
    # The window manager is asked once, should the window not take the
    # focus when it is mapped.
    [ "$attempt" -eq 20 ] && xdotool windowactivate "$id" 2>/dev/null
    sleep 0.1
  done
  echo "window '$1' did not get the focus" >&2
  return 1
}

# wait_gone TITLE: until no visible window's title matches TITLE.
wait_gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window '$1' did not go" >&2
  return 1
}

# client_origin WINDOW: sets client_left and client_top, the screen place of
# the main window's client area (490 x 363 at 96 dpi): Wine draws the frame of
# the tool window itself, so the X window is the whole window and the client
# area sits at its bottom, inside the border.
client_origin() {
  local X Y WIDTH HEIGHT SCREEN WINDOW border
  eval "$(xdotool getwindowgeometry --shell "$1")"
  border=$(((WIDTH - 490) / 2))
  client_left=$((X + border))
  client_top=$((Y + HEIGHT - border - 363))
}

# click_client X Y: a click of the left button at X, Y of the client area.
click_client() {
  xdotool mousemove "$((client_left + $1))" "$((client_top + $2))" click 1
}

# menu_command MENU_X DOWNS: opens the menu whose title is at MENU_X pixels
# from the client area's left edge and picks its item DOWNS down.
menu_command() {
  xdotool mousemove "$((client_left + $1))" "$((client_top - 10))" click 1
  sleep 0.3
  local keys=()
  for _ in $(seq "$2"); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

# start_editor [ARGUMENT...]: starts ombrelux.exe ($exe, through $wine) with
# the arguments, its process in $program, and waits for its main window
# ($main, client_origin set).
start_editor() {
  "$wine" "$exe" "$@" &
  program=$!
  main=$(wait_active '^Ombrelux CZ$')
  client_origin "$main"
}

# open_by_menu TEXT [KEYS...]: Soubor > Otevřít, TEXT typed into the open
# dialog's name field and Return, then each KEYS (xdotool key arguments) in
# turn, until the dialog has gone.
open_by_menu() {
  menu_command 20 1
  wait_active '^Open Zelvane Vehicle File$' >/dev/null
  xdotool type --delay 20 "$1"
  xdotool key Return
  shift
  local keys
  for keys in "$@"; do
    sleep 1
    # shellcheck disable=SC2086 # each KEYS is a list of keys
    xdotool key $keys
  done
  wait_gone '^Open Zelvane Vehicle File$'
  # Wine hands the X events on to the program as it gets to them: each step
  # waits for the one before to take effect.
  sleep 1
}

# ask_save_weight TEXT: types TEXT over EditWeight (left 180, top 16 in the
# group box at 0, 25) and presses Ulož (200, 2; 75 x 22), until the backup
# question has the focus.
ask_save_weight() {
  click_client 200 51
  sleep 0.5
  xdotool key Home shift+End
  xdotool type --delay 50 "$1"
  click_client 237 13
  wait_active '^Confirm$' >/dev/null
}
