// The window tree: construction, links, creation in the graphics layer, geometry, visibility,
// stacking, reparenting, layout marks, invalidation and persistence.
#include "toolkit/FXWindow.h"

#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXVisual.h"
#include "toolkit/fxutils.h"

#include "gr/region.h"
#include "gr/window.h"

#include <algorithm>

namespace {

// The graphics layer gets positions and sizes that fit its windows' 16-bit geometry: a window
// placed or sized beyond it stops at the edge of what can be shown instead of wrapping round to
// the other side.
FXint clamp_position(FXlong value) {
    return fxclamp16(value);
}

// A negative size counts as empty, so -5 gives 0 and only the upper end is left to fxclamp16.
FXint clamp_size(FXlong value) {
    return value < 0 ? 0 : fxclamp16(value);
}

// Passes null through and gives null for a window not created yet, so callers can hand in parent
// or owner unchecked.
GrWindow* gr(const FXWindow* w) {
    return w ? w->getGrWindow() : nullptr;
}

// What a new window starts with: due for layout and without FLAG_SHOWN, so an ordinary window
// stays off the screen until show is called.
constexpr FXuint CHILD_FLAGS = FLAG_UPDATE | FLAG_DIRTY | FLAG_RECALC;

// Set while a child window is hidden after its parent's layout gave it room: showing it again
// lays the parent out again, as hiding it did.
constexpr FXuint FLAG_LEFTLAYOUT = 0x10000;

// A child window hidden, or shown again: its parent lays out again, unless that layout is due
// anyway (a window shown or hidden by its parent's own layout, as a scroll bar is).
void relayout_parent(FXWindow* window) {
    FXWindow* parent = window->getParent();
    // recalc climbs to the root, so an ancestor chain already marked through this parent is not
    // walked again.
    if (parent && !window->isShell() && !(parent->getFlags() & FLAG_DIRTY)) parent->recalc();
}

} // namespace

// For objects filled by load. FXWindow::load does not read flags, so these starting marks are what
// a loaded window has.
FXWindow::FXWindow() : flags(CHILD_FLAGS) {}

// The root has no parent to join, so append is not called and its key is given here. FLAG_SHELL
// makes it the end of getShell's walk.
FXWindow::FXWindow(FXApp* a, FXVisual* vis)
    : FXDrawable(a, 1, 1), key(1), flags(CHILD_FLAGS | FLAG_SHELL | FLAG_SHOWN),
      options(LAYOUT_FIX_X | LAYOUT_FIX_Y | LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT) {
    visual = vis;
    defaultCursor = dragCursor = a->getDefaultCursor(DEF_ARROW_CURSOR);
}

