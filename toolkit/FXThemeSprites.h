// The image theme's sprite table: one set of decoded pictures per process, shared by every image
// theme. The first theme made builds it, each theme holds one reference, and the last theme
// deleted frees it, so making and deleting themes never decodes twice or frees twice.
#pragma once

#include "toolkit/FXThemeSpriteTable.h"
#include "toolkit/fxdefs.h"

class FXApp;
class FXImage;

// How one sprite becomes an image and is freed again. The toolkit's own hooks make PNG images
// from the compiled-in bytes; tests count calls with hooks of their own.
struct FXThemeSpriteHooks {
    // bytes is empty (data null) for a logo that could not be read: the image is then an empty
    // 1 × 1 picture.
    FXImage* (*make)(FXApp* app, int index, FXSpriteBytes bytes, FXuint options);
    void (*free)(FXImage* image);
    // Make and free the picture in the graphics layer (the theme's create and destroy).
    void (*create)(FXImage* image);
    void (*destroy)(FXImage* image);
};

// The toolkit's own hooks: PNG images from the compiled-in bytes. Null while the toolkit is built
// without them; an image theme then holds an empty table and draws from no picture.
const FXThemeSpriteHooks* fxThemeSpritePNGHooks();

class FXThemeSprites {
  public:
    // Takes a reference; the first one builds every sprite (the logo from logoBytes).
    static FXImage* const* acquire(FXApp* app, FXSpriteBytes logoBytes);
    // Drops a reference; the last one frees every sprite and the table.
    static void release();
    // The table while any theme holds it, else null.
    static FXImage* const* table();
    static int users();
    // Replaces the hooks (while no theme holds the table); null restores the toolkit's own.
    static void setHooks(const FXThemeSpriteHooks* hooks);
    // Every sprite's picture made or freed in the graphics layer.
    static void create();
    static void destroy();
};
