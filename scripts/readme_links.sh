#!/usr/bin/env bash
# The links of a README (plain or compressed) to files beside it: "ok TARGET"
# for each that is there, "TARGET" alone for each that is not. Addresses and
# anchors are not files.
#   scripts/readme_links.sh README
set -u
readme=$1
folder=$(dirname "$readme")
{ if [[ $readme == *.gz ]]; then zcat "$readme"; else cat "$readme"; fi; } |
  grep -o '](\([^)]*\))' | sed 's/^](//; s/)$//' | grep -vE '^(https?:|mailto:|#)' | sort -u |
  while read -r target; do
    if [ -e "$folder/$target" ]; then echo "ok $target"; else echo "$target"; fi
  done
