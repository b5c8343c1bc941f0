# The main window's toolbar as the window's make-up places it, for the scripts
# that click it on a real display: each button's Left on the toolbar panel at
# the top of the client area, Top 4, 25 x 25; the client area is 548 x 333,
# below the menu bar.
#   . tests/toolbar.sh; click_toolbar WINDOW BUTTON
declare -A TOOLBAR_LEFT=([CmdNouveau]=8 [CmdOuvrir]=40 [CmdSauver]=72 [CmdImprime]=104
  [CmdCouper]=160 [CmdCopier]=192 [CmdColler]=224 [CmdCherche]=280 [CmdRemplace]=312
  [CmdSuivant]=344 [CmdAbout]=400 [CmdConfig]=432 [CmdQuitter]=464)
TOOLBAR_TOP=4
TOOLBAR_BUTTON=25
CLIENT_WIDTH=548
CLIENT_HEIGHT=333

# Clicks the middle of BUTTON in WINDOW. Fails, clicking nothing, when the
# window is not of the designed size: the toolbar would not be where expected.
click_toolbar() {
  local window=$1 button=$2
  local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local menu=$((HEIGHT - CLIENT_HEIGHT))
  if [ "$WIDTH" -ne "$CLIENT_WIDTH" ] || [ "$menu" -le 0 ] || [ "$menu" -gt 60 ]; then
    echo "FAIL: the window is $WIDTH x $HEIGHT, not $CLIENT_WIDTH wide with a client area of" \
         "$CLIENT_HEIGHT pixels below a menu bar"
    return 1
  fi
  [ -n "${TOOLBAR_LEFT[$button]:-}" ] || { echo "FAIL: no toolbar button $button"; return 1; }
  xdotool mousemove --window "$window" $((TOOLBAR_LEFT[$button] + TOOLBAR_BUTTON / 2)) \
    $((menu + TOOLBAR_TOP + TOOLBAR_BUTTON / 2)) click 1
}
