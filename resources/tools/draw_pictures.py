#!/usr/bin/env python3
"""Draws Scrivora's program icon and button glyphs and writes them as ICO, BMP and PNG files.

Usage: draw_pictures.py [OUTPUT_DIR]   (default: the resources folder above this script)

Writes scrivora.ico; glyphs/NAME.bmp; and resources.qrc, the list of what the program
embeds. The desktop's icon theme gets its own drawings, one per size (draw_icons.py).

Every picture is drawn pixel by pixel below as rows of characters; the legends map each
character to a colour. Only the standard library is used: the file formats are written here.

Glyph bitmaps (NAME.bmp) hold two square images side by side: first the normal look, then
the disabled look (the dark pixels of the normal look as an embossed grey silhouette).

Transparency convention: in every glyph the colour of the BOTTOM-LEFT PIXEL is the
transparent colour. All glyphs paint their background in fuchsia (#FF00FF, index 13 of the
standard 16-colour palette) and no drawn pixel uses that colour, so a button may mask every
pixel of the bottom-left pixel's colour. The icon carries its own transparency mask.
"""

import pathlib
import struct
import sys

# The standard 16-colour palette, in the index order of 4-bit device-independent bitmaps.
PALETTE16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0x80, 0x80, 0x80),
    (0xC0, 0xC0, 0xC0), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, GREY, SILVER, RED, LIME, YELLOW, BLUE, \
    FUCHSIA, AQUA, WHITE = PALETTE16
TRANSPARENT = FUCHSIA

# Legend of the 16-colour pictures; '.' is the transparent background.
LEGEND16 = {
    '.': TRANSPARENT, 'K': BLACK, 'r': MAROON, 'g': GREEN, 'o': OLIVE, 'n': NAVY,
    'p': PURPLE, 't': TEAL, 'G': GREY, 's': SILVER, 'R': RED, 'L': LIME, 'Y': YELLOW,
    'B': BLUE, 'C': AQUA, 'W': WHITE,
}

# A pixel whose luminance is below this counts as part of the disabled silhouette; lighter
# pixels (white, silver, yellow, aqua) fall away, as on classic disabled buttons.
DARK_LIMIT = 160


def picture(rows, legend=LEGEND16):
    """Turns rows of legend characters into rows of RGB triples; all rows must be equally long."""
    width = len(rows[0])
    assert all(len(row) == width for row in rows), 'ragged picture'
    assert all(rgb != TRANSPARENT for ch, rgb in legend.items() if ch != '.'), 'reserved colour'
    return [[legend[ch] for ch in row] for row in rows]


def luminance(rgb):
    """Perceived brightness of an RGB triple, 0..255."""
    r, g, b = rgb
    return 0.299 * r + 0.587 * g + 0.114 * b


def disabled(img):
    """The disabled look of a glyph: its dark pixels in grey over a white copy shifted by (1, 1)."""
    h, w = len(img), len(img[0])
    dark = [[img[y][x] != TRANSPARENT and luminance(img[y][x]) < DARK_LIMIT for x in range(w)]
            for y in range(h)]
    out = [[TRANSPARENT] * w for _ in range(h)]
    for y in range(h - 1):
        for x in range(w - 1):
            if dark[y][x]:
                out[y + 1][x + 1] = WHITE
    for y in range(h):
        for x in range(w):
            if dark[y][x]:
                out[y][x] = GREY
    return out


def side_by_side(left, right):
    """Joins two pictures of equal height horizontally."""
    return [a + b for a, b in zip(left, right)]


def glyph(rows, legend=LEGEND16, disabled_rows=None):
    """A two-image glyph from one square drawing: normal look, then disabled look (taken from
    disabled_rows when given)."""
    img = picture(rows, legend)
    assert len(img) == len(img[0]), 'glyph images are square'
    assert img[-1][0] == TRANSPARENT, 'the bottom-left pixel must be the background'
    grey = disabled(picture(disabled_rows or rows, legend))
    assert len(grey) == len(img) and len(grey[0]) == len(img[0])
    return side_by_side(img, grey)


