#!/usr/bin/env bash
# The real program beside a Wayland compositor (weston, headless), as on
# GNOME and KDE, where WAYLAND_DISPLAY is set beside DISPLAY:
#  - with XWayland's X display reachable, it runs on X, where it places its
#    windows (the main window centred); a user's QT_QPA_PLATFORM is obeyed;
#  - on Wayland alone, it runs there when Qt's Wayland platform is installed
#    (qt6-wayland), with the desktop file's app id; every dialog is a
#    transient child of its window and no dialog of fixed size gets Qt's frame
#    (minimise and maximise buttons, a caption cut short): read from what the
#    program told the compositor. Without qt6-wayland it says in one line that
#    it has no display and ends with status 1.
#   tests/wayland.sh PROGRAM WAYLAND_PROBE
set -u
program=$1
probe=$2
here=$(dirname "$0")
. "$here/x_session.sh"
for tool in weston Xwayland xdotool xprop python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool missing"; exit 1; }
done
work=$(mktemp -d)
mkdir -m 700 "$work/home" "$work/runtime"
# Every process this test starts carries the mark, so that none outlives it.
mark=SCRIVORA_WAYLAND_TEST=$$-$RANDOM
cleanup() {
  local left
  left=$(marked "$mark")
  [ -n "$left" ] && kill -KILL $left 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
# No session bus: an address nothing can listen at.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-bus
# The windows draw into shared memory: without Qt's EGL integration, whose
# Mesa driver, unloaded at the end, leaves an allocation the leak checker of
# the sanitizer run cannot name.
export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
if dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q 'install ok installed'; then
  have_wayland=yes
else
  have_wayland=
fi
echo "qt6-wayland: ${have_wayland:-not installed}"

# start_weston NAME [OPTION...]: a headless weston whose socket is NAME.
start_weston() {
  local name=$1
  shift
  env "$mark" weston --backend=headless-backend.so --use-pixman --socket="$name" --idle-time=0 \
    --log="$work/$name.log" "$@" >/dev/null 2>&1 &
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$name" ] && return 0; sleep 0.1; done
  fail "weston did not start: $(tail -n 5 "$work/$name.log")"
  return 1
}
# run_program WHAT ENV...: the program in the environment given; sets pid.
run_program() {
  local what=$1
  shift
  : >"$work/$what.err"
  env "$mark" "$@" "$program" >/dev/null 2>"$work/$what.err" &
  pid=$!
}
# ends PID STATUS WHAT: the process ends within 10 s with STATUS.
ends() {
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then fail "$3: still running"; kill -KILL "$1"; fi
  wait "$1"
  local status=$?
  [ "$status" -eq "$2" ] || fail "$3: exit status $status, not $2"
}
# told WHAT PATTERN: the program told the compositor PATTERN (its WAYLAND_DEBUG
# log), within 10 s.
told() {
  for _ in $(seq 100); do grep -q -- "$2" "$work/$1.err" && return 0; sleep 0.1; done
  return 1
}

echo "== beside XWayland"
if start_weston wl-x --xwayland; then
  display=
  for _ in $(seq 100); do
    display=$(grep -o 'xserver listening on display :[0-9]*' "$work/wl-x.log" | grep -o ':[0-9]*$')
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || fail "weston gave no X display: $(tail -n 5 "$work/wl-x.log")"
  export DISPLAY=$display
  run_program xwayland WAYLAND_DISPLAY=wl-x
  if window=$(wait_window '^Scrivora \[ \]$'); then
    # Placed by the program, as on any X display: centred on the screen. Where
    # the window goes is then the compositor's to say (weston places windows
    # itself, GNOME and KDE keep the program's place): the place the program
    # asks for is what X holds as its location.
    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    read -r x y < <(echo "$hints" | sed -n 's/.*specified location: \([0-9-]*\), \([0-9-]*\)/\1 \2/p')
    read -r w h < <(echo "$hints" | sed -n 's/.*specified size: \([0-9]*\) by \([0-9]*\)/\1 \2/p')
    read -r screen_w screen_h < <(xdotool getdisplaygeometry)
    if [ -z "$x" ] || [ -z "$w" ]; then
      fail "beside XWayland: the window asks for no place of its own: $hints"
    elif [ $((2 * x + w - screen_w)) -lt -2 ] || [ $((2 * x + w - screen_w)) -gt 2 ] ||
         [ $((2 * y + h - screen_h)) -lt -2 ] || [ $((2 * y + h - screen_h)) -gt 2 ]; then
      fail "beside XWayland: the window asks for $x,$y ($w x $h), not the centre of the $screen_w x $screen_h screen"
    fi
  else
    fail "beside XWayland: no window on the X display $DISPLAY: $(cat "$work/xwayland.err")"
  fi
  kill -TERM "$pid"
  ends "$pid" 0 "beside XWayland"

  # The user's own choice of platform wins.
  run_program chosen WAYLAND_DISPLAY=wl-x QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client
  if [ -n "$have_wayland" ]; then
    told chosen 'set_title("Scrivora \[ \]")' || fail "QT_QPA_PLATFORM=wayland: no window on Wayland"
    xdotool search --onlyvisible --name '^Scrivora \[ \]$' >/dev/null 2>&1 &&
      fail "QT_QPA_PLATFORM=wayland: the window went to the X display"
    kill -TERM "$pid"
    ends "$pid" 0 "QT_QPA_PLATFORM=wayland"
  else
    ends "$pid" 1 "QT_QPA_PLATFORM=wayland without qt6-wayland"
  fi
  unset DISPLAY
fi

echo "== Wayland alone"
if start_weston wl-only; then
  run_program alone WAYLAND_DISPLAY=wl-only WAYLAND_DEBUG=client
  if [ -n "$have_wayland" ]; then
    told alone 'set_app_id("scrivora")' || fail "Wayland alone: no window with the app id scrivora"
    kill -TERM "$pid"
    ends "$pid" 0 "Wayland alone"
    python3 "$here/wayland_toplevels.py" "$work/alone.err" "Scrivora [ ]" scrivora ||
      fail "Wayland alone: the main window as the compositor saw it"
    # The dialogs, opened over the main window by the probe.
    env "$mark" WAYLAND_DISPLAY=wl-only QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
      timeout 60 "$probe" >"$work/probe.out" 2>"$work/probe.err"
    status=$?
    [ "$status" -eq 0 ] || fail "the probe ended with status $status: $(grep -v '^\[' "$work/probe.err" | tail -n 5)"
    cat "$work/probe.out"
    for caption in Confirmation "Configuration du logiciel"; do
      grep -qxF "$caption: closed by its bar" "$work/probe.out" || fail "$caption: not closed by its own title bar"
    done
    python3 "$here/wayland_toplevels.py" "$work/probe.err" "Scrivora [ ]" scrivora ||
      fail "Wayland alone: the dialogs as the compositor saw them"
  else
    ends "$pid" 1 "Wayland alone without qt6-wayland"
    grep -q "affichage graphique" "$work/alone.err" && [ "$(wc -l <"$work/alone.err")" -eq 1 ] ||
      fail "Wayland alone without qt6-wayland: not one French line: $(cat "$work/alone.err")"
  fi
fi

[ "$failures" -eq 0 ] && echo "wayland: all checks passed"
[ "$failures" -eq 0 ]
