#!/usr/bin/env bash
# The real program's start and end under Xvfb, as its user and the desktop see
# them:
#  - SIGTERM with nothing unsaved ends it at once with status 0; with unsaved
#    text it asks first, once however often it is asked, and "Non" ends it
#    with 0; SIGHUP ignored at start (nohup) stays ignored.
#   tests/start_and_end.sh PROGRAM
set -u
program=$1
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
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
read -r -t 30 number <&3 || { echo "FAIL: Xvfb did not start"; exit 1; }
xvfb=$!
export DISPLAY=:$number HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
# No session bus: an address nothing can listen at.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-bus

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_window NAME: the id of the visible window of that exact name, or nothing.
wait_window() {
  local window
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
}
# start ARGS...: starts the program, sets pid and window.
start() {
  "$program" "$@" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  window=$(wait_window 'Scrivora \[ \]')
}
# ends PID STATUS WHAT: the process ends within 5 s with STATUS.
ends() {
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then fail "$3: still running"; return; fi
  wait "$1"
  local status=$?
  [ "$status" -eq "$2" ] || fail "$3: exit status $status, not $2"
}

echo "== signals"
start
[ -n "$window" ] || fail "no window"
kill -TERM "$pid"
ends "$pid" 0 "SIGTERM with nothing unsaved"
start
xdotool type --delay 30 "abc"
kill -TERM "$pid"
wait_window Confirmation >/dev/null || fail "no question before the unsaved text goes"
kill -HUP "$pid"
sleep 0.5
xdotool key Escape
sleep 1
kill -0 "$pid" 2>/dev/null || fail "ended though the question was cancelled"
xdotool search --onlyvisible --name '^Confirmation$' >/dev/null 2>&1 && fail "asked again after the question was cancelled"
kill -TERM "$pid"
wait_window Confirmation >/dev/null || fail "no question on the next request"
xdotool key alt+n
ends "$pid" 0 "\"Non\" to the question"

(trap '' HUP; exec "$program" >/dev/null 2>&1) &
pid=$!
pids+=("$pid")
wait_window 'Scrivora \[ \]' >/dev/null || fail "no window under an ignored SIGHUP"
kill -HUP "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "SIGHUP ignored at start ended the program"
kill -TERM "$pid"
ends "$pid" 0 "SIGTERM after an ignored SIGHUP"

[ "$failures" -eq 0 ] && echo "start and end: all checks passed"
[ "$failures" -eq 0 ]
