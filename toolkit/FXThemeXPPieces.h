// What the image theme's drawers share: a sprite picture and a device context seen by the nine-part
// drawing, and where frame k of a sprite lies in its picture. For the theme's own sources only.
#pragma once

#include "toolkit/FXDCWindow.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXNinePart.h"
#include "toolkit/FXThemeSpriteTable.h"

namespace fxthemexp {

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
        if (!px) return back;
        // The pixels' own layout decides, not the option word: a picture may keep four channels
        // under options that no longer name the alpha.
        const FXint channels = image_->getChannels();
        const FXuchar* p = px + (size_t(y) * width() + x) * size_t(channels);
        const FXuint alpha = channels == 4 ? p[3] : 255;
        auto mix = [&](FXuint c, FXuint b) { return (c * alpha + b * (255 - alpha) + 127) / 255; };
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
        } else if (image->getData() && image->getChannels() == 4) {
            // An opaque sprite's transparent pixels take the background, not the colour they hide.
            const FXColor fore = dc_.getForeground();
            fxCopySpriteOver(*this, sprite, sx, sy, dx, dy, w, h, dc_.getBackground());
            dc_.setForeground(fore);
        } else {
            dc_.drawImageRect(r, image, sx, sy);
        }
    }

  private:
    FXDCWindow& dc_;
    FXRectangle saved_{};
};

// Frame k of sprite i: its rectangle in the picture.
inline FXRectangle frameOf(int i, int k) {
    const FXSpriteSpec& s = FXThemeSpriteSpecs[i];
    bool sideBySide = s.frameWidth < s.width;
    return {FXshort(sideBySide ? k * s.frameWidth : 0), FXshort(sideBySide ? 0 : k * s.frameHeight),
            FXshort(s.frameWidth), FXshort(s.frameHeight)};
}


}  // namespace fxthemexp
