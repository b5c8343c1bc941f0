#!/usr/bin/env bash
# Starts the real program under Xvfb, waits for its window "Scrivora [ ]",
# clicks the quit button and expects a clean exit without any question.
# The program runs as outside a desktop session (no session bus, a private
# home): once it has exited, no process it started may run on, and nothing
# may be left in that home (a bus that libdbus launches would leave both).
set -u
program=$1
. "$(dirname "$0")/toolbar.sh"
. "$(dirname "$0")/x_session.sh"
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 1; }
home=$(mktemp -d)
runtime=$(mktemp -d)  # an XDG_RUNTIME_DIR of 0700 that holds no bus socket
# Every process the program starts inherits this mark, wherever it goes.
mark=SCRIVORA_SMOKE_RUN=$$-$RANDOM
start_xvfb
# Whatever happens, nothing the program started outlives the test.
trap 'left=$(marked "$mark"); [ -z "$left" ] || kill $left 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$home" "$runtime"' EXIT
unset QT_QPA_PLATFORM

env -u DBUS_SESSION_BUS_ADDRESS -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME \
  HOME="$home" XDG_RUNTIME_DIR="$runtime" "$mark" "$program" &
pid=$!
window=$(wait_window '^Scrivora \[ \]$' 30)
if [ -z "$window" ]; then
  echo "FAIL: no window 'Scrivora [ ]' appeared"
  kill $pid 2>/dev/null
  exit 1
fi
echo "window $window: $(xdotool getwindowname "$window")"
sleep 0.5
click_toolbar "$window" CmdQuitter || { kill $pid 2>/dev/null; exit 1; }
for _ in $(seq 300); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
  echo "FAIL: the program is still running after the quit command"
  kill $pid
  exit 1
fi
wait $pid
status=$?
echo "exit status $status"
left=$(marked "$mark")
if [ -n "$left" ]; then
  echo "FAIL: processes the program started still run after it:"
  for p in $left; do echo "  $p: $(tr '\0' ' ' </proc/"$p"/cmdline 2>/dev/null)"; done
  kill $left 2>/dev/null
  status=1
fi
written=$(find "$home" -mindepth 1 | head)
if [ -n "$written" ]; then
  echo "FAIL: written in the private home:"
  echo "$written"
  status=1
fi
[ "$status" -eq 0 ]
