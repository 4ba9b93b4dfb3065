#!/usr/bin/env python3
"""Draws the tree list's expander boxes: 9 x 18, palette PNG, two 9 x 9 boxes stacked.

    make_tree_expander.py FILE

The upper box (a collapsed item) shows a plus sign, the lower one (an expanded item) a minus sign.
Each box has a one-pixel blue-grey frame with lighter corner pixels, an inside shaded from white at
the top left to a light beige at the bottom right, and a black sign five pixels long in the middle.
"""
import struct
import sys
import zlib

SIZE = 9
FRAME = (0x78, 0x98, 0xB5)
CORNER = (0xB0, 0xC2, 0xD3)
LIGHT = (0xFF, 0xFF, 0xFF)
BEIGE = (0xC2, 0xB8, 0xA8)
SIGN = (0, 0, 0)


def box(plus):
    last = SIZE - 1
    mid = SIZE // 2
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if x in (0, last) and y in (0, last):
                row.append(CORNER)
            elif x in (0, last) or y in (0, last):
                row.append(FRAME)
            elif (y == mid and 2 <= x <= 6) or (plus and x == mid and 2 <= y <= 6):
                row.append(SIGN)
            else:
                # Mostly downwards, a little to the right.
                t = (3 * (y - 1) + (x - 1)) / (4 * (SIZE - 3))
                row.append(tuple(round(a + (b - a) * t) for a, b in zip(LIGHT, BEIGE)))
        rows.append(row)
    return rows


def encode(picture):
    height, width = len(picture), len(picture[0])
    palette = sorted({px for row in picture for px in row})
    index = {c: i for i, c in enumerate(palette)}
    raw = b"".join(b"\0" + bytes(index[px] for px in row) for row in picture)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"PLTE", b"".join(bytes(c) for c in palette))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


with open(sys.argv[1] if len(sys.argv) > 1 else "tree_expander.png", "wb") as out:
    out.write(encode(box(True) + box(False)))
