#!/usr/bin/env bash
# A light session (startx and a window manager) where libdbus's X11 autolaunch
# already started the session bus: no address in the environment, no bus
# socket in XDG_RUNTIME_DIR, the bus known only through the X display. The
# real program joins that bus (as a screen reader needs it to), launches no
# bus of its own and writes nothing in the home. The bus is started by
# dbus-launch where dbus-x11 is installed, else left on the display as
# dbus-launch leaves it (x_bus_owner) beside a dbus-daemon of the test's own.
#   tests/autolaunched_bus.sh PROGRAM X_BUS_OWNER
set -u
program=$1
bus_owner=$2
. "$(dirname "$0")/x_session.sh"
for tool in Xvfb dbus-daemon dbus-send; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool missing"; exit 1; }
done
machine=
for file in /var/lib/dbus/machine-id /etc/machine-id; do
  [ -s "$file" ] && { machine=$(cat "$file"); break; }
done
if [ -z "$machine" ]; then
  # libdbus's autolaunch needs the machine's id: no such bus can be here.
  echo "no machine id on this machine: the X11 autolaunch cannot run here, nothing to check"
  exit 0
fi
work=$(mktemp -d)
mkdir -m 700 "$work/home" "$work/runtime"
# What the test starts, and what the program starts, each carry a mark.
setup_mark=SCRIVORA_BUS_SETUP=$$-$RANDOM
program_mark=SCRIVORA_BUS_PROGRAM=$$-$RANDOM
xvfb=
cleanup() {
  local left
  left="$(marked "$program_mark") $(marked "$setup_mark")"
  [ -n "${left// /}" ] && kill -KILL $left 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_xvfb
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME

if command -v dbus-launch >/dev/null; then
  echo "the bus started by dbus-launch's X11 autolaunch"
  launched=$(env "$setup_mark" dbus-launch --autolaunch="$machine" --sh-syntax --close-stderr </dev/null)
  address=$(echo "$launched" | sed -n "s/^DBUS_SESSION_BUS_ADDRESS='\\(.*\\)';\$/\\1/p")
else
  echo "the bus left on the display as dbus-launch leaves it (no dbus-x11 here)"
  address=unix:path=$work/bus
  env "$setup_mark" dbus-daemon --session --nofork --address="$address" >/dev/null 2>&1 &
  daemon=$!
  for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.1; done
  exec 4< <(env "$setup_mark" "$bus_owner" "$address" "$daemon" "$machine")
  read -r -t 10 ready <&4 || ready=
  [ "$ready" = ready ] || fail "the bus could not be left on the display"
fi
[ -n "$address" ] || { echo "FAIL: no autolaunched bus to join"; exit 1; }
home_before=$(cd "$HOME" && find . | sort)

env "$program_mark" "$program" >/dev/null 2>"$work/err" &
pid=$!
# on_bus: the program holds a connection to the bus.
on_bus() {
  local name
  for name in $(DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --print-reply --dest=org.freedesktop.DBus \
                  / org.freedesktop.DBus.ListNames 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
    DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --print-reply --dest=org.freedesktop.DBus \
      / org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
      grep -qw "uint32 $pid" && return 0
  done
  return 1
}
joined=
for _ in $(seq 100); do
  on_bus && { joined=yes; break; }
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$joined" ] || fail "the program did not join the bus the X11 autolaunch runs: $(cat "$work/err")"
others=$(marked "$program_mark" | grep -vx "$pid" | tr '\n' ' ')
[ -z "$others" ] && [ -n "$(marked "$program_mark")" ] ||
  fail "the program started processes: $(for p in $others; do tr '\0' ' ' </proc/"$p"/cmdline; echo; done)"
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM, not 0"
left=$(marked "$program_mark")
[ -z "$left" ] || fail "processes the program started outlive it: $left"
[ "$(cd "$HOME" && find . | sort)" = "$home_before" ] ||
  fail "written in the home: $(cd "$HOME" && find . | sort | diff <(echo "$home_before") - | grep '^>')"

[ "$failures" -eq 0 ] && echo "autolaunched bus: joined, nothing launched, nothing written"
[ "$failures" -eq 0 ]
