// Painting of exposed areas and the window's drawing resources (paint buffer, cursors).
//
// No window class of this system asks for double buffering, so exposures are painted straight
// into the window; the paint buffer stays empty and releasing it is all that is left of it.
#include "toolkit/FXWindow.h"

#include "toolkit/FXCursor.h"
#include "toolkit/FXDCWindow.h"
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
    if (dc) {
        dc->setClipRectangle(r);
        paintChosen(*dc, r);
        return;
    }
    FXDCWindow own(this);
    own.setClipRectangle(r);
    paintChosen(own, r);
}

void FXWindow::paint(FXDCWindow& dc, const FXRectangle& r) {
    // A window's own area never shows what was on the screen before it; a windowless one has no
    // area of its own and leaves its parent's face as it is.
    if (flags & FLAG_WINDOWLESS) return;
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
}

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

void FXWindow::createCursors() {
    if (defaultCursor) defaultCursor->create();
    if (dragCursor) dragCursor->create();
}

void FXWindow::saveCursors(FXStream& store) const {
    store.saveObject(defaultCursor);
    store.saveObject(dragCursor);
}

void FXWindow::loadCursors(FXStream& store) {
    // Only a cursor is taken as a cursor: any other object in its place leaves none.
    FXObject* cursor = nullptr;
    store.loadObject(cursor);
    defaultCursor = dynamic_cast<FXCursor*>(cursor);
    cursor = nullptr;
    store.loadObject(cursor);
    dragCursor = dynamic_cast<FXCursor*>(cursor);
}
