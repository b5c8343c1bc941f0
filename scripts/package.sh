#!/usr/bin/env bash
# The Debian package, end to end: builds it from a copy of the sources in
# build-package/ (so the clone stays clean and a re-run starts afresh), checks it
# with lintian, installs it with apt, runs the smoke test against the installed
# /usr/bin/scrivora and a first save as an ordinary user, and removes it again,
# whatever failed.
# Ends with the line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

passed=0; failed=0
step() {  # step NAME COMMAND...: runs one check and counts it
  local name=$1; shift
  echo "== $name"
  if "$@"; then
    echo "package: $name: ok"; passed=$((passed + 1))
  else
    echo "package: $name: FAILED"; failed=$((failed + 1))
    return 1
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@" </dev/null; }

ensure_packages $(mode_packages package)

out=$PWD/build-package
rm -rf "$out"
mkdir -p "$out/src"
# The sources as they stand, committed or not, without build products.
copy_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf - | tar -xf - -C "$out/src"
  else
    tar --exclude='./build' --exclude='./build-*' -cf - . | tar -xf - -C "$out/src"
  fi
}
step "copy of the sources" copy_sources || finish

build_deps() {
  (cd "$out/src" && { dpkg-checkbuilddeps 2>/dev/null || apt_get build-dep -y -qq . ; })
}
step "build dependencies" build_deps || finish

validate_desktop() {
  local hints
  hints=$(desktop-file-validate resources/scrivora.desktop 2>&1) || { echo "$hints"; return 1; }
  [ -z "$hints" ] || { echo "$hints"; return 1; }
}
step "desktop entry" validate_desktop
step "AppStream metainfo" appstreamcli validate --no-net resources/org.scrivora.Scrivora.metainfo.xml

build_package() {
  (cd "$out/src" && dpkg-buildpackage -us -uc -b -j"$(jobs_count)") >"$out/build.log" 2>&1 ||
    { tail -n 60 "$out/build.log"; return 1; }
  ls "$out"/*.deb
}
step "dpkg-buildpackage" build_package || finish
deb=$(ls "$out"/scrivora_*_amd64.deb "$out"/scrivora_*_"$(dpkg --print-architecture)".deb 2>/dev/null | head -n 1)

run_lintian() {
  lintian --fail-on error,warning --display-info --pedantic "$out"/*.changes
}
step "lintian" run_lintian

was_installed=no
dpkg-query -W -f='${Status}' scrivora 2>/dev/null | grep -q 'install ok installed' && was_installed=yes
remove_package() {
  [ "$was_installed" = no ] || return 0
  dpkg-query -W -f='${Status}' scrivora 2>/dev/null | grep -q 'install ok installed' || return 0
  echo "== removing the package"
  apt_get purge -y -qq scrivora >/dev/null
}
trap 'remove_package' EXIT
step "apt-get install" apt_get install -y -qq --no-install-recommends "$deb" || finish

installed_files() {
  local f
  for f in /usr/bin/scrivora /usr/share/applications/scrivora.desktop \
           /usr/share/metainfo/org.scrivora.Scrivora.metainfo.xml \
           /usr/share/icons/hicolor/scalable/apps/scrivora.svg \
           /usr/share/man/man1/scrivora.1.gz /usr/share/man/fr/man1/scrivora.1.gz \
           /usr/share/doc/scrivora/copyright; do
    [ -e "$f" ] || { echo "missing: $f"; return 1; }
  done
  local size
  for size in 16 22 24 32 48 64 128 256; do
    [ -e "/usr/share/icons/hicolor/${size}x${size}/apps/scrivora.png" ] || { echo "missing icon $size"; return 1; }
  done
}
step "installed files" installed_files

# The installed program, started as the desktop entry says, with a private home
# that must stay empty.
smoke_installed() {
  local home status command
  command=$(sed -n 's/^Exec=//p' /usr/share/applications/scrivora.desktop)
  [ "$(command -v "$command")" = /usr/bin/scrivora ] || { echo "Exec=$command is not /usr/bin/scrivora"; return 1; }
  home=$(mktemp -d)
  HOME=$home XDG_CONFIG_HOME= XDG_CACHE_HOME= tests/smoke.sh "$(command -v "$command")"
  status=$?
  local left
  left=$(find "$home" -mindepth 1 | head)
  rm -rf "$home"
  [ -z "$left" ] || { echo "left in the home: $left"; return 1; }
  return $status
}
step "smoke test of /usr/bin/scrivora" smoke_installed
step "first save of a new document, as a user" tests/first_save.sh /usr/bin/scrivora

remove_package
trap - EXIT
finish
