#!/usr/bin/env python3
"""Draws the file browser's shared icons into a directory (run by hand; the results are stored in
resources/pictures):

    make_file_icons.py DIRECTORY

Each picture is 16 x 48 RGBA: three 16 x 16 pictures stacked, normal, shaded (greyed, for a
disabled entry) and sunken (moved one pixel right and down, for a pressed one).

  file_computer.png   a computer: a monitor on a stand
  file_globe.png      a globe
  file_network.png    two computers joined by a network
  file_host.png       a computer on a network cable
  file_document.png   a blank document with a folded corner
  file_program.png    an application window
  file_folder.png     a closed folder
  file_folder_open.png an open folder
  file_share.png      a folder on a network cable
  file_floppy.png     a floppy disk
  file_drive.png      a disk drive
  file_netdrive.png   a disk drive on a network cable
  file_cdrom.png      a CD drive
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_widget_pictures import Canvas, disc, ring, rect, segment  # noqa: E402

INK = (40, 40, 40, 255)
WHITE = (255, 255, 255, 255)
PAPER = (250, 250, 245, 255)
BLUE = (60, 110, 200, 255)
SKY = (150, 190, 240, 255)
GREEN = (70, 160, 80, 255)
YELLOW = (235, 195, 80, 255)
DARK_YELLOW = (190, 145, 40, 255)
GREY = (170, 170, 170, 255)
DARK = (90, 90, 90, 255)
SILVER = (215, 215, 220, 255)


def computer(c, x=0, y=0, s=1.0):
    c.shape(rect(x + 1 * s, y + 1 * s, x + 13 * s, y + 10 * s), INK)
    c.shape(rect(x + 2 * s, y + 2 * s, x + 12 * s, y + 9 * s), SKY)
    c.shape(rect(x + 5 * s, y + 10 * s, x + 9 * s, y + 12 * s), DARK)
    c.shape(rect(x + 3 * s, y + 12 * s, x + 11 * s, y + 13 * s), DARK)


def cable(c):
    c.shape(rect(1, 14, 15, 15), GREEN)
    c.shape(rect(7, 12, 9, 15), GREEN)


def folder(c, open_=False):
    c.shape(rect(1, 3, 6, 5), DARK_YELLOW)
    c.shape(rect(1, 4, 14, 13), DARK_YELLOW)
    if open_:
        c.shape(lambda x, y: 6 <= y <= 13 and 3 + (13 - y) * 0.4 <= x <= 15 - (13 - y) * 0.1, YELLOW)
    else:
        c.shape(rect(2, 6, 13, 12), YELLOW)


def drive(c, colour=SILVER, y0=5):
    c.shape(rect(1, y0, 15, y0 + 7), INK)
    c.shape(rect(2, y0 + 1, 14, y0 + 6), colour)
    c.shape(rect(10, y0 + 4, 12, y0 + 5), GREEN)


PICTURES = {
    "file_computer.png": lambda c: computer(c, 1, 1),
    "file_globe.png": lambda c: (c.shape(disc(8, 8, 7), BLUE), c.shape(ring(8, 8, 3, 4), GREEN),
                                 c.shape(rect(7.5, 1, 8.5, 15), SKY), c.shape(rect(1, 7.5, 15, 8.5), SKY)),
    "file_network.png": lambda c: (computer(c, 0, 0, 0.6), computer(c, 7, 5, 0.6), cable(c)),
    "file_host.png": lambda c: (computer(c, 1, -1, 0.95), cable(c)),
    "file_document.png": lambda c: (c.shape(rect(3, 1, 13, 15), INK), c.shape(rect(4, 2, 12, 14), PAPER),
                                    c.shape(lambda x, y: x >= 9 and y <= 5 and x - 9 >= y - 1, GREY)),
    "file_program.png": lambda c: (c.shape(rect(1, 2, 15, 14), INK), c.shape(rect(2, 3, 14, 5), BLUE),
                                   c.shape(rect(2, 6, 14, 13), WHITE)),
    "file_folder.png": lambda c: folder(c),
    "file_folder_open.png": lambda c: folder(c, True),
    "file_share.png": lambda c: (folder(c), cable(c)),
    "file_floppy.png": lambda c: (c.shape(rect(2, 2, 14, 14), BLUE), c.shape(rect(5, 2, 11, 6), SILVER),
                                  c.shape(rect(4, 9, 12, 14), WHITE)),
    "file_drive.png": lambda c: drive(c),
    "file_netdrive.png": lambda c: (drive(c, SILVER, 3), cable(c)),
    "file_cdrom.png": lambda c: (drive(c, SILVER, 8), c.shape(disc(8, 5, 5), SILVER), c.shape(ring(8, 5, 1, 4.5), SKY)),
}


def stacked(draw, size=16, width=None):
    """Three pictures of width x size stacked: normal, shaded (greyed, half transparent) and sunken
    (moved one pixel right and down)."""
    width = width or size
    one = Canvas(width, size)
    draw(one)
    out = Canvas(width, 3 * size)
    for y in range(size):
        for x in range(width):
            r, g, b, a = one.px[y][x]
            out.px[y][x] = (r, g, b, a)
            grey = round(0.3 * r + 0.59 * g + 0.11 * b)
            grey = 128 + (grey - 128) // 2
            out.px[size + y][x] = (grey, grey, grey, a // 2)
            if x + 1 < width and y + 1 < size:
                out.px[2 * size + y + 1][x + 1] = (r, g, b, a)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, draw in PICTURES.items():
        stacked(draw).save(os.path.join(sys.argv[1], name), True)


if __name__ == "__main__":
    main()
