/*
 * Runs a container's subtree, sizes, key routing and focus moves over a linked list of children,
 * with one child at most as the focus child. Subtree operations walk that list and recurse through
 * the children's own methods. A key press goes down the focus chain first, then to the default
 * widget, the target and the accelerators; if nobody takes it, a navigation key becomes a focus
 * message handled by the same container. A focus move that finds no taker returns 0, which lets
 * the enclosing container try in turn.
 */
#include "toolkit/FXComposite.h"

#include "toolkit/FXAccelTable.h"
#include "toolkit/fxlayoutwindows.h"

#include <algorithm>

// All four arrows move in child order here, whatever the children's places. moveFocusByPosition
// serves containers that map the arrows by position.
FXDEFMAP(FXComposite) FXCompositeMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, FXComposite::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXComposite::onKeyRelease),
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXComposite::onFocusNext),
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXComposite::onFocusPrev),
    FXMAPFUNC(SEL_FOCUS_RIGHT, 0, FXComposite::onFocusNext),
    FXMAPFUNC(SEL_FOCUS_LEFT, 0, FXComposite::onFocusPrev),
    FXMAPFUNC(SEL_FOCUS_DOWN, 0, FXComposite::onFocusNext),
    FXMAPFUNC(SEL_FOCUS_UP, 0, FXComposite::onFocusPrev),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UPDATE, FXComposite::onCmdUpdate),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_PARENTSHOWN, FXComposite::onCmdParentShown),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_QUERY_MENU, FXComposite::onCmdQueryMenu),
};
FXIMPLEMENT(FXComposite, FXWindow, FXCompositeMap, ARRAYNUMBER(FXCompositeMap))

FXComposite::FXComposite() = default;

FXComposite::FXComposite(FXApp* a, FXVisual* vis) : FXWindow(a, vis) {}

