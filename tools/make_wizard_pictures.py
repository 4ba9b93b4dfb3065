#!/usr/bin/env python3
"""Draws the wipe wizard's pictures into a directory (run by hand; the results are stored in
resources/pictures):

    make_wizard_pictures.py DIRECTORY

  welcome.png                 96 x 96 RGBA   the welcome page: a disk with a sweeping brush stroke
  attention.png               48 x 48 RGBA   the welcome page's warning: a yellow triangle with "!"
  stop.png                    48 x 48 RGBA   the error pages: a red disc with a white bar
  smallico.png                48 x 48 RGBA   the wizard's header picture: a small disk
  main16.png                  16 x 16 RGBA   the window icon: a disk
  icon_file_algorithm_16.png  16 x 16 RGBA   an algorithm file: a page with striped lines
  aboutico.png                60 x 60 RGBA   the about box: the welcome picture's disk and stroke

The disk map's tile pictures (halves and thirds stacked from the top):

  map_holder_back.png         60 x 116 RGBA  partition tile: cream card (enabled), grey card (disabled)
  map_color_bar.png           11 x 11 RGBA   black rounded bar, drawn in the tile's colour
  map_fs_warning.png          12 x 12 RGBA   amber triangle with a dark "!" (unlike either check mark)
  map_cross_mark.png          14 x 12 RGBA   red cross
  map_tick_mark.png           13 x 13 RGBA   green disc with a white tick
  map_free_space_bar.png      9 x 30 RGBA    two halves of a grey gradient bar piece
  map_color_bar_frame.png     11 x 22 RGBA   dark-blue rounded frame (enabled), grey frame; each
                                             with a translucent white sheen inside
  map_selection_strip.png     60 x 4 RGBA    red strip
  map_disk_back.png           60 x 174 RGBA  disk tile: cream, beige and light grey cards

The drawing helpers are the widget pictures' own.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_widget_pictures import Canvas, SHADOW, WHITE, disc, ring, rect, segment, triangle  # noqa: E402

DISK_BODY = (110, 120, 135, 255)
DISK_TOP = (170, 180, 195, 255)
PLATTER = (215, 220, 230, 255)


def disk(size):
    """A hard disk seen from above, scaled to the picture's size."""
    c = Canvas(size, size)
    s = size / 48
    c.shape(rect(5 * s + 1, 7 * s + 1, 43 * s + 1, 43 * s + 1), SHADOW)
    c.shape(rect(5 * s, 7 * s, 43 * s, 43 * s), DISK_BODY)
    c.shape(rect(7 * s, 9 * s, 41 * s, 41 * s), DISK_TOP)
    c.shape(disc(24 * s, 24 * s, 13 * s), PLATTER)
    c.shape(disc(24 * s, 24 * s, 3 * s), DISK_BODY)
    c.shape(segment(36 * s, 36 * s, 26 * s, 27 * s, max(1.2 * s, 0.8)), (60, 60, 70, 255))
    return c


def welcome(size=96):
    c = disk(size)
    k = size / 96
    # The wiping stroke across the disk.
    c.shape(segment(14 * k, 78 * k, 82 * k, 22 * k, 6 * k), (40, 110, 200, 200))
    c.shape(segment(14 * k, 78 * k, 82 * k, 22 * k, 2 * k), (255, 255, 255, 160))
    return c


def attention():
    c = Canvas(48, 48)
    c.shape(triangle(25.5, 5.5, 46.5, 44.5, 4.5, 44.5), SHADOW)
    c.shape(triangle(24, 4, 45, 43, 3, 43), (200, 150, 0, 255))
    c.shape(triangle(24, 8.5, 41, 40.5, 7, 40.5), (250, 205, 40, 255))
    c.shape(segment(24, 18, 24, 29, 3), (40, 40, 40, 255))
    c.shape(disc(24, 35.5, 3), (40, 40, 40, 255))
    return c


def stop():
    c = Canvas(48, 48)
    c.shape(disc(25.5, 25.5, 21), SHADOW)
    c.shape(disc(24, 24, 21), (200, 40, 40, 255))
    c.shape(ring(24, 24, 19, 21), (255, 255, 255, 90))
    c.shape(rect(12, 21, 36, 27), WHITE)
    return c


def algorithm_file():
    c = Canvas(16, 16)
    c.shape(rect(2, 0, 14, 16), (90, 90, 100, 255))
    c.shape(rect(3, 1, 13, 15), WHITE)
    for i, colour in enumerate([(40, 110, 200, 255), (200, 40, 40, 255), (40, 110, 200, 255)]):
        c.shape(rect(5, 3 + i * 4, 11, 5 + i * 4), colour)
    return c


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def cards(height, fills):
    """Cards of 60 x 58 stacked from the top, each a coloured card with a white inner field."""
    c = Canvas(60, height)
    for i, (edge, field) in enumerate(fills):
        top = i * 58
        c.shape(rounded(0, top, 60, top + 58, 5), edge)
        c.shape(rounded(3, top + 17, 57, top + 55, 4), field)
    return c


