// The image theme's drawing through device contexts: the nine-part forms over a context and a
// sprite picture, the scroll bar and the desktop.
#include <algorithm>

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXThemeXP.h"
#include "toolkit/FXThemeXPGeometry.h"
#include "toolkit/FXThemeXPPieces.h"

using namespace fxthemexp;

void FXThemeXP::drawStretchedImage(FXDCWindow& dc, FXint x, FXint y, FXint w, FXint h, const FXImage* image,
                                   FXint sx, FXint sy, FXint sw, FXint sh) {
    if (!image) return;
    DCTarget target(dc);
    fxDrawStretchedImage(target, x, y, w, h, ImageSprite(image), sx, sy, sw, sh);
}

void FXThemeXP::drawStretchedImageParts(FXDCWindow& dc, FXint x, FXint y, FXint w, FXint h, const FXImage* image,
                                        FXint sx, FXint sy, FXint sw, FXint sh, FXuint parts) {
    if (!image) return;
    DCTarget target(dc);
    fxDrawStretchedImageParts(target, x, y, w, h, ImageSprite(image), sx, sy, sw, sh, parts);
}

FXbool FXThemeXP::drawScrollbar(FXDC& dc, FXScrollbar* bar, FXuchar mode, FXint thumbSize, FXint thumbPos) {
    const FXint w = bar->getWidth(), h = bar->getHeight();
    if (w < 1 || h < 1) return TRUE;
    for (int i : {9, 10, 11, 12, 13, 14, 15, 16})
        if (!sprites[i] || !sprites[i]->id()) return FALSE;  // no pictures: the classic look
    // Drawn off screen and copied in one piece, so the bar never shows half-drawn.
    FXImage picture(app, nullptr, IMAGE_OWNED, w, h);
    picture.create();
    {
        FXDCWindow pdc(&picture);
        pdc.setForeground(bar->getBackColor());
        pdc.fillRectangle(0, 0, w, h);
        pdc.setBackground(bar->getBackColor());
        DCTarget target(pdc);
        const bool hot = bar->underCursor() || (bar->getParent() && (bar->getParent()->getFlags() & FLAG_ACTIVE));
        const bool horizontal = bar->getScrollbarStyle() & SCROLLBAR_HORIZONTAL;
        for (const FXThemePiece& piece :
             fxThemeXPScrollbarPieces(horizontal, w, h, mode, thumbSize, thumbPos, bar->isEnabled(), hot)) {
            ImageSprite sprite(sprites[piece.sprite]);
            FXRectangle f = frameOf(piece.sprite, piece.frame);
            const FXRectangle& d = piece.dest;
            if (piece.stretched)
                fxDrawStretchedImageParts(target, d.x, d.y, d.w, d.h, sprite, f.x, f.y, f.w, f.h, NINEPART_ALL);
            else
                target.copySprite(sprite, f.x + piece.srcX, f.y + piece.srcY, d.x, d.y, d.w, d.h, !sprite.opaque());
        }
    }
    dc.drawImage(&picture, 0, 0);
    return TRUE;
}

FXbool FXThemeXP::drawDesktop(FXDC& dc, FXWindow* desktop) {
    const FXImage* logo = sprites[FXThemeLogoSprite];
    const FXint W = desktop->getWidth(), H = desktop->getHeight();
    dc.setBackground(desktop->getBackColor());
    dc.setForeground(desktop->getBackColor());
    if (!logo || !logo->id() || logo->getWidth() <= 1) {
        // No logo: the desktop is its back colour.
        dc.fillRectangle(0, 0, W, H);
        return TRUE;
    }
    const FXint lw = logo->getWidth(), lh = logo->getHeight(), lx = W - lw - 10, ly = H - lh - 10;
    // The logo is blended: under it goes the desktop colour, not what an earlier paint left
    // there, or every repaint of that corner would darken it.
    dc.fillRectangle(lx, ly, lw, lh);
    dc.drawImage(logo, lx, ly);
    // Around the logo.
    dc.fillRectangle(0, 0, W, std::max(0, ly));
    dc.fillRectangle(0, ly + lh, W, std::max(0, H - ly - lh));
    dc.fillRectangle(0, ly, std::max(0, lx), lh);
    dc.fillRectangle(lx + lw, ly, std::max(0, W - lx - lw), lh);
    return TRUE;
}
