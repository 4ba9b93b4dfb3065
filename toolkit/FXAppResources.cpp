// The application's drawing resources: fonts, the wait cursor and the stock cursors, the
// application icon, images and the theme.
//
// The classes behind them belong to the drawing side of the toolkit; until they are here the
// application makes none of them, and these are the least bodies that let its callers go on.
#include "toolkit/FXApp.h"

#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

void FXApp::makeDrawingResources() {}

void FXApp::openDrawingResources() {
    theme_ = createTheme(FXint(videoWidth_), FXint(videoHeight_), FXint(videoDepth_));
}

void FXApp::createDrawingResources() {}

void FXApp::detachDrawingResources() {}

void FXApp::destroyDrawingResources() {}

void FXApp::deleteDrawingResources() {}

void FXApp::beginWaitCursor() {
    if (!displayOpen_) fxerror("%s::beginWaitCursor: should open display first.\n", getClassName());
    ++waitCount_;
}

void FXApp::endWaitCursor(FXbool all) {
    if (!displayOpen_) fxerror("%s::endWaitCursor: should open display first.\n", getClassName());
    if (all)
        waitCount_ = 0;
    else if (waitCount_ > 0)
        --waitCount_;
}

void FXApp::setWaitCursor(FXCursor* cursor) {
    if (!displayOpen_) fxerror("%s::setWaitCursor: should open display first.\n", getClassName());
    if (!cursor) fxerror("%s::setWaitCursor: NULL wait cursor.\n", getClassName());
    waitCursor_ = cursor;
}

FXImage* FXApp::createImage(const FXuchar*, FXuint, FXuint) {
    return nullptr;
}

FXIcon* FXApp::createIcon(const FXuchar*, FXuint, FXuint, FXColor) {
    return nullptr;
}

void FXApp::deleteImage(FXImage*) {}

FXTheme* FXApp::createTheme(FXint, FXint, FXint depth) {
    // The image theme goes with more than 8 bits per pixel.
    FXWindow::setThemedPainting(depth > 8);
    return nullptr;
}
