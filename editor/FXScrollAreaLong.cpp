/*
 * Scrolls content by keeping its origin as an offset from the viewport, 0 or negative, while the
 * bars hold the same distances as positive numbers. A move starts either in setPosition, which
 * lets the bars clamp it, or in a bar's message, which arrives in follow; both end in
 * moveContents, which stores the new origin. layout has to give the bars their range and page
 * before they can clamp a position properly. Auto-scroll is a one-shot timer that moves through
 * setPosition and is set again while the content still moves.
 */
#include "editor/FXScrollAreaLong.h"

#include <climits>

#include "editor/FXScrollbarLong.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXScrollArea.h"
#include "toolkit/FXScrollbar.h"

FXDEFMAP(FXScrollAreaLong) FXScrollAreaLongMap[] = {
    FXMAPFUNC(SEL_MOUSEWHEEL, 0, FXScrollAreaLong::onMouseWheel),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_HSCROLLED, FXScrollAreaLong::onHScrollerCommand),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_VSCROLLED, FXScrollAreaLong::onVScrollerCommand),
    FXMAPFUNC(SEL_CHANGED, FXWindow::ID_HSCROLLED, FXScrollAreaLong::onHScrollerChanged),
    FXMAPFUNC(SEL_CHANGED, FXWindow::ID_VSCROLLED, FXScrollAreaLong::onVScrollerChanged),
    FXMAPFUNC(SEL_TIMEOUT, FXWindow::ID_AUTOSCROLL, FXScrollAreaLong::onAutoScroll),
};

FXIMPLEMENT(FXScrollAreaLong, FXComposite, FXScrollAreaLongMap, ARRAYNUMBER(FXScrollAreaLongMap))

FXScrollAreaLong::FXScrollAreaLong() {
    flags |= FLAG_SHOWN;
}