def palette256(img):
    """A 256-entry palette: the 16 standard colours, then the picture's other colours."""
    palette = list(PALETTE16)
    for row in img:
        for rgb in row:
            if rgb not in palette:
                palette.append(rgb)
    assert len(palette) <= 256, 'too many colours'
    return palette + [BLACK] * (256 - len(palette))


def pixel_rows(img, palette, bits):
    """Packed bottom-up pixel rows of img as palette indices, each padded to 4 bytes."""
    index = {}
    for i, rgb in enumerate(palette):
        index.setdefault(rgb, i)
    w = len(img[0])
    stride = (w * bits + 31) // 32 * 4
    data = bytearray()
    for row in reversed(img):
        idx = [index[rgb] for rgb in row]
        if bits == 4:
            idx += [0] * (len(idx) % 2)
            packed = bytes(idx[i] << 4 | idx[i + 1] for i in range(0, len(idx), 2))
        else:
            packed = bytes(idx)
        data += packed + bytes(stride - len(packed))
    return bytes(data)


def palette_bytes(palette):
    """Palette entries as stored in bitmaps: blue, green, red, zero."""
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)


def bmp_bytes(img, bits):
    """A Windows bitmap file of img with 4 or 8 bits per pixel."""
    assert bits in (4, 8)
    palette = PALETTE16 if bits == 4 else palette256(img)
    pixels = pixel_rows(img, palette, bits)
    colours = palette_bytes(palette)
    offset = 14 + 40 + len(colours)
    header = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, len(img[0]), len(img), 1, bits, 0, len(pixels),
                       0, 0, len(palette), 0)
    return header + info + colours + pixels


def ico_bytes(img):
    """An icon file holding img as one 16-colour image; transparent pixels go to the mask."""
    h, w = len(img), len(img[0])
    xor_img = [[BLACK if rgb == TRANSPARENT else rgb for rgb in row] for row in img]
    pixels = pixel_rows(xor_img, PALETTE16, 4)
    mask_stride = (w + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(img):
        bits = bytearray(mask_stride)
        for x, rgb in enumerate(row):
            if rgb == TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    colours = palette_bytes(PALETTE16)
    info = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 4, 0, len(pixels) + len(mask),
                       0, 0, 0, 0)
    image = info + colours + pixels + bytes(mask)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', w, h, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


# ---------------------------------------------------------------------------------------------
# The program icon, 32 x 32: a sheet of paper with lines of text, and a quill writing on it.

ICON = [
    "............................KKG.",
    "..........................KKWGGK",
    "..KKKKKKKKKKKKKKK........KKWWGsK",
    "..KWWWWWWWWWWWWWKK......KWWWGssK",
    "..KWWWWWWWWWWWWWKsK....KWWWWGssK",
    "..KWWWWWWWWWWWWWKssK..KKWWWGsssK",
    "..KWWWWWWWWWWWWWKsssK.KWWWWGsssK",
    "..KWWWWWWWWWWWWWKKKKKKKWWWGsssK.",
    "..KWWWWWWWWWWWWWWWWWWKWWWGGsssK.",
    "..KWWWWWWWWWWWWWWWWWWKWWWGssssK.",
    "..KWWnnnnWnnnnWnnWWWWKWWGGsssK..",
    "..KWWWWWWWWWWWWWWWWWKWWWGsssKK..",
    "..KWWWWWWWWWWWWWWWWWKWWGssssK...",
    "..KWWnnnnnWnnnWnnWWWKWWGsssK....",
    "..KWWWWWWWWWWWWWWWWWKWGssKK.....",
    "..KWWWWWWWWWWWWWWWWWWKGsK.......",
    "..KWWnnnWnnWnnnnWnWWWGKK........",
    "..KWWWWWWWWWWWWWWWWWGGK.........",
    "..KWWWWWWWWWWWWWWWWooK..........",
    "..KWWnnnWnnnnnWnnWWooK..........",
    "..KWWWWWWWWWWWWWWWooWK..........",
    "..KWWWWWWWWWWWWWWWooWK..........",
    "..KWWnnnWnnWnnnWnooWWK..........",
    "..KWWWWWWWWWWWWWWKKWWK..........",
    "..KWWWWWWWWWWWWWKKWWWK..........",
    "..KWWnnnnWnnnWnnKKWWWK..........",
    "..KWWWWWWWWWWWWKKWWWWK..........",
    "..KWWWWWWWWWWWWKWWWWWK..........",
    "..KWWnnnWnnWnnnWWWWWWK..........",
    "..KWWWWWWWWWWWWWWWWWWK..........",
    "..KKKKKKKKKKKKKKKKKKKK..........",
    "................................",
]

