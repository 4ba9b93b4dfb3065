/*
 * Keeps a tree of rectangles that are placed, hit-tested, searched by direction and painted inside
 * one window. Layout requests climb the parent pointers through recalc until a container with a
 * view passes them to its window, while position stores a new rectangle and triggers layout and
 * repaint. Coordinates climb the same chain in offsetToView, which ends by adding the window's
 * scroll position. Painting runs the other way, from a container down to its children, with the
 * device context's origin and clip region as shared state. The list of children and each child's
 * parent pointer must be changed together.
 */
#include "widgets/FXQTerminal.h"

#include "toolkit/FXDCWindow.h"
#include "toolkit/FXRegion.h"
#include "widgets/FXQContainerWindow.h"

#include <algorithm>
#include <cstdlib>

FXIMPLEMENT(FXQTerminal, FXObject, nullptr, 0)
FXIMPLEMENT(FXQContainer, FXQTerminal, nullptr, 0)

namespace {

// A value cut to the toolkit's 16-bit rectangle range.
FXint clamp16(FXlong v) {
    // The argument is 64 bits wide so that a sum of offsets is complete before it is cut: 40000
    // becomes 32767.
    return FXint(std::clamp<FXlong>(v, -32768, 32767));
}

constexpr FXColor PLACEHOLDER_FILL = 0xff0000ff;  // red
constexpr FXColor PLACEHOLDER_FRAME = 0xff00ff00; // green

} // namespace

// ---------------------------------------------------------------------------------------------
// FXQTerminal

FXQTerminal::FXQTerminal(FXQContainer* p) {
    // Runs before the constructor of a derived class, so addChild must not call virtual methods of
    // the item.
    if (p) p->addChild(this);
}

FXQTerminal::~FXQTerminal() {
    if (parent) parent->removeChild(this);
}

FXQTerminal* FXQTerminal::childAt(FXint, FXint) {
    return nullptr;
}

void FXQTerminal::create() {
    flags |= ITEM_CREATED;
}

void FXQTerminal::destroy() {}

FXint FXQTerminal::getDefaultWidth() {
    return 1;
}

FXint FXQTerminal::getDefaultHeight() {
    return 1;
}

void FXQTerminal::position(FXint nx, FXint ny, FXint nw, FXint nh) {
    // Compared before the fields are overwritten. A clean item that only moves is neither laid out
    // nor repainted here.
    const bool resized = nw != width || nh != height;
    if (nx != x || ny != y || resized) {
        x = nx;
        y = ny;
        width = nw;
        height = nh;
    }
    if (resized || (flags & ITEM_DIRTY)) {
        layout();
        update(FXRectangle(0, 0, width, height));
    }
}

void FXQTerminal::recalc() {
    if (parent) parent->recalc();
    flags |= ITEM_DIRTY;
}

void FXQTerminal::offsetToView(FXlong& dx, FXlong& dy) const {
    if (!parent) return;
    dx += x;
    dy += y;
    parent->offsetToView(dx, dy);
}

void FXQTerminal::translateToView(FXRectangle& r) const {
    if (!parent) return;
    FXlong dx = 0, dy = 0;
    offsetToView(dx, dy);
    r = FXRectangle(clamp16(r.x + dx), clamp16(r.y + dy), r.w, r.h);
}

// In the turned frame the candidate edge nearest the reference is the bottom one. The view
// rectangle x 10, y 20, 30 wide, 5 high becomes (20, -40, 5, 30) for right and (10, -25, 30, 5)
// for down; up needs no turn.
void FXQTerminal::orientRectangle(FXRectangle& r, FXint direction) const {
    translateToView(r);
    const FXint rx = r.x, ry = r.y, rw = r.w, rh = r.h;
    switch (direction) {
    case DIRECTION_LEFT:
        r = FXRectangle(ry, rx, rh, rw);
        break;
    case DIRECTION_RIGHT:
        r = FXRectangle(ry, -(rx + rw), rh, rw);
        break;
    case DIRECTION_DOWN:
        r = FXRectangle(rx, -(ry + rh), rw, rh);
        break;
    default:
        break;
    }
}

