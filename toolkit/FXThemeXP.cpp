/*
 * Ties each theme object to the shared sprite table, acquired on construction and released on
 * destruction, and answers colour and size queries from fixed data that needs no created picture.
 */
#include "toolkit/FXThemeXP.h"

#include "toolkit/FXThemeSprites.h"
#include "toolkit/FXThemeXPGeometry.h"

namespace {
FXImage* const noSprites[FXThemeSpriteCount] = {};
}

FXThemeXP::FXThemeXP(FXApp* a, FXSpriteBytes logo) : app(a) {
    FXImage* const* table = FXThemeSprites::acquire(a, logo);
    // An all-null table stands in when none is returned, so drawing code can index it and test
    // just the entry.
    sprites = table ? table : noSprites;
}

FXThemeXP::~FXThemeXP() {
    FXThemeSprites::release();
}

void FXThemeXP::create() {
    FXThemeSprites::create();
}

void FXThemeXP::destroy() {
    FXThemeSprites::destroy();
}

FXbool FXThemeXP::getColor(FXColor& out, FXuint index) {
    return fxThemeXPColor(index, out);
}

FXbool FXThemeXP::getCheckBoxSize(FXint& out, FXbool check) {
    out = FXThemeSpriteSpecs[check ? 8 : 7].width;
    return TRUE;
}

FXbool FXThemeXP::getScrollArrowSize(FXint& out) {
    out = FXThemeSpriteSpecs[10].width;
    return TRUE;
}

FXTheme* fxMakeTheme(FXApp* app, FXint bitsPerPixel) {
    if (bitsPerPixel < 9) return new FXTheme;
    return new FXThemeXP(app, fxThemeLogoBytes());
}
