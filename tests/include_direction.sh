#!/usr/bin/env bash
# Each library's include root shows only the folders below it, so the build
# refuses an include against the direction, in quotes or in angle brackets
# (tests/refusals). A path that climbs out of its own folder ("../") or starts
# at "/" would get past the roots: none may.
#   tests/include_direction.sh
set -u
cd "$(dirname "$0")/.."
folders=(main edit config search textfile print platform formc resources tests bench fuzz)
sources=$(find "${folders[@]}" -name '*.h' -o -name '*.cpp' 2>/dev/null | wc -l)
if [ "$sources" -eq 0 ]; then
  echo "FAIL: no sources found"
  exit 1
fi
climbing=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](\.\./|/)' \
  --include='*.cpp' --include='*.h' "${folders[@]}")
if [ -n "$climbing" ]; then
  echo "FAIL: includes that climb out of their folder:"
  echo "$climbing"
  exit 1
fi
echo "no include of the $sources sources climbs out of its folder"
