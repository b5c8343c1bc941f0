#!/usr/bin/env bash
# The X display going away under the real program (a remote session whose link
# drops, a crashed server), as an ordinary user ("nobody" when run as root):
#  - it ends as a Qt program ends, with status 1 and no crash; on standard
#    error Qt's own line and, when text was unsaved, one French line naming the
#    new file that holds it, written as a save writes it (Windows-1252, CR LF):
#    beside the document, whose own file is untouched; in the Documents folder
#    for an untitled text or a document whose folder refuses a new file;
#  - nothing unsaved: Qt's line alone, nothing written;
#  - the next opening of the document tells of the rescued text before it
#    loads the file, wherever the rescue went, and "Non", the default, keeps it.
#   tests/display_loss.sh PROGRAM
set -u
program=$(realpath "$1")
. "$(dirname "$0")/toolbar.sh"
. "$(dirname "$0")/x_session.sh"
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 1; }
work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 700 "$work/home" "$work/runtime"
mkdir "$work/home/Documents" "$work/home/projet" "$work/locked"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/home" "$work/runtime"
  as_user=(runuser -u nobody --)
fi
# The folder that refuses a new file holds a document its user may write.
printf 'verrou\r\n' >"$work/locked/doc.pas"
[ -n "${as_user[*]}" ] && chown nobody "$work/locked/doc.pas"
chmod 555 "$work/locked"
pids=()
xvfb=
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  chmod 755 "$work/locked"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start_display: a new Xvfb, whose display DISPLAY names; the one before, if
# any is left, goes.
start_display() {
  [ -n "$xvfb" ] && kill_display
  start_xvfb
}
# kill_display: the X server ends under the program.
kill_display() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=
}
# start: the program on DISPLAY, without a session bus; sets pid and window.
start() {
  : >"$work/err"
  "${as_user[@]}" env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
    -u XDG_DATA_HOME HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-bus "$program" >/dev/null 2>"$work/err" &
  pid=$!
  pids+=("$pid")
  window=$(wait_window '^Scrivora \[ \]$') || { fail "no window 'Scrivora [ ]'"; return 1; }
}
# open_file PATH: the open command, the file chosen in its dialog.
open_file() {
  click_toolbar "$window" CmdOuvrir || return 1
  local dialog
  dialog=$(wait_window '^Ouvrir un fichier') || { fail "no open dialog"; return 1; }
  wait_focus "$dialog" || { fail "the open dialog never took the focus"; return 1; }
  xdotool type --delay 20 "$1"
  xdotool key Return
}
# type_text TEXT: typed into the main window's editor, then Enter.
type_text() {
  wait_focus "$window" || { fail "the window never took the focus"; return 1; }
  xdotool type --delay 30 "$1"
  xdotool key Return
  sleep 0.3
}
# ends_with_status_1 WHAT: the program ends within 5 s, with status 1.
ends_with_status_1() {
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then fail "$1: still running"; return 1; fi
  wait "$pid"
  local status=$?
  [ "$status" -eq 1 ] || fail "$1: exit status $status, not 1 (139 is a crash)"
}
# said WHAT LINE...: standard error holds exactly these lines.
said() {
  local what=$1
  shift
  local expected
  expected=$(printf '%s\n' "$@")
  [ "$(cat "$work/err")" = "$expected" ] || fail "$what: standard error is not as expected: $(cat "$work/err")"
}
qt_line="The X11 connection broke (error 1). Did the X11 server die?"
rescued_line() { echo "scrivora : le texte non enregistré est conservé dans $1"; }
# same_bytes FILE PRINTF-FORMAT WHAT
same_bytes() {
  # shellcheck disable=SC2059
  printf "$2" | cmp -s - "$1" || fail "$3: $1 does not hold the expected bytes: $(od -c "$1" 2>&1 | head -n 3)"
}

doc=$work/home/projet/doc.pas
printf 'abc\r\n' >"$doc"
[ -n "${as_user[*]}" ] && chown nobody "$doc"

echo "== nothing unsaved"
start_display
start && {
  kill_display
  ends_with_status_1 "nothing unsaved"
  said "nothing unsaved" "$qt_line"
  left=$(find "$work/home" -mindepth 1 -newer "$doc" | tr '\n' ' ')
  [ -z "$left" ] || fail "nothing unsaved, yet written: $left"
}

echo "== a document with unsaved text"
start_display
start && open_file "$doc" && window=$(wait_window '^Scrivora \[doc.pas\]$') && type_text "été" && {
  kill_display
  ends_with_status_1 "unsaved text"
  said "unsaved text" "$qt_line" "$(rescued_line "$doc.scrivora-secours")"
  same_bytes "$doc.scrivora-secours" '\351t\351\r\nabc\r\n' "the rescue beside the document"
  same_bytes "$doc" 'abc\r\n' "the document's own file"
}

# next_opening_tells DOC RESCUE WHAT: a new run's opening of DOC (doc.pas)
# tells of RESCUE before it loads the file, and "Non", the default, keeps it.
next_opening_tells() {
  start_display
  start && open_file "$1" && {
    box=$(wait_window '^Avertissement$') || fail "$3: the opening told nothing of the rescued text"
    xdotool search --onlyvisible --name '^Scrivora \[ \]$' >/dev/null ||
      fail "$3: the file was loaded before the rescued text was told of"
    [ -n "$box" ] && wait_focus "$box" && xdotool key Return
    wait_window '^Scrivora \[doc.pas\]$' >/dev/null || fail "$3: the file did not open after the question"
    [ -e "$2" ] || fail "$3: \"Non\", the default, did not keep the rescued text"
    kill "$pid"
    wait "$pid"
  }
}

echo "== the next opening tells of it"
next_opening_tells "$doc" "$doc.scrivora-secours" "beside the document"

echo "== an untitled text, and a folder that refuses a new file"
for case in untitled locked; do
  start_display
  start || continue
  if [ "$case" = locked ]; then
    open_file "$work/locked/doc.pas" && window=$(wait_window '^Scrivora \[doc.pas\]$') || continue
  fi
  type_text "x" || continue
  kill_display
  ends_with_status_1 "$case"
  if [ "$case" = locked ]; then
    rescue=$work/home/Documents/doc.pas.scrivora-secours
    same_bytes "$rescue" 'x\r\nverrou\r\n' "$case"
    same_bytes "$work/locked/doc.pas" 'verrou\r\n' "$case: the document's own file"
  else
    rescue=$work/home/Documents/sans-titre.scrivora-secours
    same_bytes "$rescue" 'x\r\n' "$case"
  fi
  said "$case" "$qt_line" "$(rescued_line "$rescue")"
done

echo "== the next opening of a document whose folder refused tells of its rescue"
next_opening_tells "$work/locked/doc.pas" "$work/home/Documents/doc.pas.scrivora-secours" "in Documents"

[ "$failures" -eq 0 ] && echo "display loss: all checks passed"
[ "$failures" -eq 0 ]
