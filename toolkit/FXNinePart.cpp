/*
 * Draws a piece of a sprite at any size by keeping its corners unscaled and filling the rest with
 * single-colour lines and one rectangle. Both drawing functions take the corner size from corner()
 * and give up when it is too small. The first reads its edge colours back from corners it has just
 * painted, so its steps depend on their order; the second asks the sprite for them and can leave
 * parts out. Both restore the foreground colour.
 */
#include "toolkit/FXNinePart.h"

#include <algorithm>

namespace {

struct Corner {
    FXint cw, ch;
};

// Half the smallest of piece, sprite and destination, so opposite corners cannot overlap: a
// 32-pixel piece of a 32-pixel sprite drawn 10 wide gives min(16, 16, 5) = 5.
Corner corner(FXint w, FXint h, const FXNinePartSprite& sprite, FXint sw, FXint sh) {
    return {std::min({sw / 2, sprite.width() / 2, w / 2}), std::min({sh / 2, sprite.height() / 2, h / 2})};
}

}  // namespace

// The sprite's piece (sx, sy, w, h) at (dx, dy), each pixel laid over `back`: a corner's
// transparent pixels take the destination's background instead of showing the colour they hide.
// One line for each run of equal colours in a row.
void fxCopySpriteOver(FXNinePartTarget& dc, const FXNinePartSprite& sprite, FXint sx, FXint sy, FXint dx, FXint dy, FXint w,
              FXint h, FXColor back) {
    for (FXint r = 0; r < h; ++r) {
        const FXint py = std::clamp(sy + r, 0, sprite.height() - 1);
        for (FXint c = 0; c < w;) {
            const FXColor color = sprite.colorOver(std::clamp(sx + c, 0, sprite.width() - 1), py, back);
            FXint end = c + 1;
            while (end < w && sprite.colorOver(std::clamp(sx + end, 0, sprite.width() - 1), py, back) == color)
                ++end;
            // The foreground stays at the last run's colour; the caller has to restore it.
            dc.setForeground(color);
            dc.drawLine(dx + c, dy + r, dx + end - 1, dy + r);
            c = end;
        }
    }
}

void fxDrawStretchedImage(FXNinePartTarget& dc, FXint x, FXint y, FXint w, FXint h,
                          const FXNinePartSprite& sprite, FXint sx, FXint sy, FXint sw, FXint sh) {
    const auto [cw, ch] = corner(w, h, sprite, sw, sh);
    if (cw < 1 || ch < 1) return;
    const FXColor fore = dc.getForeground();
    // The edges are coloured from pixels just drawn, so a clip that held those back would spread
    // old destination contents instead.
    dc.saveAndClearClip();
    const bool blend = !sprite.opaque();

    // Top-left corner, then the left and top edges grown from its inner row and column.
    dc.copySprite(sprite, sx, sy, x, y, cw + 1, ch + 1, blend);
    // The corner was copied one pixel larger each way to supply this row and column. The lines run
    // one row into the bottom-left corner, which is copied later.
    for (FXint c = x + cw; c >= x; --c) {
        dc.setForeground(dc.readPixel(c, y + ch));
        dc.drawLine(c, y + ch + 1, c, y + h - ch);
    }
    for (FXint r = y + ch; r >= y; --r) {
        dc.setForeground(dc.readPixel(x + cw, r));
        dc.drawLine(x + cw + 1, r, x + w - cw, r);
    }
    dc.setForeground(fore);

    // Top-right and bottom-right corners, then the right and bottom edges.
    dc.copySprite(sprite, sx + sw - cw, sy, x + w - cw, y, cw, ch, blend);
    // The extra pixel now lies on the upper and left sides, where the right and bottom edges take
    // their colours.
    dc.copySprite(sprite, sx + sw - cw - 1, sy + sh - ch - 1, x + w - cw - 1, y + h - ch - 1, cw + 1, ch + 1, blend);
    for (FXint c = x + w - cw; c <= x + w - 1; ++c) {
        dc.setForeground(dc.readPixel(c, y + h - ch - 1));
        dc.drawLine(c, y + ch, c, y + h - ch - 1);
    }
    for (FXint r = y + h - ch; r <= y + h - 1; ++r) {
        dc.setForeground(dc.readPixel(x + w - cw - 1, r));
        dc.drawLine(x + cw, r, x + w - cw - 1, r);
    }
    dc.setForeground(fore);

    dc.copySprite(sprite, sx, sy + sh - ch, x, y + h - ch, cw, ch, blend);
    // The fill is what the corners leave: w = 20 with cw = 5 gives 10 columns from x + 5.
    dc.setForeground(dc.readPixel(x + cw, y + ch));
    dc.fillRectangle(x + cw, y + ch, w - 2 * cw, h - 2 * ch);
    dc.setForeground(fore);
    dc.restoreClip();
}

