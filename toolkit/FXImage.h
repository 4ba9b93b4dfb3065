// FXImage: a picture held twice, as client pixels (3 or 4 bytes a pixel) that can be transformed and
// as a GrImage of the graphics layer, in the screen's pixel format, that device contexts draw. An
// image is also a drawable: a device context draws into it through the Gr image's drawing context.
//
// Construction keeps the description and any client pixels; create makes the Gr image and renders
// the pixels into it, and then frees an owned buffer unless IMAGE_KEEP asks to keep it. Transforms
// act on the client pixels and render again; on an image without pixels they only resize.
//
// Every position and rectangle given to an image is checked against it: getPixel and setPixel
// outside the picture (or on an image without pixels) read 0 and write nothing, and a crop
// rectangle outside the picture is a programming error.
#pragma once

#include "toolkit/FXDrawable.h"

class GrImage;

// Image options.
enum : FXuint {
    IMAGE_KEEP = 0x1,        // keep the client pixels after create
    IMAGE_OWNED = 0x2,       // the image frees its pixel buffer
    IMAGE_NEAREST = 0x4,     // handed to the Gr image: no dithering when it is drawn
    IMAGE_ALPHA = 0x8,       // 4 channels and a Gr image with an alpha plane
    IMAGE_OPAQUE = 0x10,     // handed to the Gr image: alpha blends over the background colour; icons
                             // get an empty shape mask
    IMAGE_ALPHACOLOR = 0x20, // keep the transparent colour given to the icon instead of the decoder's
    IMAGE_ALPHAGUESS = 0x100, // guess the icon's transparent colour from its corners after decoding
    ICON_STRIP3 = 0x200,     // three equal pictures stacked vertically: normal, shaded, sunken
    ICON_ADOPTED = 0x400,    // the icon draws a Gr image it adopted
};

class FXImage : public FXDrawable {
    FXDECLARE(FXImage)
public:
    // pix: width x height x channels bytes (4 channels with IMAGE_ALPHA, else 3), or null; with
    // IMAGE_OWNED and no pixels a zeroed buffer is made.
    FXImage(FXApp* a, FXuchar* pix = nullptr, FXuint opts = 0, FXint w = 1, FXint h = 1);
    ~FXImage() override;

    FXuchar* getData() const { return pixels; }
    FXuint getOptions() const { return options; }
    FXint getChannels() const { return channels; }
    GrImage* getGrImage() const { return static_cast<GrImage*>(xid); }
    // IMAGE_OWNED cannot be set or cleared here. Adding or removing IMAGE_ALPHA converts the pixels
    // between 3 and 4 channels.
    void setOptions(FXuint opts);

    // The colour at (x, y) (alpha 255 for 3 channels); 0 outside the picture or without pixels.
    FXColor getPixel(FXint x, FXint y) const;
    // Nothing outside the picture or without pixels.
    void setPixel(FXint x, FXint y, FXColor color);

    void create() override;
    void detach() override;
    void destroy() override;
    GrContext* getContext() override;
    void releaseContext(GrContext* context) override;

    // Sizes below 1 become 1. A created image gets a new Gr image of the new size; a pixel buffer is
    // replaced by an owned one whose contents are undefined. Nothing is rendered.
    void resize(FXint w, FXint h) override;
    virtual void restore();
    // Copies the client pixels into the Gr image (created images only).
    virtual void render();
    // Area-average resampling to w x h (sizes below 1 become 1).
    virtual void scale(FXint w, FXint h);
    virtual void mirror(FXbool horizontal, FXbool vertical);
    // 90 (a quarter turn counter-clockwise), 180 or 270; other multiples of 360 apart are the same,
    // any other angle is refused with a warning.
    virtual void rotate(FXint degrees);
    // Keeps the w x h block at (x, y) (sizes below 1 become 1); the block must lie inside.
    virtual void crop(FXint x, FXint y, FXint w, FXint h);

    virtual void savePixels(FXStream& store) const;
    virtual void loadPixels(FXStream& store);
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

protected:
    FXImage();
    // Frees an owned buffer and takes the given one (owned) in its place.
    void takePixels(FXuchar* pix);
    // Frees the client buffer when the image owns it and IMAGE_KEEP does not ask to keep it.
    void releasePixelsAfterCreate();
    // Makes the Gr image of the current size; FALSE when it cannot be made.
    FXbool makeGrImage();
    // Whether the block lies inside the picture.
    FXbool inside(FXint x, FXint y, FXint w, FXint h) const;

    FXuchar* pixels = nullptr;
    FXuint options = 0;
    FXint channels = 4;
};