# ---------------------------------------------------------------------------------------------
# Toolbar glyphs, 16 x 16 (16 colours).

NOUVEAU = [  # a blank sheet with a folded corner
    "................",
    "..KKKKKKKK......",
    "..KWWWWWWKK.....",
    "..KWWWWWWKWK....",
    "..KWWWWWWKWWK...",
    "..KWWWWWWKKKKK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KKKKKKKKKKKK..",
    "................",
]

OUVRIR = [  # an open folder
    "................",
    "................",
    ".KKKK...........",
    "KooooK..........",
    "KoooooKKKKKKKK..",
    "KooooooooooooK..",
    "KooooooooooooK..",
    "KooooooooooooK..",
    "KoooKKKKKKKKKKKK",
    "KooKYYYYYYYYYYK.",
    "KoKYYYYYYYYYYK..",
    "KKYYYYYYYYYYK...",
    "KKKKKKKKKKKK....",
    "................",
    "................",
    "................",
]

SAUVER = [  # a diskette: metal shutter above, label below
    "................",
    ".KKKKKKKKKKKKKK.",
    ".KnnssssssssnnK.",
    ".KnnsssssKKsnnK.",
    ".KnnsssssKKsnnK.",
    ".KnnsssssKKsnnK.",
    ".KnnnnnnnnnnnnK.",
    ".KnnnnnnnnnnnnK.",
    ".KnWWWWWWWWWWnK.",
    ".KnWWWWWWWWWWnK.",
    ".KnWRRRRRRRRWnK.",
    ".KnWWWWWWWWWWnK.",
    ".KnWGGGGGGGGWnK.",
    ".KnWWWWWWWWWWnK.",
    ".KKKKKKKKKKKKKK.",
    "................",
]

IMPRIME = [  # a printer with a sheet in it
    "................",
    "....KKKKKKKK....",
    "....KWWWWWWK....",
    "....KWGGGGWK....",
    "....KWWWWWWK....",
    "....KWGGGWWK....",
    ".KKKKKKKKKKKKKK.",
    ".KWWWWWWWWWWWWK.",
    ".KsssssssssssGK.",
    ".KssssssssLLsGK.",
    ".KsssssssssssGK.",
    ".KGGGGGGGGGGGGK.",
    ".KKKKKKKKKKKKKK.",
    "................",
    "................",
    "................",
]

COUPER = [  # open scissors, blades up
    "...K.......K....",
    "...KK.....KK....",
    "....KK...KK.....",
    ".....KK.KK......",
    "......KKK.......",
    ".......G........",
    "......KKK.......",
    ".....KK.KK......",
    ".....K...K......",
    "..RRRR...RRRR...",
    ".R...R...R...R..",
    ".R...R...R...R..",
    ".R...R...R...R..",
    "..RRR.....RRR...",
    "................",
    "................",
]

COPIER = [  # two sheets with text, one over the other
    "KKKKKK..........",
    "KWWWWKK.........",
    "KWWWWKWK........",
    "KWnnWKKKK.......",
    "KWWWWWWWK.......",
    "KWnnnnKKKKKK....",
    "KWWWWWKWWWWKK...",
    "KWnnnnKWnnWKWK..",
    "KWWWWWKWWWWKKKK.",
    "KKKKKKKWnnnnnWK.",
    "......KWWWWWWWK.",
    "......KWnnnnnWK.",
    "......KWWWWWWWK.",
    "......KWnnnWWWK.",
    "......KKKKKKKKK.",
    "................",
]

