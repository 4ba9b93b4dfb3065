/*
 * Draws the themed faces and arrows pixel by pixel and keeps them for all arrow buttons to share.
 * A request for a face or an arrow goes through make, which builds both pictures of that direction
 * if they are not there yet. Buttons call acquire when created and release when destroyed; when
 * the count reaches zero the pictures are deleted, and a later request builds them anew.
 */
#include "toolkit/FXArrowButtonPictures.h"

#include "toolkit/FXImage.h"

namespace {

// Per state (normal, hot, pressed, disabled): outline, upper and lower face colours, glyph.
struct Look {
    FXColor outline, top, bottom, glyph;
};
// The row number is also the picture's place in a strip and the index that paintThemed computes,
// so a change of order has to be made in all three.
constexpr Look looks[4] = {
    {FXRGB(0x7F, 0x9D, 0xB9), FXRGB(0xF4, 0xF7, 0xFD), FXRGB(0xC3, 0xD3, 0xF5), FXRGB(0x4D, 0x61, 0x85)},
    {FXRGB(0x5F, 0x86, 0xC8), FXRGB(0xFD, 0xFF, 0xFF), FXRGB(0xB9, 0xDA, 0xFB), FXRGB(0x21, 0x3B, 0x73)},
    {FXRGB(0x4A, 0x6C, 0xAB), FXRGB(0x9E, 0xB7, 0xE8), FXRGB(0xD8, 0xE4, 0xFA), FXRGB(0x10, 0x25, 0x55)},
    {FXRGB(0xC0, 0xC8, 0xD0), FXRGB(0xF4, 0xF4, 0xF0), FXRGB(0xE6, 0xE6, 0xE0), FXRGB(0xA8, 0xA8, 0xA0)},
};

// Blends each channel in whole numbers, rounding down: k = 0 gives a and k = n gives b. From 244
// to 195 at k = 5 of 15 it is (244 * 10 + 195 * 5) / 15 = 227. It needs 0 <= k <= n and n above 0,
// as the arithmetic is unsigned.
FXColor mix(FXColor a, FXColor b, FXint k, FXint n) {
    auto ch = [&](FXuint x, FXuint y) { return (x * FXuint(n - k) + y * FXuint(k)) / FXuint(n); };
    return FXRGB(ch(FXREDVAL(a), FXREDVAL(b)), ch(FXGREENVAL(a), FXGREENVAL(b)), ch(FXBLUEVAL(a), FXBLUEVAL(b)));
}

// Starts with every pixel transparent, because makeFace and makeArrow set just the pixels they
// draw. The caller owns the image.
FXImage* newStrip(FXApp* app, FXint w, FXint h, FXuint opts) {
    auto* image = new FXImage(app, nullptr, IMAGE_OWNED | IMAGE_KEEP | opts, w, h);
    for (FXint y = 0; y < h; ++y)
        for (FXint x = 0; x < w; ++x) image->setPixel(x, y, FXRGBA(0, 0, 0, 0));
    return image;
}

// A face: a rounded outline with a vertical shade between two colours.
FXImage* makeFace(FXApp* app) {
    const FXint W = 15, H = 16;
    FXImage* image = newStrip(app, W, 4 * H, IMAGE_ALPHA | IMAGE_OPAQUE);
    for (FXint s = 0; s < 4; ++s) {
        const Look& l = looks[s];
        for (FXint y = 0; y < H; ++y) {
            for (FXint x = 0; x < W; ++x) {
                const bool corner = (x == 0 || x == W - 1) && (y == 0 || y == H - 1);
                if (corner) continue;  // transparent
                const bool edge = x == 0 || y == 0 || x == W - 1 || y == H - 1;
                // The edge rows take the outline, so the shade is used for y from 1 to 14 and
                // neither pure end colour appears.
                FXColor c = edge ? l.outline : mix(l.top, l.bottom, y, H - 1);
                image->setPixel(x, s * H + y, c | 0xFF000000u);
            }
        }
    }
    return image;
}

// A glyph: a filled triangle pointing the direction's way, in the middle of its picture.
FXImage* makeArrow(FXApp* app, FXArrowDirection d) {
    const bool across = d == ARROW_DIR_LEFT || d == ARROW_DIR_RIGHT;
    // The sizes must agree with arrowHeight in the header: 7 by 6 for up and down, 6 by 7 for left
    // and right.
    const FXint W = across ? 6 : 7, H = across ? 7 : 6;
    FXImage* image = newStrip(app, W, 4 * H, IMAGE_ALPHA);
    for (FXint s = 0; s < 4; ++s) {
        const FXColor c = looks[s].glyph | 0xFF000000u;
        // Rows of the triangle from its tip: 1, 3, 5, 7 pixels wide (7 pixels: the base).
        for (FXint k = 0; k < 4; ++k) {
            for (FXint t = -k; t <= k; ++t) {
                FXint x = 0, y = 0;
                switch (d) {
                    // The tip (k = 0) is at (3,1) and the base (k = 3) fills x from 0 to 6 in row
                    // 4. Down swaps tip and base within rows 1 to 4, and left and right do the
                    // same along x.
                    case ARROW_DIR_UP: x = 3 + t, y = 1 + k; break;
                    case ARROW_DIR_DOWN: x = 3 + t, y = 4 - k; break;
                    case ARROW_DIR_LEFT: x = 1 + k, y = 3 + t; break;
                    case ARROW_DIR_RIGHT: x = 4 - k, y = 3 + t; break;
                }
                if (x >= 0 && x < W && y >= 0 && y < H) image->setPixel(x, s * H + y, c);
            }
        }
    }
    return image;
}

} // namespace

FXArrowButtonPictures& fxArrowButtonPictures() {
    static FXArrowButtonPictures pictures;
    return pictures;
}

void FXArrowButtonPictures::release() {
    // The test keeps an extra release from taking the count below zero.
    if (count_ > 0) --count_;
    if (count_ > 0) return;
    for (int d = 0; d < 4; ++d) {
        delete faces_[d];
        delete arrows_[d];
        // Cleared so that make sees the direction as not built; directions never painted are null
        // already, and deleting null does nothing.
        faces_[d] = arrows_[d] = nullptr;
    }
}

void FXArrowButtonPictures::make(FXApp* app, FXArrowDirection d) {
    // The face stands for the pair, since both are made and deleted together.
    if (faces_[d]) return;
    faces_[d] = makeFace(app);
    arrows_[d] = makeArrow(app, d);
    faces_[d]->create();
    arrows_[d]->create();
}

// The picture stays owned here; the pointer is good until the release that brings the count to
// zero.
FXImage* FXArrowButtonPictures::face(FXApp* app, FXArrowDirection d) {
    make(app, d);
    return faces_[d];
}

FXImage* FXArrowButtonPictures::arrow(FXApp* app, FXArrowDirection d) {
    make(app, d);
    return arrows_[d];
}