FXComposite::FXComposite(FXApp* a, FXWindow* owner, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXWindow(a, owner, opts, x, y, w, h) {}

FXComposite::FXComposite(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXWindow(p, opts, x, y, w, h) {}

FXComposite::~FXComposite() {
    // Each child's destructor unlinks it, so the next one becomes the first.
    while (first)
        delete first;
}

// ------------------------------------------------------------------------------------ subtree

void FXComposite::create() {
    // The own window comes first because the children's windows are made inside it.
    FXWindow::create();
    FXbool windowless = (flags & (FLAG_WINDOWLESS | FLAG_WINDOWLESSCHILDREN)) != 0;
    for (FXWindow* child = first; child; child = child->getNext()) {
        // This has to precede create, which would otherwise give the child a window of its own.
        if (windowless) child->makeWindowless();
        child->create();
    }
}

// Children go before their parent, here and in destroy, the reverse of the order in create.
void FXComposite::detach() {
    for (FXWindow* child = first; child; child = child->getNext())
        child->detach();
    FXWindow::detach();
}

void FXComposite::destroy() {
    for (FXWindow* child = first; child; child = child->getNext())
        child->destroy();
    FXWindow::destroy();
}

void FXComposite::show() {
    // The early return keeps a repeated call from sending the children the notice twice; hide does
    // the same.
    if (shown()) return;
    FXWindow::show();
    for (FXWindow* child = first; child; child = child->getNext())
        child->handle(this, FXSEL(SEL_COMMAND, ID_PARENTSHOWN), reinterpret_cast<void*>(1));
}

void FXComposite::hide() {
    if (!shown()) return;
    FXWindow::hide();
    for (FXWindow* child = first; child; child = child->getNext())
        child->handle(this, FXSEL(SEL_COMMAND, ID_PARENTSHOWN), nullptr);
}

// Non-null data means an ancestor was shown, null that one was hidden. The flag kept here is what
// isComposite reads to keep focus moves out of a container that is itself shown but lies in a
// hidden one.
long FXComposite::onCmdParentShown(FXObject* sender, FXSelector sel, void* data) {
    // A hidden composite stops the notice: its children keep their state until it is shown.
    if (!shown()) return 0;
    if (data)
        flags &= ~FLAG_ANCESTORHIDDEN;
    else
        flags |= FLAG_ANCESTORHIDDEN;
    for (FXWindow* child = first; child; child = child->getNext())
        child->handle(sender, sel, data);
    return 1;
}

FXbool FXComposite::isComposite() const {
    return shown() && !(flags & FLAG_ANCESTORHIDDEN);
}

// The bits are cleared only after the child has handed the changes on, since its own
// applyPendingChanges may still need them. This composite's own bits are left to the caller.
void FXComposite::applyPendingChanges(FXuint mask) {
    for (FXWindow* child = first; child; child = child->getNext()) {
        child->applyPendingChanges(mask);
        child->clearPendingChanges(mask);
    }
}

// The same message is passed down, so the whole shown subtree is redrawn; a hidden child cuts off
// everything below it.
long FXComposite::onCmdUpdate(FXObject* sender, FXSelector sel, void* data) {
    update();
    for (FXWindow* child = first; child; child = child->getNext())
        if (child->shown()) child->handle(sender, sel, data);
    return 1;
}

// Each container passes the query to its focus child, so it follows the focus chain downwards;
// without a focus child the answer is 0.
long FXComposite::onCmdQueryMenu(FXObject* sender, FXSelector sel, void* data) {
    return focus ? focus->handle(sender, sel, data) : 0;
}

// ----------------------------------------------------------------------------- sizes and layout

FXint FXComposite::getDefaultWidth() {
    // The sum is taken in FXlong because x + width can exceed FXint: 2147483000 + 1000 would
    // overflow. Children at x 10, width 50 and x 40, width 30 give 70. Starting from 0 keeps
    // children lying wholly at negative positions from giving a negative size.
    FXlong most = 0;
    for (FXWindow* child = first; child; child = child->getNext())
        if (child->shown()) most = std::max<FXlong>(most, FXlong(child->getX()) + child->getWidth());
    return fxlayoutclamp(most);
}

FXint FXComposite::getDefaultHeight(FXint) {
    FXlong most = 0;
    for (FXWindow* child = first; child; child = child->getNext())
        if (child->shown()) most = std::max<FXlong>(most, FXlong(child->getY()) + child->getHeight());
    return fxlayoutclamp(most);
}

FXint FXComposite::maxChildWidth() {
    FXWindowLayoutView view(this);
    return fxmaxchildwidth(view.children());
}

FXint FXComposite::maxChildHeight(FXint width) {
    FXWindowLayoutView view(this);
    return fxmaxchildheight(view.children(), width);
}

void FXComposite::layout() {
    for (FXWindow* child = first; child; child = child->getNext())
        if (child->shown()) child->position(child->getX(), child->getY(), child->getWidth(), child->getHeight());
    // Cleared last, so a dirty mark set on this composite while its children are being positioned
    // is dropped as well.
    flags &= ~FLAG_DIRTY;
}

// The point is in this composite's coordinates and is shifted for each level: (30, 20) becomes
// (20, 15) in a child at (10, 5). Where children overlap, the first in child order wins. Without a
// hit the answer is this composite, never null.
FXWindow* FXComposite::findWindowlessChild(FXint x, FXint y) {
    for (FXWindow* child = first; child; child = child->getNext())
        if (child->shown() && child->isWindowless() && child->contains(x, y))
            return child->findWindowlessChild(x - child->getX(), y - child->getY());
    return this;
}

// ------------------------------------------------------------------------------------- keyboard

namespace {

// The focus move a navigation key stands for; 0 for any other key.
FXuint focus_move(const FXEvent& event) {
    switch (FXuint(event.code)) {
    case KEY_Tab:
        return (event.state & SHIFTMASK) ? SEL_FOCUS_PREV : SEL_FOCUS_NEXT;
    // X delivers Shift+Tab as this separate key symbol, so no modifier test is needed.
    case KEY_ISO_Left_Tab:
    case KEY_Page_Up:
        return SEL_FOCUS_PREV;
    case KEY_Page_Down:
        return SEL_FOCUS_NEXT;
    case KEY_Home:
    case KEY_KP_Home:
        return SEL_FOCUS_HOME;
    case KEY_End:
    case KEY_KP_End:
        return SEL_FOCUS_END;
    case KEY_Left:
    case KEY_KP_Left:
        return SEL_FOCUS_LEFT;
    case KEY_Up:
    case KEY_KP_Up:
        return SEL_FOCUS_UP;
    case KEY_Right:
    case KEY_KP_Right:
        return SEL_FOCUS_RIGHT;
    case KEY_Down:
    case KEY_KP_Down:
        return SEL_FOCUS_DOWN;
    default:
        return 0;
    }
}

// Whether the window that has the keyboard focus takes Return itself.
FXbool focus_wants_return(const FXWindow* composite) {
    const FXWindow* f = composite->getFocusWindow();
    // With no focus window the answer is FALSE, which leaves Return to the default widget.
    return f && (f->getFlags() & FLAG_WANTRETURN);
}

} // namespace

long FXComposite::routeKey(FXObject* sender, FXSelector sel, FXEvent* event, FXbool press) {
    // A key may answer a dialog whose handler deletes it, this container and the default widget
    // with it: after each hand-over the key goes on only through windows that still exist, and a
    // key that deleted this container counts as used.
    const FXLiveRef<FXComposite> self(this);
    // Fetched before the first hand-over, while this container surely exists; the reference reads
    // as null once the widget is deleted.
    const FXLiveRef<FXWindow> defaultWidget(getDefaultWidget());
    FXbool isReturn = event && FXuint(event->code) == KEY_Return;
    if (focus && focus->handle(sender, sel, event)) {
        if (!self) return 1;
        // The focused widget had it; Return also reaches the default widget unless the focused
        // widget takes Return itself.
        FXWindow* d = defaultWidget.get();
        // Every container along the focus chain runs this code. For a press only the shell passes
        // Return on, so nested containers do not each press the default widget again.
        if (isReturn && d && (!press || isShell()) && !focus_wants_return(this)) d->handle(sender, sel, event);
        return 1;
    }
    if (!self) return 1;
    FXWindow* d = defaultWidget.get();
    if (isReturn && d && d->handle(sender, sel, event)) return 1;
    if (!self) return 1;
    // The target sees this composite as the sender, with its own message. A disabled composite
    // skips its target, but its accelerators are still tried.
    if (isEnabled() && target && target->handle(this, FXSEL(press ? SEL_KEYPRESS : SEL_KEYRELEASE, message), event))
        return 1;
    if (!self) return 1;
    // Accelerators come last, so a key that the focused widget uses, such as a typed letter, does
    // not fire one.
    if (accelTable && accelTable->handle(this, sel, event)) return 1;
    return 0;
}

// Navigation is tried only after routing has failed, so a text field that uses Left keeps it. Tab
// on the last child of a frame finds no taker there, the frame returns 0, and its parent moves on
// to the frame's next sibling. routeKey returns 1 if this container was deleted, so nothing here
// touches it afterwards.
long FXComposite::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    auto* event = static_cast<FXEvent*>(data);
    if (routeKey(sender, sel, event, TRUE)) return 1;
    FXuint move = event ? focus_move(*event) : 0;
    // Sent through handle so that a derived class's map decides what the move means; the combo box
    // steps its list on Up and Down this way.
    return move ? handle(this, FXSEL(move, 0), data) : 0;
}

long FXComposite::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    return routeKey(sender, sel, static_cast<FXEvent*>(data), FALSE);
}

