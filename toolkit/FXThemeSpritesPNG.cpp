// The toolkit's own sprite hooks: every sprite a PNG image decoded from the compiled-in bytes.
// The pictures keep their client pixels, which the partial nine-part drawing reads its colours
// from; the PNG's alpha is always kept, whatever the sprite's drawing options.
#include "toolkit/FXPNGImage.h"
#include "toolkit/FXThemeSprites.h"

namespace {

FXImage* make(FXApp* app, int, FXSpriteBytes bytes, FXuint options) {
    // A missing logo has no bytes: the image stays an empty 1 × 1 picture.
    return new FXPNGImage(app, bytes.data, bytes.size, options | IMAGE_ALPHA | IMAGE_KEEP, 1, 1);
}

void free(FXImage* image) {
    delete image;
}

void create(FXImage* image) {
    image->create();
}

void destroy(FXImage* image) {
    image->destroy();
}

const FXThemeSpriteHooks pngHooks{make, free, create, destroy};

}  // namespace

const FXThemeSpriteHooks* fxThemeSpritePNGHooks() {
    return &pngHooks;
}
