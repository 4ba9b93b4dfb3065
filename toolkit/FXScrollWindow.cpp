/*
 * Scrolls a single child by moving that child's window, looking it up in the child list each time
 * instead of storing a pointer. The child's default size is reported as the content size; after
 * the base layout has run, the child is placed at the current offset. Focus is offered to the
 * child first, and page keys that the base handler did not take become vertical scrolling.
 */
#include "toolkit/FXScrollWindow.h"

#include "toolkit/FXScrollbar.h"

namespace {

constexpr FXuint KEY_Page_Up = 0xFF55, KEY_Page_Down = 0xFF56, KEY_KP_Page_Up = 0xFF9A, KEY_KP_Page_Down = 0xFF9B;

bool pageKey(FXuint code, bool& up) {
    up = code == KEY_Page_Up || code == KEY_KP_Page_Up;
    return up || code == KEY_Page_Down || code == KEY_KP_Page_Down;
}

}  // namespace

FXDEFMAP(FXScrollWindow) FXScrollWindowMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, FXScrollWindow::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXScrollWindow::onKeyRelease),
    FXMAPFUNC(SEL_FOCUS_SELF, 0, FXScrollWindow::onFocusSelf),
};

FXIMPLEMENT(FXScrollWindow, FXScrollArea, FXScrollWindowMap, ARRAYNUMBER(FXScrollWindowMap))

FXScrollWindow::FXScrollWindow() = default;

FXScrollWindow::FXScrollWindow(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXScrollArea(p, opts, x, y, w, h) {}

FXWindow* FXScrollWindow::contentWindow() const {
    // Relies on the corner being the last of the area's own children, so the content must come
    // right after it.
    return corner ? corner->getNext() : nullptr;
}

FXint FXScrollWindow::getDefaultWidth() {
    FXWindow* content = contentWindow();
    return content ? content->getDefaultWidth() : 1;
}

FXint FXScrollWindow::getDefaultHeight(FXint w) {
    FXWindow* content = contentWindow();
    return content ? content->getDefaultHeight(w) : 1;
}

FXint FXScrollWindow::getContentWidth() {
    FXWindow* content = contentWindow();
    return content ? content->getDefaultWidth() : 1;
}

FXint FXScrollWindow::getContentHeight() {
    FXWindow* content = contentWindow();
    // The height is asked for at the content's default width, not at the width of the viewport.
    return content ? content->getDefaultHeight(getContentWidth()) : 1;
}

void FXScrollWindow::moveContents(FXint x, FXint y) {
    if (FXWindow* content = contentWindow()) content->move(x, y);
    posX = x;
    posY = y;
}

void FXScrollWindow::layout() {
    FXScrollArea::layout();
    if (FXWindow* content = contentWindow()) {
        content->position(posX, posY, contentWidth, contentHeight);
        // Below the bars and the corner.
        content->lower();
    }
    flags &= ~FLAG_DIRTY;
}

long FXScrollWindow::onFocusSelf(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow* content = contentWindow();
    if (content && content->isEnabled() && content->canFocus()) {
        content->handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
        return 1;
    }
    // A composite that cannot take the focus itself may still accept it for its children; the
    // scroll window tries only when it declines.
    if (content && content->isComposite() && content->handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr)) return 1;
    return FXWindow::onFocusSelf(sender, sel, ptr);
}

long FXScrollWindow::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXComposite::onKeyPress(sender, sel, ptr)) return 1;
    bool up = false;
    if (!pageKey(static_cast<FXEvent*>(ptr)->code, up)) return 0;
    // posY is 0 or negative, so paging up adds: from -300 with a page of 200, up asks for -100 and
    // down for -500.
    setPosition(posX, up ? posY + vertical->getPage() : posY - vertical->getPage());
    return 1;
}

long FXScrollWindow::onKeyRelease(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXComposite::onKeyRelease(sender, sel, ptr)) return 1;
    bool up = false;
    // The release is claimed as well, to pair with the press handled above.
    return pageKey(static_cast<FXEvent*>(ptr)->code, up) ? 1 : 0;
}
