# Helpers for the scripts that drive the real program on a real display.
#   . tests/x_session.sh

# wait_window PATTERN: the id of the visible window whose name matches
# PATTERN, within 15 s; fails with nothing printed otherwise.
wait_window() {
  local window
  for _ in $(seq 150); do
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
