#!/usr/bin/env bash
# Starts the real program under Xvfb, waits for its window "Scrivora [ ]",
# clicks the quit button and expects a clean exit without any question.
set -u
program=$1
. "$(dirname "$0")/toolbar.sh"
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 1; }
# Xvfb picks a free display itself and writes its number on the descriptor given.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
read -r -t 30 number <&3 || { echo "FAIL: Xvfb did not start"; exit 1; }
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=:$number
unset QT_QPA_PLATFORM

"$program" &
pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Scrivora \[ \]$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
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
[ "$status" -eq 0 ]
