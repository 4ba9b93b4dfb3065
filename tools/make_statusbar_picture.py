#!/usr/bin/env python3
"""Draws the status bar's picture for the image theme: 68 x 15, palette PNG.

    make_statusbar_picture.py FILE

A light line along the top, then the bar's body fading from the base colour to a slightly darker
shade towards the bottom; the picture is stretched in nine parts over the whole bar, so its edges
stay two pixels wide and its middle is stretched.
"""
import struct
import sys
import zlib

W, H = 68, 15
BASE = (236, 233, 216)
DARK = (214, 210, 191)
LINE = (255, 255, 255)
EDGE = (172, 168, 153)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def rows():
    out = []
    for y in range(H):
        if y == 0:
            colour = EDGE
        elif y == 1:
            colour = LINE
        else:
            colour = mix(BASE, DARK, (y - 2) / (H - 3))
        out.append([colour] * W)
    return out


def png(picture):
    palette = sorted({px for row in picture for px in row})
    index = {c: i for i, c in enumerate(palette)}
    raw = b"".join(b"\0" + bytes(index[px] for px in row) for row in picture)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", b"".join(bytes(c) for c in palette))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


with open(sys.argv[1] if len(sys.argv) > 1 else "statusbar.png", "wb") as f:
    f.write(png(rows()))