void fxDrawStretchedImageParts(FXNinePartTarget& dc, FXint x, FXint y, FXint w, FXint h,
                               const FXNinePartSprite& sprite, FXint sx, FXint sy, FXint sw, FXint sh,
                               FXuint parts) {
    const auto [cw, ch] = corner(w, h, sprite, sw, sh);
    if (cw < 2 || ch < 2) return;
    const FXColor fore = dc.getForeground();
    const FXColor back = dc.getBackground();
    auto color = [&](FXint px, FXint py) {
        // Pieces that reach past the sprite take its nearest pixel.
        px = std::clamp(px, 0, sprite.width() - 1);
        py = std::clamp(py, 0, sprite.height() - 1);
        return sprite.colorOver(px, py, back);
    };
    const FXint R = x + w, B = y + h;
    // Each corner is drawn by one side, and only if its neighbour is in the mask too: left draws
    // top-left, right bottom-right, top top-right and bottom bottom-left.
    if (parts & NINEPART_LEFT) {
        for (FXint c = x + cw, p = sx + cw; c >= x; --c, --p) {
            dc.setForeground(color(p, sy + ch));
            dc.drawLine(c, y + ch, c, B - ch);
        }
        if (parts & NINEPART_TOP) fxCopySpriteOver(dc, sprite, sx, sy, x, y, cw, ch, back);
    }
    if (parts & NINEPART_RIGHT) {
        for (FXint c = R - cw, p = sx + sw - cw; c <= R - 1; ++c, ++p) {
            dc.setForeground(color(p, sy + sh - ch));
            dc.drawLine(c, y + ch, c, B - ch);
        }
        // The lines above end on row B - ch, the corner's first row, so the corner has to follow
        // them.
        if (parts & NINEPART_BOTTOM) fxCopySpriteOver(dc, sprite, sx + sw - cw, sy + sh - ch, R - cw, B - ch, cw, ch, back);
    }
    if (parts & NINEPART_TOP) {
        for (FXint r = y + ch, p = sy + ch; r >= y; --r, --p) {
            dc.setForeground(color(sx + cw, p));
            dc.drawLine(x + cw, r, R - cw, r);
        }
        if (parts & NINEPART_RIGHT) fxCopySpriteOver(dc, sprite, sx + sw - cw, sy, R - cw, y, cw, ch, back);
    }
    if (parts & NINEPART_BOTTOM) {
        for (FXint r = B - ch, p = sy + sh - ch; r <= B - 1; ++r, ++p) {
            dc.setForeground(color(sx + sw - cw, p));
            // Column R - cw may already hold the bottom-right corner; it is repainted from the
            // same sprite pixels, so it keeps its colours.
            dc.drawLine(x + cw, r, R - cw, r);
        }
        if (parts & NINEPART_LEFT) fxCopySpriteOver(dc, sprite, sx, sy + sh - ch, x, B - ch, cw, ch, back);
    }
    if (parts & NINEPART_MIDDLE) {
        dc.setForeground(color(sx + cw, sy + ch));
        dc.fillRectangle(x + cw, y + ch, R - cw - (x + cw), B - ch - (y + ch));
    }
    dc.setForeground(fore);
}