COLLER = [  # a clipboard with a sheet on it
    ".....KKKK.......",
    ".KKKKKssKKKKK...",
    ".KooKssssKooK...",
    ".KoooKKKKoooK...",
    ".KooooooooooK...",
    ".KooooKKKKKKKK..",
    ".KooooKWWWWWWK..",
    ".KooooKWnnnnWK..",
    ".KooooKWWWWWWK..",
    ".KooooKWnnnnWK..",
    ".KooooKWWWWWWK..",
    ".KooooKWnnnWWK..",
    ".KooooKWWWWWWK..",
    ".KKKKKKWWWWWWK..",
    "......KKKKKKKK..",
    "................",
]

CONFIG = [  # a wrench and a screwdriver, crossed
    "..........KK....",
    ".K.......KsK....",
    "..Ks....KssK.KK.",
    "...Ks...KssKKsK.",
    "....Ks..KsssssK.",
    ".....KsKsssssK..",
    "......KsssKKK...",
    ".....KsKsK......",
    "....KsssKRK.....",
    "...KsssKRRRK....",
    "..KsssK.KRRRK...",
    ".KsssK...KRRRK..",
    ".KssK.....KRRRK.",
    ".KKK.......KRK..",
    "............K...",
    "................",
]

QUITTER = [  # an open door
    ".KK.............",
    ".KrKKKKKKKKKKKK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KYrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrrrKYYYYYYYYK.",
    ".KrKKKKKKKKKKKK.",
    ".KK.............",
]

# ---------------------------------------------------------------------------------------------
# Search glyphs, 20 x 20 (16 colours).

CHERCHE = [  # a magnifying glass
    "....................",
    ".....KKKKKK.........",
    "....KGGGGGGK........",
    "...KGGGCCGGGK.......",
    "..KGGWWCCCCGGK......",
    ".KGGWWCCCCCCGGK.....",
    ".KGGWCCCCCCCGGK.....",
    ".KGCCCCCCCCCCGK.....",
    ".KGCCCCCCCCCCGK.....",
    ".KGGCCCCCCCCGGK.....",
    ".KGGCCCCCCCCGGK.....",
    "..KGGCCCCCCGGK......",
    "...KGGGCCGGGrrK.....",
    "....KGGGGGGKrrrK....",
    ".....KKKKKK.KrrrK...",
    ".............KrrrK..",
    "..............KrrrK.",
    "...............KrrrK",
    "................KrK.",
    ".................K..",
]

REMPLACE = [  # a magnifying glass and two opposite arrows
    "....................",
    "......KKKKKK........",
    ".....KGGGGGGK.......",
    "....KGGCCCCGGK......",
    "...KGGWWCCCCGGK.....",
    "...KGWCCCCCCCGK.....",
    "...KGWCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGGCCCCCCGGK.....",
    "....KKGCCCCGGKK.....",
    "....KRKGGGGGKKrK....",
    ".KKKKRRKKKKKKrrrK...",
    "KRRRRRRRK....KrrrK..",
    ".KKKKRRK......KrrrK.",
    "....KRKBK......KrrK.",
    ".....KBBKKKK....KK..",
    "....KBBBBBBBK.......",
    ".....KBBKKKK........",
    "......KBK...........",
]

SUIVANT = [  # a magnifying glass and an arrow to the next occurrence
    "....................",
    "......KKKKKK........",
    ".....KGGGGGGK.......",
    "....KGGCCCCGGK......",
    "...KGGWWCCCCGGK.....",
    "...KGWCCCCCCCGK.....",
    "...KGWCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGGCCCCCCGGK.....",
    "....KGGCCCCGGKK.....",
    "....KKGGGGGGKKrK....",
    "...KLKKKKKKKKrrrK...",
    ".KKKLLK......KrrrK..",
    "KLLLLLLK......KrrrK.",
    "KLLLLLLLK......KrrK.",
    "KLLLLLLK........KK..",
    ".KKKLLK.............",
    "...KLK..............",
    "....K...............",
]

