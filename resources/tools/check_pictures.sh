#!/usr/bin/env bash
# The committed pictures are exactly what the generators draw: both scripts redraw
# everything into a scratch folder, and each file must match its committed copy byte
# for byte, with no committed picture that neither script draws.
#   resources/tools/check_pictures.sh
set -u
resources=$(cd "$(dirname "$0")/.." && pwd)
command -v python3 >/dev/null || { echo "FAIL: python3 missing (package python3)"; exit 1; }
command -v rsvg-convert >/dev/null || { echo "FAIL: rsvg-convert missing (package librsvg2-bin)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$resources/tools/draw_pictures.py" "$work" || { echo "FAIL: draw_pictures.py"; exit 1; }
python3 "$resources/tools/draw_icons.py" "$work/icons" || { echo "FAIL: draw_icons.py"; exit 1; }

listing() { (cd "$1" && find scrivora.ico resources.qrc glyphs icons -type f 2>/dev/null | LC_ALL=C sort); }
failed=0
if ! diff <(listing "$resources") <(listing "$work") >"$work/files.diff"; then
  echo "FAIL: the committed pictures and the drawn ones differ in name ('<' committed only, '>' drawn only):"
  grep '^[<>]' "$work/files.diff"
  failed=1
fi
while IFS= read -r file; do
  [ -e "$resources/$file" ] || continue
  cmp -s "$resources/$file" "$work/$file" || { echo "FAIL: $file is not what the scripts draw"; failed=1; }
done < <(listing "$work")
[ "$failed" -eq 0 ] && echo "$(listing "$work" | wc -l) pictures are what the scripts draw"
exit "$failed"
