#!/usr/bin/env python3
"""Draws the push button's two face strips for the image theme (run by hand; the PNGs are kept in
resources/pictures and compiled in):

    make_button_faces.py DIR

button_face.png: 20 x 115, five pictures of 23 rows: normal, pointer over it, pressed, disabled,
focused or default. toolbar_face.png: 20 x 138, six pictures of 23 rows, of which the push button
uses 1 (pointer over it) and 2 (pressed); 0 is empty and 3-5 repeat 0-2 for other users.
Each picture is a rounded outline with a vertical gradient inside; the stretched drawing copies
the corners and extends the middle, so the edges must be uniform along each side.
"""
import struct
import sys
import zlib

W, H = 20, 23


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def picture(outline, top, bottom, inner=None):
    """RGBA rows of one picture; inner: (top colour, bottom colour) of a one-pixel inner ring."""
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            corner = (x in (0, W - 1)) and (y in (0, H - 1))
            if outline is None:
                row.append((0, 0, 0, 0))
            elif corner:
                row.append(outline[:3] + (0,))
            elif x in (0, W - 1) or y in (0, H - 1):
                row.append(outline + (255,))
            elif inner and (x in (1, W - 2) or y in (1, H - 2)):
                row.append(mix(inner[0], inner[1], (y - 1) / (H - 3)) + (255,))
            else:
                row.append(mix(top, bottom, (y - 1) / (H - 3)) + (255,))
        rows.append(row)
    return rows


def png(rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, len(rows), 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


BLUE = (0, 60, 116)
normal = picture(BLUE, (255, 255, 255), (214, 208, 197))
hover = picture(BLUE, (255, 255, 255), (214, 208, 197), ((255, 240, 207), (229, 151, 0)))
pressed = picture(BLUE, (209, 204, 193), (242, 241, 236))
disabled = picture((201, 199, 186), (245, 244, 234), (245, 244, 234))
focused = picture(BLUE, (255, 255, 255), (214, 208, 197), ((206, 231, 255), (105, 130, 238)))
empty = picture(None, (0, 0, 0), (0, 0, 0))
tool_hover = picture((206, 206, 195), (255, 255, 255), (225, 225, 215))
tool_pressed = picture((150, 150, 140), (218, 218, 208), (244, 244, 240))

out = sys.argv[1] if len(sys.argv) > 1 else "."
with open(f"{out}/button_face.png", "wb") as f:
    f.write(png(normal + hover + pressed + disabled + focused))
with open(f"{out}/toolbar_face.png", "wb") as f:
    f.write(png(empty + tool_hover + tool_pressed + empty + tool_hover + tool_pressed))
