#!/usr/bin/env bash
# platform/ is the bottom layer: none of its files may include a file of the
# folders built on it, in quotes or in angle brackets.
#   tests/include_direction.sh
set -u
cd "$(dirname "$0")/.."
sources=$(find platform -name '*.h' -o -name '*.cpp' 2>/dev/null | wc -l)
if [ "$sources" -eq 0 ]; then
  echo "FAIL: no sources found under platform/"
  exit 1
fi
upward=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](\.\./)*(search|edit|config|print|textfile|main|resources)/' platform/)
if [ -n "$upward" ]; then
  echo "FAIL: platform/ includes from a folder above it:"
  echo "$upward"
  exit 1
fi
echo "platform/ ($sources files) includes nothing from above it"
