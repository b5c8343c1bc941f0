#!/usr/bin/env bash
# The real program under Xvfb, on a private session bus with the accessibility
# bus a desktop starts and a screen reader's switch on (org.a11y.Status), read
# and driven through AT-SPI by tests/screen_reader.py. Nothing outlives it: the
# program, the buses and the server are ended whatever happens, and every wait
# is bounded.
#   tests/screen_reader.sh PROGRAM
set -u
program=$1
tests=$(cd "$(dirname "$0")" && pwd)
. "$tests/x_session.sh"
for needed in Xvfb xdotool dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
  command -v "$needed" >/dev/null || { echo "FAIL: $needed missing"; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "FAIL: python3-pyatspi missing"; exit 1; }

work=$(mktemp -d)
mkdir -m 700 "$work/home" "$work/runtime"
# Every process started here carries this mark, wherever it goes.
mark=SCRIVORA_SCREEN_READER_RUN=$$-$RANDOM
cleanup() {
  local left
  left=$(marked "$mark")
  [ -z "$left" ] || kill -KILL $left 2>/dev/null
  [ -n "${xvfb:-}" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

export "$mark"
start_xvfb 1280x1024x24
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME DBUS_SESSION_BUS_ADDRESS

# Inside the private bus: the accessibility bus, switched on as a screen reader
# does, then the reader, which starts the program.
inside() {
  local program=$1 tests=$2 status
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  local launcher=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true && break
    sleep 0.1
  done
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
    { echo "FAIL: the accessibility bus did not start"; kill "$launcher"; return 1; }
  timeout -k 5 240 /usr/bin/python3 "$tests/screen_reader.py" "$program" "$HOME/program.log"
  status=$?
  [ "$status" -eq 124 ] && echo "FAIL: the reader did not finish within 240 s"
  if [ "$status" -ne 0 ] && [ -s "$HOME/program.log" ]; then
    echo "the program said:"; cat "$HOME/program.log"
  fi
  kill "$launcher" 2>/dev/null
  wait "$launcher" 2>/dev/null
  return "$status"
}
export -f inside
timeout -k 5 280 dbus-run-session -- bash -c 'inside "$0" "$1"' "$program" "$tests" 2>&1 |
  grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' \
          -e 'SpiRegistry daemon is running'
exit "${PIPESTATUS[0]}"
