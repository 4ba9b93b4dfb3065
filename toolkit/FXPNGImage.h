// PNG pictures as images and icons: the pixels come from PNG data (always 4 channels, RGBA), which
// the constructors decode from the caller's bytes. The data is untrusted and its length is given:
// the decoder never reads past it. When the data cannot be decoded the picture has no pixels and
// keeps its nominal size.
#pragma once

#include "toolkit/FXIcon.h"

#include <cstddef>

class FXPNGImage : public FXImage {
    FXDECLARE(FXPNGImage)
public:
    // The image has 4 channels; IMAGE_ALPHA is set afterwards only when opts holds it (without it the
    // Gr image has no alpha plane and the PNG's alpha is not used in drawing).
    FXPNGImage(FXApp* a, const void* png = nullptr, size_t size = 0, FXuint opts = 0, FXint w = 1, FXint h = 1);
    // As PNG, with light grey as the transparent colour.
    void savePixels(FXStream& store) const override;
    void loadPixels(FXStream& store) override;

protected:
    FXPNGImage();
};

class FXPNGIcon : public FXIcon {
    FXDECLARE(FXPNGIcon)
public:
    // Drawn by alpha (IMAGE_ALPHA is always added). The transparent colour becomes 0 (the decoder's
    // answer) unless IMAGE_ALPHACOLOR keeps the given one; IMAGE_ALPHAGUESS takes the corners' colour.
    FXPNGIcon(FXApp* a, const void* png = nullptr, size_t size = 0, FXColor clr = 0, FXuint opts = 0, FXint w = 1,
              FXint h = 1);
    void savePixels(FXStream& store) const override;
    void loadPixels(FXStream& store) override;

protected:
    FXPNGIcon();
};
