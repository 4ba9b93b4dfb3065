// The MDI client: the active child, the bounds and layout of the children, stepping, tiling,
// cascading, closing by document and the window-menu entries.
#include "toolkit/FXMDIClient.h"

#include <algorithm>
#include <cmath>

#include "toolkit/FXApp.h"
#include "toolkit/FXMDIChild.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXStream.h"

// Messages with no entry here, such as SEL_COMMAND for ID_MDI_CLOSE, ID_MDI_MINIMIZE,
// ID_MDI_RESTORE and ID_MDI_MAXIMIZE, end in onDefault and so reach the active child. The two
// FXMAPFUNCS ranges send ten ids to one handler, which works out the child from the id.
FXDEFMAP(FXMDIClient) FXMDIClientMap[] = {
    FXMAPFUNC(SEL_CHANGED, 0, FXMDIClient::onChanged),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_NEXT, FXMDIClient::onUpdNext),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_PREVIOUS, FXMDIClient::onUpdPrevious),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_TILE_HORIZONTAL, FXMDIClient::onUpdTileHorizontal),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_TILE_VERTICAL, FXMDIClient::onUpdTileVertical),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_CASCADE, FXMDIClient::onUpdCascade),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_CLOSE, FXMDIClient::onUpdActiveChild),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MINIMIZE, FXMDIClient::onUpdActiveChild),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_RESTORE, FXMDIClient::onUpdActiveChild),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MAXIMIZE, FXMDIClient::onUpdActiveChild),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MENU_RESTORE, FXMDIClient::onUpdActiveChildMenu),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MENU_CLOSE, FXMDIClient::onUpdActiveChildMenu),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MENU_MINIMIZE, FXMDIClient::onUpdActiveChildMenu),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_MENU_WINDOW, FXMDIClient::onUpdActiveChildMenu),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_CLOSE_DOCUMENT, FXMDIClient::onUpdCloseDocument),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_MDI_CLOSE_ALL, FXMDIClient::onUpdCloseAll),
    FXMAPFUNC(SEL_UPDATE, FXMDIClient::ID_MDI_ANY, FXMDIClient::onUpdAnyWindows),
    FXMAPFUNCS(SEL_UPDATE, FXMDIClient::ID_MDI_CHILD_1, FXMDIClient::ID_MDI_CHILD_10, FXMDIClient::onUpdWindowSelect),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_NEXT, FXMDIClient::onCmdNext),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_PREVIOUS, FXMDIClient::onCmdPrevious),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_TILE_HORIZONTAL, FXMDIClient::onCmdTileHorizontal),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_TILE_VERTICAL, FXMDIClient::onCmdTileVertical),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_CASCADE, FXMDIClient::onCmdCascade),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_CLOSE_DOCUMENT, FXMDIClient::onCmdCloseDocument),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_MDI_CLOSE_ALL, FXMDIClient::onCmdCloseAll),
    FXMAPFUNCS(SEL_COMMAND, FXMDIClient::ID_MDI_CHILD_1, FXMDIClient::ID_MDI_CHILD_10, FXMDIClient::onCmdWindowSelect),
};

FXIMPLEMENT(FXMDIClient, FXScrollArea, FXMDIClientMap, ARRAYNUMBER(FXMDIClientMap))

namespace {
// Maximised inside the client; a top-level window's frame maximised over the desktop counts as
// placed where it is.
bool maximized(const FXMDIChild* c) {
    return (c->getMDIOptions() & MDI_MAXIMIZED) != 0;
}
} // namespace

FXMDIClient::FXMDIClient() = default;

