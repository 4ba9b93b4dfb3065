// The window tree, the VALID region and the exposures, with shadow composition.
#include "gr/window.h"

#include "gr/context.h"
#include "gr/display.h"
#include "gr/image.h"

#include <memory>

namespace {

GrWindow root_window;
// Screen pixels that need no painting, in screen coordinates. Marking subtracts from it and
// GrNextExpose adds to it; whatever the screen has beyond it is still to be exposed.
GrRegion valid_region; // empty at first: the whole screen is exposed
GrEventCallback event_callback = nullptr;

GrRect screen_rect() {
    return {0, 0, GrScreenWidth(), GrScreenHeight()};
}

void call_back(GrEvent& event) {
    if (event_callback) event_callback(&event);
}

// The callback runs before this returns, so the caller's window must already be in the state the
// event reports.
void send(int32_t code, GrWindow* window, const GrRect* rect = nullptr) {
    GrEvent event;
    event.code = code;
    event.window = window;
    if (rect) {
        event.x0 = rect->x0;
        event.y0 = rect->y0;
        event.x1 = rect->x1;
        event.y1 = rect->y1;
    }
    call_back(event);
}

// The window's own area: its shape, with its shadow when shadows count.
void own_area(const GrWindow& w, bool with_shadows, GrRegion& area) {
    if (&w == &root_window) {
        area.setRectangle(screen_rect());
        return;
    }
    area.assign(w.shape);
    if (with_shadows && w.shadow) area.unite(*w.shadow);
}

bool area_contains(const GrWindow& w, int x, int y, bool with_shadows) {
    if (w.shape.contains(x, y)) return true;
    return with_shadows && w.shadow && w.shadow->contains(x, y);
}

// The visible area of `w`, with the walk over its children stopping at `stop` (its first child:
// children included; none: every mapped child excluded).
void visible(const GrWindow& w, const GrWindow* stop, bool with_shadows, GrRegion& area) {
    // Recurses up to the root, then narrows on the way back: each ancestor's area loses the mapped
    // children that come before the one on the path, and is cut to the next window's own area. For
    // the third child of the root, that is the screen less children one and two, cut to child
    // three. An unmapped ancestor leaves the area empty for everything below it.
    area.clear();
    if (!w.mapped()) return;
    if (&w == &root_window) {
        area.setRectangle(screen_rect());
    } else {
        if (!w.parent) return; // not linked into the tree
        visible(*w.parent, &w, with_shadows, area);
        if (!area.notEmpty()) return;
        GrRegion own;
        own_area(w, with_shadows, own);
        area.intersect(own);
    }
    GrRegion child_area;
    for (const GrWindow* c = w.firstChild; c && c != stop && area.notEmpty(); c = c->next) {
        if (!c->mapped()) continue;
        own_area(*c, with_shadows, child_area);
        area.subtract(child_area);
    }
}

// A mark on the window or an ancestor means its whole visible area has already left the valid
// region, so marking again can be skipped. The root is asked separately because the parent chain
// of an unlinked window never reaches it.
bool paint_pending(const GrWindow* w) {
    for (; w; w = w->parent)
        if (w->flags & GrWindowNeedsPaint) return true;
    return root_window.flags & GrWindowNeedsPaint;
}

// Stops at the first unmarked window; marks deeper under it stay.
void clear_flagged_subtree(GrWindow* w) {
    if (!(w->flags & GrWindowNeedsPaint)) return;
    for (GrWindow* c = w->firstChild; c; c = c->next)
        clear_flagged_subtree(c);
    w->flags &= ~GrWindowNeedsPaint;
}

// An exposure is handed out in w's part of the tree: the marks that led to it are settled.
void settle_paint_flags(GrWindow* w) {
    // Marks must go once part of their area turns valid again: a mark left behind would make
    // paint_pending swallow the next invalidation. An ancestor's mark covered its other children
    // as well, so their marked subtrees are cleared along with it.
    w->flags &= ~GrWindowNeedsPaint;
    for (GrWindow* a = w->parent; a; a = a->parent) {
        for (GrWindow* c = a->firstChild; c; c = c->next)
            clear_flagged_subtree(c);
        a->flags &= ~GrWindowNeedsPaint;
    }
}

// Coordinates in the tree are screen coordinates, not relative to the parent, so every descendant
// has to move too.
void translate_subtree(GrWindow* w, int dx, int dy) {
    w->x0 += dx;
    w->x1 += dx;
    w->y0 += dy;
    w->y1 += dy;
    w->shape.translate(dx, dy);
    if (w->shadow) w->shadow->translate(dx, dy);
    for (GrWindow* c = w->firstChild; c; c = c->next)
        translate_subtree(c, dx, dy);
}

// The shadow is the shape moved diagonally, less the shape itself, so the two never overlap. It is
// derived data: a new shape needs this call again.
void make_shadow(GrWindow& w) {
    if (!w.shadow) w.shadow = new GrRegion;
    w.shadow->assign(w.shape);
    w.shadow->translate(GrShadowOffset, GrShadowOffset);
    w.shadow->subtract(w.shape);
}

// The windows under `area` paint themselves into an off-screen image of `rect`, which is darkened
// and put on the screen: the shadow shows whatever lies below it.
void compose_shadow(const GrRegion& area, const GrRect& rect) {
    if (!area.notEmpty() || rect.empty()) return;
    GrImage image;
    if (!image.create(rect.x1 - rect.x0, rect.y1 - rect.y0, 0)) return;
    std::unique_ptr<GrContextI> context(GrImageFactory() ? GrImageFactory()(image) : nullptr);
    if (!context) return;
    GrRegion work, part, window_area;
    work.assign(area);
    // Each round takes the topmost unpainted point, finds the window that owns it with shadows
    // ignored, and lets that window paint all of its visible part at once.
    while (work.notEmpty()) {
        int px, py;
        work.firstPoint(px, py);
        GrWindow* x = GrWindowAtPoint(px, py, false);
        part.assign(work);
        if (x) {
            visible(*x, nullptr, false, window_area);
            part.intersect(window_area);
        }
        if (!x || !part.contains(px, py)) {
            // Nothing owns the point: leave it as it is and go on, so the loop always ends.
            work.subtractRectangle(GrRect{px, py, px + 1, py + 1});
            continue;
        }
        settle_paint_flags(x);
        // Puts the window's (0, 0) at its place relative to the image: a window at x 30 and an
        // image starting at x 100 give an origin of -70, so window column 70 lands in image column
        // 0.
        context->setImageOrigin(x->x0 - rect.x0, x->y0 - rect.y0);
        GrRegion relative;
        relative.assign(part);
        relative.translate(-x->x0, -x->y0);
        context->setImageClip(relative);
        // While this is set, getContext hands the painter the image's context in place of a screen
        // context. It holds only for the synchronous send and is taken back right after it.
        x->cachedContext = context.get();
        GrRect box = relative.bounds();
        send(GrEventExpose, x, &box);
        x->cachedContext = nullptr;
        work.subtract(part);
    }
    // With this origin screen coordinates address the image, so `area` and `rect` can be used
    // unchanged for the darkening.
    context->setImageOrigin(-rect.x0, -rect.y0);
    context->setImageClip(area);
    context->setForeground(0);
    context->blendRectangle(GrRegion(rect), 40);
    GrContext* screen = GrScreenContext();
    screen->setClipRegion(area);
    screen->drawImage(rect, image, 0, 0);
    screen->resetClip();
}

// With an offset of 4, a window covering (100, 50) to (200, 150) gets the strips (200, 54) to
// (204, 150) and (104, 150) to (204, 154). Two narrow images replace one the size of the window.
// `s` is taken by value because it is used up here.
void draw_shadow(const GrWindow& w, GrRegion s) {
    const GrRect strips[2] = {{w.x1, w.y0 + GrShadowOffset, w.x1 + GrShadowOffset, w.y1},
                              {w.x0 + GrShadowOffset, w.y1, w.x1 + GrShadowOffset, w.y1 + GrShadowOffset}};
    GrRegion part;
    for (const GrRect& strip : strips) {
        part.assign(s);
        part.intersectRectangle(strip);
        compose_shadow(part, strip);
        s.subtract(part);
    }
    // For a rectangular window nothing is left by now and the call returns at once; a shaped
    // window's shadow may also lie outside both strips.
    compose_shadow(s, s.bounds());
}

void remove_from_valid(const GrRegion& area) {
    valid_region.subtract(area);
}

} // namespace

