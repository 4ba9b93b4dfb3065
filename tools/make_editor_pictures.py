#!/usr/bin/env python3
"""Draws the sector editor's pictures into a directory (run by hand; the results are stored in
resources/pictures and packed into the resource archive):

    make_editor_pictures.py DIRECTORY

Each command has a menu picture NAME.png of 16 x 48 and a tool-bar picture 24-NAME.png of 24 x 72
(three square frames stacked: normal, shaded, sunken); the undo command's menu picture is
button_undo.png:

  save            write back: a floppy disk
  undo            a curved arrow turning back
  undo_all        two curved arrows turning back
  copy            two sheets
  paste           a sheet on a clipboard
  write_to_file   sectors (a grid) flowing into a sheet
  read_from_file  a sheet flowing into sectors
  search          a magnifying glass
  search_again    a magnifying glass with an arrow onwards
  goto            an arrow pointing at a marked line
  back            an arrow pointing left

  quorvel_link_old.png  48 x 72   the tool bar's link button: the product's three rings, three
                                  48 x 24 frames stacked
  about_de.png          60 x 60   the editor's about box: a sheet of hexadecimal rows under a lens
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_widget_pictures import Canvas, SHADOW, WHITE, arc, disc, rect, ring, segment, triangle  # noqa: E402
from make_file_icons import stacked  # noqa: E402

INK = (40, 40, 40, 255)
PAPER = (250, 250, 245, 255)
BLUE = (50, 100, 190, 255)
GREEN = (40, 150, 70, 255)
GLASS = (170, 205, 240, 255)
BROWN = (150, 105, 55, 255)


def sheet(c, s, x0, y0, x1, y1):
    c.shape(rect(x0 * s, y0 * s, x1 * s, y1 * s), INK)
    c.shape(rect(x0 * s + 1, y0 * s + 1, x1 * s - 1, y1 * s - 1), PAPER)
    for y in range(int(y0) + 3, int(y1) - 1, 2):
        c.shape(rect((x0 + 2) * s, y * s, (x1 - 2) * s, y * s + max(0.7, 0.5 * s)), (150, 150, 160, 255))


def grid(c, s, x0, y0):
    """A block of sectors: 2 x 3 small squares."""
    for row in range(3):
        for col in range(2):
            x, y = x0 + col * 3, y0 + row * 3
            c.shape(rect(x * s, y * s, (x + 2.4) * s, (y + 2.4) * s), BLUE)


def turning_arrow(c, s, dy=0.0, colour=BLUE):
    c.shape(arc(9 * s, (9 + dy) * s, 4.5 * s, 1.1 * s, 180, 90), colour)
    c.shape(segment(9 * s, (13.5 + dy) * s, 6 * s, (13.5 + dy) * s, 1.1 * s), colour)
    c.shape(triangle(2 * s, (8.5 + dy) * s, 6.5 * s, (4 + dy) * s, 6.5 * s, (12 + dy) * s), colour)


def lens(c, s, cx, cy, r):
    c.shape(segment((cx + r * 0.7) * s, (cy + r * 0.7) * s, (cx + r * 1.7) * s, (cy + r * 1.7) * s, 1.3 * s), BROWN)
    c.shape(disc(cx * s, cy * s, r * s), GLASS)
    c.shape(ring(cx * s, cy * s, (r - 1) * s, r * s), INK)


def flow_arrow(c, s, x0, x1, y):
    c.shape(segment(x0 * s, y * s, (x1 - 2) * s, y * s, 0.8 * s), GREEN)
    c.shape(triangle(x1 * s, y * s, (x1 - 3) * s, (y - 2.5) * s, (x1 - 3) * s, (y + 2.5) * s), GREEN)


def floppy(c, s):
    c.shape(rect(1.5 * s, 1.5 * s, 14.5 * s, 14.5 * s), BLUE)
    c.shape(rect(4.5 * s, 1.5 * s, 11.5 * s, 6 * s), (215, 215, 222, 255))
    c.shape(rect(9 * s, 2.5 * s, 10.5 * s, 5 * s), BLUE)
    c.shape(rect(3.5 * s, 8.5 * s, 12.5 * s, 14.5 * s), WHITE)


def clipboard(c, s):
    c.shape(rect(2 * s, 2 * s, 13 * s, 15 * s), BROWN)
    c.shape(rect(5 * s, 1 * s, 10 * s, 3.5 * s), INK)
    sheet(c, s, 6, 5, 15, 15.5)


def goto(c, s):
    for i, y in enumerate((3, 7, 11)):
        colour = (230, 170, 30, 255) if i == 1 else (150, 150, 160, 255)
        c.shape(rect(8 * s, y * s, 15 * s, (y + 2) * s), colour)
    flow_arrow(c, s, 1, 7.5, 8)


COMMANDS = [
    ("save", "save", floppy),
    ("button_undo", "undo", lambda c, s: turning_arrow(c, s)),
    ("undo_all", "undo_all", lambda c, s: (turning_arrow(c, s, -3, (120, 150, 210, 255)), turning_arrow(c, s, 1.5))),
    ("copy", "copy", lambda c, s: (sheet(c, s, 1, 1, 10, 12), sheet(c, s, 6, 4, 15, 15))),
    ("paste", "paste", clipboard),
    ("write_to_file", "write_to_file", lambda c, s: (grid(c, s, 0.5, 4), flow_arrow(c, s, 6, 10, 8),
                                                     sheet(c, s, 10, 1, 15.5, 15))),
    ("read_from_file", "read_from_file", lambda c, s: (sheet(c, s, 0.5, 1, 6, 15), flow_arrow(c, s, 6.5, 10.5, 8),
                                                       grid(c, s, 10.5, 4))),
    ("search", "search", lambda c, s: lens(c, s, 6.5, 6.5, 5)),
    ("search_again", "search_again", lambda c, s: (lens(c, s, 5.5, 5.5, 4.5), flow_arrow(c, s, 8, 15.5, 13))),
    ("goto", "goto", goto),
    ("back", "back", lambda c, s: (c.shape(segment(5 * s, 8 * s, 14 * s, 8 * s, 1.5 * s), BLUE),
                                   c.shape(triangle(1 * s, 8 * s, 7 * s, 2.5 * s, 7 * s, 13.5 * s), BLUE))),
]


def link_button():
    colours = [(40, 90, 170, 255), (60, 150, 90, 255), (220, 130, 30, 255)]
    return stacked(lambda c: [c.shape(ring(12 + i * 12, 12, 5, 8.5), colour) for i, colour in enumerate(colours)],
                   24, 48)


def about():
    c = Canvas(60, 60)
    c.shape(rect(9, 5, 47, 55), SHADOW)
    c.shape(rect(7, 3, 45, 53), INK)
    c.shape(rect(8, 4, 44, 52), PAPER)
    for row in range(8):
        for col in range(4):
            x, y = 11 + col * 8, 8 + row * 5.5
            c.shape(rect(x, y, x + 5, y + 2.5), (120, 130, 150, 255))
    c.shape(segment(43, 43, 55, 55, 3.5), BROWN)
    c.shape(disc(36, 36, 12), (170, 205, 240, 170))
    c.shape(ring(36, 36, 11, 13), INK)
    return c


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for menu, bar, draw in COMMANDS:
        for size, name in ((16, menu + ".png"), (24, "24-" + bar + ".png")):
            stacked(lambda c, d=draw, z=size: d(c, z / 16), size).save(os.path.join(out, name), True)
    link_button().save(os.path.join(out, "quorvel_link_old.png"), True)
    about().save(os.path.join(out, "about_de.png"), True)


if __name__ == "__main__":
    main()
