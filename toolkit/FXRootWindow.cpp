// The root window: the screen as a window.
#include "toolkit/FXRootWindow.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXVisual.h"
#include "toolkit/fxutils.h"

#include "gr/window.h"

FXIMPLEMENT(FXRootWindow, FXWindow, nullptr, 0)

FXRootWindow::FXRootWindow(FXApp* a, FXVisual* vis) : FXWindow(a, vis) {}

FXRootWindow::~FXRootWindow() {
    // Children unlink themselves as they go.
    while (first)
        delete first;
    // The record is the graphics layer's; the window's own destroy must not free it.
    if (GrWindow* root = getGrWindow()) {
        if (root->owner == this) root->owner = nullptr;
        xid = nullptr;
    }
}

void FXRootWindow::create() {
    if (xid) return;
    if (!visual) fxerror("%s::create: trying to create window without a visual.\n", getClassName());
    visual->create();
    GrWindow* root = GrRootWindow();
    xid = root;
    width = root->x1 - root->x0;
    height = root->y1 - root->y0;
    root->owner = this;
    for (FXWindow* child = first; child; child = child->getNext())
        child->create();
}

void FXRootWindow::detach() {
    if (visual) visual->detach();
    if (!xid) return;
    for (FXWindow* child = first; child; child = child->getNext())
        child->detach();
    xid = nullptr;
}

void FXRootWindow::destroy() {
    GrWindow* root = getGrWindow();
    if (!root) return;
    for (FXWindow* child = first; child; child = child->getNext())
        child->destroy();
    if (root->owner == this) root->owner = nullptr;
    xid = nullptr;
}

void FXRootWindow::resize(FXint, FXint) {}

void FXRootWindow::move(FXint, FXint) {}

void FXRootWindow::position(FXint, FXint, FXint, FXint) {}

void FXRootWindow::layout() {
    flags &= ~FLAG_DIRTY;
}

FXint FXRootWindow::getDefaultWidth() {
    GrWindow* root = GrRootWindow();
    return root->x1 - root->x0;
}

FXint FXRootWindow::getDefaultHeight(FXint) {
    GrWindow* root = GrRootWindow();
    return root->y1 - root->y0;
}

void FXRootWindow::recalc() {
    FXWindow::recalc();
    if (app) {
        app->setRefresher(this);
        app->refresh();
    }
    flags |= FLAG_DIRTY;
}