// A child that can take the focus itself is not searched inside, and counts as the taker whatever
// its handler returns. Otherwise a container gets the same move message, and 0 from it means that
// nothing inside took the focus.
FXbool FXComposite::offerFocus(FXWindow* child, FXObject* self, FXObject* sender, FXSelector sel, void* data) {
    if (!child->shown()) return FALSE;
    if (child->isEnabled() && child->canFocus()) {
        child->handle(self, FXSEL(SEL_FOCUS_SELF, 0), data);
        return TRUE;
    }
    return child->isComposite() && child->handle(sender, sel, data) != 0;
}

// The search starts after the focus child, or at the first child when there is none. It ends at
// the last child with 0 instead of wrapping, so the parent can carry on.
long FXComposite::onFocusNext(FXObject*, FXSelector sel, void* data) {
    for (FXWindow* child = focus ? focus->getNext() : first; child; child = child->getNext())
        if (offerFocus(child, this, this, sel, data)) return 1;
    return 0;
}

long FXComposite::onFocusPrev(FXObject*, FXSelector sel, void* data) {
    for (FXWindow* child = focus ? focus->getPrev() : last; child; child = child->getPrev())
        if (offerFocus(child, this, this, sel, data)) return 1;
    return 0;
}

// ------------------------------------------------------------------------------ focus by position

long FXComposite::offerFocusInOrder(FXSelector sel, void* data, FXbool forward) {
    // The selector must fit the direction, because nested containers search by the selector and
    // not by forward.
    for (FXWindow* child = forward ? first : last; child; child = forward ? child->getNext() : child->getPrev())
        if (offerFocus(child, this, this, sel, data)) return 1;
    return 0;
}

// Only one axis counts; the offset on the other is ignored. Moving down from y 10 with children at
// 40 and 30, the one at 30 is offered the focus first, and the one at 40 only if it refuses.
long FXComposite::moveFocusByPosition(FXSelector sel, void* data, FXbool vertical, FXbool forward) {
    auto coordinate = [vertical](const FXWindow* w) { return vertical ? w->getY() : w->getX(); };
    // Up and left try the children from the last, down and right from the first.
    if (!focus) return offerFocusInOrder(sel, data, forward);
    FXint current = coordinate(focus);
    for (;;) {
        // The nearest coordinate strictly beyond the current one; the first in child order wins a tie.
        FXWindow* nearest = nullptr;
        // The start value lies beyond expected coordinates; a child at or past 10000000 in the
        // direction of the move is not found.
        FXint best = forward ? 10000000 : -10000000;
        for (FXWindow* child = first; child; child = child->getNext()) {
            if (!child->shown()) continue;
            FXint c = coordinate(child);
            if (forward ? (c > current && c < best) : (c < current && c > best)) {
                nearest = child;
                best = c;
            }
        }
        // Each round moves strictly further in one direction, so the loop ends here once no child
        // is left beyond the current coordinate.
        if (!nearest) return 0;
        if (offerFocus(nearest, this, this, sel, data)) return 1;
        // Children sharing that coordinate are passed over with it.
        current = best;
    }
}
