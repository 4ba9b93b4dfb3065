// The application's drawing resources: the application icon and the theme. (Its fonts, wait
// cursor and stock cursors are made in FXAppDrawing.cpp, its images and icons in FXAppImages.cpp.)
//
// The classes behind them belong to the drawing side of the toolkit; until they are here the
// application makes none of them, and these are the least bodies that let its callers go on.
#include "toolkit/FXApp.h"

#include "toolkit/FXRootWindow.h"
#include "toolkit/FXTheme.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

void FXApp::openDrawingResources() {
    delete theme_;
    theme_ = createTheme(FXint(videoWidth_), FXint(videoHeight_), FXint(videoDepth_));
    applyThemeColors();
}

void FXApp::setTheme(FXTheme* theme) {
    if (!theme || theme == theme_) return;
    FXTheme* old = theme_;
    // Image themes share their sprites: the old one gives up its pictures in the graphics layer
    // before the new one makes them, and is deleted only afterwards, so that the sprite table it
    // shares with the new one stays alive in between.
    const bool created = rootWindow_ && rootWindow_->id();
    if (old && created) old->destroy();
    theme_ = theme;
    if (created) theme_->create();
    delete old;
    FXWindow::setThemedPainting(theme_->isThemed());
    applyThemeColors();
}

void FXApp::applyThemeColors() {
    if (theme_) {
        FXColor c;
        if (theme_->getColor(c = getBaseColor(), 0)) setBaseColor(c);
        if (theme_->getColor(c = getBorderColor(), 1)) setBorderColor(c);
        if (theme_->getColor(c = getHiliteColor(), 2)) setHiliteColor(c);
        if (theme_->getColor(c = getShadowColor(), 3)) setShadowColor(c);
        if (theme_->getColor(c = getForeColor(), 4)) setForeColor(c);
        if (theme_->getColor(c = getBackColor(), 5)) setBackColor(c);
        if (theme_->getColor(c = getSelforeColor(), 6)) setSelforeColor(c);
        if (theme_->getColor(c = getSelbackColor(), 7)) setSelbackColor(c);
    }
}

FXTheme* FXApp::createTheme(FXint, FXint, FXint depth) {
    // The image theme goes with more than 8 bits per pixel.
    FXWindow::setThemedPainting(depth > 8);
    return fxMakeTheme(this, depth);
}
