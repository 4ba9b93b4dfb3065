/*
 * Shows a part of some larger content and moves it under the control of two scroll bars. posX and
 * posY hold the content's offset, the negated positions of the bars. layout sizes the bars and
 * sets their limits, and setPosition relies on those limits to keep a requested offset in range.
 * Bar messages go through followBar and the auto-scroll timer through setPosition, and both end in
 * moveContents, which shifts the pixels.
 */
#include "toolkit/FXScrollArea.h"

#include <cstdint>

#include "toolkit/FXApp.h"
#include "toolkit/FXScrollbar.h"

FXDEFMAP(FXScrollArea) FXScrollAreaMap[] = {
    FXMAPFUNC(SEL_MOUSEWHEEL, 0, FXScrollArea::onMouseWheel),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_HSCROLLED, FXScrollArea::onHScrollerCommand),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_VSCROLLED, FXScrollArea::onVScrollerCommand),
    FXMAPFUNC(SEL_CHANGED, FXWindow::ID_HSCROLLED, FXScrollArea::onHScrollerChanged),
    FXMAPFUNC(SEL_CHANGED, FXWindow::ID_VSCROLLED, FXScrollArea::onVScrollerChanged),
    FXMAPFUNC(SEL_TIMEOUT, FXWindow::ID_AUTOSCROLL, FXScrollArea::onAutoScroll),
};

FXIMPLEMENT(FXScrollArea, FXComposite, FXScrollAreaMap, ARRAYNUMBER(FXScrollAreaMap))

FXScrollArea::FXScrollArea() {
    flags |= FLAG_SHOWN;
}

