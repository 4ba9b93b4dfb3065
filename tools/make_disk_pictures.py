#!/usr/bin/env python3
"""Draws the disk-selection widgets' pictures into a directory (run by hand; the results are stored
in resources/pictures and compiled into the widget library):

    make_disk_pictures.py DIRECTORY

The disk browser's icons, each subject in 16, 32 and 48 pixels (da_<subject>_<size>.png). Every
picture holds three square frames stacked (normal, shaded, sunken), so it is size x 3*size, except
the 32- and 48-pixel computers, which are one square frame:

  da_computer         a computer: a monitor on a stand
  da_disk             a hard disk seen from above
  da_primary          a drive with a green flag (primary partition)
  da_active           a drive with a red flag (active primary partition)
  da_hidden_primary   a hatched drive with a green flag (hidden primary partition)
  da_logical          a plain drive (logical partition or other holder)
  da_hidden           a hatched drive (hidden partition)
  da_free             an empty outlined box (free space)
  da_extended         a cabinet of drawers (extended partition)

  check_boxes.png     16 x 192  twelve 16 x 16 check boxes stacked: 0 unchecked, 4 checked, 8 half
                      checked, each followed by its focused, pressed and disabled look
  lock_repeat.png     24 x 72   yellow square with two circling arrows        } the volume lock
  lock_force.png      24 x 72   red square with a white burst                 } question's buttons,
  lock_go_on.png      24 x 72   green square with a white burst               } three 24 x 24
  lock_back.png       24 x 72   yellow square with a curved arrow pointing back } frames stacked
  followbox_move.png  23 x 31   the follow box's move cursor: a double arrow whose middle is at
                                the hot spot (10, 10)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_widget_pictures import Canvas, SHADOW, WHITE, arc, disc, rect, segment, triangle  # noqa: E402
from make_file_icons import stacked  # noqa: E402
from make_wizard_pictures import disk, rounded  # noqa: E402

INK = (40, 40, 40, 255)
SILVER = (215, 215, 222, 255)
FACE = (180, 185, 195, 255)
SKY = (150, 190, 240, 255)
GREEN = (50, 160, 70, 255)
RED = (215, 40, 40, 255)
YELLOW = (240, 195, 40, 255)
DARK_YELLOW = (185, 140, 20, 255)
LED = (60, 200, 80, 255)


def computer(c, s):
    """s: pixels per unit of a 48-unit grid."""
    c.shape(rect(5 * s, 4 * s, 43 * s, 32 * s), INK)
    c.shape(rect(8 * s, 7 * s, 40 * s, 29 * s), SKY)
    c.shape(lambda x, y: y - 7 * s < (40 * s - x) * 0.35, (255, 255, 255, 60), (8 * s, 7 * s, 40 * s, 29 * s))
    c.shape(rect(20 * s, 32 * s, 28 * s, 38 * s), (90, 90, 95, 255))
    c.shape(rect(10 * s, 38 * s, 38 * s, 43 * s), (90, 90, 95, 255))


def drive(c, s, hatched=False):
    """A drive seen from the front: a silver box with a slot and a light."""
    c.shape(rect(3 * s + 1, 17 * s + 1, 45 * s + 1, 41 * s + 1), SHADOW)
    c.shape(rect(3 * s, 17 * s, 45 * s, 41 * s), INK)
    c.shape(rect(3 * s + max(1, 2 * s), 17 * s + max(1, 2 * s), 45 * s - max(1, 2 * s), 41 * s - max(1, 2 * s)),
            SILVER)
    if hatched:
        step = max(3, 6 * s)
        c.shape(lambda x, y: (x + y) % step < step / 3, (110, 110, 120, 200),
                (3 * s + 1, 17 * s + 1, 45 * s - 1, 41 * s - 1))
    c.shape(rect(8 * s, 27 * s, 30 * s, 30 * s), (90, 90, 95, 255))
    c.shape(rect(35 * s, 33 * s, 40 * s, 37 * s), LED)


def flag(c, s, colour):
    """A flag on a pole standing on the drive's top edge."""
    c.shape(rect(30 * s, 2 * s, 30 * s + max(1, 2 * s), 19 * s), INK)
    c.shape(triangle(30 * s + max(1, 2 * s), 2 * s, 46 * s, 7 * s, 30 * s + max(1, 2 * s), 13 * s), colour)


def free_box(c, s):
    """An empty box outlined with dashes."""
    dash = max(2, 4 * s)
    edge = max(1, 2 * s)
    x0, y0, x1, y1 = 4 * s, 12 * s, 44 * s, 40 * s

    def inside(x, y):
        on_edge = (x0 <= x <= x1 and y0 <= y <= y1
                   and (x < x0 + edge or x > x1 - edge or y < y0 + edge or y > y1 - edge))
        return on_edge and (x + y) % (2 * dash) < dash
    c.shape(inside, (110, 110, 120, 255))


