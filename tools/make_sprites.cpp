// Draws the image theme's sprites and the desktop logo: gradients, bevels and glyphs of our own,
// at the sizes, pixel formats and frame layouts of the theme's sprite table.
//
//   make_sprites --source SOURCE.cpp [DIR]   a C++ source holding every compiled-in sprite as PNG
//                                           bytes (and each as DIR/sprite_NN.png for looking at)
//   make_sprites --logo LOGO.png             the desktop logo, for the resource archive
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/FXThemeSpriteTable.h"

namespace {

// Renders small pictures in memory and writes them out as PNG, either wrapped in generated C++
// source or as a plain image file. Colours come from a few base constants and a blending helper,
// and drawing functions paint them onto a canvas that starts fully transparent. For source output,
// each table entry's sizes and frame count drive a painter, the finished canvas is encoded in that
// entry's pixel format, and the bytes become array text. Painters run back to front: a later
// stroke replaces the pixel beneath it, alpha included, so the order of calls decides what is
// seen.
struct RGBA {
    int r, g, b, a;
};

// Blends each channel, alpha included: t = 0 gives p and t = 1 gives q, rounded to the nearest
// integer. Halfway between kRed and kBlueInactive is {170, 111, 131, 255}. Keep t within 0 to 1,
// since nothing clamps the result to 0..255.
RGBA mix(RGBA p, RGBA q, double t) {
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {m(p.r, q.r), m(p.g, q.g), m(p.b, q.b), m(p.a, q.a)};
}
// The white end of the blend borrows the alpha of c, so only the colour moves and a translucent
// input stays as translucent as it was.
RGBA lighter(RGBA c, double t) {
    return mix(c, {255, 255, 255, c.a}, t);
}
RGBA darker(RGBA c, double t) {
    return mix(c, {0, 0, 0, c.a}, t);
}
// Weighs the channels 3:6:1 for brightness, then squeezes the result into 160..223 so that
// disabled parts look pale whatever their base. kBlue gives (0 + 504 + 227) / 10 = 73, then 160 +
// 18 = 178.
RGBA grey(RGBA c) {
    int v = (c.r * 3 + c.g * 6 + c.b) / 10;
    v = 160 + v / 4;
    return {v, v, v, c.a};
}

// A row-by-row pixel grid. Writes replace a pixel outright instead of blending with it, which is
// why painting kClear works as an eraser.
class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, RGBA{0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }
    // Pixels off the canvas are dropped, so shapes may hang over an edge. Every drawing method
    // ends up here and relies on that clipping.
    void set(int x, int y, RGBA c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = c;
    }
    // Unlike set(), this does no range check, so the caller must pass a position inside the
    // canvas.
    RGBA get(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    void fill(int x, int y, int w, int h, RGBA c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) set(i, j, c);
    }
    // Top-to-bottom gradient from a to b over the rectangle.
    void vgradient(int x, int y, int w, int h, RGBA a, RGBA b) {
        // Dividing by h - 1 makes the first row exactly a and the last exactly b. A single row
        // would divide by zero, so it just takes a.
        for (int j = 0; j < h; ++j) fill(x, y + j, w, 1, mix(a, b, h > 1 ? double(j) / (h - 1) : 0));
    }
    void hgradient(int x, int y, int w, int h, RGBA a, RGBA b) {
        for (int i = 0; i < w; ++i) fill(x + i, y, 1, h, mix(a, b, w > 1 ? double(i) / (w - 1) : 0));
    }
    // A one-pixel outline with its four corner pixels left out (a rounded look at small sizes).
    void roundOutline(int x, int y, int w, int h, RGBA c) {
        fill(x + 1, y, w - 2, 1, c);
        fill(x + 1, y + h - 1, w - 2, 1, c);
        fill(x, y + 1, 1, h - 2, c);
        fill(x + w - 1, y + 1, 1, h - 2, c);
    }
    void clearCorners(int x, int y, int w, int h) {
        for (auto [i, j] : {std::pair{x, y}, {x + w - 1, y}, {x, y + h - 1}, {x + w - 1, y + h - 1}})
            set(i, j, {0, 0, 0, 0});
    }
    void paste(const Canvas& src, int x, int y) {
        for (int j = 0; j < src.h_; ++j)
            for (int i = 0; i < src.w_; ++i) set(x + i, y + j, src.get(i, j));
    }