GrWindow::~GrWindow() {
    delete shadow;
}

void GrWindow::visibleArea(GrRegion& area, bool with_children, bool with_shadows) const {
    visible(*this, with_children ? firstChild : nullptr, with_shadows, area);
}

// The front of the child list is the top of the stacking, so a linked window lands above its
// siblings. It must not be in a list already: the old neighbours are not touched.
void GrWindow::link(GrWindow* new_parent) {
    parent = new_parent;
    previous = nullptr;
    next = new_parent->firstChild;
    if (next)
        next->previous = this;
    else
        new_parent->lastChild = this;
    new_parent->firstChild = this;
}

// Does nothing for an unlinked window. The window's own children stay attached to it.
void GrWindow::unlink() {
    if (!parent) return;
    (previous ? previous->next : parent->firstChild) = next;
    (next ? next->previous : parent->lastChild) = previous;
    parent = previous = next = nullptr;
}

// Takes the window and its children, with its shadow if it has one, out of the valid region. It
// needs the window mapped and linked, since otherwise the visible area is empty; hence callers
// mark before they hide or unlink and after they show.
void GrWindow::markWhole(bool forced) {
    if (!forced && paint_pending(this)) return;
    GrRegion area;
    visibleArea(area, true, shadow != nullptr);
    remove_from_valid(area);
    flags |= GrWindowNeedsPaint;
}

