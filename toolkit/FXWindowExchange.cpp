// The window side of the selection, the clipboard and drag and drop. The application's exchange
// keeps the owners, the offered types and the drag's state; these operations check the window's
// side of each call and hand it on.
#include "toolkit/FXApp.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

#include "gr/window.h"

const FXWString FXWindow::dragTypeDelete(u"DELETE");
const FXWString FXWindow::dragTypeText(u"text/plain");
const FXWString FXWindow::dragTypeColor(u"application/x-color");
const FXWString FXWindow::dragTypeUriList(u"text/uri-list");

namespace {

// Every operation that would talk to the display, or send data on the window's behalf, needs the
// window to exist there.
void require_created(const FXWindow* window, const char* operation) {
    if (!window->isCreated())
        fxerror("%s::%s: window has not yet been created.\n", window->getClassName(), operation);
}

// Ownership can only be taken by a window that exists on the display, offering something.
FXbool acquire_exchange(FXWindow* window, FXDNDOrigin origin, const FXDragType* types, FXuint count,
                        const char* operation) {
    if (!window->isCreated()) return FALSE;
    if (!types || !count)
        fxerror("%s::%s: should have at least one type to select.\n", window->getClassName(), operation);
    return window->getApp()->getExchange().acquire(origin, window, types, count);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Selection and clipboard

FXbool FXWindow::acquireSelection(const FXDragType* types, FXuint count) {
    return acquire_exchange(this, FROM_SELECTION, types, count, "acquireSelection");
}

FXbool FXWindow::releaseSelection() {
    return isCreated() && app->getExchange().release(FROM_SELECTION, this);
}

FXbool FXWindow::hasSelection() const {
    return app && app->getExchange().ownerOf(FROM_SELECTION) == this;
}

FXbool FXWindow::acquireClipboard(const FXDragType* types, FXuint count) {
    return acquire_exchange(this, FROM_CLIPBOARD, types, count, "acquireClipboard");
}

FXbool FXWindow::releaseClipboard() {
    return isCreated() && app->getExchange().release(FROM_CLIPBOARD, this);
}

FXbool FXWindow::hasClipboard() const {
    return app && app->getExchange().ownerOf(FROM_CLIPBOARD) == this;
}

// ---------------------------------------------------------------------------------------------
// Data

FXbool FXWindow::setDNDData(FXDNDOrigin origin, FXDragType, FXuchar* data, FXuint size) {
    require_created(this, "setDNDData");
    app->getExchange().setData(origin, data, size);
    fxfree(&data);
    return TRUE;
}

FXbool FXWindow::setDNDData(FXDNDOrigin origin, FXDragType, const FXWString& text) {
    require_created(this, "setDNDData");
    app->getExchange().setText(origin, text);
    return TRUE;
}

FXbool FXWindow::getDNDData(FXDNDOrigin origin, FXDragType type, FXuchar*& data, FXuint& size) {
    require_created(this, "getDNDData");
    return app->getExchange().getData(origin, type, data, size);
}

FXbool FXWindow::getDNDData(FXDNDOrigin origin, FXDragType type, FXWString& text) {
    require_created(this, "getDNDData");
    return app->getExchange().getText(origin, type, text);
}

FXbool FXWindow::inquireDNDTypes(FXDNDOrigin origin, FXDragType*& types, FXuint& count) const {
    types = nullptr;
    count = 0;
    return app && app->getExchange().inquireTypes(origin, types, count);
}

FXbool FXWindow::offeredDNDType(FXDNDOrigin origin, FXDragType type) const {
    require_created(this, "offeredDNDType");
    return app->getExchange().offered(origin, type);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

FXbool FXWindow::isDragging() const {
    return app && app->getExchange().ownerOf(FROM_DRAGNDROP) == this;
}

FXbool FXWindow::isDropTarget() const {
    return app && app->getExchange().getDropWindow() == this;
}

void FXWindow::setDragRectangle(FXint x, FXint y, FXint w, FXint h, FXbool) {
    require_created(this, "setDragRectangle");
    const GrWindow* window = getGrWindow();
    // Kept in the 16 bits the display's coordinates have, clamped rather than wrapped.
    app->getExchange().setDragRectangle(fxclamp16(FXlong(x) + window->x0), fxclamp16(FXlong(y) + window->y0),
                                        fxclamp16(w), fxclamp16(h));
}

void FXWindow::clearDragRectangle() {
    require_created(this, "clearDragRectangle");
    app->getExchange().clearDragRectangle();
}

void FXWindow::acceptDrop(FXDragAction action) {
    app->getExchange().acceptDrop(action);
}

FXDragAction FXWindow::inquireDNDAction() const {
    return app->getExchange().inquireAction();
}

FXDragAction FXWindow::didAccept() const {
    return app->getExchange().acceptedAction();
}

FXbool FXWindow::beginDrag(const FXDragType* types, FXuint count) {
    require_created(this, "beginDrag");
    if (isDragging()) return FALSE;
    if (!types || !count) fxerror("%s::beginDrag: should have at least one type to drag.\n", getClassName());
    return app->getExchange().beginDrag(this, types, count);
}

FXbool FXWindow::handleDrag(FXint x, FXint y, FXDragAction action) {
    require_created(this, "handleDrag");
    if (action < DRAG_COPY || action > DRAG_PRIVATE)
        fxerror("%s::handleDrag: illegal drag action.\n", getClassName());
    if (!isDragging()) return FALSE;
    FXDropSite site;
    if (GrWindow* under = GrWindowAtPoint(x, y, false)) {
        site.displayWindow = under;
        site.window = app->findWindowWithId(under);
        site.x = under->x0;
        site.y = under->y0;
    }
    return app->getExchange().handleDrag(this, getGrWindow(), x, y, action, site);
}

FXbool FXWindow::endDrag(FXbool drop) {
    require_created(this, "endDrag");
    return app->getExchange().endDrag(this, getGrWindow(), drop);
}

void FXWindow::dropExchange() {
    if (!app) return;
    if (isCreated()) {
        releaseSelection();
        releaseClipboard();
        if (isDragging()) endDrag(FALSE);
    }
    // Whatever is left (a drop target, an owner that was never created) is forgotten silently.
    app->getExchange().forget(this);
}