// The bars start hidden, and layout decides which of them to show. They send their messages to
// this window, told apart by ID_HSCROLLED and ID_VSCROLLED.
FXScrollArea::FXScrollArea(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXComposite(p, opts, x, y, w, h) {
    flags |= FLAG_SHOWN;
    horizontal = new FXScrollbar(this, this, FXWindow::ID_HSCROLLED, SCROLLBAR_HORIZONTAL);
    horizontal->hide();
    vertical = new FXScrollbar(this, this, FXWindow::ID_VSCROLLED, SCROLLBAR_VERTICAL);
    vertical->hide();
    corner = new FXScrollCorner(this);
    corner->hide();
    backColor = app->getBackColor();
}

FXScrollArea::~FXScrollArea() {
    // A timeout left pending would later send its message to a deleted window.
    if (app && scrollTimer) app->removeTimeout(scrollTimer);
    // The bars and the corner are children: the composite deletes them.
    horizontal = vertical = nullptr;
    corner = nullptr;
}

FXint FXScrollArea::getViewportWidth() {
    return width;
}
FXint FXScrollArea::getViewportHeight() {
    return height;
}
FXint FXScrollArea::getContentWidth() {
    return 1;
}
FXint FXScrollArea::getContentHeight() {
    return 1;
}

FXint FXScrollArea::getDefaultWidth() {
    FXint w = getContentWidth();
    if ((options & HSCROLLING_OFF) == HSCROLLER_ALWAYS && horizontal) w += horizontal->getDefaultWidth();
    return w < 1 ? 1 : w;
}

FXint FXScrollArea::getDefaultHeight(FXint) {
    FXint h = getContentHeight();
    if ((options & VSCROLLING_OFF) == VSCROLLER_ALWAYS && vertical) h += vertical->getDefaultHeight();
    return h < 1 ? 1 : h;
}

// The new offset is stored before the pixels move, so drawing that follows from the scroll sees
// the new position. Going from posY 0 to -30 gives dy = -30, which moves the content up. Just the
// viewport is scrolled, which leaves the bars in place.
void FXScrollArea::moveContents(FXint x, FXint y) {
    FXint dx = x - posX, dy = y - posY;
    posX = x;
    posY = y;
    scroll(0, 0, viewportWidth, viewportHeight, dx, dy);
}

// The bars do the clamping: with a range of 500 and a page of 200, asking for y = -400 leaves the
// bar at 300, so the content goes to -300. This needs the range and page set by layout.
void FXScrollArea::setPosition(FXint x, FXint y) {
    horizontal->setPosition(-x);
    vertical->setPosition(-y);
    FXint nx = -horizontal->getPosition(), ny = -vertical->getPosition();
    if (nx != posX || ny != posY) moveContents(nx, ny);
}

// Takes just the scroller bits from style and keeps the other options; an unchanged style causes
// no new layout.
void FXScrollArea::setScrollStyle(FXuint style) {
    FXuint opts = (options & ~SCROLLERS_MASK) | (style & SCROLLERS_MASK);
    if (opts == options) return;
    options = opts;
    recalc();
}

void FXScrollArea::layout() {
    FXScrollAreaSizes in{getViewportWidth(), getViewportHeight(), getContentWidth(), getContentHeight()};
    // A bar that is switched off enters the calculation with thickness 0, so it takes no room from
    // the viewport.
    FXint hBar = (options & HSCROLLER_NEVER) ? 0 : horizontal->getDefaultHeight(0);
    FXint vBar = (options & VSCROLLER_NEVER) ? 0 : vertical->getDefaultWidth();
    FXScrollAreaBars bars = fxScrollAreaBars(options, in, hBar, vBar);
    const FXint sh = bars.horizontalHeight, sv = bars.verticalWidth;
    viewportWidth = bars.sizes.viewportWidth;
    viewportHeight = bars.sizes.viewportHeight;
    contentWidth = bars.sizes.contentWidth;
    contentHeight = FXint(bars.sizes.contentHeight);

    // The bars are sized before their range is set, so that the thumbs fit their new length.
    if (sh) horizontal->position(0, height - sh, width - sv, sh);
    if (sv) vertical->position(width - sv, 0, sv, height - sh);
    // Range and page come before the position, because the bar limits its position by both.
    horizontal->setRange(contentWidth);
    vertical->setRange(contentHeight);
    horizontal->setPage(viewportWidth);
    vertical->setPage(viewportHeight);
    horizontal->setPosition(-posX);
    vertical->setPosition(-posY);
    // Reading the positions back catches content that has shrunk: with posY at -300, a content
    // height of 250 and a viewport of 200, the bar stops at 50 and the content moves to -50.
    FXint nx = -horizontal->getPosition(), ny = -vertical->getPosition();
    if (nx != posX || ny != posY) moveContents(nx, ny);
    posX = nx;
    posY = ny;
    fxPlaceScrollBars(this, horizontal, vertical, corner, sh, sv);
    flags &= ~FLAG_DIRTY;
}

// Shows or hides the bars by their thickness, 0 meaning hidden. Shown ones are raised so that the
// area's other children cannot cover them. The corner appears just when both bars do.
void fxPlaceScrollBars(FXWindow* area, FXWindow* horizontal, FXWindow* vertical, FXWindow* corner, FXint sh,
                       FXint sv) {
    auto place = [](FXWindow* w, bool showIt) {
        if (!showIt) {
            w->hide();
            return;
        }
        w->show();
        w->raise();
    };
    place(horizontal, sh != 0);
    place(vertical, sv != 0);
    if (sh && sv) corner->position(area->getWidth() - sv, area->getHeight() - sh, sv, sh);
    place(corner, sh && sv);
}

// The bar passes its new position as a number inside the message pointer. The bar is already
// there, so the content alone has to follow, and an unchanged position causes no scroll.
long FXScrollArea::followBar(bool horizontalBar, void* ptr) {
    FXint p = FXint(reinterpret_cast<intptr_t>(ptr));
    if (horizontalBar) {
        if (p != -posX) moveContents(-p, posY);
    } else {
        if (p != -posY) moveContents(posX, -p);
    }
    flags &= ~FLAG_TIP;
    return 1;
}

long FXScrollArea::onHScrollerCommand(FXObject*, FXSelector, void* ptr) {
    return followBar(true, ptr);
}

long FXScrollArea::onVScrollerCommand(FXObject*, FXSelector, void* ptr) {
    return followBar(false, ptr);
}

long FXScrollArea::onHScrollerChanged(FXObject*, FXSelector, void* ptr) {
    // Without tracking, the content stays put while the thumb is dragged and moves when the bar
    // sends its SEL_COMMAND.
    if (options & SCROLLERS_DONT_TRACK) {
        flags &= ~FLAG_TIP;
        return 1;
    }
    return followBar(true, ptr);
}

long FXScrollArea::onVScrollerChanged(FXObject*, FXSelector, void* ptr) {
    if (options & SCROLLERS_DONT_TRACK) {
        flags &= ~FLAG_TIP;
        return 1;
    }
    return followBar(false, ptr);
}

long FXScrollArea::onMouseWheel(FXObject* sender, FXSelector sel, void* ptr) {
    // The wheel drives the vertical bar if it is shown, otherwise the horizontal one; with neither
    // shown, 0 reports the event as not handled.
    FXScrollbar* bar = vertical->shown() ? vertical : horizontal->shown() ? horizontal : nullptr;
    if (!bar) return 0;
    bar->handle(sender, sel, ptr);
    return 1;
}

// Starts the timer when the point is within 10 pixels of an edge, or beyond it, and the content
// can still move that way. In a viewport 200 wide that means x below 10 or from 190 up. Otherwise
// a running timer is stopped, so callers can pass each new mouse position.
FXbool FXScrollArea::startAutoScroll(FXint x, FXint y, FXbool onlyWhenInside) {
    flags &= ~FLAG_SCROLLINSIDE;
    if (onlyWhenInside) flags |= FLAG_SCROLLINSIDE;
    FXbool result = FALSE;
    auto canMove = [&](FXScrollbar* bar, FXint c, FXint viewport) {
        if (bar->getPage() >= bar->getRange()) return false;
        return (c < 10 && bar->getPosition() > 0) ||
               (c >= viewport - 10 && bar->getPosition() < bar->getRange() - bar->getPage());
    };
    if (canMove(horizontal, x, viewportWidth) || canMove(vertical, y, viewportHeight)) result = TRUE;
    if (onlyWhenInside && !(0 <= x && x < viewportWidth && 0 <= y && y < viewportHeight)) result = FALSE;
    if (result) {
        // A timer already running is kept; restarting it on every call would put off the scroll
        // for as long as the mouse moves.
        if (!scrollTimer || !app->hasTimeout(scrollTimer))
            scrollTimer = app->addTimeout(FXint(app->getScrollSpeed()), this, FXWindow::ID_AUTOSCROLL);
    } else {
        if (scrollTimer) app->removeTimeout(scrollTimer);
        scrollTimer = nullptr;
    }
    return result;
}

void FXScrollArea::stopAutoScroll() {
    if (scrollTimer) app->removeTimeout(scrollTimer);
    scrollTimer = nullptr;
    flags &= ~FLAG_SCROLLINSIDE;
}

long FXScrollArea::onAutoScroll(FXObject*, FXSelector sel, void*) {
    // The timeout has fired, so its handle is spent; it is cleared before the early return below
    // can leave it behind.
    scrollTimer = nullptr;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getCursorPosition(x, y, buttons);
    const bool inside = flags & FLAG_SCROLLINSIDE;
    if (inside && (x < 0 || y < 0 || x >= viewportWidth || y >= viewportHeight)) return 0;
    FXint dx = fxAutoScrollStep(x, viewportWidth, inside);
    FXint dy = fxAutoScrollStep(y, viewportHeight, inside);
    if (dx || dy) {
        FXint oldX = posX, oldY = posY;
        setPosition(posX + dx, posY + dy);
        // The timer is set again just when the position really changed, so scrolling ends by
        // itself once setPosition has reached the limit.
        if (posX != oldX || posY != oldY)
            scrollTimer = app->addTimeout(FXint(app->getScrollSpeed()), this, FXSELID(sel));
    }
    flags &= ~FLAG_TIP;
    return 0;
}
