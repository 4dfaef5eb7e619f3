#!/usr/bin/python3
"""Makes the pad's music font "Musica.ttf" from Debian's FreeSerif.

Usage: make_musica_font.py <FreeSerif.ttf> <Musica.ttf>

Keeps Basic Latin, Latin-1, the music signs of the Miscellaneous Symbols block
and the Musical Symbols block, and renames the family to "Musica": the pad's
text dialog matches family names exactly. The copyright and licence records
(name IDs 0, 13, 14) stay as FreeSerif has them.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont

RANGES = [(0x0020, 0x007E), (0x00A0, 0x00FF), (0x2669, 0x266F), (0x1D100, 0x1D1DD)]
FAMILY = "Musica"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_musica_font.py <FreeSerif.ttf> <Musica.ttf>\n")
        return 2
    source, target = argv[1], argv[2]

    font = TTFont(source)
    cmap = font.getBestCmap()
    wanted = [cp for lo, hi in RANGES for cp in range(lo, hi + 1) if cp in cmap]

    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.drop_tables += ["FFTM"]  # a FontForge time stamp, nothing to keep
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=wanted)
    subsetter.subset(font)

    name = font["name"]
    for record in list(name.names):
        if record.nameID in (1, 3, 4, 6, 16):
            name.removeNames(nameID=record.nameID)
    for name_id in (1, 3, 4, 6, 16):
        name.setName(FAMILY, name_id, 3, 1, 0x409)
        name.setName(FAMILY, name_id, 1, 0, 0)
    # A typographic subfamily from the source would no longer match the family.
    name.removeNames(nameID=17)
    name.setName("Regular", 2, 3, 1, 0x409)
    name.setName("Regular", 2, 1, 0, 0)
    if "CFF " in font:
        font["CFF "].cff.fontNames = [FAMILY]

    font.save(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