// The position is in screen coordinates even with a parent, and a negative size counts as 0. The
// links are overwritten without unlinking, so the window must not be in the tree. It starts
// unmapped, so nothing is exposed until map.
void GrWindow::create(GrWindow* new_parent, int x, int y, int width, int height, void* new_owner) {
    owner = new_owner;
    x0 = x;
    y0 = y;
    x1 = GrClampCoord((long long)x + (width > 0 ? width : 0));
    y1 = GrClampCoord((long long)y + (height > 0 ? height : 0));
    shape.setRectangle(GrRect{x0, y0, x1, y1});
    delete shadow;
    shadow = nullptr;
    cachedContext = nullptr;
    flags = 0;
    firstChild = lastChild = nullptr;
    parent = previous = next = nullptr;
    if (new_parent) link(new_parent);
    GrRect rect{x0, y0, x1, y1};
    send(GrEventCreated, this, &rect);
    send(GrEventConfigured, this, &rect);
}

// The event goes out first, while the window still has its place, shape and links. The area is
// marked before unlink, because the visible area is found through the parents.
void GrWindow::destroy() {
    send(GrEventDestroyed, this);
    if (mapped()) {
        markWhole(false);
        flags |= GrWindowNeedsPaint;
    }
    unlink();
    delete shadow;
    shadow = nullptr;
    flags &= ~GrWindowHasShadow;
    shape.clear();
}

void GrWindow::map() {
    if (mapped()) return;
    // The mapped flag comes first, as an unmapped window has no visible area to mark. The window's
    // own paint mark is dropped so that it cannot stop markWhole.
    flags |= GrWindowMapped;
    flags &= ~GrWindowNeedsPaint;
    markWhole(false);
    send(GrEventMapped, this);
}

void GrWindow::unmap() {
    if (!mapped()) return;
    // Marked while still mapped; after the flag is gone the area would come out empty.
    markWhole(false);
    flags &= ~(GrWindowMapped | GrWindowNeedsPaint);
    send(GrEventUnmapped, this);
}

void GrWindow::move(int x, int y) {
    if (x == x0 && y == y0) return;
    markWhole(false);
    const long long dx = (long long)x - x0, dy = (long long)y - y0;
    // Keep every coordinate of the subtree inside the range regions can hold.
    if (dx < -GrCoordLimit || dx > GrCoordLimit || dy < -GrCoordLimit || dy > GrCoordLimit) return;
    translate_subtree(this, int(dx), int(dy));
    // Marking the old place has set the paint mark, which would turn the second markWhole into a
    // no-op and leave the new place unexposed.
    flags &= ~GrWindowNeedsPaint;
    markWhole(false);
    GrRect rect{x0, y0, x1, y1};
    send(GrEventConfigured, this, &rect);
}