FXbool FXQTerminal::rateNeighbour(NavigationState& s, FXint direction, FXint mode) const {
    FXRectangle r(0, 0, width, height);
    orientRectangle(r, direction);
    const FXint cx0 = r.x, cx1 = r.x + r.w, cy0 = r.y, cy1 = r.y + r.h;
    // Gathers the limits from items that share the reference's row: the nearest right edge on its
    // left and the nearest left edge on its right. They only affect ratings made later with the
    // same state.
    if (mode == 1) {
        if (std::max(s.refTop, cy0) < std::min(s.refBottom, cy1)) {
            if (cx1 <= s.refLeft) s.rowLeft = std::max(s.rowLeft, cx1);
            if (cx0 >= s.refRight) s.rowRight = std::min(s.rowRight, cx0);
        }
        return FALSE;
    }
    // A candidate must lie wholly before the reference and reach into the span between the row
    // limits, which is unbounded until mode 1 has narrowed it.
    if (!(cy1 <= s.refTop && cx1 > s.rowLeft && cx0 < s.rowRight)) return FALSE;
    FXlong distance = FXlong(s.refTop) - cy1;
    if (mode == 0) {
        if (!(std::max(s.refLeft, cx0) < std::min(s.refRight, cx1))) return FALSE;
    } else {
        // Sideways offset counts as extra distance. With refTop 100 and refLeft 50, a candidate
        // ending at y 80 and x 40 rates 20 + 10 = 30. Equal distances go to the smaller left edge.
        distance += std::llabs(FXlong(s.refLeft) - cx1);
    }
    const FXint d = FXint(std::min<FXlong>(distance, 2147483647));
    if (d < s.bestDistance || (d == s.bestDistance && cx0 < s.bestLeft)) {
        s.bestDistance = d;
        s.bestLeft = cx0;
        return TRUE;
    }
    return FALSE;
}

void FXQTerminal::draw(FXDC& dc, const FXRectangle& area) {
    dc.setForeground(PLACEHOLDER_FILL);
    dc.fillRectangle(area.x, area.y, area.w, area.h);
    dc.setForeground(PLACEHOLDER_FRAME);
    dc.drawRectangle(0, 0, width - 1, height - 1);
}

FXbool FXQTerminal::contains(FXint px, FXint py) const {
    // The far edges are outside, so an item at 10 with width 5 holds 10 to 14 and neighbours never
    // share a point. The wide sum cannot overflow.
    return x <= px && px < FXlong(x) + width && y <= py && py < FXlong(y) + height;
}

void FXQTerminal::update(const FXRectangle& r) const {
    if (!parent) return;
    FXQContainerWindow* window = parent->getView();
    if (!window) return;
    FXlong dx = 0, dy = 0;
    offsetToView(dx, dy);
    // Cut to the window first: a rectangle far outside the viewport repaints nothing.
    const FXlong x0 = std::max<FXlong>(r.x + dx, 0), y0 = std::max<FXlong>(r.y + dy, 0);
    const FXlong x1 = std::min<FXlong>(r.x + dx + r.w, window->getWidth());
    const FXlong y1 = std::min<FXlong>(r.y + dy + r.h, window->getHeight());
    if (x1 <= x0 || y1 <= y0) return;
    window->update(FXint(x0), FXint(y0), FXint(x1 - x0), FXint(y1 - y0));
}

// ---------------------------------------------------------------------------------------------
// FXQContainer

FXQContainer::FXQContainer(FXQContainer* p) : FXQTerminal(p) {}

// The base gets no parent because joining happens here, through the root; view is already set by
// then.
FXQContainer::FXQContainer(FXQContainerWindow* v) : FXQTerminal(nullptr), view(v) {
    if (v) v->getRootContainer()->addChild(this);
}

FXQContainer::~FXQContainer() {
    // Must happen here, while the list still exists; the base destructor afterwards unlinks this
    // container from its own parent.
    destroyChildren();
}

void FXQContainer::addChild(FXQTerminal* item) {
    if (!item) return;
    // Expects an item that is in no other container, since only this list is changed. Being
    // appended, it lies beneath the children already present.
    item->parent = this;
    children.push_back(item);
    recalc();
}

void FXQContainer::removeChild(FXQTerminal* item) {
    auto it = std::find(children.begin(), children.end(), item);
    if (it == children.end()) return;
    children.erase(it);
    item->parent = nullptr;
}

void FXQContainer::destroyChildren() {
    // Unlinked first, so that thousands of children do not each search the list on their way out.
    std::vector<FXQTerminal*> doomed;
    doomed.swap(children);
    for (FXQTerminal* child : doomed) child->parent = nullptr;
    for (FXQTerminal* child : doomed) delete child;
}

FXQContainerWindow* FXQContainer::getView() const {
    if (view) return view;
    return parent ? parent->getView() : nullptr;
}

FXQTerminal* FXQContainer::childAt(FXint px, FXint py) {
    for (FXQTerminal* child : children) {
        if (!child->contains(px, py)) continue;
        // The point moves into the child's coordinates: 30 in a child at 20 becomes 10. The first
        // child hit settles the search, so siblings covered by it are not tried.
        FXQTerminal* deeper = child->childAt(px - child->x, py - child->y);
        return deeper ? deeper : child;
    }
    return nullptr;
}