  private:
    int w_, h_;
    std::vector<RGBA> px_;
};

// Looks: 0 normal, 1 hot, 2 pressed, 3 disabled.
RGBA stateColor(RGBA base, int state) {
    switch (state) {
    case 1: return lighter(base, 0.30);
    case 2: return darker(base, 0.25);
    case 3: return grey(base);
    default: return base;
    }
}

const RGBA kBlue{0, 84, 227, 255};
const RGBA kBlueInactive{122, 150, 223, 255};
const RGBA kRed{218, 72, 38, 255};
const RGBA kWhite{255, 255, 255, 255};
const RGBA kBase{248, 246, 230, 255};
const RGBA kBorder{0, 60, 116, 255};
const RGBA kLine{127, 157, 185, 255};
const RGBA kScroll{196, 213, 253, 255};
const RGBA kClear{0, 0, 0, 0};

// A bevelled gradient button face over the whole canvas area given.
void buttonFace(Canvas& c, int x, int y, int w, int h, RGBA base, bool rounded) {
    // The gradient stays one pixel inside the rectangle. With a rounded outline this leaves the
    // four corners as they were, so a button on an empty canvas gets transparent corners.
    c.vgradient(x + 1, y + 1, w - 2, h - 2, lighter(base, 0.35), darker(base, 0.10));
    RGBA edge = darker(base, 0.35);
    if (rounded) {
        c.roundOutline(x, y, w, h, edge);
    } else {
        c.fill(x, y, w, 1, edge);
        c.fill(x, y + h - 1, w, 1, edge);
        c.fill(x, y, 1, h, edge);
        c.fill(x + w - 1, y, 1, h, edge);
    }
    // The highlight replaces the gradient's top row and so must follow it. It starts and ends one
    // pixel in, leaving the side edges whole.
    c.fill(x + 1, y + 1, w - 2, 1, lighter(base, 0.6));
}

// Title-button glyphs (kind 0 close, 1 maximise, 2 minimise, 3 restore) in a square of side s.
void titleGlyph(Canvas& c, int x, int y, int s, int kind, RGBA ink) {
    // m is the margin and e the last row or column inside it, both inclusive. For s = 21 they are
    // 5 and 15, an 11-pixel glyph.
    int m = s / 4, e = s - m - 1;
    switch (kind) {
    case 0:
        for (int i = m; i <= e; ++i) {
            c.fill(x + i, y + i, 2, 1, ink);
            // The mirror image of the two-pixel run above: s - 1 - i would be the mirrored pixel,
            // and one more step left gives the run its start. With s = 21 and i = 5 the runs cover
            // columns 5-6 and 14-15.
            c.fill(x + s - 1 - i - 1, y + i, 2, 1, ink);
        }
        break;
    case 1:
        c.fill(x + m, y + m, e - m + 1, 2, ink);
        c.fill(x + m, y + e, e - m + 1, 1, ink);
        c.fill(x + m, y + m, 1, e - m + 1, ink);
        c.fill(x + e, y + m, 1, e - m + 1, ink);
        break;
    // A bar two pixels thick resting on the glyph's bottom row, a little over half its width: 6 of
    // 11 pixels for s = 21.
    case 2: c.fill(x + m, y + e - 1, (e - m + 1) / 2 + 1, 2, ink); break;
    default: {
        // d is the offset between the two overlapping windows, and side is shortened by it so that
        // both fit the margins. For s = 21, d = 3 and side = 8: the back window spans columns 8-15
        // and rows 5-12, the front one columns 5-12 and rows 8-15.
        int d = std::max(2, s / 7), side = e - m + 1 - d;
        // The face colour is sampled before any ink goes down, since the glyph will cover this
        // area. The button face must therefore be painted before this function is called.
        RGBA face = c.get(x + s / 2, y + s / 2);
        // The back window (k = d) comes first. The front one then fills its own square with the
        // face colour, hiding the lines of the back window that would show through.
        for (int k : {d, 0}) {
            int bx = x + m + k, by = y + m + d - k;
            if (k == 0) c.fill(bx, by, side, side, face);
            c.fill(bx, by, side, 2, ink);
            c.fill(bx, by + side - 1, side, 1, ink);
            c.fill(bx, by, 1, side, ink);
            c.fill(bx + side - 1, by, 1, side, ink);
        }
    }
    }
}

