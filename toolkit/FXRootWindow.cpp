// The root window: the screen as a window, and the desktop that covers it.
#include "toolkit/FXRootWindow.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXTheme.h"
#include "toolkit/FXVisual.h"
#include "toolkit/fxutils.h"

#include "gr/window.h"

FXIMPLEMENT(FXRootWindow, FXComposite, nullptr, 0)

FXRootWindow::FXRootWindow(FXApp* a, FXVisual* vis) : FXComposite(a, vis) {
    // The desktop never scrolls: its content is always its own size.
    desktop = new FXRootMDIClient(this, HSCROLLING_OFF | VSCROLLING_OFF, 0, 0, 0, 0);
    a->setRootMDIClient(desktop);
    desktop->setBackColor(FXRootMDIClient::DESKTOP_COLOR);
}

FXRootWindow::~FXRootWindow() {
    // The record is the graphics layer's; no window's destroy may free it, so it is forgotten
    // before the composite deletes the children.
    if (GrWindow* root = getGrWindow()) {
        if (root->owner == this) root->owner = nullptr;
        xid = nullptr;
    }
    desktop = nullptr;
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
    if (desktop) desktop->resize(width, height);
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
    // The top-level windows' frames live in the desktop: it goes last.
    if (desktop) desktop->linkBefore(nullptr);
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

// ---------------------------------------------------------------------------------------------
// The desktop

FXIMPLEMENT(FXRootMDIClient, FXMDIClient, nullptr, 0)

FXRootMDIClient::FXRootMDIClient(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXMDIClient(p, opts, x, y, w, h) {}

FXRootMDIClient::~FXRootMDIClient() = default;

void FXRootMDIClient::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = app ? app->getTheme() : nullptr;
    if (theme && theme->drawDesktop(dc, this)) return;
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
}

// ---------------------------------------------------------------------------------------------
// The application's link to the desktop

FXRootMDIClient* FXApp::getRootMDIClient() const {
    return static_cast<FXRootMDIClient*>(rootMDIClient_);
}

void FXApp::setRootMDIClient(FXRootMDIClient* desktop) {
    rootMDIClient_ = desktop;
}