void FXQContainer::create() {
    for (FXQTerminal* child : children) child->create();
}

void FXQContainer::destroy() {
    for (FXQTerminal* child : children) child->destroy();
}

void FXQContainer::recalc() {
    FXQTerminal::recalc();
    if (view) view->recalc();
}

void FXQContainer::offsetToView(FXlong& dx, FXlong& dy) const {
    dx += x;
    dy += y;
    // Scroll is added only by a container without a parent; one with both a parent and a view
    // leaves it to the root, or it would count twice.
    if (parent) {
        parent->offsetToView(dx, dy);
    } else if (view) {
        dx += view->getScrollX();
        dy += view->getScrollY();
    }
}

void FXQContainer::translateToView(FXRectangle& r) const {
    FXlong dx = 0, dy = 0;
    offsetToView(dx, dy);
    r = FXRectangle(clamp16(r.x + dx), clamp16(r.y + dy), r.w, r.h);
}

void FXQContainer::draw(FXDC& dc, const FXRectangle& area) {
    drawArea(dc, area.x, area.y, area.x + area.w, area.y + area.h);
}

// Paints from the top child down and takes each painted rectangle out of the remaining region, so
// no pixel is painted by two siblings. If the first child covers 0 to 60 and the second 40 to 100,
// the second is clipped to 60 to 100.
void FXQContainer::drawArea(FXDC& dc, FXint ax0, FXint ay0, FXint ax1, FXint ay1) {
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    if (!wdc || ax1 <= ax0 || ay1 <= ay0) return;
    // What is still to paint, in this container's coordinates (the origin is at its corner).
    FXRegion remaining;
    wdc->getClipRegion(remaining);
    for (FXQTerminal* child : children) {
        if (remaining.empty()) break;
        const FXint x0 = std::max(ax0, child->x), y0 = std::max(ay0, child->y);
        const FXint x1 = FXint(std::min<FXlong>(ax1, FXlong(child->x) + child->width));
        const FXint y1 = FXint(std::min<FXlong>(ay1, FXlong(child->y) + child->height));
        if (x1 <= x0 || y1 <= y0) continue;
        FXRegion part(x0, y0, x1 - x0, y1 - y0);
        part *= remaining;
        if (part.empty()) continue;
        // Set before the origin moves, because part is in this container's coordinates.
        wdc->setClipRegion(part);
        wdc->translateOrigin(child->x, child->y);
        // A nested container is entered through drawArea, in full integers, so its override of
        // draw is not called; drawBackground is the virtual step it can change.
        if (auto* box = dynamic_cast<FXQContainer*>(child))
            box->drawArea(dc, x0 - child->x, y0 - child->y, x1 - child->x, y1 - child->y);
        else
            child->draw(dc, FXRectangle(x0 - child->x, y0 - child->y, x1 - x0, y1 - y0));
        wdc->translateOrigin(-child->x, -child->y);
        // The whole rectangle goes, whatever the child really painted, so an item has to fill its
        // area itself.
        remaining -= FXRegion(child->x, child->y, child->width, child->height);
    }
    wdc->setClipRegion(remaining);
    if (remaining.empty()) return;
    // An FXRectangle is built only if all four numbers survive the 16-bit cut; an ax0 of 40000
    // fails this test.
    if (clamp16(ax0) == ax0 && clamp16(ay0) == ay0 && clamp16(ax1 - ax0) == ax1 - ax0 &&
        clamp16(ay1 - ay0) == ay1 - ay0) {
        drawBackground(dc, FXRectangle(ax0, ay0, ax1 - ax0, ay1 - ay0));
    } else if (FXQContainerWindow* window = getView()) {
        // Far out in a wide content: the plain fill, in full integers.
        dc.setForeground(window->getBackColor());
        dc.fillRectangle(ax0, ay0, ax1 - ax0, ay1 - ay0);
    }
}

void FXQContainer::drawBackground(FXDC& dc, const FXRectangle& area) {
    FXQContainerWindow* window = getView();
    if (!window) return;
    dc.setForeground(window->getBackColor());
    if (!window->paintsBackground()) {
        dc.fillRectangle(area.x, area.y, area.w, area.h);
        return;
    }
    dc.setBackground(window->getBackColor());
    FXRectangle r = area;
    translateToView(r);
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    if (!wdc) return;
    FXint ox = 0, oy = 0;
    // The window paints in viewport coordinates, as r now is, so the origin goes to zero for the
    // call and is put back for the caller.
    wdc->getOrigin(ox, oy);
    wdc->setOrigin(0, 0);
    window->paintBackground(dc, r);
    wdc->setOrigin(ox, oy);
}