FXMDIClient::FXMDIClient(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXScrollArea(p, opts, x, y, w, h) {
    backColor = app->getShadowColor();
}

FXMDIClient::~FXMDIClient() {
    // The children unlink themselves from these as the composite deletes them.
    mdiFirst = mdiLast = active = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The active child

FXbool FXMDIClient::setActiveChild(FXMDIChild* child, FXbool notify) {
    // Choosing the current child again sends no messages and leaves its maximised state alone.
    if (child == active) return FALSE;
    FXbool wasMaximized = FALSE;
    if (FXMDIChild* old = active) {
        // Read before the old child is restored, since restore takes away the state that has to be
        // handed on.
        wasMaximized = maximized(old);
        old->handle(this, FXSEL(SEL_DESELECTED, 0), child);
        if (wasMaximized) old->restore(notify);
    }
    if (child) {
        // The new child gets the old one as message data. `active` is assigned only after both
        // messages, so a handler that asks for the active child during the switch still sees the
        // old one.
        child->handle(this, FXSEL(SEL_SELECTED, 0), active);
        if (wasMaximized) child->maximize(notify);
    }
    active = child;
    // A maximised child changes what counts as content, so the bounds have to be worked out again
    // after the switch.
    recalc();
    return TRUE;
}

// The search does not wrap round: from the last child forward, or from the first child backward,
// the result is NULL, and the step entries are disabled by that same answer.
FXMDIChild* FXMDIClient::nextVisible(FXMDIChild* start, FXbool forward) const {
    if (!start) return nullptr;
    for (FXMDIChild* c = forward ? start->getMDINext() : start->getMDIPrev(); c;
         c = forward ? c->getMDINext() : c->getMDIPrev())
        if (c->shown() && app->isInputAllowed(c)) return c;
    return nullptr;
}

// Walks n links from the first child, so n = 2 gives the third child.
FXMDIChild* FXMDIClient::childAt(FXint n) const {
    FXMDIChild* c = mdiFirst;
    while (c && n-- > 0)
        c = c->getMDINext();
    return c;
}

FXbool FXMDIClient::sendToAllChildren(FXObject* sender, FXSelector sel, void* data) {
    FXbool handled = FALSE;
    for (FXMDIChild *c = mdiFirst, *next; c; c = next) {
        // The link is read before the message goes out, because the child may be deleted while
        // handling it and its own links would go with it.
        next = c->getMDINext();
        if (c->handle(sender, sel, data)) handled = TRUE;
    }
    return handled;
}

FXbool FXMDIClient::sendToDocumentChildren(FXObject* document, FXObject* sender, FXSelector sel, void* data) {
    // Without this test a NULL document would match every child that has no target.
    if (!document) return FALSE;
    FXbool handled = FALSE;
    for (FXMDIChild *c = mdiFirst, *next; c; c = next) {
        next = c->getMDINext();
        // The target is compared first, so children of other documents never see the message. One
        // child handling it does not stop the loop.
        if (c->getTarget() == document && c->handle(sender, sel, data)) handled = TRUE;
    }
    return handled;
}

long FXMDIClient::onDefault(FXObject* sender, FXSelector sel, void* data) {
    // The message goes on with its original sender, so replies reach the widget that asked. With
    // no active child it counts as unhandled.
    return active ? active->handle(sender, sel, data) : 0;
}

// ---------------------------------------------------------------------------------------------
// Bounds and layout

void FXMDIClient::recalc() {
    FXWindow::recalc();
    // Only marks the bounds as stale. The next getContentWidth or getContentHeight calls
    // computeBounds once and clears the flag, so the second of the two reuses the result.
    flags |= FLAG_RECALC;
}

void FXMDIClient::computeBounds() {
    // Starting values are inverted so that the first shown child replaces them. With no shown
    // child they stay as they are, and the clamps against 0 and the client size in getContentWidth
    // and getContentHeight make them harmless.
    xMin = yMin = 1000000;
    xMax = yMax = -1000000;
    for (FXMDIChild* c = mdiFirst; c; c = c->getMDINext()) {
        if (!c->shown()) continue;
        FXint x0, y0, x1, y1;
        if (maximized(c)) {
            x0 = y0 = 0;
            x1 = width;
            y1 = height;
        } else if (c->isMinimized()) {
            // Uses the default size, as layout does for a minimised child, so the bounds agree
            // with the place layout will give it.
            x0 = c->getX();
            y0 = c->getY();
            x1 = x0 + c->getDefaultWidth();
            y1 = y0 + c->getDefaultHeight();
        } else {
            x0 = c->getX();
            y0 = c->getY();
            x1 = x0 + c->getWidth();
            y1 = y0 + c->getHeight();
        }
        xMin = std::min(xMin, x0);
        yMin = std::min(yMin, y0);
        xMax = std::max(xMax, x1);
        yMax = std::max(yMax, y1);
    }
    flags &= ~FLAG_RECALC;
}

FXint FXMDIClient::getContentWidth() {
    // A maximised active child fills the client exactly, so there is nothing to scroll to. All
    // four bounds are set here, not just the horizontal pair, because clearing the flag keeps
    // getContentHeight from computing them; the zero minimums also keep layout from shifting the
    // view.
    if (active && maximized(active)) {
        xMin = 0;
        xMax = width;
        yMin = 0;
        yMax = height;
        flags &= ~FLAG_RECALC;
        return width;
    }
    if (flags & FLAG_RECALC) computeBounds();
    FXint w = width;
    // When the children are taller than the client, the vertical bar takes part of the width. With
    // height 300 and yMax 400, a 500 wide client with a 15 wide bar has 485 left.
    if (vertical && height < std::max(height, yMax) - std::min(yMin, 0)) w -= vertical->getDefaultWidth();
    // Content is never narrower than the visible width, and children left of the origin add to it:
    // with w = 485, xMax = 450 and xMin = -20 the result is 505.
    return std::max(w, xMax) - std::min(xMin, 0);
}

FXint FXMDIClient::getContentHeight() {
    if (active && maximized(active)) {
        xMin = 0;
        xMax = width;
        yMin = 0;
        yMax = height;
        flags &= ~FLAG_RECALC;
        return height;
    }
    if (flags & FLAG_RECALC) computeBounds();
    // The same reckoning with the axes swapped: if the children are wider than the client, the
    // horizontal bar's height comes off first.
    FXint h = height;
    if (horizontal && width < std::max(width, xMax) - std::min(xMin, 0)) h -= horizontal->getDefaultHeight();
    return std::max(h, yMax) - std::min(yMin, 0);
}

// Children hold positions that already include the scroll offset, so each moves by the difference
// between the new and old offset. Going from posX = 0 to x = -30 takes a child at 100 to 70. posX
// and posY change only after the loop, which needs the old values.
void FXMDIClient::moveContents(FXint x, FXint y) {
    for (FXMDIChild* c = mdiFirst; c; c = c->getMDINext())
        c->move(x + c->getX() - posX, y + c->getY() - posY);
    posX = x;
    posY = y;
}

// Gives each shown child its place: the whole client if maximised, its own position at default
// size if minimised, otherwise its present rectangle. Hidden children are passed over and keep
// theirs.
void FXMDIClient::layout() {
    for (FXMDIChild* c = mdiFirst; c; c = c->getMDINext()) {
        if (!c->shown()) continue;
        if (maximized(c))
            c->position(0, 0, width, height);
        else if (c->isMinimized())
            c->position(c->getX(), c->getY(), c->getDefaultWidth(), c->getDefaultHeight());
        else
            c->position(c->getX(), c->getY(), c->getWidth(), c->getHeight());
    }
    if (active && active->shown()) active->raise();
    FXScrollArea::layout();
    // Children left of or above the origin: the view starts at the leftmost (topmost) one.
    if (xMin < 0) {
        // With xMin = -40 the bar is set to 40 and posX becomes -40. The offset is read back from
        // the bar, so it matches the position the bar really holds.
        horizontal->setPosition(-xMin);
        posX = -horizontal->getPosition();
    }
    if (yMin < 0) {
        vertical->setPosition(-yMin);
        posY = -vertical->getPosition();
    }
    horizontal->setLine(20);
    vertical->setLine(20);
    flags &= ~FLAG_DIRTY;
}

// ---------------------------------------------------------------------------------------------
// Tiling and cascading

void FXMDIClient::tile(FXbool horizontally) {
    // Counted in a pass of its own because the cell size depends on the total. The test must match
    // the one in the placing loop, or cells would be left empty or run past the grid.
    FXint n = 0;
    for (FXMDIChild* c = mdiFirst; c; c = c->getMDINext())
        if (c->shown() && !c->isMinimized()) ++n;
    // Strips for up to three, else a near-square grid.
    FXint few = 1, many = n;
    // For n = 5, few = 2 and many = (2 + 5 - 1) / 2 = 3, rounded up so that few * many holds every
    // child; one of the six cells stays empty.
    if (n > 3) {
        few = FXint(std::sqrt(double(n)));
        many = (few + n - 1) / few;
    }
    // Up to three children tiled horizontally give one column of full-width strips, vertically one
    // row of full-height strips. Five give 2 columns by 3 rows, or 3 by 2.
    const FXint columns = horizontally ? few : many, rows = horizontally ? many : few;
    // With nothing to tile, `many` is 0, and the tests avoid dividing by it. Whole-number division
    // can leave a few pixels uncovered at the right and bottom edges.
    const FXint w = columns >= 1 ? width / columns : 0, h = rows >= 1 ? height / rows : 0;
    FXint k = 0;
    for (FXMDIChild *c = mdiFirst, *next; c; c = next) {
        next = c->getMDINext();
        if (!c->shown() || c->isMinimized()) continue;
        // Restored before it is placed, so that a maximised child takes its cell as a normal
        // window; layout would otherwise stretch it over the whole client again.
        c->restore(TRUE);
        // Fills row by row: with 3 columns, k = 4 lands in column 1 of row 1.
        c->position((k % columns) * w, (k / columns) * h, w, h);
        ++k;
    }
    if (active && active->shown()) active->raise();
    recalc();
}

long FXMDIClient::onCmdTileHorizontal(FXObject*, FXSelector, void*) {
    tile(TRUE);
    return 1;
}

long FXMDIClient::onCmdTileVertical(FXObject*, FXSelector, void*) {
    tile(FALSE);
    return 1;
}

// Each window gets two thirds of the client in both directions. The active child is left out of
// the loop and placed last, so it ends on top at the end of the cascade.
long FXMDIClient::onCmdCascade(FXObject*, FXSelector, void*) {
    const FXint w = 2 * width / 3, h = 2 * height / 3;
    FXint x = 5, y = 5;
    for (FXMDIChild *c = mdiFirst, *next; c; c = next) {
        next = c->getMDINext();
        if (c == active || !c->shown() || c->isMinimized()) continue;
        c->handle(this, FXSEL(SEL_RESTORE, 0), nullptr);
        c->position(x, y, w, h);
        c->raise();
        x += cascadeX;
        y += cascadeY;
        // Going past the right edge starts again at the corner; going past the bottom only returns
        // y to the top while x keeps moving. In a 600 by 480 client with steps of 24, windows are
        // 400 by 320: the eighth starts at x = 173, y = 5, and the tenth is back at 5, 5.
        if (x + c->getWidth() > width) x = y = 5;
        if (y + c->getHeight() > height) y = 5;
    }
    if (active && active->shown() && !active->isMinimized()) {
        active->restore(TRUE);
        active->position(x, y, w, h);
        active->raise();
    }
    recalc();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Stepping and closing

long FXMDIClient::onChanged(FXObject*, FXSelector, void* data) {
    auto* child = static_cast<FXMDIChild*>(data);
    setActiveChild(child, TRUE);
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), child);
    return 1;
}

long FXMDIClient::onCmdNext(FXObject*, FXSelector, void*) {
    // Sent through the client's own SEL_CHANGED, so onChanged both switches the child and tells
    // the target. At the end of the list nothing happens, yet the command counts as handled.
    if (FXMDIChild* c = nextVisible(active, TRUE)) handle(this, FXSEL(SEL_CHANGED, 0), c);
    return 1;
}

long FXMDIClient::onCmdPrevious(FXObject*, FXSelector, void*) {
    if (FXMDIChild* c = nextVisible(active, FALSE)) handle(this, FXSEL(SEL_CHANGED, 0), c);
    return 1;
}

long FXMDIClient::onCmdWindowSelect(FXObject*, FXSelector sel, void*) {
    // The offset from the first id is the place in the list, ID_MDI_CHILD_3 giving 2.
    // onUpdWindowSelect counts the same way, so an entry selects the child whose title it shows.
    setActiveChild(childAt(FXint(FXSELID(sel)) - ID_MDI_CHILD_1), TRUE);
    return 1;
}

long FXMDIClient::onCmdCloseDocument(FXObject* sender, FXSelector, void* data) {
    // The active child answers for its document: a zero reply to SEL_CLOSEALL stops the command
    // before any child is told to delete itself.
    if (!active || !active->handle(this, FXSEL(SEL_CLOSEALL, 0), nullptr)) return 0;
    // All children showing the same document go together. A child without a target has no document
    // to share, so only that child is closed.
    if (FXObject* document = active->getTarget()) {
        for (FXMDIChild *c = mdiFirst, *next; c; c = next) {
            next = c->getMDINext();
            if (c->getTarget() == document) c->handle(sender, FXSEL(SEL_COMMAND, FXWindow::ID_DELETE), data);
        }
    } else {
        active->handle(sender, FXSEL(SEL_COMMAND, FXWindow::ID_DELETE), data);
    }
    return 1;
}

long FXMDIClient::onCmdCloseAll(FXObject* sender, FXSelector, void* data) {
    // Asking and deleting are separate passes, so one refusal leaves every child open, including
    // those that had already agreed.
    for (FXMDIChild *c = mdiFirst, *next; c; c = next) {
        next = c->getMDINext();
        // A document is asked once, by its first child.
        FXObject* document = c->getTarget();
        // Looks back through the earlier children for the same target. With targets A, B, A and
        // none, the first, second and fourth children are asked; children without a target are
        // each asked for themselves.
        FXbool askedAlready = FALSE;
        if (document)
            for (FXMDIChild* earlier = c->getMDIPrev(); earlier && !askedAlready; earlier = earlier->getMDIPrev())
                askedAlready = earlier->getTarget() == document;
        if (askedAlready) continue;
        if (!c->handle(this, FXSEL(SEL_CLOSEALL, 0), nullptr)) return 0;
    }
    for (FXMDIChild *c = mdiFirst, *next; c; c = next) {
        next = c->getMDINext();
        c->handle(sender, FXSEL(SEL_COMMAND, FXWindow::ID_DELETE), data);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Updates of the menu entries and buttons that target the client

namespace {
// Replies to an updating widget with a command, and returns 1 so that the update counts as handled
// even without a sender.
long tell(FXObject* sender, FXObject* self, FXuint id, void* data = nullptr) {
    if (sender) sender->handle(self, FXSEL(SEL_COMMAND, id), data);
    return 1;
}
long enableIf(FXObject* sender, FXObject* self, bool on) {
    return tell(sender, self, on ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE);
}
} // namespace

long FXMDIClient::onUpdNext(FXObject* sender, FXSelector, void*) {
    // Uses the same search as onCmdNext, so the entry is enabled exactly when the command has a
    // child to go to.
    return enableIf(sender, this, nextVisible(active, TRUE) != nullptr);
}

long FXMDIClient::onUpdPrevious(FXObject* sender, FXSelector, void*) {
    return enableIf(sender, this, nextVisible(active, FALSE) != nullptr);
}

long FXMDIClient::onUpdTileHorizontal(FXObject* sender, FXSelector, void*) {
    return enableIf(sender, this, mdiFirst != nullptr);
}

long FXMDIClient::onUpdTileVertical(FXObject* sender, FXSelector, void*) {
    return enableIf(sender, this, mdiFirst != nullptr);
}

long FXMDIClient::onUpdCascade(FXObject* sender, FXSelector, void*) {
    return enableIf(sender, this, mdiFirst != nullptr);
}

long FXMDIClient::onUpdCloseAll(FXObject* sender, FXSelector, void*) {
    return enableIf(sender, this, mdiFirst != nullptr);
}

long FXMDIClient::onUpdCloseDocument(FXObject* sender, FXSelector, void*) {
    return enableIf(sender, this, active != nullptr);
}

long FXMDIClient::onUpdActiveChild(FXObject* sender, FXSelector sel, void* data) {
    // The child answers the sender directly, so the entry reflects the state of that child.
    // Without one, the entry is disabled here but stays visible; onUpdActiveChildMenu hides it
    // instead.
    if (active) return active->handle(sender, sel, data);
    return tell(sender, this, FXWindow::ID_DISABLE);
}

long FXMDIClient::onUpdActiveChildMenu(FXObject* sender, FXSelector sel, void* data) {
    if (active) return active->handle(sender, sel, data);
    return tell(sender, this, FXWindow::ID_HIDE);
}

long FXMDIClient::onUpdAnyWindows(FXObject* sender, FXSelector, void*) {
    return tell(sender, this, mdiFirst ? FXWindow::ID_SHOW : FXWindow::ID_HIDE);
}

long FXMDIClient::onUpdWindowSelect(FXObject* sender, FXSelector sel, void*) {
    const FXint n = FXint(FXSELID(sel)) - ID_MDI_CHILD_1;
    FXMDIChild* child = childAt(n);
    // Entries beyond the number of children vanish, so a fixed set of ten serves a list of any
    // length.
    if (!child) return tell(sender, this, FXWindow::ID_HIDE);
    // The digit after "&" is the entry's mnemonic; the tenth entry underlines its 0.
    FXWString label(n < 9 ? u"&" : u"1&");
    // n = 0 gives "&1 " and the title, n = 8 gives "&9 ", and n = 9 gives "1&0 ", the leading 1
    // coming from the prefix.
    label.append(UChar(n < 9 ? u'1' + n : u'0'));
    label.append(UChar(u' '));
    label.append(child->getTitle());
    // The label is a local passed by address, so it has to be delivered within this call. Text
    // comes before showing, and the check mark last, marking the active child.
    tell(sender, this, FXWindow::ID_SETSTRINGVALUE, &label);
    tell(sender, this, FXWindow::ID_SHOW);
    return tell(sender, this, child == active ? FXWindow::ID_CHECK : FXWindow::ID_UNCHECK);
}