// `region` is relative to the window's corner, and the corner then follows the shape: a window at
// (100, 100) given a region starting at (5, 0) has its corner at (105, 100), and the next shape
// counts from there. Children do not move.
void GrWindow::setShape(const GrRegion& region) {
    markWhole(false);
    shape.assign(region);
    shape.translate(x0, y0);
    if (shape.notEmpty()) {
        GrRect box = shape.bounds();
        x0 = box.x0;
        y0 = box.y0;
        x1 = box.x1;
        y1 = box.y1;
    } else {
        // An empty shape keeps the window's corner, so a later shape lands where it belongs.
        x1 = x0;
        y1 = y0;
    }
    if (shadow) make_shadow(*this);
    flags &= ~GrWindowNeedsPaint;
    markWhole(false);
    GrRect rect{x0, y0, x1, y1};
    send(GrEventConfigured, this, &rect);
}

void GrWindow::setShadow(bool on) {
    if (on) {
        if (shadow) return;
        make_shadow(*this);
        // A mark set earlier did not include the shadow, so it is dropped to let markWhole take
        // the new area out.
        flags = (flags & ~GrWindowNeedsPaint) | GrWindowHasShadow;
        markWhole(false);
    } else {
        if (!shadow) return;
        // Marked while the shadow still exists, so that the pixels it darkened are exposed.
        markWhole(false);
        delete shadow;
        shadow = nullptr;
        flags &= ~GrWindowHasShadow;
    }
}

// Only pixels the window gains need painting, hence after less before. Those it already showed
// stay valid, and the siblings it now covers lose pixels but gain none.
void GrWindow::raise() {
    if (!parent || !previous) return;
    GrRegion before, after;
    visibleArea(before, true, true);
    GrWindow* p = parent;
    unlink();
    link(p);
    visibleArea(after, true, true);
    after.subtract(before);
    remove_from_valid(after);
}

// The reverse of raise: the pixels the window loses are exposed, for the siblings now above it to
// paint. link only inserts at the front, so the tail insertion is written out here.
void GrWindow::lower() {
    if (!parent || !next) return;
    // Shadows count: the window's own shadow over the siblings it goes under, and their shadows
    // that now fall on it, change too.
    GrRegion before, after;
    visibleArea(before, true, true);
    GrWindow* p = parent;
    unlink();
    next = nullptr;
    previous = p->lastChild;
    parent = p;
    if (previous)
        previous->next = this;
    else
        p->firstChild = this;
    p->lastChild = this;
    visibleArea(after, true, true);
    before.subtract(after);
    remove_from_valid(before);
}

void GrWindow::reparent(GrWindow* new_parent) {
    if (!new_parent || new_parent == this) return;
    // A window cannot go under one of its own descendants: the tree would lose it.
    for (GrWindow* a = new_parent; a; a = a->parent)
        if (a == this) return;
    // A mapped window shows elsewhere in the stacking afterwards: both places are repainted.
    const bool shown = mapped();
    if (shown) markWhole(false);
    unlink();
    // The window keeps its screen position and becomes the topmost child of the new parent.
    link(new_parent);
    if (shown) {
        flags &= ~GrWindowNeedsPaint;
        markWhole(false);
    }
}

// The rectangle is relative to the window: (0, 0) to (10, 10) in a window at (100, 50) exposes
// (100, 50) to (110, 60). Children are left out, but pixels under higher windows' shadows are
// included, since those shadows show what lies below. No paint mark is set, because only a part is
// invalid.
void GrWindow::invalidateRectangle(int rx0, int ry0, int rx1, int ry1) {
    if (paint_pending(this)) return;
    GrRegion area;
    visibleArea(area, false, false);
    area.intersectRectangle(GrMoveRect(GrRect{rx0, ry0, rx1, ry1}, x0, y0));
    remove_from_valid(area);
}

GrContext* GrWindow::getContext() {
    if (cachedContext) return cachedContext;
    // The higher windows' shadows are theirs, and so is its own: the layer composes it, and an
    // exposure's rectangle of a shaped window may reach into it.
    GrRegion area;
    visibleArea(area, false, true);
    if (shadow) area.subtract(*shadow);
    return GrCreateScreenContext(area, x0, y0);
}

