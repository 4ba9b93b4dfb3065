#!/usr/bin/env python3
"""Draws the colour selector's pictures into a directory (run by hand; the results are stored in
resources/pictures):

    make_color_pictures.py DIRECTORY

  color_pick.png    31 x 22 RGBA   the screen picker: an eyedropper with a bent arrow
  color_wheel.png   29 x 20 RGBA   the wheel tab: a colour disc with slider marks
  color_rgb.png     38 x 17 RGBA   the RGB tab: three sliders in red, green and blue
  color_hsv.png     38 x 17 RGBA   the HSV tab: a rainbow, a saturation and a value slider
  color_cmy.png     38 x 17 RGBA   the CMY tab: cyan, magenta and yellow sliders
  color_names.png   33 x 17 RGBA   the names tab: coloured swatches beside lines of text

Shapes come from make_widget_pictures.py (coverage of 4 x 4 samples per pixel).
"""
import colorsys
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_widget_pictures import Canvas, disc, rect, segment  # noqa: E402

BLACK = (0, 0, 0, 255)
GREY = (96, 96, 96, 255)


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h, s, v)
    return (round(r * 255), round(g * 255), round(b * 255), 255)


def pick():
    c = Canvas(31, 22)
    # The dropper: a glass tube from the lower left up to a dark bulb at the upper right.
    c.shape(segment(3, 19, 13, 9, 1.6), (200, 220, 240, 255))
    c.shape(segment(3, 19, 13, 9, 0.7), (40, 90, 200, 255))
    c.shape(segment(12, 10, 16, 6, 2.4), GREY)
    c.shape(disc(18, 4, 3.2), BLACK)
    # The bent arrow: right along the bottom, then up, with its head at the top.
    c.shape(segment(17, 18, 26, 18, 0.8), BLACK)
    c.shape(segment(26, 18, 26, 9, 0.8), BLACK)
    c.shape(lambda x, y: y >= 5 and y <= 10 and abs(x - 26) <= (y - 5) * 0.8, BLACK)
    return c


def wheel():
    c = Canvas(29, 20)
    cx, cy, r = 9.5, 10, 8.5

    def colour_at(x, y):
        a = math.atan2(cy - y, x - cx) / (2 * math.pi) % 1.0
        return hsv(a, min(1.0, math.hypot(x - cx, y - cy) / r), 1.0)
    for y in range(20):
        for x in range(20):
            inside = disc(cx, cy, r)
            n = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
            if n:
                col = colour_at(x + 0.5, y + 0.5)
                c.px[y][x] = col[:3] + (round(255 * n / 16),)
    # The value strip in a grey frame, with its marker.
    c.shape(rect(22, 1, 27, 18.9), GREY)
    for y in range(2, 19):
        c.px[y][23] = c.px[y][24] = c.px[y][25] = hsv(0.6, 1.0, 1 - (y - 2) / 16)[:4]
    c.shape(rect(21, 7, 28, 8.9), BLACK)
    return c


def sliders(colours, width=38):
    c = Canvas(width, 17)
    for i, col in enumerate(colours):
        y = 2 + 5 * i
        c.shape(rect(2, y + 1, width - 3, y + 2.9), col if not callable(col) else GREY)
        if callable(col):
            for x in range(2, width - 2):
                c.px[y + 1][x] = c.px[y + 2][x] = col((x - 2) / (width - 5))
        knob = 10 + 8 * i
        c.shape(rect(knob, y, knob + 2.9, y + 3.9), BLACK)
    return c


def names():
    c = Canvas(33, 17)
    for i, col in enumerate([(220, 40, 40, 255), (40, 170, 60, 255), (40, 80, 220, 255)]):
        y = 1 + 5 * i
        c.shape(rect(1, y, 6.9, y + 3.9), col)
        c.shape(rect(10, y + 1, 31 - 4 * i, y + 2.4), GREY)
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    pick().save(os.path.join(out, "color_pick.png"), True)
    wheel().save(os.path.join(out, "color_wheel.png"), True)
    sliders([(220, 30, 30, 255), (30, 170, 40, 255), (30, 60, 220, 255)]).save(os.path.join(out, "color_rgb.png"), True)
    sliders([lambda t: hsv(t, 1, 1), lambda t: hsv(0.6, t, 1), lambda t: hsv(0.6, 1, t)]).save(
        os.path.join(out, "color_hsv.png"), True)
    sliders([(0, 200, 220, 255), (220, 0, 200, 255), (240, 220, 0, 255)]).save(os.path.join(out, "color_cmy.png"), True)
    names().save(os.path.join(out, "color_names.png"), True)


if __name__ == "__main__":
    main()
