#!/usr/bin/env python3
"""Draws Scrivora's icon for the desktop's icon theme: one SVG drawing per size.

Usage: draw_icons.py [OUTPUT_DIR]   (default: the resources/icons folder above this script)

Writes hicolor/scalable/apps/scrivora.svg and hicolor/NxN/apps/scrivora.png for each size
below. The picture is the program's icon (a sheet of text with a quill writing on it),
drawn again for each size rather than scaled: at small sizes its edges sit on whole
pixels, it has fewer and thicker lines of text, and the quill loses its barbs. Each
size's SVG is rendered by rsvg-convert (package librsvg2-bin); the PNGs are committed,
so building the program needs neither this script nor the converter.
"""

import pathlib
import subprocess
import sys
import tempfile

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

INK = '#1a1a1a'
PAPER = '#ffffff'
SHADE = '#d8d8d8'
TEXT = '#1c2f80'
VANE = '#f4f4ee'
VANE_SHADE = '#a8a8a0'
NIB = '#7a6a12'


def snap(value, size):
    """A coordinate on the pixel grid below 48 pixels (crisp edges), free above."""
    return round(value) if size < 48 else round(value, 2)


def drawing(size):
    """The SVG text of the icon drawn for a canvas of `size` pixels."""
    u = size / 32.0                          # one pixel of the original 32 x 32 picture
    line = max(1, round(u))                  # outline width in pixels
    half = line / 2
    s = lambda v: snap(v, size)
    # The sheet: left, top, right, bottom, and the folded corner's size.
    left, top, right, bottom = s(3 * u), s(2 * u), s(21 * u), s(30 * u)
    fold = s(5 * u) if size >= 22 else 0
    if size < 22:   # a wider sheet on the whole pixel height, so its lines stay apart
        left, top, right, bottom = 1, 1, 12, 15
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
             f'viewBox="0 0 {size} {size}">',
             '<title>Scrivora</title>']
    sheet = (f'M{left + half},{top + half} H{right - fold - half} '
             f'L{right - half},{top + fold + half} V{bottom - half} H{left + half} Z')
    parts.append(f'<path d="{sheet}" fill="{PAPER}" stroke="{INK}" stroke-width="{line}" '
                 'stroke-linejoin="miter"/>')
    if fold:
        corner = (f'M{right - fold - half},{top + half} V{top + fold + half} '
                  f'H{right - half}')
        parts.append(f'<path d="{corner}" fill="{SHADE}" stroke="{INK}" '
                     f'stroke-width="{line}" stroke-linejoin="miter"/>')
    # Lines of text: fewer and thicker on small icons; the last ones stop short of the quill.
    rows = 3 if size < 22 else 4 if size < 32 else 6 if size < 64 else 8
    height = max(1, round(u * (1.2 if size < 64 else 1.0)))
    first, last = top + (fold or 3 * u) + 2 * u, bottom - (4 if size < 32 else 3) * u
    if size < 22:
        first, last = 4, 10
    step = (last - first) / max(1, rows - 1)
    for i in range(rows):
        y = s(first + i * step)
        x0 = s(left + 3 * u)
        x1 = s(right - 3 * u - (2 * u if i % 3 == 1 else 0) - (4 * u if i >= rows - 2 else 0))
        if size >= 48:   # words, not bars
            words = [(x0, x0 + (x1 - x0) * 0.42), (x0 + (x1 - x0) * 0.5, x1)]
        else:
            words = [(x0, x1)]
        for a, b in words:
            parts.append(f'<rect x="{s(a)}" y="{y}" width="{max(1, s(b - a))}" height="{height}" '
                         f'fill="{TEXT}"/>')
    # The quill: a vane from the top right down to a nib resting on the sheet.
    tip = (s(16 * u), s(27 * u))
    top_end = (s(31 * u), s(1 * u))
    vane = (f'M{tip[0]},{tip[1]} C{s(18 * u)},{s(16 * u)} {s(24 * u)},{s(6 * u)} {top_end[0]},{top_end[1]} '
            f'C{s(30 * u)},{s(9 * u)} {s(26 * u)},{s(18 * u)} {tip[0]},{tip[1]} Z')
    parts.append(f'<path d="{vane}" fill="{VANE}" stroke="{INK}" stroke-width="{line}" '
                 'stroke-linejoin="round"/>')
    shaft_width = max(1, round(u * 0.8))
    parts.append(f'<path d="M{tip[0]},{tip[1]} Q{s(21 * u)},{s(14 * u)} {top_end[0]},{top_end[1]}" '
                 f'fill="none" stroke="{VANE_SHADE}" stroke-width="{shaft_width}"/>')
    if size >= 48:   # barbs
        for k in range(5):
            t = 0.35 + k * 0.12
            bx, by = tip[0] + (top_end[0] - tip[0]) * t, tip[1] + (top_end[1] - tip[1]) * t
            parts.append(f'<path d="M{s(bx)},{s(by)} l{s(3 * u)},{s(0.6 * u)}" '
                         f'stroke="{VANE_SHADE}" stroke-width="{max(1, round(u * 0.4))}"/>')
    nib = (f'M{tip[0]},{tip[1]} L{s(tip[0] + 1.2 * u)},{s(tip[1] - 4 * u)} '
           f'L{s(tip[0] + 3 * u)},{s(tip[1] - 3.4 * u)} Z')
    parts.append(f'<path d="{nib}" fill="{NIB}" stroke="{INK}" stroke-width="{max(1, round(u * 0.6))}" '
                 'stroke-linejoin="round"/>')
    parts.append('</svg>')
    return '\n'.join(parts) + '\n'


def main(argv):
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(argv[1]) if len(argv) > 1 else here.parent / 'icons'
    scalable = out / 'hicolor' / 'scalable' / 'apps'
    scalable.mkdir(parents=True, exist_ok=True)
    (scalable / 'scrivora.svg').write_text(drawing(256))
    with tempfile.TemporaryDirectory() as work:
        for size in SIZES:
            source = pathlib.Path(work) / f'{size}.svg'
            source.write_text(drawing(size))
            target = out / 'hicolor' / f'{size}x{size}' / 'apps' / 'scrivora.png'
            target.parent.mkdir(parents=True, exist_ok=True)
            subprocess.run(['rsvg-convert', '-w', str(size), '-h', str(size), '-o', str(target),
                            str(source)], check=True)


if __name__ == '__main__':
    main(sys.argv)
