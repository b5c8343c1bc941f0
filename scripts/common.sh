# Shared by ./run, ./test and scripts/package.sh: installs the Debian packages that are missing.
# Usage: ensure_packages NAME...
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installation des paquets manquants : ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run may hold the lock for a while: wait for it.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 update -qq
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

# Each list names what one way of building or checking runs, so that a machine gets
# only what the command it runs uses.
# The program: build and run (./run).
BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n fonts-liberation libgl-dev
                libxcb1-dev)
# The suite (./test, ./test --sanitize): GoogleTest, the benchmarks, the real window under
# Xvfb (xprop reads what it asked of X), a Wayland compositor with XWayland (weston, headless),
# a private session bus (dbus-daemon, dbus-send) and libdbus's X11 autolaunch (dbus-x11), which
# the program must never set off, PDF text for the print checks, the picture generators
# (python3, rsvg-convert), and the screen reader's view: the accessibility bus and Python's
# AT-SPI.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra xvfb xdotool
               x11-utils weston xwayland dbus-daemon dbus-bin dbus-x11 poppler-utils python3 librsvg2-bin
               at-spi2-core python3-pyatspi)
# The libFuzzer targets (./test --fuzz): clang and its fuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The Debian package's build, checks and installation (./test --package); fontconfig for
# fc-match, which tells the face Qt's dialogs get.
PACKAGE_PACKAGES=(debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils fontconfig xvfb xdotool)

# mode_packages MODE: the packages that ./test MODE (plain, sanitize, fuzz, package) uses.
mode_packages() {
  case "$1" in
    plain|sanitize) echo "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" ;;
    fuzz) echo cmake make "${FUZZ_PACKAGES[@]}" ;;
    package) echo "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" ;;
    *) return 1 ;;
  esac
}
# The print queue that CI runs the tests against (.ci/print-queue): a print
# server and its PDF printer, whose jobs the print tests read back.
QUEUE_PACKAGES=(cups printer-driver-cups-pdf)

jobs_count() { nproc 2>/dev/null || echo 2; }
