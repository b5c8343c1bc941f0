#!/usr/bin/env bash
# What `cmake --install` puts in place, with another prefix than the build's and
# with a staging DESTDIR as packagers use: every file the desktop and the user
# read, manual pages whose folders (SEE ALSO) exist in that install, and a
# README whose links (its picture, the licence) lead to files of that install.
#   scripts/check_install.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# check_tree ROOT PREFIX: the files an install under PREFIX, staged below ROOT, must hold.
check_tree() {
  local root=$1 prefix=$2 f page folder size
  for f in bin/scrivora share/applications/scrivora.desktop \
           share/metainfo/org.scrivora.Scrivora.metainfo.xml \
           share/icons/hicolor/scalable/apps/scrivora.svg \
           share/man/man1/scrivora.1 share/man/fr/man1/scrivora.1 \
           share/doc/scrivora/README.md share/doc/scrivora/NEWS share/doc/scrivora/copyright; do
    [ -s "$root$prefix/$f" ] || fail "$prefix/$f is not installed"
  done
  for size in 16 22 24 32 48 64 128 256; do
    f=share/icons/hicolor/${size}x${size}/apps/scrivora.png
    [ -s "$root$prefix/$f" ] || fail "$prefix/$f is not installed"
  done
  grep -q 'Copyright' "$root$prefix/share/doc/scrivora/copyright" 2>/dev/null ||
    fail "the installed copyright file names no copyright"
  local link
  while read -r link; do
    fail "the installed README links $link, which this install does not have"
  done < <("$(dirname "$0")/readme_links.sh" "$root$prefix/share/doc/scrivora/README.md" | grep -v '^ok ')
  for page in "$root$prefix"/share/man/man1/scrivora.1 "$root$prefix"/share/man/fr/man1/scrivora.1; do
    [ -e "$page" ] || continue
    grep -q '@[A-Z]*@' "$page" && fail "${page#"$root"} keeps a placeholder: $(grep -o '@[A-Z]*@' "$page" | head -n 1)"
    # Every folder the page names in italics must be there, in this install.
    for folder in $(grep -o '\\fI/[^\\]*\\fR' "$page" | sed 's/^\\fI//; s/\\fR$//'); do
      [ -d "$root$folder" ] || fail "${page#"$root"} names $folder, which this install does not have"
    done
    grep -q "\\\\fI$prefix/share/doc/scrivora\\\\fR" "$page" ||
      fail "${page#"$root"} does not name $prefix/share/doc/scrivora"
  done
}

# Another prefix than the build's, chosen when installing.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install --prefix failed"; }
check_tree "" "$work/prefix"
# The packagers' way: the final prefix, staged below DESTDIR.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "DESTDIR=... cmake --install --prefix /usr failed"; }
check_tree "$work/stage" /usr

[ "$failed" -eq 0 ] && echo "both installs hold every file, and the manual pages name their folders"
exit "$failed"
