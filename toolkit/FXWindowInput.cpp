// The window's side of input: focus, default and initial widgets, enabling, grabs and cursors, hot
// keys, the GUI-update handler and coordinates.
//
// These are the least bodies that keep the window tree usable; event dispatch replaces them.
#include "toolkit/FXWindow.h"

#include "toolkit/FXApp.h"
#include "toolkit/fxutils.h"

void FXWindow::setFocus() {
    flags |= FLAG_HELP;
}

void FXWindow::killFocus() {
    flags &= ~FLAG_HELP;
}

void FXWindow::setDefault(FXbool enable) {
    if (enable)
        flags |= FLAG_DEFAULT;
    else
        flags &= ~FLAG_DEFAULT;
}

void FXWindow::setInitial(FXbool enable) {
    if (enable)
        flags |= FLAG_INITIAL;
    else
        flags &= ~FLAG_INITIAL;
}

FXWindow* FXWindow::findDefault(FXWindow*) {
    return nullptr;
}

FXWindow* FXWindow::findInitial(FXWindow*) {
    return nullptr;
}

FXbool FXWindow::underCursor() const {
    return app && app->getCursorWindow() == this;
}

FXWindow* FXWindow::findActiveChild() const {
    for (FXWindow* child = first; child; child = child->next)
        if (child->flags & FLAG_ACTIVE) return child;
    return nullptr;
}

void FXWindow::enable() {
    flags |= FLAG_ENABLED;
}

void FXWindow::disable() {
    killFocus();
    flags &= ~FLAG_ENABLED;
}

void FXWindow::setDefaultCursor(FXCursor* cur) {
    defaultCursor = cur;
}

void FXWindow::setDragCursor(FXCursor* cur) {
    dragCursor = cur;
}

void FXWindow::grab() {
    if (app) app->setMouseGrabWindow(this);
}

void FXWindow::ungrab() {
    if (app) app->setMouseGrabWindow(nullptr);
}

FXbool FXWindow::grabbed() const {
    return app && app->getMouseGrabWindow() == this;
}

void FXWindow::grabKeyboard() {
    if (app && xid) app->setKeyboardGrabWindow(this);
}

void FXWindow::ungrabKeyboard() {
    if (app && xid) app->setKeyboardGrabWindow(nullptr);
}

FXbool FXWindow::grabbedKeyboard() const {
    return app && app->getKeyboardGrabWindow() == this;
}

void FXWindow::addHotKey(FXHotKey) {}

void FXWindow::remHotKey(FXHotKey) {}

void FXWindow::forceRefresh() {
    handle(this, FXSEL(SEL_UPDATE, 0), nullptr);
    for (FXWindow* child = first; child; child = child->next)
        child->forceRefresh();
}

void FXWindow::translateCoordinatesFrom(FXint& tox, FXint& toy, const FXWindow* from, FXint fromx,
                                        FXint fromy) const {
    if (!from) fxerror("%s::translateCoordinatesFrom: from-window is NULL.\n", getClassName());
    tox = fromx;
    toy = fromy;
    for (const FXWindow* w = from; w; w = w->parent) {
        tox += w->xpos;
        toy += w->ypos;
    }
    for (const FXWindow* w = this; w; w = w->parent) {
        tox -= w->xpos;
        toy -= w->ypos;
    }
}

void FXWindow::translateCoordinatesTo(FXint& tox, FXint& toy, const FXWindow* to, FXint fromx,
                                      FXint fromy) const {
    if (!to) fxerror("%s::translateCoordinatesTo: to-window is NULL.\n", getClassName());
    to->translateCoordinatesFrom(tox, toy, this, fromx, fromy);
}

FXbool FXWindow::getCursorPosition(FXint&, FXint&, FXuint&) const {
    return FALSE;
}

void FXWindow::setDropEnabled(FXbool enable) {
    if (enable)
        flags |= FLAG_DROPTARGET;
    else
        flags &= ~FLAG_DROPTARGET;
}

long FXWindow::onUpdate(FXObject*, FXSelector, void*) {
    if (width > 1 && height > 0 && (flags & FLAG_DIRTY)) layout();
    if (!(flags & FLAG_UPDATE)) return 1;
    return target ? target->handle(this, FXSEL(SEL_UPDATE, message), nullptr) : 0;
}

long FXWindow::onEnter(FXObject*, FXSelector, void*) {
    return 1;
}

long FXWindow::onLeave(FXObject*, FXSelector, void*) {
    return 1;
}

long FXWindow::onFocusIn(FXObject*, FXSelector, void*) {
    flags |= FLAG_FOCUSED;
    return 1;
}

long FXWindow::onFocusOut(FXObject*, FXSelector, void*) {
    flags &= ~FLAG_FOCUSED;
    return 1;
}

long FXWindow::onFocusSelf(FXObject*, FXSelector, void*) {
    return 0;
}

long FXWindow::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    return isEnabled() ? (notify(SEL_LEFTBUTTONPRESS, ptr) ? 1 : 0) : 0;
}

long FXWindow::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    return isEnabled() ? (notify(SEL_LEFTBUTTONRELEASE, ptr) ? 1 : 0) : 0;
}

long FXWindow::onMiddleBtnPress(FXObject*, FXSelector, void* ptr) {
    return isEnabled() ? (notify(SEL_MIDDLEBUTTONPRESS, ptr) ? 1 : 0) : 0;
}

long FXWindow::onMiddleBtnRelease(FXObject*, FXSelector, void* ptr) {
    return isEnabled() ? (notify(SEL_MIDDLEBUTTONRELEASE, ptr) ? 1 : 0) : 0;
}

long FXWindow::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
    return isEnabled() ? (notify(SEL_RIGHTBUTTONPRESS, ptr) ? 1 : 0) : 0;
}

long FXWindow::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
    return isEnabled() ? (notify(SEL_RIGHTBUTTONRELEASE, ptr) ? 1 : 0) : 0;
}
