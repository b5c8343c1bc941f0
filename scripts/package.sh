#!/usr/bin/env bash
# The Debian package, end to end: builds the source package from a copy of the
# sources in build-package/ (so the clone stays clean and a re-run starts afresh)
# and the binary package from that source package, checks both with lintian,
# installs it with apt, checks what a desktop reads of it, runs the smoke test
# against the installed /usr/bin/scrivora and a first save as an ordinary user,
# and removes it again with whatever its installation brought, whatever failed.
# The source package is built from a copy that holds the build folders the
# README's commands make, and must hold the sources only. The build and check
# tools it installs (debhelper, lintian...) go again at the end, and so do the
# temporary files of the run (its own TMPDIR).
# It refuses to run where Scrivora is already installed: the installation and the
# purge are the whole machine's, and the user's own copy would be gone.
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

# Any trace of the package in dpkg's database (installed, half-installed, or only its
# configuration left) belongs to the machine's owner, not to this check.
installed_state=$(dpkg-query -W -f='${db:Status-Status} ${Version}' scrivora 2>/dev/null)
if [ -n "$installed_state" ] && [ "${installed_state%% *}" != not-installed ]; then
  echo "./test --package : Scrivora est déjà sur cette machine (dpkg : ${installed_state%% *}," \
       "version ${installed_state#* }). Ce contrôle installe le paquet pour toute la machine puis" \
       "le purge : il remplacerait ce Scrivora, puis l'enlèverait. Retirez-le d'abord" \
       "(sudo apt-get purge scrivora), ou lancez le contrôle sur une autre machine." >&2
  echo "package: refused: Scrivora was already installed"
  failed=1
  finish