FXWindow::FXWindow(FXApp* a, FXWindow* own, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXDrawable(a, w, h), owner(own), xpos(x), ypos(y), flags(CHILD_FLAGS | FLAG_SHELL), options(opts) {
    // The root window becomes the parent whatever the owner is; show uses the difference between
    // the two to hold an owned window back until its owner's shell is mapped.
    parent = a->getRootWindow();
    visual = a->getDefaultVisual();
    defaultCursor = dragCursor = a->getDefaultCursor(DEF_ARROW_CURSOR);
    backColor = a->getBaseColor();
    append();
}

FXWindow::FXWindow(FXWindow* p, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXDrawable(p->getApp(), w, h), parent(p), owner(p), xpos(x), ypos(y), flags(CHILD_FLAGS),
      options(opts) {
    // The visual comes from the parent, not from the application as for a shell. p must not be
    // null, since it is already used in the initialisers.
    visual = p->getVisual();
    defaultCursor = dragCursor = app->getDefaultCursor(DEF_ARROW_CURSOR);
    backColor = app->getBaseColor();
    append();
    // A child added to a window laid out already is laid out with the next pass.
    if (!(p->getFlags() & FLAG_DIRTY)) p->recalc();
}

// The order matters: unlink, forgetWindow and the parent's recalc all need parent, so the links
// are cleared last. The window owns its accelerator table, so one table must not be set on two
// windows. Virtual calls made from here reach FXWindow's versions, as derived parts are already
// gone; a derived saveGeometry, for instance, no longer runs.
FXWindow::~FXWindow() {
    delete accelTable;
    accelTable = nullptr;
    unlink();
    if (app) app->forgetWindow(this, parent);
    if (parent) parent->recalc();
    FXWindow::destroy();
    parent = owner = nullptr;
    target = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Links

void FXWindow::append() {
    if (!parent) return;
    linkBetween(parent->last, nullptr);
    // Numbered from the last sibling, not from the count: after siblings with keys 1, 2 and 5 the
    // new window gets 6.
    key = prev ? prev->key + 1 : 1;
}

// Takes the window out of the sibling list but leaves parent set, so linkBetween can put it back.
// The neighbours or the parent's ends are patched; for an only child both first and last become
// null.
void FXWindow::unlink() {
    if (!parent) return;
    // Without a previous sibling, first is changed only if it is this window. A window that is not
    // in the list therefore leaves it untouched, and a second unlink does no harm.
    if (prev)
        prev->next = next;
    else if (parent->first == this)
        parent->first = next;
    if (next)
        next->prev = prev;
    else if (parent->last == this)
        parent->last = prev;
    if (parent->focus == this) parent->focus = nullptr;
    prev = next = nullptr;
}

// An ordinary child's owner is its parent, so following owners climbs the tree. A shell ends the
// walk at once, even when it has an owner of its own.
FXWindow* FXWindow::getShell() const {
    for (const FXWindow* w = this; w; w = w->owner)
        if (w->flags & FLAG_SHELL) return const_cast<FXWindow*>(w);
    return nullptr;
}

// Follows parent rather than owner, so it passes through shells up to the window without a parent,
// which may be this one.
FXWindow* FXWindow::getRoot() const {
    const FXWindow* w = this;
    while (w->parent)
        w = w->parent;
    return const_cast<FXWindow*>(w);
}

FXbool FXWindow::isChildOf(const FXWindow* w) const {
    if (!w) return FALSE;
    for (const FXWindow* p = parent; p; p = p->parent)
        if (p == w) return TRUE;
    return FALSE;
}

// Climbs from w instead of searching the subtree, so the cost depends on the depth of w and not on
// the number of children. A null w gives FALSE.
FXbool FXWindow::containsChild(const FXWindow* w) const {
    for (; w; w = w->parent)
        if (w == this) return TRUE;
    return FALSE;
}

FXWindow* FXWindow::getChildAt(FXint x, FXint y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    // The last child is topmost, so the search runs backwards and the first hit wins. The point
    // needs no translation, because contains expects the parent's coordinates and this window is
    // the parent.
    for (FXWindow* child = last; child; child = child->prev)
        if (child->shown() && child->contains(x, y)) return child;
    return nullptr;
}

FXint FXWindow::numChildren() const {
    FXint count = 0;
    for (const FXWindow* child = first; child; child = child->next)
        ++count;
    return count;
}

FXint FXWindow::indexOfChild(const FXWindow* w) const {
    if (!w || w->parent != this) return -1;
    FXint index = 0;
    for (const FXWindow* child = w->prev; child; child = child->prev)
        ++index;
    return index;
}

// An index past the end runs off the list and gives null: with three children, index 3 steps three
// times and stops on the null after the last.
FXWindow* FXWindow::childAtIndex(FXint index) const {
    if (index < 0) return nullptr;
    FXWindow* child = first;
    for (; child && index > 0; --index)
        child = child->next;
    return child;
}

// Climbs from a, starting with a itself, and stops at the first window that contains b, which is
// therefore the deepest. Null when both are null or the two are in different trees.
FXWindow* FXWindow::commonAncestor(FXWindow* a, FXWindow* b) {
    if (!a) return b ? b->getRoot() : nullptr;
    if (!b) return a->getRoot();
    for (FXWindow* p = a; p; p = p->parent)
        if (p->containsChild(b)) return p;
    return nullptr;
}

// Sets both directions of the links and the parent's ends. The parent must be set, the window must
// already be unlinked, and before and after must be neighbours, or the windows between them drop
// out of the list.
void FXWindow::linkBetween(FXWindow* before, FXWindow* after) {
    prev = before;
    next = after;
    if (before)
        before->next = this;
    else
        parent->first = this;
    if (after)
        after->prev = this;
    else
        parent->last = this;
}

void FXWindow::linkBefore(FXWindow* sibling) {
    if (!parent || sibling == this) return;
    // Unlinked before sibling->prev is read, because that may be this window. In the list A, this,
    // C a call with C must find A there, or the window would be linked to itself.
    unlink();
    // A sibling under another parent is treated like null, and the window goes to the end.
    if (sibling && sibling->parent == parent)
        linkBetween(sibling->prev, sibling);
    else
        linkBetween(parent->last, nullptr);
    recalc();
}

void FXWindow::linkAfter(FXWindow* sibling) {
    if (!parent || sibling == this) return;
    unlink();
    // As in linkBefore, a sibling under another parent counts as null, but here the window goes to
    // the front.
    if (sibling && sibling->parent == parent)
        linkBetween(sibling, sibling->next);
    else
        linkBetween(nullptr, parent->first);
    recalc();
}

// ---------------------------------------------------------------------------------------------
// Creation

void FXWindow::parentOrigin(FXlong& x, FXlong& y) const {
    // Zeroed first, so a window whose parent is null or not created is placed as if its parent
    // stood at the screen's origin.
    x = y = 0;
    if (GrWindow* p = gr(parent)) {
        x = p->x0;
        y = p->y0;
    }
}

void FXWindow::applyShape() {
    // resize and position pass a new size to the graphics layer only through this shape. Before
    // create there is nothing to tell; create calls this again with the size reached by then.
    GrWindow* window = getGrWindow();
    if (!window) return;
    FXRegion shape;
    buildShape(shape);
    window->setShape(shape.grRegion());
}

// Derived windows override this for another outline. The size is clamped as in create, so shape
// and window agree.
void FXWindow::buildShape(FXRegion& region) {
    region = FXRegion(0, 0, clamp_size(width), clamp_size(height));
}

void FXWindow::create() {
    // A second create does nothing. The stored geometry is read before anything uses position,
    // size or FLAG_SHOWN, and also for a windowless window, which then returns without a handle.
    if (xid) return;
    restoreGeometry();
    if (flags & FLAG_WINDOWLESS) return;
    createX = xpos;
    createY = ypos;
    if (parent && !parent->xid)
        fxerror("%s::create: trying to create window before creating parent window.\n", getClassName());
    // A windowless owner never has a handle, so it is exempt from the check.
    if (owner && !owner->xid && !owner->isWindowless())
        fxerror("%s::create: trying to create window before creating owner window.\n", getClassName());
    // The next line uses visual without another test, so this counts on fxerror not returning.
    if (!visual) fxerror("%s::create: trying to create window without a visual.\n", getClassName());
    visual->create();
    createCursors();
    FXlong px, py;
    parentOrigin(px, py);
    GrWindow* window = new GrWindow;
    // The graphics layer reports the window's creation from inside this call; it finds the
    // toolkit window through the handle, so the handle is set first.
    xid = window;
    // The layer wants screen coordinates: with the parent at 100 and xpos 20 the window goes to
    // 120. The sum is made in 64 bits and clamped afterwards, so it cannot wrap.
    window->create(gr(parent), clamp_position(px + xpos), clamp_position(py + ypos), clamp_size(width),
                   clamp_size(height), this);
    applyShape();
    // The handle was set above, so it is null here only if something during the calls in between
    // cleared it, as destroy and detach do.
    if (!xid) fxerror("%s::create: unable to create window.\n", getClassName());
    if (flags & FLAG_SHOWN) {
        // show returns at once when the flag is set, so it is cleared to let show do its work. A
        // window still dirty is not mapped by this call; that waits for its layout.
        flags &= ~FLAG_SHOWN;
        show();
    }
}

void FXWindow::detach() {
    // Unlike destroy, this forgets the handle without destroying the graphics layer's window or
    // saving the geometry. With the handle null, a later create makes a new window.
    if (visual) visual->detach();
    defaultCursor = dragCursor = nullptr;
    dropGrabs();
    xid = nullptr;
}

void FXWindow::destroy() {
    // A window that is gone from the display can neither answer requests for data nor take part
    // in a drag.
    dropExchange();
    // Without a handle nothing is saved or deleted, so a window that was never created does not
    // overwrite its stored geometry, and a second destroy, such as the destructor's, is harmless.
    if (GrWindow* window = getGrWindow()) {
        if (!(flags & FLAG_WINDOWLESS)) {
            // Saved while the window still exists and before its handle is cleared.
            saveGeometry();
            // Also with the display closed: the layer keeps its window tree across a close, and
            // a record left in it would name this window after it is gone.
            window->destroy();
            delete window;
        }
    }
    dropGrabs();
    freePaintBuffer();
    xid = nullptr;
}

void FXWindow::dropGrabs() {
    // A grab held by another window is left alone.
    if (!app) return;
    if (app->getMouseGrabWindow() == this) app->setMouseGrabWindow(nullptr);
    if (app->getKeyboardGrabWindow() == this) app->setKeyboardGrabWindow(nullptr);
}

GrContext* FXWindow::getContext() {
    GrWindow* window = getGrWindow();
    return window ? window->getContext() : nullptr;
}

void FXWindow::releaseContext(GrContext* context) {
    if (GrWindow* window = getGrWindow()) window->releaseContext(context);
}

// ---------------------------------------------------------------------------------------------
// Geometry

void FXWindow::setX(FXint x) {
    xpos = x;
    recalc();
}

void FXWindow::setY(FXint y) {
    ypos = y;
    recalc();
}

// Unlike setX, which only stores and marks, this goes through resize: the new size takes effect at
// once, with shape and layout.
void FXWindow::setWidth(FXint w) {
    resize(std::max(w, 0), height);
}

void FXWindow::setHeight(FXint h) {
    resize(width, std::max(h, 0));
}

void FXWindow::setLayoutHints(FXuint lout) {
    // Only layout bits are exchanged. With options 0x1400 and lout 0x2100 the result is 0x1100:
    // 0x1000 is kept, 0x400 is replaced by 0x100, and 0x2000 is ignored.
    FXuint opts = (options & ~LAYOUT_MASK) | (lout & LAYOUT_MASK);
    if (opts != options) {
        options = opts;
        recalc();
    }
}

void FXWindow::move(FXint x, FXint y) {
    // A dirty window goes on even at an unchanged position: setX and setY have already stored the
    // new one, so the comparison alone would never move the graphics layer's window.
    if (!(flags & FLAG_DIRTY) && x == xpos && y == ypos) return;
    xpos = x;
    ypos = y;
    if (GrWindow* window = getGrWindow()) {
        FXlong px, py;
        parentOrigin(px, py);
        window->move(clamp_position(px + x), clamp_position(py + y));
        // A window at most 1 wide or of height 0 is not laid out; it stays dirty until it gets a
        // real size.
        if (width > 1 && height > 0 && (flags & FLAG_DIRTY)) layout();
    }
}

void FXWindow::resize(FXint w, FXint h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    // As in move, a dirty window continues with its size unchanged, because it still needs its
    // layout.
    if (!(flags & FLAG_DIRTY) && w == width && h == height) return;
    width = w;
    height = h;
    applyShape();
    if (width > 1 && height > 0) layout();
}

// Moves and resizes with a single layout, where move followed by resize could run two.
void FXWindow::position(FXint x, FXint y, FXint w, FXint h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Compared before the fields are overwritten; the shape and the layout below both depend on
    // it.
    FXbool resized = w != width || h != height;
    if (x != xpos || y != ypos || resized) {
        xpos = x;
        ypos = y;
        width = w;
        height = h;
        if (resized) applyShape();
    }
    GrWindow* window = getGrWindow();
    if (window) {
        FXlong px, py;
        parentOrigin(px, py);
        // Done even when x and y are unchanged, because the layer's position is absolute: with x
        // at 20, a parent going from 100 to 150 takes the window from 120 to 170.
        window->move(clamp_position(px + x), clamp_position(py + y));
    }
    // A pure move of a clean window needs no layout, since children are placed relative to this
    // window.
    if (width > 1 && height > 0 && (window || isWindowless()) && ((flags & FLAG_DIRTY) || resized)) layout();
}

FXint FXWindow::getDefaultWidth() {
    return 1;
}

FXint FXWindow::getDefaultHeight(FXint) {
    return 1;
}

// Ignores the height and asks the virtual getDefaultWidth, so a class overriding only that one
// gets a matching answer here.
FXint FXWindow::getWidthForHeight(FXint) {
    return getDefaultWidth();
}

FXbool FXWindow::contains(FXint parentx, FXint parenty) const {
    // The right and bottom edges are outside: xpos 10 with width 5 covers 10 to 14. The sums are
    // 64-bit so that a window near the largest integer does not wrap.
    return xpos <= parentx && FXlong(parentx) < FXlong(xpos) + width && ypos <= parenty &&
           FXlong(parenty) < FXlong(ypos) + height;
}

void FXWindow::setBackColor(FXColor clr) {
    if (clr == backColor) return;
    backColor = clr;
    update();
}

// ---------------------------------------------------------------------------------------------
// Visibility and stacking

FXbool FXWindow::isMapped() const {
    GrWindow* window = getGrWindow();
    return !window || isWindowless() || window->mapped();
}

void FXWindow::show() {
    if (flags & FLAG_SHOWN) return;
    flags |= FLAG_SHOWN;
    // Back among its siblings: the parent makes room again.
    if (flags & FLAG_LEFTLAYOUT) {
        flags &= ~FLAG_LEFTLAYOUT;
        relayout_parent(this);
    }
    GrWindow* window = getGrWindow();
    if (!window) return;
    // A window waiting for layout is mapped by the GUI-update pass once it is laid out.
    if ((flags & FLAG_DIRTY) || window->mapped()) return;
    if (owner && owner != parent) {
        // An owned window appears together with its owner's shell.
        FXWindow* shell = owner->getShell();
        // FLAG_SHOWN stays set, so the window still counts as shown while it waits. An owner's
        // shell that is itself hidden does not hold it back.
        if (shell && shell->shown() && gr(shell) && !gr(shell)->mapped()) return;
    }
    window->map();
}

void FXWindow::hide() {
    if (!(flags & FLAG_SHOWN)) return;
    killFocus();
    flags &= ~FLAG_SHOWN;
    if (GrWindow* window = getGrWindow()) window->unmap();
    // The siblings take up the room the window leaves.
    if (!isShell()) {
        // Tells a later show that the parent gave this room away, so that show asks for a new
        // layout too.
        flags |= FLAG_LEFTLAYOUT;
        relayout_parent(this);
    }
}

void FXWindow::raise() {
    // Only the graphics layer's stacking changes here; the sibling list is reordered by linkBefore
    // and linkAfter.
    if (GrWindow* window = getGrWindow()) window->raise();
}

void FXWindow::lower() {
    GrWindow* window = getGrWindow();
    if (!window) return;
    window->lower();
    // A top-level window goes to the bottom of the others, never under the desktop that covers
    // the whole screen (it would be out of sight for good).
    FXWindow* desktop = app ? static_cast<FXWindow*>(app->getRootMDIClient()) : nullptr;
    if (desktop && desktop != this && parent && parent == desktop->getParent())
        if (GrWindow* below = desktop->getGrWindow()) below->lower();
}

void FXWindow::reparent(FXWindow* newparent) {
    if (!newparent) fxerror("%s::reparent: NULL parent specified.\n", getClassName());
    if (!parent) fxerror("%s::reparent: cannot reparent root window.\n", getClassName());
    FXWindow* root = app ? app->getRootWindow() : nullptr;
    if (parent == root || newparent == root)
        fxerror("%s::reparent: cannot reparent toplevel window.\n", getClassName());
    if (newparent == parent) return;
    // Linking a window below its own descendant would close a loop, and the walks up the parent
    // links would never end.
    if (containsChild(newparent)) fxerror("%s::reparent: new parent is child of window.\n", getClassName());
    // Both windows must be created or neither, so that the graphics layer's tree can follow the
    // toolkit's.
    if (xid && !newparent->xid) fxerror("%s::reparent: new parent not created yet.\n", getClassName());
    if (!xid && newparent->xid) fxerror("%s::reparent: window not created yet.\n", getClassName());
    killFocus();
    // The old parent is marked while it is still reachable through parent; the recalc at the end
    // marks the new one.
    parent->recalc();
    unlink();
    parent = newparent;
    owner = newparent;
    // Linked directly instead of through append, so the window keeps its key.
    linkBetween(parent->last, nullptr);
    if (xid && newparent->xid) getGrWindow()->reparent(newparent->getGrWindow());
    recalc();
}

void FXWindow::makeWindowless() {
    // Must come before create: on a window that already has a graphics-layer window, destroy would
    // see the flag and skip deleting it.
    flags |= FLAG_WINDOWLESS | FLAG_WINDOWLESSCHILDREN;
}

// ---------------------------------------------------------------------------------------------
// Layout marks and invalidation

void FXWindow::recalc() {
    // The call is virtual at each level, so an ancestor's override also learns of the change. It
    // does not stop at an ancestor already dirty.
    if (parent) parent->recalc();
    flags |= FLAG_DIRTY;
}

void FXWindow::layout() {
    releasePaintBuffer();
    // An override has to clear this as well, or show will not map the window and every move or
    // resize will lay it out again.
    flags &= ~FLAG_DIRTY;
}

void FXWindow::applyPendingChanges(FXuint) {}

void FXWindow::update(FXint x, FXint y, FXint w, FXint h) const {
    GrWindow* window = getGrWindow();
    if (!window) {
        if (isWindowless() && parent)
            parent->update(clamp_position(FXlong(x) + xpos), clamp_position(FXlong(y) + ypos), w, h);
        return;
    }
    // In 64 bits: a rectangle reaching past the largest integer must not wrap round into the window.
    FXlong x0 = std::max<FXlong>(x, 0), y0 = std::max<FXlong>(y, 0);
    // The rectangle is cut to the window: x = -10 with w = 30 in a window 100 wide leaves 0 to 20.
    FXlong x1 = std::min<FXlong>(FXlong(x) + w, width), y1 = std::min<FXlong>(FXlong(y) + h, height);
    // A rectangle wholly outside returns before the paint buffer is dropped, so what is buffered
    // stays usable.
    if (FXlong(x) >= width || FXlong(y) >= height || x1 <= 0 || y1 <= 0) return;
    if (x0 < x1 && y0 < y1) window->invalidateRectangle(int(x0), int(y0), int(x1), int(y1));
    const_cast<FXWindow*>(this)->releasePaintBuffer();
}

void FXWindow::update() const {
    update(0, 0, width, height);
}

void FXWindow::repaint(FXint x, FXint y, FXint w, FXint h) const {
    if (!xid && isWindowless() && parent)
        parent->repaint(clamp_position(FXlong(x) + xpos), clamp_position(FXlong(y) + ypos), w, h);
}

void FXWindow::repaint() const {
    repaint(0, 0, width, height);
}

void FXWindow::scroll(FXint x, FXint y, FXint w, FXint h, FXint dx, FXint dy) const {
    GrWindow* window = getGrWindow();
    if (!window || (dx == 0 && dy == 0)) return;
    // The layer takes corners, not a size: x = 10 with w = 50 gives 10 and 60.
    window->invalidateRectangle(clamp_position(x), clamp_position(y), clamp_position(FXlong(x) + w),
                                clamp_position(FXlong(y) + h));
}

// ---------------------------------------------------------------------------------------------
// Persistence

void FXWindow::save(FXStream& store) const {
    // load must read the same items in the same order. The flags and the registry section are not
    // written here.
    FXDrawable::save(store);
    store.saveObject(parent);
    store.saveObject(owner);
    store.saveObject(first);
    store.saveObject(last);
    store.saveObject(next);
    store.saveObject(prev);
    store.saveObject(focus);
    saveCursors(store);
    store.saveObject(accelTable);
    store.saveObject(target);
    store << FXuint(message) << xpos << ypos << FXuint(backColor) << options << key;
}

void FXWindow::load(FXStream& store) {
    FXDrawable::load(store);
    store.loadObject(parent);
    store.loadObject(owner);
    store.loadObject(first);
    store.loadObject(last);
    store.loadObject(next);
    store.loadObject(prev);
    store.loadObject(focus);
    loadCursors(store);
    store.loadObject(accelTable);
    store.loadObject(target);
    // Read through plain FXuint variables because save writes both values as FXuint.
    FXuint sel = 0, colour = 0;
    store >> sel >> xpos >> ypos >> colour >> options >> key;
    message = sel;
    backColor = colour;
}

void FXWindow::saveGeometry() {
    // An empty section means the geometry is not kept at all.
    if (registrySection.isEmpty() || !app || !app->getRegistry()) return;
    FXRegistry& reg = *app->getRegistry();
    reg.writeIntEntry(registrySection, u"X", xpos);
    reg.writeIntEntry(registrySection, u"Y", ypos);
    reg.writeIntEntry(registrySection, u"Width", width);
    reg.writeIntEntry(registrySection, u"Height", height);
    reg.writeIntEntry(registrySection, u"Shown", shown() ? 1 : 0);
}

// The counterpart of saveGeometry, with the same key names. Current values serve as defaults, so a
// missing entry leaves what the constructor or the setters gave.
void FXWindow::restoreGeometry() {
    if (registrySection.isEmpty() || !app || !app->getRegistry()) return;
    FXRegistry& reg = *app->getRegistry();
    xpos = reg.readIntEntry(registrySection, u"X", xpos);
    ypos = reg.readIntEntry(registrySection, u"Y", ypos);
    width = reg.readIntEntry(registrySection, u"Width", width);
    height = reg.readIntEntry(registrySection, u"Height", height);
    // Only the flag changes here; create maps the window afterwards if the flag is set.
    if (reg.readIntEntry(registrySection, u"Shown", shown() ? 1 : 0))
        flags |= FLAG_SHOWN;
    else
        flags &= ~FLAG_SHOWN;
}

// The plain window answers with itself whatever the point is.
FXWindow* FXWindow::findWindowlessChild(FXint, FXint) {
    return this;
}
