#!/usr/bin/env bash
# The package lists of scripts/common.sh against what each way of checking runs: a
# plain ./test installs nothing that only the fuzz targets use, and every tool the
# suite starts comes from a package its list names (or one that such a package
# depends on), so that a fresh Debian 12 gets it. The tools are looked up where
# Debian puts them, whatever else is on PATH.
set -u
cd "$(dirname "$0")/.."
. scripts/common.sh
failed=0
fail() { echo "FAIL: $*"; failed=1; }

plain=" $(mode_packages plain) "
for pkg in "${FUZZ_PACKAGES[@]}"; do
  case "$plain" in *" $pkg "*) fail "a plain ./test installs $pkg, which only --fuzz uses" ;; esac
done

# provided_by TOOL: the package that holds Debian's copy of TOOL.
provided_by() {
  local path
  path=$(PATH=/usr/bin:/bin:/usr/sbin:/sbin command -v "$1") || return 1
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

# The tools that the plain suite starts (smoke test, print checks, picture check).
for tool in Xvfb xdotool pdftotext python3 rsvg-convert; do
  pkg=$(provided_by "$tool") || { fail "$tool is not installed after ./test installed its packages"; continue; }
  named "$plain" "$pkg" || fail "$tool comes from $pkg, which the plain list does not name"
done

[ "$failed" -eq 0 ] && echo "the package lists name what the suite runs"
exit "$failed"
