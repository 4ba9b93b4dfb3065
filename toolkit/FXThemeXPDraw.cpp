// The image theme's drawing through device contexts: the nine-part forms over a context and a
// sprite picture, the scroll bar and the desktop.
#include <algorithm>

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXNinePart.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXThemeXP.h"
#include "toolkit/FXThemeXPGeometry.h"

namespace {

// A sprite picture with its client pixels (RGBA, kept by the sprite hooks).
class ImageSprite : public FXNinePartSprite {
  public:
    explicit ImageSprite(const FXImage* image) : image_(image) {}
    const FXImage* image() const { return image_; }
    FXint width() const override { return image_->getWidth(); }
    FXint height() const override { return image_->getHeight(); }
    bool opaque() const override { return image_->getOptions() & IMAGE_OPAQUE; }
    FXColor colorOver(FXint x, FXint y, FXColor back) const override {
        const FXuchar* px = image_->getData();
        if (!px || !(image_->getOptions() & IMAGE_ALPHA)) return back;
        const FXuchar* p = px + (size_t(y) * width() + x) * 4;
        auto mix = [&](FXuint c, FXuint b) { return (c * p[3] + b * (255 - p[3]) + 127) / 255; };
        return FXRGB(mix(p[0], FXREDVAL(back)), mix(p[1], FXGREENVAL(back)), mix(p[2], FXBLUEVAL(back)));
    }

  private:
    const FXImage* image_;
};

class DCTarget : public FXNinePartTarget {
  public:
    explicit DCTarget(FXDCWindow& dc) : dc_(dc) {}
    FXColor readPixel(FXint x, FXint y) override { return dc_.readPixel(x, y); }
    FXColor getForeground() const override { return dc_.getForeground(); }
    void setForeground(FXColor color) override { dc_.setForeground(color); }
    FXColor getBackground() const override { return dc_.getBackground(); }
    void drawLine(FXint x1, FXint y1, FXint x2, FXint y2) override { dc_.drawLine(x1, y1, x2, y2); }
    void fillRectangle(FXint x, FXint y, FXint w, FXint h) override { dc_.fillRectangle(x, y, w, h); }
    void saveAndClearClip() override {
        saved_ = dc_.getRecordedClip();
        dc_.clearClipRectangle();
    }
    void restoreClip() override { dc_.setClipRectangle(saved_); }
    void copySprite(const FXNinePartSprite& sprite, FXint sx, FXint sy, FXint dx, FXint dy, FXint w, FXint h,
                    bool blend) override {
        if (w <= 0 || h <= 0) return;
        const FXImage* image = static_cast<const ImageSprite&>(sprite).image();
        FXRectangle r{fxclamp16(dx), fxclamp16(dy), fxclamp16(w), fxclamp16(h)};
        if (blend) {
            static const FXuchar over[4] = {1, 0, 0, 0};
            dc_.drawImageRectBlended(r, image, sx, sy, over);
        } else {
            dc_.drawImageRect(r, image, sx, sy);
        }
    }

  private:
    FXDCWindow& dc_;
    FXRectangle saved_{};
};

// Frame k of sprite i: its rectangle in the picture.
FXRectangle frameOf(int i, int k) {
    const FXSpriteSpec& s = FXThemeSpriteSpecs[i];
    bool sideBySide = s.frameWidth < s.width;
    return {FXshort(sideBySide ? k * s.frameWidth : 0), FXshort(sideBySide ? 0 : k * s.frameHeight),
            FXshort(s.frameWidth), FXshort(s.frameHeight)};
}

}  // namespace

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
    dc.drawImage(logo, lx, ly);
    // Around the logo.
    dc.fillRectangle(0, 0, W, std::max(0, ly));
    dc.fillRectangle(0, ly + lh, W, std::max(0, H - ly - lh));
    dc.fillRectangle(0, ly, std::max(0, lx), lh);
    dc.fillRectangle(lx + lw, ly, std::max(0, W - lx - lw), lh);
    return TRUE;
}
