#!/usr/bin/env python3
"""Draws the widget library's pictures into a directory (run by hand; the results are stored in
resources/pictures):

    make_widget_pictures.py DIRECTORY

  password_banner.png   320 x 60 RGB    the password dialog's banner: a padlock on a blue band
  msgbox_info.png       60 x 60 RGBA    message box kind 0: a blue disc with an "i"
  msgbox_warning.png    60 x 60 RGBA    kind 1: a yellow triangle with an "!"
  msgbox_error.png      60 x 60 RGBA    kind 2: a red disc with a cross
  msgbox_question.png   60 x 60 RGBA    kind 3: a blue disc with a "?"
  banner.png            120 x 240 RGB   the left panel of the pending and finish dialogs
  quorvel.png           120 x 64 RGBA   the product's mark under the banner: three rings
  congratulation.png    240 x 48 RGBA   the finish dialog's picture: a green disc with a tick

Shapes are drawn by coverage of a 4 x 4 grid of samples per pixel, so edges are smooth.
"""
import math
import os
import struct
import sys
import zlib


def png(path, width, height, pixels, alpha):
    """pixels: rows of (r, g, b[, a]) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for px in row:
            raw.extend(px[:4] if alpha else px[:3])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def coverage(inside, x, y):
    n = 0
    for sy in range(4):
        for sx in range(4):
            if inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4):
                n += 1
    return n / 16


def blend(base, colour, amount):
    """Paints colour over base (RGBA) with the amount of coverage."""
    if amount <= 0:
        return base
    a = amount * (colour[3] / 255 if len(colour) > 3 else 1)
    out_a = a + base[3] / 255 * (1 - a)
    if out_a == 0:
        return (0, 0, 0, 0)
    rgb = tuple(round((colour[i] * a + base[i] * base[3] / 255 * (1 - a)) / out_a) for i in range(3))
    return rgb + (round(out_a * 255),)


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def shape(self, inside, colour, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                self.px[y][x] = blend(self.px[y][x], colour, coverage(inside, x, y))

    def gradient(self, top, bottom, box):
        x0, y0, x1, y1 = box
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
            for x in range(x0, x1):
                self.px[y][x] = c

    def save(self, path, alpha):
        png(path, self.width, self.height, self.px, alpha)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def segment(ax, ay, bx, by, half):
    """A thick line with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half * half
    return inside


def arc(cx, cy, r, half, start, end):
    """A thick arc from angle start to end (degrees, clockwise from the right, y down)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > half:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        s, e = start % 360, end % 360
        return s <= a <= e if s <= e else a >= s or a <= e
    return inside


def triangle(ax, ay, bx, by, cx, cy):
    def side(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def inside(x, y):
        d1, d2, d3 = side(ax, ay, bx, by, x, y), side(bx, by, cx, cy, x, y), side(cx, cy, ax, ay, x, y)
        return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)
    return inside


WHITE = (255, 255, 255, 255)
SHADOW = (0, 0, 0, 70)


def badge(colour, glyph):
    c = Canvas(60, 60)
    c.shape(disc(31.5, 31.5, 26), SHADOW)
    c.shape(disc(30, 30, 26), colour)
    c.shape(ring(30, 30, 24, 26), (255, 255, 255, 90))
    glyph(c)
    return c


def info(c):
    c.shape(disc(30, 17, 4), WHITE)
    c.shape(rect(26, 25, 34, 45), WHITE)


def cross(c):
    c.shape(segment(20, 20, 40, 40, 4), WHITE)
    c.shape(segment(40, 20, 20, 40, 4), WHITE)


def question(c):
    c.shape(arc(30, 22, 8, 3.5, 180, 90), WHITE)
    c.shape(segment(30, 30, 30, 35, 3.5), WHITE)
    c.shape(disc(30, 44, 4), WHITE)


def warning():
    c = Canvas(60, 60)
    c.shape(triangle(31.5, 6.5, 57.5, 54.5, 5.5, 54.5), SHADOW)
    c.shape(triangle(30, 5, 56, 53, 4, 53), (200, 150, 0, 255))
    c.shape(triangle(30, 10, 51.5, 50.5, 8.5, 50.5), (250, 205, 40, 255))
    c.shape(segment(30, 22, 30, 36, 3.5), (40, 40, 40, 255))
    c.shape(disc(30, 44, 3.5), (40, 40, 40, 255))
    return c


def password_banner():
    c = Canvas(320, 60, (0, 0, 0, 255))
    c.gradient((40, 80, 150), (90, 140, 210), (0, 0, 320, 60))
    for i in range(6):
        c.shape(rect(120 + i * 34, 0, 136 + i * 34, 60), (255, 255, 255, 18))
    # The padlock: a shackle over a body with a keyhole.
    c.shape(arc(40, 26, 11, 3, 180, 360), (230, 230, 235, 255))
    c.shape(rect(26.5, 26, 32, 30), (230, 230, 235, 255))
    c.shape(rect(48, 26, 53.5, 30), (230, 230, 235, 255))
    c.shape(rect(22, 29, 58, 54), (235, 190, 60, 255))
    c.shape(rect(22, 29, 58, 31), (255, 230, 140, 255))
    c.shape(disc(40, 39, 4), (90, 60, 10, 255))
    c.shape(rect(38.5, 40, 41.5, 48), (90, 60, 10, 255))
    c.shape(rect(75, 36, 300, 38), (255, 255, 255, 120))
    return c


def banner():
    c = Canvas(120, 240, (0, 0, 0, 255))
    c.gradient((30, 60, 120), (120, 170, 225), (0, 0, 120, 240))
    # Slanted bands, the product's colours, falling from the top left.
    for i in range(5):
        off = i * 40 - 40
        c.shape(lambda x, y, o=off: 0 <= (y - x * 0.6 - o) <= 14, (255, 255, 255, 26 + i * 6))
    c.shape(disc(60, 200, 26), (255, 255, 255, 40))
    c.shape(ring(60, 200, 26, 30), (255, 255, 255, 70))
    return c


def logo():
    c = Canvas(120, 64)
    colours = [(40, 90, 170, 255), (60, 150, 90, 255), (220, 130, 30, 255)]
    for i, colour in enumerate(colours):
        c.shape(ring(34 + i * 26, 32, 14, 20), colour)
    return c


def congratulation():
    c = Canvas(240, 48)
    c.shape(disc(25.5, 25.5, 21), SHADOW)
    c.shape(disc(24, 24, 21), (50, 150, 70, 255))
    c.shape(segment(14, 25, 21, 33, 3.5), WHITE)
    c.shape(segment(21, 33, 35, 15, 3.5), WHITE)
    # A ribbon running to the right.
    c.shape(lambda x, y: 52 <= x <= 236 and abs(y - 24 - 4 * math.sin((x - 52) / 18)) <= 5,
            (50, 150, 70, 200))
    return c


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    password_banner().save(os.path.join(out, "password_banner.png"), False)
    badge((40, 100, 200, 255), info).save(os.path.join(out, "msgbox_info.png"), True)
    warning().save(os.path.join(out, "msgbox_warning.png"), True)
    badge((200, 40, 40, 255), cross).save(os.path.join(out, "msgbox_error.png"), True)
    badge((40, 120, 200, 255), question).save(os.path.join(out, "msgbox_question.png"), True)
    banner().save(os.path.join(out, "banner.png"), False)
    logo().save(os.path.join(out, "quorvel.png"), True)
    congratulation().save(os.path.join(out, "congratulation.png"), True)


if __name__ == "__main__":
    main()
