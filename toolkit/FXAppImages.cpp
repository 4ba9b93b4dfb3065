// The application's image factory: the pictures it makes from PNG bytes, and their deletion.
#include "toolkit/FXApp.h"

#include "toolkit/FXPNGImage.h"

FXImage* FXApp::createImage(const FXuchar* png, FXuint size, FXuint opts) {
    return new FXPNGImage(this, png, size, opts, 1, 1);
}

FXIcon* FXApp::createIcon(const FXuchar* png, FXuint size, FXuint opts, FXColor transparent) {
    return new FXPNGIcon(this, png, size, transparent, opts, 1, 1);
}

void FXApp::deleteImage(FXImage* image) {
    if (!image) return;
    image->destroy();
    delete image;
}