// The cached context belongs to compose_shadow and is left alone. A painter must release it before
// its expose callback returns: afterwards cachedContext no longer matches and the pointer would be
// deleted here.
void GrWindow::releaseContext(GrContext* context) {
    if (context != cachedContext) delete context;
}

// Does not cut the children out, and goes to the screen even while a cached context is set.
GrContext* GrWindow::getContextOverChildren() {
    GrRegion area;
    visibleArea(area, true, false);
    return GrCreateScreenContext(area, x0, y0);
}

GrWindow* GrRootWindow() {
    return &root_window;
}

void GrSetEventCallback(GrEventCallback callback) {
    event_callback = callback;
}

// Tries siblings from the top down and descends into the first hit without coming back, so a child
// is found only where its parent is hit too. The root is the answer when no child matches, null
// only off the screen.
GrWindow* GrWindowAtPoint(int x, int y, bool count_shadows) {
    if (x < 0 || y < 0 || x >= GrScreenWidth() || y >= GrScreenHeight()) return nullptr;
    GrWindow* result = &root_window;
    GrWindow* candidate = root_window.firstChild;
    while (candidate) {
        if (candidate->mapped() && area_contains(*candidate, x, y, count_shadows)) {
            result = candidate;
            candidate = candidate->firstChild;
        } else {
            candidate = candidate->next;
        }
    }
    return result;
}

bool GrNextExpose(GrEvent* event) {
    if (!GrDisplayActive()) return false;
    GrRegion unpainted(screen_rect());
    unpainted.subtract(valid_region);
    if (!unpainted.notEmpty()) {
        // Everything is valid, so the region is put back to one plain rectangle, dropping the
        // bands that many unions may have left.
        valid_region.setRectangle(screen_rect());
        return false;
    }
    // Without an event this is only a query: it reports pending work and changes nothing.
    if (!event) return true;
    int px, py;
    unpainted.firstPoint(px, py);
    // Shadows count here, so a point in a shadow goes to the window that casts it.
    GrWindow* w = GrWindowAtPoint(px, py, true);
    if (!w) w = &root_window;
    GrRegion exposed, area;
    exposed.assign(unpainted);
    visible(*w, nullptr, true, area);
    exposed.intersect(area);
    // Every call paints at least the first unpainted point, so the exposures always come to an end.
    if (!exposed.contains(px, py)) exposed.uniteRectangle(GrRect{px, py, px + 1, py + 1});
    settle_paint_flags(w);
    // Counted as valid before anything is painted, so an invalidation made by a callback during
    // the painting is kept and leads to another exposure.
    valid_region.unite(exposed);
    // Shadow pixels are composed here at once, through callbacks to the windows beneath; only the
    // rest is left for the caller's event.
    if (w->shadow) {
        GrRegion in_shadow;
        in_shadow.assign(exposed);
        in_shadow.intersect(*w->shadow);
        if (in_shadow.notEmpty()) {
            draw_shadow(*w, in_shadow);
            exposed.subtract(*w->shadow);
        }
    }
    *event = GrEvent{};
    event->code = GrEventExpose;
    event->window = w;
    // The box is relative to the window and may span pixels that were already valid. When only
    // shadow was exposed the rectangle stays as a fresh GrEvent has it, and the call still returns
    // true.
    if (exposed.notEmpty()) {
        GrRect box = exposed.bounds();
        event->x0 = box.x0 - w->x0;
        event->y0 = box.y0 - w->y0;
        event->x1 = box.x1 - w->x0;
        event->y1 = box.y1 - w->y0;
    }
    return true;
}

// Sets geometry and flags only; children already linked stay. The emptied valid region makes the
// whole screen due for exposure.
void GrInitRootWindow(int width, int height) {
    root_window.x0 = root_window.y0 = 0;
    root_window.x1 = width;
    root_window.y1 = height;
    root_window.shape.setRectangle(GrRect{0, 0, width, height});
    root_window.flags = GrWindowMapped;
    valid_region.clear();
}

// Forced, because a mark left on the root would otherwise skip the call although parts may have
// turned valid since. The root's area with its children is the full screen, so nothing stays
// valid.
void GrMarkScreenUnpainted() {
    root_window.markWhole(true);
}

// A reference to the live region: later marks and exposures show through it.
const GrRegion& GrValidRegion() {
    return valid_region;
}