FXScrollAreaLong::FXScrollAreaLong(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXComposite(p, opts, x, y, w, h) {
    flags |= FLAG_SHOWN;
    horizontal = new FXScrollbarLong(this, this, FXWindow::ID_HSCROLLED, SCROLLBAR_HORIZONTAL);
    vertical = new FXScrollbarLong(this, this, FXWindow::ID_VSCROLLED, SCROLLBAR_VERTICAL);
    corner = new FXScrollCorner(this);
    for (FXWindow* w : {static_cast<FXWindow*>(horizontal), static_cast<FXWindow*>(vertical),
                        static_cast<FXWindow*>(corner)})
        w->hide();
    backColor = app->getBackColor();
}

FXScrollAreaLong::~FXScrollAreaLong() {
    // Without this a timeout could still be sent to the destroyed area. The bars are child
    // windows; here their pointers are only cleared.
    if (app && scrollTimer) app->removeTimeout(scrollTimer);
    horizontal = vertical = nullptr;
    corner = nullptr;
}

FXint FXScrollAreaLong::getViewportWidth() {
    return width;
}
FXint FXScrollAreaLong::getViewportHeight() {
    return height;
}
FXint FXScrollAreaLong::getContentWidth() {
    return 1;
}
FXlong FXScrollAreaLong::getContentHeight() {
    return 1;
}

FXint FXScrollAreaLong::getDefaultWidth() {
    FXint w = (options & HSCROLLING_OFF) == HSCROLLING_OFF ? getContentWidth() : 0;
    if (!(options & VSCROLLER_NEVER)) w += vertical->getDefaultWidth();
    if (!(options & HSCROLLER_NEVER)) w += horizontal->getDefaultWidth();
    return w < 1 ? 1 : w;
}

FXint FXScrollAreaLong::getDefaultHeight(FXint) {
    // A content height beyond 32 bits is no default size: it counts when scrolling is off only.
    FXint h = (options & VSCROLLING_OFF) == VSCROLLING_OFF ? FXint(getContentHeight()) : 0;
    if (!(options & HSCROLLER_NEVER)) h += horizontal->getDefaultHeight();
    if (!(options & VSCROLLER_NEVER)) h += vertical->getDefaultHeight();
    return h < 1 ? 1 : h;
}

void FXScrollAreaLong::moveContents(FXint x, FXlong y) {
    const FXint dx = x - posX;
    // The window scroll only repaints: a move farther than the viewport is one viewport's worth.
    const FXlong dy64 = y - posY;
    // With a height of 600, a jump from 0 to -5,000,000,000 becomes -600, which fits FXint; the
    // full distance would not.
    const FXint dy = dy64 > height ? height : dy64 < -height ? -height : FXint(dy64);
    // Stored before scroll is called, so that a repaint finds the new origin.
    posX = x;
    posY = y;
    scroll(0, 0, viewportWidth, viewportHeight, dx, dy);
}

void FXScrollAreaLong::setPosition(FXint x, FXlong y) {
    // The bars do the clamping and the result is read back from them: with a range of 1000 and a
    // page of 100, y = -950 goes in as 950, is held at 900 and comes back as -900. x is widened
    // first because the lowest FXint has no negation.
    horizontal->setPosition(-FXlong(x));
    // The most negative position has no negation; it means "as far as it goes" all the same.
    vertical->setPosition(y == LLONG_MIN ? LLONG_MAX : -y);
    const FXint nx = FXint(-horizontal->getPosition());
    const FXlong ny = -vertical->getPosition();
    if (nx != posX || ny != posY) moveContents(nx, ny);
}

void FXScrollAreaLong::setScrollStyle(FXuint style) {
    FXuint opts = (options & ~SCROLLERS_MASK) | (style & SCROLLERS_MASK);
    if (opts == options) return;
    options = opts;
    recalc();
}

void FXScrollAreaLong::layout() {
    FXScrollAreaSizes in{getViewportWidth(), getViewportHeight(), getContentWidth(), getContentHeight()};
    const FXint hBar = (options & HSCROLLER_NEVER) ? 0 : horizontal->getDefaultHeight(0);
    const FXint vBar = (options & VSCROLLER_NEVER) ? 0 : vertical->getDefaultWidth();
    const FXScrollAreaBars bars = fxScrollAreaBars(options, in, hBar, vBar);
    const FXint sh = bars.horizontalHeight, sv = bars.verticalWidth;
    viewportWidth = bars.sizes.viewportWidth;
    viewportHeight = bars.sizes.viewportHeight;
    contentWidth = bars.sizes.contentWidth;
    contentHeight = bars.sizes.contentHeight;

    // Sized first, so that the thumbs fit the bars' new length.
    if (sh) horizontal->position(0, height - sh, width - sv, sh);
    if (sv) vertical->position(width - sv, 0, sv, height - sh);
    horizontal->setRange(contentWidth);
    vertical->setRange(contentHeight);
    horizontal->setPage(viewportWidth);
    vertical->setPage(viewportHeight);
    // Clamps the old position anew, now that range and page are set: at -900 in content 1000 high,
    // a viewport grown from 100 to 400 moves it to -600.
    setPosition(posX, posY);
    fxPlaceScrollBars(this, horizontal, vertical, corner, sh, sv);
    flags &= ~FLAG_DIRTY;
}

long FXScrollAreaLong::follow(bool horizontalBar, void* ptr) {
    if (ptr) {
        // ptr must point to an FXlong, as FXScrollbarLong sends it. When a message repeats the
        // position already shown, the comparisons below spare the repaint.
        const FXlong p = *static_cast<FXlong*>(ptr);
        if (horizontalBar && p != -FXlong(posX)) moveContents(FXint(-p), posY);
        if (!horizontalBar && p != -posY) moveContents(posX, -p);
    }
    flags &= ~FLAG_TIP;
    return 1;
}

long FXScrollAreaLong::onHScrollerCommand(FXObject*, FXSelector, void* ptr) {
    return follow(true, ptr);
}

long FXScrollAreaLong::onVScrollerCommand(FXObject*, FXSelector, void* ptr) {
    return follow(false, ptr);
}

long FXScrollAreaLong::onHScrollerChanged(FXObject*, FXSelector, void* ptr) {
    // With SCROLLERS_DONT_TRACK the content stays put during a drag and moves on the SEL_COMMAND
    // that ends it.
    if (!(options & SCROLLERS_DONT_TRACK)) return follow(true, ptr);
    flags &= ~FLAG_TIP;
    return 1;
}

long FXScrollAreaLong::onVScrollerChanged(FXObject*, FXSelector, void* ptr) {
    if (!(options & SCROLLERS_DONT_TRACK)) return follow(false, ptr);
    flags &= ~FLAG_TIP;
    return 1;
}

long FXScrollAreaLong::onMouseWheel(FXObject* sender, FXSelector sel, void* ptr) {
    return vertical->handle(sender, sel, ptr);
}

namespace {

// Whether the bar can still move toward an edge the pointer is near.
bool can_move(const FXScrollbarLong* bar, FXint c, FXint viewport) {
    if (bar->getPage() >= bar->getRange()) return false;
    // Ten pixels at either end count as near: 0 to 9, and 190 up in a viewport of 200. A pointer
    // beyond the edge counts too.
    return (c <= 9 && bar->getPosition() > 0) ||
           (c >= viewport - 10 && bar->getPosition() < bar->getRange() - bar->getPage());
}

} // namespace

FXbool FXScrollAreaLong::startAutoScroll(FXint x, FXint y, FXbool onlyWhenInside) {
    flags &= ~FLAG_SCROLLINSIDE;
    if (onlyWhenInside) flags |= FLAG_SCROLLINSIDE;
    bool can = can_move(horizontal, x, viewportWidth) || can_move(vertical, y, viewportHeight);
    if (onlyWhenInside && !(0 <= x && x < viewportWidth && 0 <= y && y < viewportHeight)) can = false;
    if (!can) {
        stopAutoScroll();
        // stopAutoScroll has just cleared the flag; it is set again so that it matches the last
        // request even though no timer runs.
        if (onlyWhenInside) flags |= FLAG_SCROLLINSIDE;
        return FALSE;
    }
    // A timer already running is left alone: calls repeated with each mouse move would otherwise
    // keep putting the timeout off.
    if (!scrollTimer || !app->hasTimeout(scrollTimer))
        scrollTimer = app->addTimeout(FXint(app->getScrollSpeed()), this, FXWindow::ID_AUTOSCROLL);
    return TRUE;
}

void FXScrollAreaLong::stopAutoScroll() {
    if (scrollTimer) app->removeTimeout(scrollTimer);
    scrollTimer = nullptr;
    flags &= ~FLAG_SCROLLINSIDE;
}

long FXScrollAreaLong::onAutoScroll(FXObject*, FXSelector sel, void*) {
    scrollTimer = nullptr;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getCursorPosition(x, y, buttons);
    const bool inside = flags & FLAG_SCROLLINSIDE;
    if (inside && (x < 0 || y < 0 || x >= viewportWidth || y >= viewportHeight)) return 0;
    const FXint dx = fxAutoScrollStep(x, viewportWidth, inside);
    const FXint dy = fxAutoScrollStep(y, viewportHeight, inside);
    const FXint oldX = posX;
    const FXlong oldY = posY;
    if (dx || dy) setPosition(posX + dx, posY + dy);
    // Goes on only while the content moved. At the end of the content, or with both steps 0, the
    // timer is not set again and startAutoScroll has to be called anew.
    if (posX != oldX || posY != oldY)
        scrollTimer = app->addTimeout(FXint(app->getScrollSpeed()), this, FXSELID(sel));
    flags &= ~FLAG_TIP;
    return 0;
}