// A filled triangle pointing in a direction (0 up, 1 down, 2 left, 3 right) in a square of side s.
void arrowGlyph(Canvas& c, int x, int y, int s, int dir, RGBA ink) {
    // The triangle is depth lines deep, each two pixels wider than the last. For s = 10, depth is
    // 4, the lines sit at offsets 3 to 6 and their widths are 2, 4, 6 and 8.
    int depth = s / 2 - 1;
    for (int k = 0; k < depth; ++k) {
        int half = k, at = (s - depth) / 2 + k;
        for (int t = s / 2 - 1 - half; t <= s / 2 + half; ++t) {
            // The line at offset "at" is measured from the side the arrow points to, so the narrow
            // line k = 0 is the tip. Down and right mirror the offset with s - 1 - at.
            switch (dir) {
            case 0: c.set(x + t, y + at, ink); break;
            case 1: c.set(x + t, y + s - 1 - at, ink); break;
            case 2: c.set(x + at, y + t, ink); break;
            default: c.set(x + s - 1 - at, y + t, ink); break;
            }
        }
    }
}

// One picture drawn frame by frame: draw(canvas, frame, x, y) paints frame k at (x, y).
Canvas strip(const FXSpriteSpec& s, const std::function<void(Canvas&, int, int, int)>& draw) {
    Canvas c(s.width, s.height);
    for (int k = 0; k < s.frames; ++k) {
        // Frames lie side by side when one is narrower than the picture, otherwise they are
        // stacked downwards. The painter gets the frame's origin and has to add it to all its
        // coordinates.
        bool sideBySide = s.frameWidth < s.width;
        draw(c, k, sideBySide ? k * s.frameWidth : 0, sideBySide ? 0 : k * s.frameHeight);
    }
    return c;
}

Canvas titleBar(const FXSpriteSpec& s, bool rounded) {
    return strip(s, [&](Canvas& c, int k, int x, int y) {
        RGBA b = k ? kBlueInactive : kBlue;
        int h = s.frameHeight;
        // The fills span the full picture width, which suits stacked frames, where x is 0. Frame 0
        // is in the active blue and later frames are in the inactive one.
        c.vgradient(x, y, s.width, h, lighter(b, 0.35), darker(b, 0.05));
        c.fill(x, y + 1, s.width, 1, lighter(b, 0.55));
        c.fill(x, y + h - 1, s.width, 1, darker(b, 0.30));
        if (rounded) {
            for (int j = 0; j < 5; ++j) {
                // Number of pixels erased at both ends of the top five rows, approximating a
                // rounded corner. It has to come after the gradient and highlight, which would
                // otherwise fill the corners again.
                int cut = std::array<int, 5>{5, 3, 2, 1, 1}[j];
                c.fill(x, y + j, cut, 1, kClear);
                c.fill(x + s.width - cut, y + j, cut, 1, kClear);
            }
        }
    });
}

Canvas titleButtons(const FXSpriteSpec& s, int kind) {
    return strip(s, [&](Canvas& c, int k, int x, int y) {
        // Frames run in groups of four looks. From frame 4 on, the same looks return blended
        // halfway to the inactive blue, so frame 5 is the hot look of the second group.
        RGBA b = stateColor(kind == 0 ? kRed : kBlue, k % 4);
        if (k >= 4) b = mix(b, kBlueInactive, 0.5);
        int f = s.frameWidth;
        buttonFace(c, x, y, f, f, b, true);
        // The white outline overwrites the dark edge buttonFace just drew, leaving its gradient
        // and highlight. The glyph goes last, because the restore glyph reads the face colour from
        // the canvas.
        c.roundOutline(x, y, f, f, kWhite);
        titleGlyph(c, x, y, f, kind, k % 4 == 3 ? lighter(b, 0.5) : kWhite);
    });
}