def cabinet(c, s):
    """A cabinet of three drawers."""
    c.shape(rect(6 * s + 1, 3 * s + 1, 42 * s + 1, 45 * s + 1), SHADOW)
    c.shape(rect(6 * s, 3 * s, 42 * s, 45 * s), (120, 95, 60, 255))
    for i in range(3):
        top = 6 * s + i * 13 * s
        c.shape(rect(9 * s, top, 39 * s, top + 10 * s), (205, 175, 120, 255))
        c.shape(rect(20 * s, top + 4 * s, 28 * s, top + 6 * s), INK)


def hard_disk(c, s):
    picture = disk(c.width)
    c.px = picture.px


SUBJECTS = [
    ("computer", computer),
    ("disk", hard_disk),
    ("primary", lambda c, s: (drive(c, s), flag(c, s, GREEN))),
    ("active", lambda c, s: (drive(c, s), flag(c, s, RED))),
    ("hidden_primary", lambda c, s: (drive(c, s, True), flag(c, s, GREEN))),
    ("logical", drive),
    ("hidden", lambda c, s: drive(c, s, True)),
    ("free", free_box),
    ("extended", cabinet),
]


def disk_icons(out):
    for name, draw in SUBJECTS:
        for size in (16, 32, 48):
            path = os.path.join(out, "da_%s_%d.png" % (name, size))
            if name == "computer" and size > 16:
                one = Canvas(size, size)
                draw(one, size / 48)
                one.save(path, True)
            else:
                stacked(lambda c, d=draw, z=size: d(c, z / 48), size).save(path, True)


def check_box(c, top, mark, variant):
    """One 16 x 16 check box at row top; mark 0 none, 1 tick, 2 bar; variant 0 normal, 1 focused,
    2 pressed, 3 disabled."""
    edge = (150, 150, 150, 255) if variant == 3 else (70, 80, 100, 255)
    field = {0: WHITE, 1: WHITE, 2: (215, 225, 240, 255), 3: (235, 235, 235, 255)}[variant]
    ink = (150, 150, 150, 255) if variant == 3 else (30, 40, 60, 255)
    if variant == 1:
        c.shape(rounded(0, top, 16, top + 16, 3), (60, 120, 220, 160))
    c.shape(rect(2, top + 2, 14, top + 14), edge)
    c.shape(rect(3, top + 3, 13, top + 13), field)
    if mark == 1:
        c.shape(segment(5, top + 8, 7, top + 10.5, 1), ink)
        c.shape(segment(7, top + 10.5, 11, top + 5, 1), ink)
    elif mark == 2:
        c.shape(rect(5, top + 7, 11, top + 9), ink)


def check_boxes():
    c = Canvas(16, 192)
    for mark in range(3):
        for variant in range(4):
            check_box(c, (mark * 4 + variant) * 16, mark, variant)
    return c


def square(c, colour):
    c.shape(rounded(1, 1, 23, 23, 3), tuple(v // 2 for v in colour[:3]) + (255,))
    c.shape(rounded(2, 2, 22, 22, 2.5), colour)


def burst(c):
    points = 8
    for i in range(points):
        a = math.pi * 2 * i / points
        c.shape(segment(12, 12, 12 + 7 * math.cos(a), 12 + 7 * math.sin(a), 1.2), WHITE)
    c.shape(disc(12, 12, 3), WHITE)


def circling(c):
    c.shape(arc(12, 12, 6, 1.2, 200, 340), INK)
    c.shape(triangle(17, 6, 20, 11, 14, 11), INK)
    c.shape(arc(12, 12, 6, 1.2, 20, 160), INK)
    c.shape(triangle(7, 18, 4, 13, 10, 13), INK)


def back_arrow(c):
    c.shape(arc(13, 13, 6, 1.3, 270, 90), INK)
    c.shape(segment(13, 19, 9, 19, 1.3), INK)
    c.shape(triangle(4, 7, 10, 2.5, 10, 11.5), INK)


LOCK_BUTTONS = [
    ("lock_repeat.png", YELLOW, circling),
    ("lock_force.png", RED, burst),
    ("lock_go_on.png", GREEN, burst),
    ("lock_back.png", YELLOW, back_arrow),
]


def move_cursor():
    """A left-right double arrow, black with a white rim, its middle at (10, 10)."""
    c = Canvas(23, 31)

    def arrow(grow, colour):
        c.shape(triangle(0.5 - grow, 10, 6 + grow, 4 - grow * 1.4, 6 + grow, 16 + grow * 1.4), colour)
        c.shape(triangle(20.5 + grow, 10, 15 - grow, 4 - grow * 1.4, 15 - grow, 16 + grow * 1.4), colour)
        c.shape(rect(5, 8.5 - grow, 16, 11.5 + grow), colour)
    arrow(1.2, WHITE)
    arrow(0, (0, 0, 0, 255))
    return c


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    disk_icons(out)
    check_boxes().save(os.path.join(out, "check_boxes.png"), True)
    for name, colour, glyph in LOCK_BUTTONS:
        stacked(lambda c, k=colour, g=glyph: (square(c, k), g(c)), 24).save(os.path.join(out, name), True)
    move_cursor().save(os.path.join(out, "followbox_move.png"), True)


if __name__ == "__main__":
    main()