def color_bar():
    c = Canvas(11, 11)
    c.shape(rounded(0, 1, 11, 10, 4), (0, 0, 0, 255))
    return c


def fs_warning():
    # A warning sign, not a cross: a red cross beside the wizard's red cross mark read as two marks
    # of choice on one tile.
    c = Canvas(12, 12)
    c.shape(triangle(6, 0, 12, 11.5, 0, 11.5), (170, 110, 0, 255))
    c.shape(triangle(6, 2.2, 10.4, 10.5, 1.6, 10.5), (250, 200, 40, 255))
    c.shape(segment(6, 4.6, 6, 7.4, 0.8), (40, 40, 40, 255))
    c.shape(disc(6, 9.2, 0.8), (40, 40, 40, 255))
    return c


def cross_mark():
    c = Canvas(14, 12)
    c.shape(segment(2, 1.5, 12, 10.5, 1.6), (210, 30, 30, 255))
    c.shape(segment(12, 1.5, 2, 10.5, 1.6), (210, 30, 30, 255))
    return c


def tick_mark():
    c = Canvas(13, 13)
    c.shape(disc(6.5, 6.5, 6.5), (50, 150, 70, 255))
    c.shape(segment(3.5, 6.5, 5.5, 9, 1.1), WHITE)
    c.shape(segment(5.5, 9, 9.5, 4, 1.1), WHITE)
    return c


def free_space_bar():
    c = Canvas(9, 30)
    c.gradient((225, 225, 225), (160, 160, 160), (0, 0, 9, 15))
    c.gradient((200, 200, 200), (130, 130, 130), (0, 15, 9, 30))
    return c


def color_bar_frame():
    """The frame lies over the colour bar, so only its rim is opaque: inside, a white sheen fading
    towards the bottom lets the tile's own colour show through."""
    c = Canvas(11, 22)
    for top, edge in ((0, (30, 50, 120, 255)), (11, (140, 140, 140, 255))):
        outer = rounded(0, top, 11, top + 11, 4)
        inner = rounded(1.5, top + 1.5, 9.5, top + 9.5, 3)
        c.shape(lambda x, y, o=outer, i=inner: o(x, y) and not i(x, y), edge)
        for row in range(top + 1, top + 10):
            alpha = round(0x80 - (0x80 - 0x50) * (row - top - 1) / 8)
            c.shape(inner, WHITE[:3] + (alpha,), (0, row, 11, row + 1))
    return c


def selection_strip():
    c = Canvas(60, 4)
    c.shape(rect(0, 0, 60, 4), (210, 40, 40, 255))
    return c


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    welcome().save(os.path.join(out, "welcome.png"), True)
    attention().save(os.path.join(out, "attention.png"), True)
    stop().save(os.path.join(out, "stop.png"), True)
    disk(48).save(os.path.join(out, "smallico.png"), True)
    disk(16).save(os.path.join(out, "main16.png"), True)
    algorithm_file().save(os.path.join(out, "icon_file_algorithm_16.png"), True)
    welcome(60).save(os.path.join(out, "aboutico.png"), True)
    # Cream whose nearest colour in the 8-bit colour cube is a pale yellow (255, 255, 204): a
    # redder cream would round to pink there.
    cream = ((238, 232, 205, 255), WHITE)
    grey = ((190, 190, 190, 255), (235, 235, 235, 255))
    beige = ((215, 200, 165, 255), WHITE)
    light = ((215, 215, 220, 255), WHITE)
    cards(116, [cream, grey]).save(os.path.join(out, "map_holder_back.png"), True)
    color_bar().save(os.path.join(out, "map_color_bar.png"), True)
    fs_warning().save(os.path.join(out, "map_fs_warning.png"), True)
    cross_mark().save(os.path.join(out, "map_cross_mark.png"), True)
    tick_mark().save(os.path.join(out, "map_tick_mark.png"), True)
    free_space_bar().save(os.path.join(out, "map_free_space_bar.png"), True)
    color_bar_frame().save(os.path.join(out, "map_color_bar_frame.png"), True)
    selection_strip().save(os.path.join(out, "map_selection_strip.png"), True)
    cards(174, [cream, beige, light]).save(os.path.join(out, "map_disk_back.png"), True)


if __name__ == "__main__":
    main()