Canvas checkOrRadio(const FXSpriteSpec& s, bool radio) {
    return strip(s, [&](Canvas& c, int k, int x, int y) {
        // k % 4 picks the look and k / 4 the mark: none for frames 0-3, set for 4-7, and from 8 on
        // a filled block, which only the check box draws.
        int f = s.frameWidth, st = k % 4;
        RGBA face = st == 3 ? kBase : st == 2 ? darker(kBase, 0.15) : st == 1 ? RGBA{255, 240, 207, 255} : kWhite;
        RGBA edge = st == 3 ? grey(kLine) : RGBA{28, 81, 128, 255};
        RGBA mark = st == 3 ? grey(kBorder) : RGBA{33, 161, 33, 255};
        // The centre in pixel coordinates, falling between two pixels when f is even. For f = 13
        // it is 6.0.
        double rc = (f - 1) / 2.0;
        for (int j = 0; j < f; ++j)
            for (int i = 0; i < f; ++i) {
                double d = std::hypot(i - rc, j - rc);
                if (radio) {
                    // Distance from the centre decides the pixel. With f = 13, up to 5.4 is face,
                    // up to 6.4 is edge, and anything farther is not written and stays
                    // transparent, which makes the button round.
                    if (d <= rc - 0.6) c.set(x + i, y + j, mix(face, kWhite, d / rc / 2));
                    else if (d <= rc + 0.4) c.set(x + i, y + j, edge);
                } else {
                    bool border = i == 0 || j == 0 || i == f - 1 || j == f - 1;
                    c.set(x + i, y + j, border ? edge : mix(face, kWhite, double(i + j) / (2 * f)));
                }
            }
        if (k >= 4 && radio) {
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i)
                    if (std::hypot(i - rc, j - rc) <= 2.6) c.set(x + i, y + j, mark);
        } else if (k >= 8) {
            // A margin of four pixels on each side, so a 13-pixel box gets a 5 by 5 block.
            c.fill(x + 4, y + 4, f - 8, f - 8, mark);
        } else if (k >= 4) {
            for (int i = 0; i < 7; ++i) {
                // Three columns step down (rows 7, 8, 9), then four step back up (9, 8, 7, 6).
                // Each column is three pixels tall around that row. These offsets are fixed and do
                // not scale with the frame size.
                int yy = i < 3 ? 7 + i : 9 - (i - 3) * 1;
                c.fill(x + 4 + i, y + yy - 1, 1, 3, mark);
            }
        }
    });
}

Canvas arrowGlyphs(const FXSpriteSpec& s) {
    return strip(s, [&](Canvas& c, int k, int x, int y) {
        int st = k % 4;
        RGBA ink = st == 3 ? RGBA{160, 160, 160, 255} : st == 1 ? RGBA{54, 88, 170, 255} : RGBA{77, 97, 133, 255};
        // Sixteen frames cover four directions of four looks: frame 6 is direction 1, down, in
        // look 2. Only hot and disabled have their own ink, so pressed shares the normal one.
        arrowGlyph(c, x, y, s.frameWidth, k / 4, ink);
    });
}

Canvas faces(const FXSpriteSpec& s, RGBA base, bool rounded) {
    return strip(s, [&](Canvas& c, int k, int x, int y) {
        // Frames past the four looks (the header's fifth) take the disabled look.
        buttonFace(c, x, y, s.frameWidth, s.frameHeight, stateColor(base, std::min(k, 3)), rounded);
    });
}

Canvas trough(const FXSpriteSpec& s, bool vertical) {
    return strip(s, [&](Canvas& c, int k, int x, int y) {
        RGBA a = stateColor(RGBA{243, 241, 236, 255}, k), b = stateColor(RGBA{254, 254, 251, 255}, k);
        // The pressed trough is one flat colour: with both ends equal the gradient has nothing to
        // blend.
        if (k == 2) a = b = RGBA{224, 220, 208, 255};
        // The shading runs across the bar, not along it, so a vertical trough needs the horizontal
        // gradient.
        if (vertical) c.hgradient(x, y, s.frameWidth, s.frameHeight, a, b);
        else c.vgradient(x, y, s.frameWidth, s.frameHeight, a, b);
    });
}

