/*
 * Runs a resize drag whose state is FLAG_PRESSED: a press records the shell's size and the
 * pointer's distance from its far edges, motion turns positions into outline sizes, and release
 * applies the size at its own position. The outline is drawn and erased by the same XOR call,
 * which reads oldw and oldh, so these may change only while no outline is showing. Interrupted
 * drags end in abandonDrag, which does nothing when no drag runs.
 */
#include "toolkit/FXDragCorner.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/FXTopWindow.h"

#include <algorithm>

FXDEFMAP(FXDragCorner) FXDragCornerMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXDragCorner::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXDragCorner::onLeftBtnRelease),
    FXMAPFUNC(SEL_MOTION, 0, FXDragCorner::onMotion),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXDragCorner::onUngrabbed),
};
FXIMPLEMENT(FXDragCorner, FXWindow, FXDragCornerMap, ARRAYNUMBER(FXDragCornerMap))

FXDragCorner::FXDragCorner() {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
}

FXDragCorner::FXDragCorner(FXComposite* p) : FXWindow(p, LAYOUT_RIGHT | LAYOUT_BOTTOM, 0, 0, 0, 0) {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
    FXApp* a = getApp();
    defaultCursor = a->getDefaultCursor(DEF_DRAGTL_CURSOR);
    dragCursor = a->getDefaultCursor(DEF_DRAGTL_CURSOR);
    backColor = a->getBaseColor();
    hiliteColor = a->getHiliteColor();
    shadowColor = a->getShadowColor();
}

FXDragCorner::~FXDragCorner() {
    abandonDrag();
}

FXint FXDragCorner::getDefaultWidth() {
    return 17;
}

FXint FXDragCorner::getDefaultHeight(FXint) {
    return 17;
}

void FXDragCorner::setHiliteColor(FXColor clr) {
    hiliteColor = clr;
    update();
}

void FXDragCorner::setShadowColor(FXColor clr) {
    shadowColor = clr;
    update();
}

FXbool FXDragCorner::isDragging() const {
    return (flags & FLAG_PRESSED) != 0;
}

void FXDragCorner::save(FXStream& store) const {
    FXWindow::save(store);
    store << hiliteColor << shadowColor;
}

void FXDragCorner::load(FXStream& store) {
    FXWindow::load(store);
    // Reads in the order save writes: highlight, then shadow, after the base data.
    store >> hiliteColor >> shadowColor;
}

void FXDragCorner::hide() {
    abandonDrag();
    FXWindow::hide();
}

void FXDragCorner::destroy() {
    // Runs first, so that the outline is erased and the grab released while the window still
    // exists.
    abandonDrag();
    FXWindow::destroy();
}

void FXDragCorner::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = getApp()->getTheme();
    if (theme && theme->drawDragCorner(dc, this)) return;
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    const FXint W = width, H = height;
    dc.setForeground(shadowColor);
    dc.drawLine(W - 2, H - 1, W, H - 3);
    dc.drawLine(W - 8, H - 1, W, H - 9);
    dc.drawLine(W - 14, H - 1, W, H - 15);
    dc.setForeground(hiliteColor);
    dc.drawLine(W - 5, H - 1, W, H - 6);
    dc.drawLine(W - 11, H - 1, W, H - 12);
    dc.drawLine(W - 17, H - 1, W, H - 18);
}

// ------------------------------------------------------------------------------------- dragging

FXWindow* FXDragCorner::resizableShell() const {
    auto* top = dynamic_cast<FXTopWindow*>(getShell());
    // The cast also gives null for a null shell. onLeftBtnPress relies on a non-null result being
    // an FXTopWindow.
    if (!top || top->isMaximized()) return nullptr;
    return top;
}

void FXDragCorner::invertOutline() {
    FXWindow* shell = getShell();
    FXWindow* root = getRoot();
    if (!shell || !root || !root->id()) return;
    FXint sx = 0, sy = 0;
    shell->translateCoordinatesTo(sx, sy, root, 0, 0);
    FXDCWindow dc(root);
    dc.clipChildren(FALSE);
    dc.setFunction(BLT_SRC_XOR_DST);
    dc.setForeground(FXRGBA(255, 255, 255, 255));
    dc.setBackground(FXRGBA(0, 0, 0, 255));
    dc.drawFocusRectangle(sx, sy, oldw, oldh);
}

// Gives the position unclamped; onMotion and onLeftBtnRelease apply the minimum themselves.
void FXDragCorner::pointerInShell(const void* ptr, FXint& px, FXint& py) const {
    const auto* event = static_cast<const FXEvent*>(ptr);
    translateCoordinatesTo(px, py, getShell(), event->win_x, event->win_y);
}

void FXDragCorner::abandonDrag() {
    if (!(flags & FLAG_PRESSED)) return;
    // Cleared before ungrab, so that a nested call finds no drag and cannot invert the outline
    // again.
    flags &= ~FLAG_PRESSED;
    invertOutline();
    if (grabbed()) ungrab();
}

long FXDragCorner::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    FXWindow* shell = resizableShell();
    if (!shell || (flags & FLAG_PRESSED)) return 1;
    FXint px = 0, py = 0;
    pointerInShell(ptr, px, py);
    grab();
    oldw = shell->getWidth();
    oldh = shell->getHeight();
    // With a shell 400 wide and the pointer at 395, xoff is 5. A minimum width of 100 makes
    // minPointerX 95, so a pointer at 50 is held at 95 and the width becomes 5 + 95 = 100.
    xoff = oldw - px;
    yoff = oldh - py;
    invertOutline();
    flags |= FLAG_PRESSED;
    auto* top = static_cast<FXTopWindow*>(shell);
    minPointerX = top->getMinWidth() - xoff;
    minPointerY = top->getMinHeight() - yoff;
    return 1;
}

long FXDragCorner::onMotion(FXObject*, FXSelector, void* ptr) {
    if (!(flags & FLAG_PRESSED)) return 0;
    FXint px = 0, py = 0;
    pointerInShell(ptr, px, py);
    px = std::max(px, minPointerX);
    py = std::max(py, minPointerY);
    // Erases the old outline, so it has to run before oldw and oldh change.
    invertOutline();
    oldw = xoff + px;
    oldh = yoff + py;
    invertOutline();
    return 1;
}

long FXDragCorner::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!(flags & FLAG_PRESSED)) return 0;
    ungrab();
    FXint px = 0, py = 0;
    pointerInShell(ptr, px, py);
    px = std::max(px, minPointerX);
    py = std::max(py, minPointerY);
    // Comes before the resize: once pixels under the outline are repainted, a second XOR would
    // leave marks.
    invertOutline();
    flags &= ~FLAG_PRESSED;
    if (FXWindow* shell = getShell()) shell->resize(xoff + px, yoff + py);
    return 1;
}

long FXDragCorner::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onUngrabbed(sender, sel, ptr);
    abandonDrag();
    return 1;
}
