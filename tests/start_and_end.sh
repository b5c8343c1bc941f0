#!/usr/bin/env bash
# The real program's start and end under Xvfb, as its user and the desktop see
# them:
#  - Qt's own command-line options change nothing: the window is exactly what
#    it is without them;
#  - with no display to open: one French line on standard error, status 1;
#  - SIGTERM with nothing unsaved ends it at once with status 0; with unsaved
#    text it asks first, once however often it is asked, and "Non" ends it
#    with 0; SIGHUP ignored at start (nohup) stays ignored.
#   tests/start_and_end.sh PROGRAM WINDOW_SHOT
set -u
program=$1
window_shot=$2
. "$(dirname "$0")/x_session.sh"
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 1; }
work=$(mktemp -d)
mkdir -m 700 "$work/home" "$work/runtime"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
# No session bus: an address nothing can listen at.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-bus

# A display no server can ever listen at (nothing can be made under /dev/null).
nowhere=/dev/null/no-display:0
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_window NAME: the id of the visible window of that exact name, or nothing.
wait_named() { wait_window "^$1\$"; }
# question: the id of the visible "Confirmation" box once it holds the focus.
question() {
  local box
  box=$(wait_named Confirmation) || return 1
  wait_focus "$box" || return 1
  echo "$box"
}
# start ARGS...: starts the program, sets pid and window.
start() {
  "$program" "$@" >/dev/null 2>>"$work/program.err" &
  pid=$!
  pids+=("$pid")
  window=$(wait_named 'Scrivora \[ \]')
}
# ends PID STATUS WHAT: the process ends within 5 s with STATUS.
ends() {
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then fail "$3: still running"; return; fi
  wait "$1"
  local status=$?
  [ "$status" -eq "$2" ] || fail "$3: exit status $status, not $2"
}

echo "== Qt's options"
printf '* { background: #ff0000; }\n' >"$work/red.qss"
start
[ -n "$window" ] || fail "no window without options"
"$window_shot" "$window" "$work/plain.png" || fail "no picture of the window"
kill -TERM "$pid"
ends "$pid" 0 "SIGTERM with nothing unsaved"
start -reverse -style Windows -stylesheet "$work/red.qss" -qwindowtitle Autre \
  -qwindowgeometry 200x150+0+0 -platform offscreen -display "$nowhere"
if [ -z "$window" ]; then
  fail "no window 'Scrivora [ ]' with Qt's options"
else
  "$window_shot" "$window" "$work/options.png" || fail "no picture of the window"
  cmp -s "$work/plain.png" "$work/options.png" || fail "the window differs with Qt's options"
fi
kill -TERM "$pid"
ends "$pid" 0 "with Qt's options"

echo "== no display"
for display in unset "$nowhere"; do
  if [ "$display" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" >/dev/null 2>"$work/err"
  else
    DISPLAY=$display "$program" >/dev/null 2>"$work/err"
  fi
  status=$?
  [ "$status" -eq 1 ] || fail "display $display: exit status $status, not 1"
  lines=$(wc -l <"$work/err")
  { [ "$lines" -eq 1 ] && grep -q "affichage graphique" "$work/err"; } ||
    fail "display $display: not one French line: $(cat "$work/err")"
done

echo "== signals"
start
wait_focus "$window" || fail "the window never took the focus"
xdotool type --delay 30 "abc"
kill -TERM "$pid"
question >/dev/null || fail "no question before the unsaved text goes"
kill -HUP "$pid"
sleep 0.5
xdotool key Escape
sleep 1
kill -0 "$pid" 2>/dev/null || fail "ended though the question was cancelled"
xdotool search --onlyvisible --name '^Confirmation$' >/dev/null 2>&1 && fail "asked again after the question was cancelled"
kill -TERM "$pid"
question >/dev/null || fail "no question on the next request"
xdotool key alt+n
ends "$pid" 0 "\"Non\" to the question"

(trap '' HUP; exec "$program" >/dev/null 2>&1) &
pid=$!
pids+=("$pid")
wait_named 'Scrivora \[ \]' >/dev/null || fail "no window under an ignored SIGHUP"
kill -HUP "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "SIGHUP ignored at start ended the program"
kill -TERM "$pid"
ends "$pid" 0 "SIGTERM after an ignored SIGHUP"

[ "$failures" -eq 0 ] && echo "start and end: all checks passed"
[ "$failures" -eq 0 ] || { echo "the program's standard error:"; cat "$work/program.err"; }
[ "$failures" -eq 0 ]
