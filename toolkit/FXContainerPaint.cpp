// Stand-in painting of the containers while the device contexts are not there: each paints as a
// plain window does. The frame drawers and the windowless children come with the contexts.
#include "toolkit/FXPacker.h"

void FXComposite::drawExposed(const FXRectangle& r, FXDCWindow* dc) {
    FXWindow::drawExposed(r, dc);
}

void FXPacker::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXWindow::paint(dc, r);
}
