#!/usr/bin/env bash
# Memory once idle after a pasted text of 2 MB and 10 MB (60-character
# lines), and the latency of a key typed in the middle of the 2 MB text until
# painted, for the editor and for the bare Qt window, side by side; each
# figure is the median of RUNS processes.
# Both run under an Xvfb of their own, or on Qt's offscreen platform with
# OFFSCREEN=1.
#   bench/memory/measure.sh BUILD_DIR [RUNS]
set -eu
build=${1:-build}
runs=${2:-3}
probe=$build/bench/memory_probe
. "$(dirname "$0")/../../tests/x_session.sh"

if [ "${OFFSCREEN:-0}" = 1 ]; then
  export QT_QPA_PLATFORM=offscreen
  unset DISPLAY WAYLAND_DISPLAY
else
  start_xvfb
  trap 'kill $xvfb 2>/dev/null' EXIT
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
fi

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# field NAME < probe line: prints the value of NAME=...
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

# The two programs alternate, so that what else the machine runs meanwhile
# (PSS shares the libraries' pages among their users) weighs on both alike.
declare -A runs_of
for _ in $(seq "$runs"); do
  for mb in 2 10; do
    for program in scrivora bare; do
      runs_of[$program,$mb]+="$("$probe" "$program" "$mb" 400 2>/dev/null)"$'\n'
    done
  done
done
declare -A figure
for key in "${!runs_of[@]}"; do
  for name in pss_kb anon_kb heap_kb key_us paste_ms; do
    figure[$key,$name]=$(printf '%s' "${runs_of[$key]}" | while read -r l; do echo "$l" | field "$name"; done | median)
  done
done

printf '%-28s %12s %12s %7s\n' "median of $runs runs" scrivora "bare Qt" ratio
row() {
  local label=$1 mb=$2 name=$3 scale=$4 unit=$5
  local a=${figure[scrivora,$mb,$name]} b=${figure[bare,$mb,$name]}
  awk -v l="$label" -v a="$a" -v b="$b" -v s="$scale" -v u="$unit" \
    'BEGIN { printf "%-28s %9.2f %-2s %9.2f %-2s %7.2f\n", l, a / s, u, b / s, u, a / b }'
}
for mb in 2 10; do
  row "PSS, $mb MB pasted" "$mb" pss_kb 1024 MB
  row "anonymous PSS, $mb MB pasted" "$mb" anon_kb 1024 MB
  row "heap in use, $mb MB pasted" "$mb" heap_kb 1024 MB
  row "paste, $mb MB" "$mb" paste_ms 1 ms
done
row "key until painted, 2 MB" 2 key_us 1 us
row "key until painted, 10 MB" 10 key_us 1 us
