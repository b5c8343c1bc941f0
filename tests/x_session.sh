# Helpers for the scripts that drive the real program on a real display.
#   . tests/x_session.sh

# start_xvfb [SCREEN]: a new Xvfb, with one screen of SCREEN (1024x768x24 unless
# given), on a display it picks itself and writes on the descriptor given; sets
# xvfb to its pid and exports DISPLAY. Ends the script when it does not start.
start_xvfb() {
  local number
  # -noreset: between two clients the server would reset itself and refuse
  # whoever connects meanwhile, which a loaded machine makes last.
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset 2>/dev/null)
  read -r -t 30 number <&3 || { echo "FAIL: Xvfb did not start"; exit 1; }
  xvfb=$!
  export DISPLAY=:$number
}

# wait_window PATTERN [SECONDS]: the id of the visible window whose name
# matches PATTERN, within SECONDS (15 unless given); fails with nothing
# printed otherwise.
wait_window() {
  local window
  for _ in $(seq $((${2:-15} * 10))); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
}

# wait_focus WINDOW: WINDOW holds the keyboard focus, so that keys sent now
# reach it, however late a loaded machine maps and activates it.
wait_focus() {
  for _ in $(seq 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    xdotool windowfocus "$1" 2>/dev/null
    sleep 0.1
  done
  return 1
}

# marked MARK: the processes whose environment holds MARK (NAME=VALUE), which
# every process started with it inherits, wherever it goes.
marked() {
  local environ
  for environ in /proc/[0-9]*/environ; do
    grep -qzxF "$1" "$environ" 2>/dev/null && { environ=${environ#/proc/}; echo "${environ%/environ}"; }
  done
}
