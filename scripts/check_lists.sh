#!/usr/bin/env bash
# The package lists of scripts/common.sh against what each way of checking runs: a
# plain ./test installs nothing that only the fuzz targets use, and every tool a run
# starts comes from a package its list names (or one that such a package depends
# on), so that a fresh Debian 12 gets it. The tools are looked up where Debian puts
# them, whatever else is on PATH.
#   scripts/check_lists.sh [plain|package]   (after that run installed its packages)
set -u
mode=${1:-plain}
cd "$(dirname "$0")/.."
. scripts/common.sh
failed=0
fail() { echo "FAIL: $*"; failed=1; }

list=" $(mode_packages "$mode") " || { echo "unknown mode $mode"; exit 2; }
if [ "$mode" != package ]; then
  for pkg in "${FUZZ_PACKAGES[@]}"; do
    case "$list" in *" $pkg "*) fail "a $mode ./test installs $pkg, which only --fuzz uses" ;; esac
  done
fi

# provided_by TOOL: the package that holds Debian's copy of TOOL (a command, or a
# file by its full path).
provided_by() {
  local path=$1
  if [[ $path != /* ]]; then path=$(PATH=/usr/bin:/bin:/usr/sbin:/sbin command -v "$1") || return 1; fi
  [ -e "$path" ] || return 1
  dpkg-query -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1
}
# named LIST PACKAGE: PACKAGE is in LIST or is a dependency of a package in LIST.
named() {
  local pkg
  case " $1 " in *" $2 "*) return 0 ;; esac
  for pkg in $1; do
    dpkg-query -W -f='${Pre-Depends},${Depends}\n' "$pkg" 2>/dev/null | tr ',|' '\n\n' |
      sed 's/^ *//; s/[ :(].*//' | grep -qx "$2" && return 0
  done
  return 1
}

case "$mode" in
  # The suite: smoke test, print checks, picture check.
  plain|sanitize) tools=(Xvfb xdotool xprop weston Xwayland dbus-daemon dbus-send dbus-run-session pdftotext
                        python3 rsvg-convert /usr/libexec/at-spi-bus-launcher
                        /usr/lib/python3/dist-packages/pyatspi/__init__.py) ;;
  # The package's build and checks, and the installed program's smoke test.
  package) tools=(dpkg-buildpackage dpkg-source dh fakeroot lintian appstreamcli
                  desktop-file-validate fc-match Xvfb xdotool) ;;
  *) echo "no tools listed for $mode"; exit 2 ;;
esac
for tool in "${tools[@]}"; do
  pkg=$(provided_by "$tool") || { fail "$tool is not installed after its run installed its packages"; continue; }
  named "$list" "$pkg" || fail "$tool comes from $pkg, which the $mode list does not name"
done

[ "$failed" -eq 0 ] && echo "the $mode list names what its run starts"
exit "$failed"