fi

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@" </dev/null; }
is_installed() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -qx installed; }
installed_packages() { dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' | sed -n 's/^installed //p' | sort; }
# What the machine had before the run: all of it stays, and nothing else.
installed_before=$(installed_packages)
# planned APT-ARGUMENT...: the packages that `apt-get APT-ARGUMENT...` would install
# that are not installed now, read from its simulation.
planned() {
  local pkg
  apt_get -s "$@" 2>/dev/null | sed -n 's/^Inst \([^ ]*\) .*/\1/p' |
    while read -r pkg; do is_installed "$pkg" || echo "$pkg"; done
}

# What this run installs to build and check the package, removed again at the end
# (remove_tools), whatever fails; what was installed before it ran stays.
tools=()
remove_tools() {
  local present=() pkg plan outside
  for pkg in "${tools[@]}"; do is_installed "$pkg" && present+=("$pkg"); done
  tools=()
  [ ${#present[@]} -eq 0 ] && return 0
  # Only what this run brought: should anything installed since depend on one of
  # them, apt would take it too, and that is the machine owner's.
  plan=$(apt_get -s purge "${present[@]}" 2>/dev/null | sed -n 's/^Purg \([^ ]*\).*/\1/p')
  outside=$(comm -23 <(echo "$plan" | sort -u) <(printf '%s\n' "${present[@]}" | sort -u))
  if [ -n "$outside" ]; then
    echo "not removing the build and check tools: apt would also remove" $outside
    return 1
  fi
  echo "== removing the ${#present[@]} build and check packages this run installed"
  apt_get purge -y -qq "${present[@]}" >/dev/null
}

# The package, with what its installation brought (brought), once installed.
installed_by_us=no
brought=()
remove_package() {
  [ "$installed_by_us" = yes ] || return 0
  installed_by_us=no
  echo "== removing the package${brought[*]:+ and what it brought: ${brought[*]}}"
  local extra=() pkg
  for pkg in "${brought[@]}"; do is_installed "$pkg" && extra+=("$pkg"); done
  apt_get purge -y -qq scrivora "${extra[@]}" >/dev/null
}

out=$PWD/build-package
# Named as the source package's folder is, since the source tarball takes its name.
src=$out/scrivora-$(dpkg-parsechangelog -S Version)
rm -rf "$out"
mkdir -p "$src"
# The run's temporary files (lintian's among them) stay in a folder of its own,
# removed at the end; what it finds in /tmp at the start is compared at the end.
export TMPDIR=$out/tmp
mkdir -m 700 "$TMPDIR"
tmp_before=$(ls -A /tmp | sort)
finish_run() {
  local status=$?
  remove_package
  remove_tools
  rm -rf "$TMPDIR"
  exit "$status"
}
trap finish_run EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

missing=()
for pkg in $(mode_packages package); do is_installed "$pkg" || missing+=("$pkg"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt_get -qq update
  mapfile -t tools < <(planned install --no-install-recommends "${missing[@]}")
fi
ensure_packages $(mode_packages package)
step "package list" scripts/check_lists.sh package
# The sources as they stand, committed or not, without build products.
copy_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf - | tar -xf - -C "$src"
  else
    tar --exclude='./build' --exclude='./build-*' -cf - . | tar -xf - -C "$src"
  fi
}
step "copy of the sources" copy_sources || finish
# What the source package must hold: the sources, but for the version control
# files that dpkg-source leaves out by default (.gitignore, .gitattributes).
(cd "$src" && find . -type f -o -type l | sed 's|^\./||' | grep -v '^\.git' | sort) >"$out/sources.list"

build_deps() {
  (cd "$src" && dpkg-checkbuilddeps 2>/dev/null) && return 0
  local brought
  mapfile -t brought < <(cd "$src" && planned build-dep .)
  tools+=("${brought[@]}")
  (cd "$src" && apt_get build-dep -y -qq .)
}
step "build dependencies" build_deps || finish

# The copy as a tree where the README's commands have built: each of their build
# folders holds what a build leaves there (a CMake cache, objects, a program, a
# link to an absolute path, a nested source package).
plant_build_folders() {
  local folder
  for folder in build build-sanitize build-fuzz build-package obj-x86_64-linux-gnu; do
    mkdir -p "$src/$folder/sub"
    echo "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" >"$src/$folder/CMakeCache.txt"
    cp /bin/true "$src/$folder/scrivora"
    echo "int main() { return 0; }" >"$src/$folder/sub/main.cpp.o"
    ln -s "$PWD/README.md" "$src/$folder/sub/README.md"
  done
  mkdir -p "$src/build-package/scrivora-1.0/debian"
  cp "$src/debian/control" "$src/build-package/scrivora-1.0/debian/"
}
step "build folders in the copy, as a built tree has them" plant_build_folders || finish

validate_desktop() {
  local hints
  hints=$(desktop-file-validate resources/scrivora.desktop 2>&1) || { echo "$hints"; return 1; }
  [ -z "$hints" ] || { echo "$hints"; return 1; }
}
step "desktop entry" validate_desktop
step "AppStream metainfo" appstreamcli validate --no-net resources/org.scrivora.Scrivora.metainfo.xml

# The source package, and the binary package built from it alone: what the source
# package lacks fails the build.
build_source() {
  (cd "$src" && dpkg-buildpackage -us -uc -S) >"$out/source.log" 2>&1 ||
    { tail -n 40 "$out/source.log"; return 1; }
  ls "$out"/scrivora_*.dsc
}
step "source package (dpkg-buildpackage -S) from the built tree" build_source || finish
# Exactly the sources: no build folder packed, no source left out.
sources_only() {
  local packed
  packed=$(tar -tf "$out"/scrivora_*.tar.* | grep -v '/$' | cut -d/ -f2- | sort)
  if [ "$packed" != "$(cat "$out/sources.list")" ]; then
    echo "the source package differs from the sources (< sources, > source package):"
    diff <(cat "$out/sources.list") <(echo "$packed") | grep '^[<>]' | head -n 20
    return 1
  fi
  echo "$(echo "$packed" | wc -l) files, the sources and nothing else"
}
step "the source package holds the sources only" sources_only
build_package() {
  local dsc
  dsc=$(ls "$out"/scrivora_*.dsc | head -n 1)
  dpkg-source -x "$dsc" "$out/unpacked" >"$out/build.log" 2>&1 || { cat "$out/build.log"; return 1; }
  (cd "$out/unpacked" && dpkg-buildpackage -us -uc -b -j"$(jobs_count)") >>"$out/build.log" 2>&1 ||
    { tail -n 60 "$out/build.log"; return 1; }
  ls "$out"/*.deb
}
step "binary package from the source package" build_package || finish
deb=$(ls "$out"/scrivora_*_"$(dpkg --print-architecture)".deb 2>/dev/null | head -n 1)

run_lintian() {
  lintian --fail-on error,warning --display-info --pedantic "$out"/scrivora_*_source.changes \
    "$out"/scrivora_*_"$(dpkg --print-architecture)".changes
}
step "lintian" run_lintian

# What a software centre, apt and the About box show: no address that cannot work (a
# name reserved for examples, a homepage or screenshot nobody serves), and the fonts
# Qt's own dialogs need declared. The one exception is the mail address that Debian's
# formats require of a maintainer, reserved as one that is known not to work.
check_metadata() {
  local ok=0 homepage reserved
  homepage=$(dpkg-deb -f "$deb" Homepage)
  [ -z "$homepage" ] || { echo "the package names a homepage: $homepage"; ok=1; }
  case ", $(dpkg-deb -f "$deb" Depends), " in
    *", fonts-dejavu-core"[,\ ]*) ;;
    *) echo "the package does not depend on fonts-dejavu-core"; ok=1 ;;
  esac
  if grep -qE 'https?://' resources/org.scrivora.Scrivora.metainfo.xml; then
    echo "the AppStream file publishes an address nobody checks offline:"
    grep -noE 'https?://[^<"]*' resources/org.scrivora.Scrivora.metainfo.xml
    ok=1
  fi
  # The source package as shipped: the program's texts, the documents, the metadata.
  rm -rf "$out/shipped"; mkdir "$out/shipped"
  tar -xf "$out"/scrivora_*.tar.* -C "$out/shipped" || return 1
  reserved=$(cd "$out/shipped"/* &&
    grep -rnIE '[A-Za-z0-9-]\.(example|invalid)\b|\bexample\.(com|net|org)\b' --exclude-dir=tests . |
    grep -vE '^\./debian/control:[0-9]+:Maintainer: |^\./debian/changelog:[0-9]+: -- ')
  [ -z "$reserved" ] || { echo "addresses that cannot work:"; echo "$reserved"; ok=1; }
  return $ok
}
step "addresses and fonts in the package's metadata" check_metadata

# The packages that installing the .deb brings besides Scrivora, to remove them again.
while read -r pkg; do
  [ "$pkg" = scrivora ] || brought+=("$pkg")
done < <(planned install --no-install-recommends "$deb")
installed_by_us=yes
step "apt-get install" apt_get install -y -qq --no-install-recommends "$deb" || finish

installed_files() {
  local f
  for f in /usr/bin/scrivora /usr/share/applications/scrivora.desktop \
           /usr/share/metainfo/org.scrivora.Scrivora.metainfo.xml \
           /usr/share/icons/hicolor/scalable/apps/scrivora.svg \
           /usr/share/man/man1/scrivora.1.gz /usr/share/man/fr/man1/scrivora.1.gz \
           /usr/share/doc/scrivora/copyright /usr/share/doc/scrivora/changelog.gz; do
    [ -e "$f" ] || { echo "missing: $f"; return 1; }
  done
  # The package compresses the longer documents.
  for f in /usr/share/doc/scrivora/README.md /usr/share/doc/scrivora/NEWS; do
    [ -e "$f" ] || [ -e "$f.gz" ] || { echo "missing: $f"; return 1; }
  done
  # What the installed README links to (its picture, the licence) is installed beside it.
  local readme missing
  readme=$(ls /usr/share/doc/scrivora/README.md* | head -n 1)
  missing=$(scripts/readme_links.sh "$readme" | grep -v '^ok ')
  [ -z "$missing" ] || { echo "$readme links what is not installed: $missing"; return 1; }
  local size
  for size in 16 22 24 32 48 64 128 256; do
    [ -e "/usr/share/icons/hicolor/${size}x${size}/apps/scrivora.png" ] || { echo "missing icon $size"; return 1; }
  done
  # The folders the manual pages send the reader to.
  local page folder
  for page in /usr/share/man/man1/scrivora.1.gz /usr/share/man/fr/man1/scrivora.1.gz; do
    for folder in $(zcat "$page" | grep -o '\\fI/[^\\]*\\fR' | sed 's/^\\fI//; s/\\fR$//'); do
      [ -d "$folder" ] || { echo "$page names $folder, which is not there"; return 1; }
    done
  done
}
step "installed files" installed_files

# Qt's own dialogs take fontconfig's sans-serif: it must be a proportional face, from a
# font package the package depends on rather than one this machine happens to have.
sans_serif_face() {
  local spacing file owner
  spacing=$(fc-match -f '%{spacing}' sans-serif)
  file=$(fc-match -f '%{file}' sans-serif)
  echo "sans-serif: $(fc-match sans-serif) (spacing ${spacing:-proportional})"
  [ -z "$spacing" ] || [ "$spacing" -lt 90 ] || { echo "sans-serif is a monospace face"; return 1; }
  owner=$(dpkg-query -S "$(readlink -f "$file")" 2>/dev/null | head -n 1 | cut -d: -f1)
  case ", $(dpkg-deb -f "$deb" Depends), " in
    *", $owner"[,\ ]*) ;;
    *) echo "its file $file comes from ${owner:-no package}, which the package does not depend on"; return 1 ;;
  esac
}
step "a proportional sans-serif for the dialogs" sans_serif_face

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

removed_cleanly() {
  remove_package
  local left=() pkg
  is_installed scrivora && left+=(scrivora)
  for pkg in "${brought[@]}"; do is_installed "$pkg" && left+=("$pkg"); done
  [ ${#left[@]} -eq 0 ] || { echo "still installed: ${left[*]}"; return 1; }
  [ ! -e /usr/bin/scrivora ] || { echo "/usr/bin/scrivora is still there"; return 1; }
}
step "removal, with what the installation brought" removed_cleanly

# The build and check tools this run installed go too; so do its temporary files,
# and nothing of a run (a runtime folder Qt makes for a user without one, lintian's
# files) stays in /tmp.
tools_removed() {
  local count=${#tools[@]} left
  remove_tools || return 1
  left=$(comm -13 <(echo "$installed_before") <(installed_packages))
  [ -z "$left" ] || { echo "installed during the run and still there:" $left; return 1; }
  echo "$count package(s) removed; the machine has the packages it had before"
}
step "removal of the build and check tools this run installed" tools_removed
nothing_left_in_tmp() {
  local new
  new=$(comm -13 <(echo "$tmp_before") <(ls -A /tmp | sort) | grep -E '^runtime-|lintian')
  [ -z "$new" ] || { echo "left in /tmp:" $new; return 1; }
}
step "nothing of the run left in /tmp" nothing_left_in_tmp
finish