# In the silhouettes of the two glyphs above, the arrows would melt into the lens: their
# disabled looks come from these drawings, where the arrows stand clear of it.
REMPLACE_CLEAR = [
    "....................",
    "......KKKKKK........",
    ".....KGGGGGGK.......",
    "....KGGCCCCGGK......",
    "...KGGCCCCCCGGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...K...CCCCCGGK.....",
    ".....K..CCCGGKK.....",
    "....KRK..GGGKKrK....",
    ".KKKKRRK..KKKrrrK...",
    "KRRRRRRRK....KrrrK..",
    ".KKKKRRK......KrrrK.",
    "....KRKBK......KrrK.",
    ".....KBBKKKK....KK..",
    "....KBBBBBBBK.......",
    ".....KBBKKKK........",
    "......KBK...........",
]

SUIVANT_CLEAR = [
    "....................",
    "......KKKKKK........",
    ".....KGGGGGGK.......",
    "....KGGCCCCGGK......",
    "...KGGCCCCCCGGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGCCCCCCCCGK.....",
    "...KGGCCCCCCGGK.....",
    "......GCCCCGGKK.....",
    "....K..GGGGGKKrK....",
    "...KLK..KKKKKrrrK...",
    ".KKKLLK......KrrrK..",
    "KLLLLLLK......KrrrK.",
    "KLLLLLLLK......KrrK.",
    "KLLLLLLK........KK..",
    ".KKKLLK.............",
    "...KLK..............",
    "....K...............",
]

# ---------------------------------------------------------------------------------------------
# Configuration dialog glyphs, 16 x 16 (16 colours).

SETUP = [  # a printer and a wrench
    "................",
    "...KKKKKK.......",
    "...KWWWWK.......",
    "...KWGGWK.......",
    ".KKKKKKKKKK.....",
    "KWWWWWWWWWWK....",
    "KssssssssLsK....",
    "KsssssssssGKK.K.",
    "KGGGGGGGGGGKsKsK",
    "KKKKKKKKKKKKsssK",
    "..........KsssK.",
    ".........KssKK..",
    "........KssK....",
    ".......KssK.....",
    ".......KsK......",
    "........K.......",
]

POLICE = [  # a serif capital A
    "................",
    ".......K........",
    ".......KK.......",
    "......KKK.......",
    "......K.KK......",
    ".....K..KK......",
    ".....K...KK.....",
    "....KKKKKKK.....",
    "....K.....KK....",
    "...K......KK....",
    "...K.......KK...",
    ".KKKK....KKKKKK.",
    "................",
    "................",
    "................",
    "................",
]

# ---------------------------------------------------------------------------------------------
# 256-colour glyphs: the About button (20 x 20) and the dialog's OK and cancel (18 x 18).

ABOUT_LEGEND = dict(LEGEND16, **{
    '1': (0x00, 0x1C, 0x68), '2': (0x08, 0x3C, 0xA0), '3': (0x14, 0x58, 0xC4),
    '4': (0x28, 0x74, 0xE0), '5': (0x48, 0x94, 0xF4), '6': (0x88, 0xC0, 0xFF),
})
ABOUT = [  # a white "i" on a blue ball
    "....................",
    "......11111111......",
    ".....1666555441.....",
    "...11666665554411...",
    "...166666WW554431...",
    "..1666666WW5544331..",
    ".156666665555443321.",
    ".156666655554443321.",
    ".1556665WWW54433221.",
    ".15555555WW44433221.",
    ".15555555WW44332221.",
    ".14555554WW43332221.",
    ".14444444WW33322221.",
    ".13444444WW33222221.",
    "..133333WWWW222221..",
    "...13333322222221...",
    "...11222222222211...",
    ".....1222222221.....",
    "......11111111......",
    "....................",
]