Canvas grip(const FXSpriteSpec& s, bool vertical) {
    return strip(s, [&](Canvas& c, int k, int x, int y) {
        RGBA light = kWhite, dark = stateColor(RGBA{140, 176, 248, 255}, k);
        // Four pairs of a light and a dark line, the dark one shifted by one pixel both ways so
        // the ridge looks raised. Together they take an 8 by 8 area, and the pixels between stay
        // transparent for the thumb behind.
        for (int l = 0; l < 4; ++l) {
            int at = 2 * l;
            if (vertical) {
                c.fill(x + 1, y + at, 6, 1, light);
                c.fill(x + 2, y + at + 1, 6, 1, dark);
            } else {
                c.fill(x + at, y + 1, 1, 6, light);
                c.fill(x + at + 1, y + 2, 1, 6, dark);
            }
        }
    });
}

Canvas frameBorder(const FXSpriteSpec& s) {
    return strip(s, [&](Canvas& c, int k, int x, int y) {
        RGBA b = k ? kBlueInactive : kBlue;
        c.fill(x, y, s.frameWidth, s.frameHeight, b);
        c.fill(x, y, 1, s.frameHeight, darker(b, 0.3));
        c.fill(x + s.frameWidth - 1, y, 1, s.frameHeight, darker(b, 0.3));
        c.fill(x, y + s.frameHeight - 1, s.frameWidth, 1, darker(b, 0.3));
        // The light line sits just inside the dark left edge and stops one row short, so the dark
        // bottom line stays unbroken.
        c.fill(x + 1, y, 1, s.frameHeight - 1, lighter(b, 0.3));
    });
}

Canvas single(const FXSpriteSpec& s, const std::function<void(Canvas&)>& draw) {
    Canvas c(s.width, s.height);
    draw(c);
    return c;
}

// Ties each table index to its painter, so the case numbers must follow the order of the sprite
// table. Painters with literal sizes also depend on that entry's dimensions: a smaller canvas
// clips them and a larger one keeps a transparent rest. An index without a case, such as 17, gives
// one transparent pixel.
Canvas sprite(int index) {
    const FXSpriteSpec& s = FXThemeSpriteSpecs[index];
    switch (index) {
    case 0: return frameBorder(s);
    case 1: return titleBar(s, true);
    case 2: return titleBar(s, false);
    case 3: case 4: case 5: case 6: return titleButtons(s, index - 3);
    case 7: return checkOrRadio(s, true);
    case 8: return checkOrRadio(s, false);
    case 9: return arrowGlyphs(s);
    case 10: return faces(s, kScroll, true);
    case 11: return trough(s, true);
    case 12: return trough(s, false);
    case 13: case 14: return faces(s, RGBA{186, 206, 253, 255}, true);
    case 15: return grip(s, true);
    case 16: return grip(s, false);
    case 18: return single(s, [](Canvas& c) { c.vgradient(1, 0, 8, 12, {150, 236, 150, 255}, {40, 170, 40, 255}); c.fill(0, 0, 1, 12, kWhite); c.fill(9, 0, 1, 12, kWhite); });
    case 19: return single(s, [&](Canvas& c) { c.vgradient(1, 1, 7, 17, kWhite, kBase); c.roundOutline(0, 0, 9, 19, RGBA{104, 104, 104, 255}); });
    case 20: return faces(s, RGBA{235, 234, 219, 255}, false);
    case 21: return single(s, [](Canvas& c) { c.vgradient(0, 0, 4, 17, {250, 250, 246, 255}, {226, 222, 205, 255}); });
    case 22: return titleBar(s, false);
    case 23: case 24: case 25: return titleButtons(s, index - 23);
    case 26: return strip(s, [](Canvas& c, int k, int x, int y) {
                 for (int d = 0; d < 3; ++d)
                     for (int e = 0; e <= d; ++e) {
                         // Lays six dots in a triangle towards the lower right, one diagonal per
                         // d. For d = 2 they land at (13, 6), (9, 10) and (5, 14), four pixels
                         // apart.
                         int px = x + 13 - 4 * e, py = y + 14 - 4 * (d - e);
                         c.fill(px, py, 2, 2, k ? RGBA{128, 128, 128, 255} : RGBA{184, 180, 162, 255});
                         c.set(px, py, kWhite);
                     }
             });
    case 27: return faces(s, kScroll, true);
    case 28: return single(s, [](Canvas& c) { arrowGlyph(c, 6, 5, 10, 1, {77, 97, 133, 255}); });
    case 29: return single(s, [](Canvas& c) { c.fill(0, 0, 7, 7, {220, 218, 205, 255}); c.roundOutline(0, 0, 7, 7, {157, 156, 153, 255}); c.fill(1, 1, 5, 1, {180, 178, 168, 255}); });
    case 30: case 31: return single(s, [&](Canvas& c) { buttonFace(c, 0, 0, 21, 55, index == 30 ? kScroll : kBase, false); });
    case 32: case 33: return strip(s, [&](Canvas& c, int k, int x, int y) {
                 // Frame 4 wraps round to the normal look and differs only in its green stripe,
                 // chosen below by k itself.
                 RGBA b = stateColor(RGBA{212, 208, 200, 255}, k % 4);
                 c.fill(x, y, 11, 21, index == 32 ? kBase : kClear);
                 buttonFace(c, x, y, 11, index == 32 ? 21 : 17, b, true);
                 if (index == 32)
                     for (int j = 0; j < 4; ++j) c.fill(x + j + 1, y + 17 + j, 9 - 2 * j, 1, darker(b, 0.35));
                 c.fill(x + 2, y + 3, 7, 2, k == 4 ? RGBA{33, 161, 33, 255} : RGBA{255, 200, 60, 255});
             });
    default: return Canvas(1, 1);
    }
}

