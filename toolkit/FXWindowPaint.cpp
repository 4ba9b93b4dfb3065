// Painting of exposed areas and the window's drawing resources (paint buffer, cursors).
//
// The device contexts, images and cursors are built by the drawing side of the toolkit; until they
// are here, these bodies do the least that keeps the window tree working: an exposure with a device
// context given goes to the chosen paint operation, and there is no paint buffer.
#include "toolkit/FXWindow.h"

#include "toolkit/FXStream.h"

namespace {
FXbool themed_painting = FALSE;
} // namespace

void FXWindow::setThemedPainting(FXbool themed) {
    themed_painting = themed;
}

FXbool FXWindow::themedPainting() {
    return themed_painting;
}

void FXWindow::paintChosen(FXDCWindow& dc, const FXRectangle& r) {
    if (themed_painting)
        paintThemed(dc, r);
    else
        paint(dc, r);
}

void FXWindow::drawExposed(const FXRectangle& r, FXDCWindow* dc) {
    if (dc) paintChosen(*dc, r);
}

void FXWindow::paint(FXDCWindow&, const FXRectangle&) {}

void FXWindow::paintThemed(FXDCWindow& dc, const FXRectangle& r) {
    paint(dc, r);
}

void FXWindow::releasePaintBuffer() {
    freePaintBuffer();
    if ((flags & FLAG_WINDOWLESS) && parent) parent->releasePaintBuffer();
}

void FXWindow::freePaintBuffer() {
    paintDC = nullptr;
    paintImage = nullptr;
}

void FXWindow::createCursors() {}

void FXWindow::saveCursors(FXStream& store) const {
    store.saveObject(nullptr);
    store.saveObject(nullptr);
}

void FXWindow::loadCursors(FXStream& store) {
    // Without a cursor class nothing but null can have been saved here.
    FXObject* cursor = nullptr;
    store.loadObject(cursor);
    store.loadObject(cursor);
    defaultCursor = dragCursor = nullptr;
}
