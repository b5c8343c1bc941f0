# Shared by ./run and ./test: installs the Debian packages that are missing.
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

# Packages the program needs to build and run.
BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n fonts-liberation libgl-dev)
# Packages the Debian package's build, checks and installation add (./test --package).
PACKAGE_PACKAGES=(debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils xvfb xdotool)
# Packages the tests, benchmarks and fuzz targets add.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra xvfb xdotool poppler-utils clang libclang-rt-14-dev)
# The print queue that CI runs the tests against (.ci/print-queue): a print
# server and its PDF printer, whose jobs the print tests read back.
QUEUE_PACKAGES=(cups printer-driver-cups-pdf)

jobs_count() { nproc 2>/dev/null || echo 2; }