// The logo of the desktop's corner: a ring with a sweeping bar beside it, in the theme's blues.
Canvas logo() {
    Canvas c(96, 40);
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            double d = std::hypot(i - 19.5, j - 19.5);
            // The ring is every pixel 12 to 18 away from the centre of the 40 by 40 area, shading
            // from active blue inside to inactive blue outside.
            if (d >= 12 && d <= 18) c.set(i, j, mix(kBlue, kBlueInactive, (d - 12) / 6));
            // A diagonal stroke up to five pixels wide, since i and j may differ by at most 2. It
            // is set after the ring and so covers it.
            if (i > 24 && j > 24 && i - j < 3 && j - i < 3) c.set(i, j, kBorder);
        }
    // Four bars, each 8 pixels shorter than the one above (44, 36, 28, 20), fading to alpha 40 on
    // the right. The logo therefore needs a format that keeps partial alpha.
    for (int l = 0; l < 4; ++l) c.hgradient(46, 8 + 7 * l, 44 - 8 * l, 4, kBlue, RGBA{0, 84, 227, 40});
    return c;
}

// ---- PNG output -------------------------------------------------------------------------------

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// Memory needs no flushing, but the function must exist: given a null one, libpng falls back to
// its default, which treats the io pointer as a FILE.
void flushBytes(png_structp) {}

// Appends the PNG to out without emptying it first, so callers pass an empty vector. After a false
// return out may hold part of an image and must not be used.
bool encode(const Canvas& c, FXSpriteFormat format, std::vector<unsigned char>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) return false;
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // Both structures are released and the caller sees a plain false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeBytes, flushBytes);
    int w = c.width(), h = c.height();
    bool palette = format == FXSpriteFormat::Palette || format == FXSpriteFormat::PaletteTransparent;
    bool transparent = format == FXSpriteFormat::PaletteTransparent;
    std::vector<std::vector<png_byte>> rows(h);
    std::vector<png_color> colors;
    std::vector<png_byte> alphas;
    if (palette) {
        // Exact colours; opaque palettes drop alpha, transparent ones keep full transparency only.
        std::map<uint32_t, int> index;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                RGBA p = c.get(x, y);
                bool clear = transparent ? p.a < 128 : false;
                // An opaque palette has no clear pixel: the rounded corners of the scroll bar's
                // buttons and thumbs take the trough's colour they stand on, not the black their
                // empty pixels hold.
                if (!transparent && p.a < 128) p = RGBA{243, 241, 236, 255};
                // Packs the colour into the low 24 bits; kBlue becomes 0xE35400. The clear entry
                // sets the top byte, so it cannot be confused with opaque black, whose key is 0.
                uint32_t key = clear ? 0xFF000000u : uint32_t(p.r | p.g << 8 | p.b << 16);
                if (!index.count(key)) {
                    // Pixels are one-byte indices, so a 257th colour has no number. The run ends
                    // here rather than merging colours; a gradient with many shades is what would
                    // reach this limit.
                    if (index.size() == 256) {
                        std::fprintf(stderr, "make_sprites: more than 256 colours in a palette sprite\n");
                        std::exit(1);
                    }
                    // The number is taken before index[key] adds the entry. It equals the position
                    // of the colour pushed next, which keeps index, colors and alphas in step.
                    int n = int(index.size());
                    index[key] = n;
                    colors.push_back(clear ? png_color{0, 0, 0}
                                           : png_color{png_byte(p.r), png_byte(p.g), png_byte(p.b)});
                    alphas.push_back(clear ? 0 : 255);
                }
                rows[y].push_back(png_byte(index[key]));
            }
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, colors.data(), int(colors.size()));
        if (transparent) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else {
        // Plain RGB drops alpha, so an untouched pixel comes out black there. The other
        // non-palette formats keep the fourth channel.
        bool alpha = format != FXSpriteFormat::RGB;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                RGBA p = c.get(x, y);
                rows[y].insert(rows[y].end(), {png_byte(p.r), png_byte(p.g), png_byte(p.b)});
                if (alpha) rows[y].push_back(png_byte(p.a));
            }
        png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    // libpng is given only pointers to the rows, so rows must keep its size and stay alive until
    // png_write_png has returned.
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result matters too, as buffered bytes may only reach the disk here.
    return std::fclose(f) == 0 && ok;
}

