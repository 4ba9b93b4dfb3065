// FXIcon: an image with two 1-bit masks made from its pixels when it is rendered: the shape (the
// pixels that are drawn) and the etch (the dark pixels, for a disabled-looking sunken copy). Masks
// have the icon's size, rows of (width + 7) / 8 bytes, bit 0 of each byte the leftmost pixel.
//
// Shape: with IMAGE_OPAQUE none; with IMAGE_ALPHA every pixel whose alpha is not 0; otherwise
// every pixel whose red, green and blue differ from the transparent colour's. Etch: every pixel
// whose red + green + blue is below 382, transparent or not. Icons with IMAGE_ALPHA are drawn by
// their alpha, the others through the shape mask.
#pragma once

#include "toolkit/FXImage.h"

class GrBitmap;

class FXIcon : public FXImage {
    FXDECLARE(FXIcon)
public:
    FXIcon(FXApp* a, FXuchar* pix = nullptr, FXColor clr = 0, FXuint opts = 0, FXint w = 1, FXint h = 1);
    ~FXIcon() override;

    FXColor getTransparentColor() const { return transparent; }
    void setTransparentColor(FXColor color) { transparent = color; }
    GrBitmap* getShapeMask() const { return shape; }
    GrBitmap* getEtchMask() const { return etch; }
    // The height of one picture: the height, or a third of it for a three-picture strip.
    FXint getFrameHeight() const;
    // The colour most corners share (alpha 255); light grey without pixels.
    FXColor guessTransparentColor() const;
    // Draws the given Gr image from now on (without masks); a created icon is destroyed first. The
    // Gr image then belongs to the icon.
    void adoptGrImage(GrImage* image);

    // Does nothing (without a message) while the display is closed.
    void create() override;
    void detach() override;
    void destroy() override;
    void render() override;
    void resize(FXint w, FXint h) override;

protected:
    FXIcon();
    FXbool makeMasks();

    GrBitmap* shape = nullptr;
    GrBitmap* etch = nullptr;
    FXColor transparent = 0;
};
