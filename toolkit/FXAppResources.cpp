// The application's drawing resources: the application icon, images and the theme. (Its fonts, wait
// cursor and stock cursors are made in FXAppDrawing.cpp.)
//
// The classes behind them belong to the drawing side of the toolkit; until they are here the
// application makes none of them, and these are the least bodies that let its callers go on.
#include "toolkit/FXApp.h"

#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

void FXApp::openDrawingResources() {
    theme_ = createTheme(FXint(videoWidth_), FXint(videoHeight_), FXint(videoDepth_));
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