// The source of the compiled-in sprites: one byte array per sprite and the table of them.
std::string spriteSource(const char* dir) {
    std::string source = "// Made by tools/make_sprites: the image theme's compiled-in sprites.\n"
                         "#include \"toolkit/FXThemeSpriteTable.h\"\n\nnamespace {\n";
    // This text begins by closing the unnamed namespace that source opens, so the two strings form
    // valid C++ only when joined in this order.
    std::string table = "}  // namespace\n\nconst FXSpriteBytes FXThemeSpritePNG[FXThemeSpriteCount] = {\n";
    for (int i = 0; i < FXThemeSpriteCount; ++i) {
        if (i == FXThemeLogoSprite) {
            // The logo gets an empty entry instead of being left out; otherwise all later sprites
            // would move down one index.
            table += "    {nullptr, 0},\n";
            continue;
        }
        std::vector<unsigned char> png;
        if (!encode(sprite(i), FXThemeSpriteSpecs[i].format, png)) {
            std::fprintf(stderr, "make_sprites: cannot encode sprite %d\n", i);
            std::exit(1);
        }
        if (dir) writeFile(std::string(dir) + "/sprite_" + (i < 10 ? "0" : "") + std::to_string(i) + ".png", png);
        std::string name = "sprite" + std::to_string(i);
        source += "const unsigned char " + name + "[] = {";
        // Starts a new line before the first byte and after every 20th: k = 19 gets a comma only,
        // k = 20 a comma and a line break.
        for (size_t k = 0; k < png.size(); ++k) source += (k == 0 ? "\n    " : k % 20 ? "," : ",\n    ") + std::to_string(png[k]);
        source += "};\n";
        table += "    {" + name + ", sizeof " + name + "},\n";
    }
    return source + table + "};\n";
}

}  // namespace

// Returns 0 on success, 1 when the result could not be made or written, and 2 for wrong arguments.
// A sprite that fails to encode ends the process earlier, inside spriteSource, before the output
// file is opened.
int main(int argc, char** argv) {
    std::string what = argc >= 3 ? argv[1] : "";
    bool ok;
    if (what == "--source" && (argc == 3 || argc == 4)) {
        std::string source = spriteSource(argc == 4 ? argv[3] : nullptr);
        ok = writeFile(argv[2], std::vector<unsigned char>(source.begin(), source.end()));
    } else if (what == "--logo" && argc == 3) {
        std::vector<unsigned char> bytes;
        ok = encode(logo(), FXSpriteFormat::RGBA, bytes) && writeFile(argv[2], bytes);
    } else {
        std::fprintf(stderr, "usage: make_sprites --source OUT.cpp [PNG-DIR] | --logo OUT.png\n");
        return 2;
    }
    if (!ok) std::fprintf(stderr, "make_sprites: cannot write %s\n", argv[2]);
    return ok ? 0 : 1;
}
