#!/usr/bin/env bash
# Start-up time from exec to the window mapped under Xvfb, for the editor and
# for a bare Qt window with the same widgets, side by side.
#   bench/startup/measure.sh BUILD_DIR [RUNS]
set -u
build=${1:-build}
runs=${2:-15}
. "$(dirname "$0")/../../tests/x_session.sh"
start_xvfb
trap 'kill $xvfb 2>/dev/null' EXIT
unset QT_QPA_PLATFORM

# Prints the milliseconds from exec until a visible window named $2 exists.
measure() {
  local program=$1 title=$2
  local start end pid
  start=$(date +%s%N)
  "$program" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do :; done
  end=$(date +%s%N)
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

editor=$(for _ in $(seq "$runs"); do measure "$build/scrivora" '^Scrivora \[ \]$'; done | median)
bare=$(for _ in $(seq "$runs"); do measure "$build/bench/bare_window" '^Bare \[ \]$'; done | median)
echo "start-up to window mapped, median of $runs: scrivora ${editor} ms, bare Qt window ${bare} ms"
awk -v a="$editor" -v b="$bare" 'BEGIN { printf "ratio %.2f\n", a / b }'
