#!/usr/bin/env bash
# The installed program as an ordinary user ("nobody" when run as root) with a
# fresh home holding a Documents folder: the first save of a new document goes
# to Documents, and after quitting the home holds that file and nothing else.
#   tests/first_save.sh PROGRAM
set -u
program=$1
. "$(dirname "$0")/toolbar.sh"
. "$(dirname "$0")/x_session.sh"
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 1; }
# In /tmp, which the user can reach whatever TMPDIR says; a runtime folder of its
# own too, or Qt would make /tmp/runtime-USER and leave it.
home=$(mktemp -d -p /tmp)
runtime=$(mktemp -d -p /tmp)
mkdir "$home/Documents"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$home" "$runtime"
  as_user=(runuser -u nobody --)
fi
start_xvfb
trap 'kill $xvfb 2>/dev/null; rm -rf "$home" "$runtime"' EXIT

"${as_user[@]}" env -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME \
  HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" "$program" 2>/dev/null &
pid=$!
fail() { echo "FAIL: $*"; kill $pid 2>/dev/null; exit 1; }
window=$(wait_window '^Scrivora \[ \]$' 30) || fail "no window 'Scrivora [ ]'"
sleep 0.5
click_toolbar "$window" CmdSauver || fail "the save button is not where the toolbar has it"
dialog=$(wait_window '^Enregistrer un fichier' 30) || fail "no save dialog"
sleep 0.5
xdotool type --window "$dialog" --delay 20 "premier"
xdotool key --window "$dialog" Return
for _ in $(seq 100); do [ -e "$home/Documents/premier.pas" ] && break; sleep 0.1; done
[ -e "$home/Documents/premier.pas" ] || fail "the first save did not go to Documents: $(find "$home" -mindepth 1)"
window=$(wait_window '^Scrivora \[' 30) || fail "the main window went away"
click_toolbar "$window" CmdQuitter || fail "the quit button is not where the toolbar has it"
for _ in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program is still running after the quit command"
wait $pid
left=$(cd "$home" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./Documents ./Documents/premier.pas " ] || { echo "FAIL: the home holds: $left"; exit 1; }
echo "first save in Documents; nothing else in the home"
