#!/usr/bin/env bash
# platform/ is the bottom layer: none of its files may include a file of the
# folders built on it.
#   tests/include_direction.sh
set -u
cd "$(dirname "$0")/.."
upward=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./)?(search|edit|config|print|textfile|main|resources)/' platform/)
if [ -n "$upward" ]; then
  echo "FAIL: platform/ includes from a folder above it:"
  echo "$upward"
  exit 1
fi
echo "platform/ includes nothing from above it"