OK_LEGEND = dict(LEGEND16, **{
    'a': (0x00, 0x50, 0x00), 'b': (0x10, 0x88, 0x10), 'c': (0x28, 0xB0, 0x28),
    'd': (0x80, 0xE8, 0x70),
})
OK = [  # a green check mark
    "..................",
    "..................",
    "..............aaa.",
    ".............adcca",
    "............adccba",
    "...........adccba.",
    "...........accca..",
    "..aa......adccba..",
    ".adca....adccba...",
    ".accca..adccba....",
    ".accccaadccba.....",
    "..acccccccca......",
    "...accccccba......",
    "....accccba.......",
    ".....accba........",
    "......aaa.........",
    "..................",
    "..................",
]

ANNULER_LEGEND = dict(LEGEND16, **{
    'a': (0x70, 0x00, 0x00), 'b': (0xB0, 0x10, 0x10), 'c': (0xE0, 0x28, 0x28),
    'd': (0xFF, 0x90, 0x80),
})
ANNULER = [  # a red cross
    "..................",
    "..................",
    "...aa........aa...",
    "..adca......adca..",
    "..accca....adcba..",
    "...accca..adcba...",
    "....acccaadcba....",
    ".....acccccba.....",
    "......acccca......",
    "......acccca......",
    ".....adccccca.....",
    "....adcbaaccca....",
    "...adcba..accca...",
    "..adcba....accca..",
    "..acba......acba..",
    "...aa........aa...",
    "..................",
    "..................",
]

# File name, drawing, legend, bits per pixel.
GLYPHS = [
    ('nouveau', NOUVEAU, LEGEND16, 4),
    ('ouvrir', OUVRIR, LEGEND16, 4),
    ('sauver', SAUVER, LEGEND16, 4),
    ('imprime', IMPRIME, LEGEND16, 4),
    ('couper', COUPER, LEGEND16, 4),
    ('copier', COPIER, LEGEND16, 4),
    ('coller', COLLER, LEGEND16, 4),
    ('cherche', CHERCHE, LEGEND16, 4),
    ('remplace', REMPLACE, LEGEND16, 4),
    ('suivant', SUIVANT, LEGEND16, 4),
    ('about', ABOUT, ABOUT_LEGEND, 8),
    ('config', CONFIG, LEGEND16, 4),
    ('quitter', QUITTER, LEGEND16, 4),
    ('ok', OK, OK_LEGEND, 8),
    ('annuler', ANNULER, ANNULER_LEGEND, 8),
    ('setup', SETUP, LEGEND16, 4),
    ('police', POLICE, LEGEND16, 4),
]

DISABLED_DRAWINGS = {'remplace': REMPLACE_CLEAR, 'suivant': SUIVANT_CLEAR}

def qrc_text(names):
    """The resource collection listing the icon and every glyph, under the root prefix."""
    files = ['scrivora.ico'] + [f'glyphs/{name}.bmp' for name in names]
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '  <qresource prefix="/">']
    lines += [f'    <file>{name}</file>' for name in files]
    lines += ['  </qresource>', '</RCC>', '']
    return '\n'.join(lines)


def main(argv):
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(argv[1]) if len(argv) > 1 else here.parent
    (out / 'glyphs').mkdir(parents=True, exist_ok=True)
    for name, rows, legend, bits in GLYPHS:
        drawing = glyph(rows, legend, DISABLED_DRAWINGS.get(name))
        (out / 'glyphs' / f'{name}.bmp').write_bytes(bmp_bytes(drawing, bits))
    icon = picture(ICON)
    assert len(icon) == len(icon[0]) == 32
    (out / 'scrivora.ico').write_bytes(ico_bytes(icon))
    (out / 'resources.qrc').write_text(qrc_text(name for name, *_ in GLYPHS))


if __name__ == '__main__':
    main(sys.argv)
