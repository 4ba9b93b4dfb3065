/*
 * Keeps a single array of theme pictures behind a count of its users. The acquire() that raises
 * the count from zero builds the array, and the release() that brings it back to zero frees it.
 * Images are made and handled only through a set of hooks, the caller's own or the toolkit's.
 */
#include "toolkit/FXThemeSprites.h"

#include "toolkit/fxutils.h"

namespace {

FXImage** sprites = nullptr;
int count = 0;
FXThemeSpriteHooks custom{};
bool useCustom = false;

const FXThemeSpriteHooks* hooks() {
    return useCustom ? &custom : fxThemeSpritePNGHooks();
}

void each(void (*FXThemeSpriteHooks::*which)(FXImage*)) {
    const FXThemeSpriteHooks* h = hooks();
    // Does nothing without an array, hooks or the wanted hook, and skips pictures that are null.
    if (!sprites || !h || !(h->*which)) return;
    for (int i = 0; i < FXThemeSpriteCount; ++i)
        if (sprites[i]) (h->*which)(sprites[i]);
}

}  // namespace

FXImage* const* FXThemeSprites::acquire(FXApp* app, FXSpriteBytes logoBytes) {
    if (count++ == 0) {
        sprites = new FXImage*[FXThemeSpriteCount]();
        const FXThemeSpriteHooks* h = hooks();
        for (int i = 0; i < FXThemeSpriteCount; ++i) {
            FXSpriteBytes bytes = i == FXThemeLogoSprite ? logoBytes : FXThemeSpritePNG[i];
            sprites[i] = h && h->make ? h->make(app, i, bytes, FXThemeSpriteSpecs[i].options) : nullptr;
        }
    }
    return sprites;
}

void FXThemeSprites::release() {
    if (count == 0) {
        fxwarning("FXThemeSprites::release: no theme holds the sprites.\n");
        return;
    }
    if (--count > 0) return;
    each(&FXThemeSpriteHooks::free);
    delete[] sprites;
    sprites = nullptr;
}

FXImage* const* FXThemeSprites::table() {
    return sprites;
}

int FXThemeSprites::users() {
    return count;
}

void FXThemeSprites::setHooks(const FXThemeSpriteHooks* h) {
    // Pictures have to be freed by the hooks that made them, so these cannot change while the
    // array is held.
    if (count > 0) {
        fxwarning("FXThemeSprites::setHooks: the sprites are in use.\n");
        return;
    }
    useCustom = h != nullptr;
    if (h) custom = *h;
}

void FXThemeSprites::create() {
    each(&FXThemeSpriteHooks::create);
}

void FXThemeSprites::destroy() {
    each(&FXThemeSpriteHooks::destroy);
}
