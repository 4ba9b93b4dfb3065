// The image theme's two ways of drawing a sprite piece at any size without scaling it: the corners
// are copied and the edges and the middle are drawn as lines and one fill in single colours.
//
// Both run over a small destination interface, which the theme's device-context adapter
// implements; the arithmetic is the same whatever draws the pixels.
#pragma once

#include "toolkit/fxdefs.h"

// The sprite being drawn.
class FXNinePartSprite {
  public:
    virtual ~FXNinePartSprite() = default;
    virtual FXint width() const = 0;
    virtual FXint height() const = 0;
    // Opaque sprites are copied without blending.
    virtual bool opaque() const = 0;
    // The sprite's pixel (x, y) laid over the colour `back` (its transparent pixels take it).
    virtual FXColor colorOver(FXint x, FXint y, FXColor back) const = 0;
};

// Where it is drawn.
class FXNinePartTarget {
  public:
    virtual ~FXNinePartTarget() = default;
    virtual FXColor readPixel(FXint x, FXint y) = 0;
    virtual FXColor getForeground() const = 0;
    virtual void setForeground(FXColor color) = 0;
    virtual FXColor getBackground() const = 0;
    // Both end points included.
    virtual void drawLine(FXint x1, FXint y1, FXint x2, FXint y2) = 0;
    virtual void fillRectangle(FXint x, FXint y, FXint w, FXint h) = 0;
    // Remembers the clip rectangle and draws unclipped until restoreClip.
    virtual void saveAndClearClip() = 0;
    virtual void restoreClip() = 0;
    // Copies the sprite's piece (sx, sy, w, h) to (dx, dy): blended over the destination, or laid
    // over the destination's background colour.
    virtual void copySprite(const FXNinePartSprite& sprite, FXint sx, FXint sy, FXint dx, FXint dy,
                            FXint w, FXint h, bool blend) = 0;
};

// Parts of the partial form.
enum : FXuint {
    NINEPART_LEFT = 1,
    NINEPART_TOP = 2,
    NINEPART_RIGHT = 4,
    NINEPART_BOTTOM = 8,
    NINEPART_MIDDLE = 16,
    NINEPART_ALL = 31,
};

// The sprite's piece (sx, sy, w, h) copied to (dx, dy) with each pixel laid over `back`: its
// transparent pixels take that colour instead of showing the colour they hide.
void fxCopySpriteOver(FXNinePartTarget& dc, const FXNinePartSprite& sprite, FXint sx, FXint sy, FXint dx, FXint dy,
                      FXint w, FXint h, FXColor back);

// Blended form: corners are copied, edges and middle extend colours read back from the
// destination. Nothing is drawn when a corner would be less than a pixel.
void fxDrawStretchedImage(FXNinePartTarget& dc, FXint x, FXint y, FXint w, FXint h,
                          const FXNinePartSprite& sprite, FXint sx, FXint sy, FXint sw, FXint sh);

// Partial form: only the parts in the mask, colours taken from the sprite itself over the
// destination's background. Nothing is drawn when a corner would be less than 2 pixels.
void fxDrawStretchedImageParts(FXNinePartTarget& dc, FXint x, FXint y, FXint w, FXint h,
                               const FXNinePartSprite& sprite, FXint sx, FXint sy, FXint sw, FXint sh,
                               FXuint parts);
