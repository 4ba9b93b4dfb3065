/*
 * Lays out a toolbar's children in wrapping rows or columns and moves the toolbar between a
 * docking window and a floating shell. Docked or floating is not stored but read from the parent.
 * Dragging the grip keeps a pending result in docking, dockSide, dockAfter and outline: the begin
 * handler fills them, each motion works them out again with findDockingEdge(), and the release
 * either passes them to dock() or calls undock(). The outline is drawn by inversion on the root
 * window, so each drawing has to be matched by a second one of the same rectangle.
 */
#include "toolkit/FXToolbar.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXToolbarGrip.h"
#include "toolkit/FXToolbarShell.h"
#include "toolkit/fxlayout.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

FXDEFMAP(FXToolbar) FXToolbarMap[] = {
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXComposite::onFocusPrev),
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXComposite::onFocusNext),
    FXMAPFUNC(SEL_COMMAND, FXToolbar::ID_TOOLBAR_UNDOCK, FXToolbar::onCmdUndock),
    FXMAPFUNC(SEL_UPDATE, FXToolbar::ID_TOOLBAR_UNDOCK, FXToolbar::onUpdUndock),
    FXMAPFUNC(SEL_COMMAND, FXToolbar::ID_TOOLBAR_DOCK_TOP, FXToolbar::onCmdDockTop),
    FXMAPFUNC(SEL_UPDATE, FXToolbar::ID_TOOLBAR_DOCK_TOP, FXToolbar::onUpdDockTop),
    FXMAPFUNC(SEL_COMMAND, FXToolbar::ID_TOOLBAR_DOCK_BOTTOM, FXToolbar::onCmdDockBottom),
    FXMAPFUNC(SEL_UPDATE, FXToolbar::ID_TOOLBAR_DOCK_BOTTOM, FXToolbar::onUpdDockBottom),
    FXMAPFUNC(SEL_COMMAND, FXToolbar::ID_TOOLBAR_DOCK_LEFT, FXToolbar::onCmdDockLeft),
    FXMAPFUNC(SEL_UPDATE, FXToolbar::ID_TOOLBAR_DOCK_LEFT, FXToolbar::onUpdDockLeft),
    FXMAPFUNC(SEL_COMMAND, FXToolbar::ID_TOOLBAR_DOCK_RIGHT, FXToolbar::onCmdDockRight),
    FXMAPFUNC(SEL_UPDATE, FXToolbar::ID_TOOLBAR_DOCK_RIGHT, FXToolbar::onUpdDockRight),
    FXMAPFUNC(SEL_BEGINDRAG, FXToolbar::ID_TOOLBAR_GRIP, FXToolbar::onBeginDragGrip),
    FXMAPFUNC(SEL_DRAGGED, FXToolbar::ID_TOOLBAR_GRIP, FXToolbar::onDraggedGrip),
    FXMAPFUNC(SEL_ENDDRAG, FXToolbar::ID_TOOLBAR_GRIP, FXToolbar::onEndDragGrip),
};
FXIMPLEMENT(FXToolbar, FXPacker, FXToolbarMap, ARRAYNUMBER(FXToolbarMap))

namespace {

// How far from an edge of the docking window's free space a dragged toolbar snaps to it.
constexpr FXint SNAP_DISTANCE = 29;

// Used as masks: each holds both alignment bits of its axis, and the two set together mean a fixed
// position.
constexpr FXuint X_ALIGN = LAYOUT_FIX_X;
constexpr FXuint Y_ALIGN = LAYOUT_FIX_Y;

FXbool is_vertical_side(FXuint side) {
    // Holds for the right side as well, which is the left bit combined with the bottom bit;
    // findDockingEdge() splits the sides in the same way.
    return (side & LAYOUT_SIDE_LEFT) != 0;
}

FXbool fills_both(const FXWindow* w) {
    return (w->getLayoutHints() & LAYOUT_FILL) == LAYOUT_FILL;
}

// The last child before the content area (the first child filling both ways); null when the
// content area is the first child or there is none... then the last child.
FXWindow* last_before_content(const FXWindow* parent) {
    FXWindow* after = nullptr;
    for (FXWindow* c = parent->getFirst(); c && !fills_both(c); c = c->getNext())
        after = c;
    return after;
}

// The sizes a toolbar gives its children: fixed sizes kept, uniform sizes under the packing
// options, else the defaults; a grip stretches across the row (or column) it is in.
class ToolbarChildren {
public:
    // Hidden children are dropped here, so they take no room and layout() does not position them.
    // Grips count towards the uniform maxima although width() and height() do not give them the
    // uniform size.
    ToolbarChildren(FXToolbar* bar, FXuint options, FXint innerWidth) : options_(options) {
        for (FXWindow* c = bar->getFirst(); c; c = c->getNext())
            if (c->shown()) children_.push_back(c);
        if (options & PACK_UNIFORM_WIDTH)
            for (FXWindow* c : children_)
                uniformWidth_ = std::max(uniformWidth_, ownOrDefaultWidth(c));
        if (options & PACK_UNIFORM_HEIGHT)
            for (FXWindow* c : children_)
                uniformHeight_ = std::max(uniformHeight_, ownOrDefaultHeight(c, innerWidth));
    }

    const std::vector<FXWindow*>& all() const { return children_; }

    static FXbool isGrip(const FXWindow* c) { return c->isMemberOf(&FXToolbarGrip::metaClass); }

    FXint width(FXWindow* c) const {
        FXuint hints = c->getLayoutHints();
        if (hints & LAYOUT_FIX_WIDTH) return c->getWidth();
        if ((options_ & PACK_UNIFORM_WIDTH) && !isGrip(c)) return uniformWidth_;
        return c->getDefaultWidth();
    }
    FXint height(FXWindow* c, FXint w) const {
        FXuint hints = c->getLayoutHints();
        if (hints & LAYOUT_FIX_HEIGHT) return c->getHeight();
        if ((options_ & PACK_UNIFORM_HEIGHT) && !isGrip(c)) return uniformHeight_;
        return c->getDefaultHeight(w);
    }
    // The row height: each child measured at the inner width, a grip at its own.
    FXint rowHeight(FXint innerWidth) const {
        FXint m = 0;
        for (FXWindow* c : children_)
            m = std::max(m, isGrip(c) ? c->getDefaultHeight(0) : height(c, innerWidth));
        return m;
    }
    FXint columnWidth() const {
        FXint m = 0;
        for (FXWindow* c : children_)
            m = std::max(m, isGrip(c) ? c->getDefaultWidth() : width(c));
        return m;
    }

private:
    static FXint ownOrDefaultWidth(FXWindow* c) {
        return (c->getLayoutHints() & LAYOUT_FIX_WIDTH) ? c->getWidth() : c->getDefaultWidth();
    }
    static FXint ownOrDefaultHeight(FXWindow* c, FXint w) {
        return (c->getLayoutHints() & LAYOUT_FIX_HEIGHT) ? c->getHeight() : c->getDefaultHeight(w);
    }

    FXuint options_;
    std::vector<FXWindow*> children_;
    FXint uniformWidth_ = 0;
    FXint uniformHeight_ = 0;
};

// How many lines the sizes need when wrapped into `room` (each adding its size and the spacing,
// a new line when one does not fit, never before the first of a line).
FXint count_lines(const std::vector<FXint>& sizes, FXlong room, FXint spacing) {
    FXint lines = 0;
    FXlong used = 0;
    for (FXint s : sizes) {
        if (lines == 0 || (used > 0 && used + s > room)) {
            ++lines;
            used = 0;
        }
        used += FXlong(s) + spacing;
    }
    return lines;
}

} // namespace

FXuint fxtoolbardockhints(FXuint hints, FXuint side) {
    FXuint current = hints & LAYOUT_SIDE_MASK;
    if (current == side) return hints;
    // Besides the new side, only the fixed sizes and the alignment and fill along the toolbar's
    // length survive a change of side; other layout hints are dropped.
    FXuint kept = hints & (LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT);
    FXbool fromVertical = is_vertical_side(current);
    FXbool toVertical = is_vertical_side(side);
    if (fromVertical == toVertical) {
        kept |= hints & (toVertical ? (Y_ALIGN | LAYOUT_FILL_Y) : (X_ALIGN | LAYOUT_FILL_X));
    } else if (toVertical) {
        // x alignment bits 0x4/0x8 become the y bits 0x10/0x20.
        kept |= (hints & X_ALIGN) << 2;
        if (hints & LAYOUT_FILL_X) kept |= LAYOUT_FILL_Y;
    } else {
        // The reverse shift: 0x10 comes back as 0x4, so docking left and then top again restores
        // the alignment.
        kept |= (hints & Y_ALIGN) >> 2;
        if (hints & LAYOUT_FILL_Y) kept |= LAYOUT_FILL_X;
    }
    return kept | side;
}

// ------------------------------------------------------------------------------ construction

FXToolbar::FXToolbar() {
    flags |= FLAG_ENABLED;
}

FXToolbar::FXToolbar(FXComposite* p, FXToolbarShell* q, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl,
                     FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs), dryDock(p), wetDock(q) {}

FXToolbarShell* FXToolbar::getWetDock() const {
    return wetDock.get();
}

FXToolbar::FXToolbar(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt,
                     FXint pb, FXint hs, FXint vs)
    : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

FXToolbar::~FXToolbar() {
    // An outline left on the root window would outlast the toolbar, as nothing else would draw it
    // a second time.
    eraseOutline();
    dockAfter = reinterpret_cast<FXWindow*>(-1);
}

void FXToolbar::destroy() {
    eraseOutline();
    FXPacker::destroy();
}

FXWindow* FXToolbar::shellWindow() const {
    return wetDock.get();
}

// ------------------------------------------------------------------------------------ layout

void FXToolbar::layout() {
    // Children are placed from two ends: ordinary ones from the top left, those with the right
    // hint (the bottom hint in a vertical bar) from the opposite corner. Each run keeps its own
    // position and wraps on its own.
    FXint inner = width - padLeft - padRight - 2 * border;
    ToolbarChildren kids(this, options, inner);
    FXint left = border + padLeft;
    FXint top = border + padTop;
    FXint right = width - border - padRight;
    FXint bottom = height - border - padBottom;
    if (!is_vertical_side(options)) {
        FXint rowH = kids.rowHeight(inner);
        FXint x = left, y = top, rowFirst = TRUE;
        // Right-hand children start in the bottom row and wrap upwards. With right at 200 and
        // spacing 4, a child 50 wide goes to 150, and the next one, 30 wide, ends at 146 and
        // starts at 116.
        FXint rx = right, ry = bottom - rowH, rightFirst = TRUE;
        for (FXWindow* c : kids.all()) {
            FXbool grip = ToolbarChildren::isGrip(c);
            FXint w = kids.width(c);
            FXint h = grip ? rowH : kids.height(c, w);
            if (c->getLayoutHints() & LAYOUT_RIGHT) {
                if (!rightFirst && rx - w < left) {
                    rx = right;
                    ry -= rowH;
                }
                c->position(rx - w, ry + (rowH - h) / 2, w, h);
                rx -= w + hSpacing;
                rightFirst = FALSE;
            } else {
                if (!rowFirst && x + w > right) {
                    x = left;
                    // Rows follow each other without vSpacing, which agrees with the height
                    // getDefaultHeight() asks for.
                    y += rowH;
                }
                c->position(x, y + (rowH - h) / 2, w, h);
                x += w + hSpacing;
                rowFirst = FALSE;
            }
        }
    } else {
        // The same scheme turned by a quarter: columns fill downwards and wrap to the right, while
        // bottom-aligned children fill upwards from the rightmost column and wrap to the left.
        FXint colW = kids.columnWidth();
        FXint x = left, y = top, colFirst = TRUE;
        FXint bx = right - colW, by = bottom, bottomFirst = TRUE;
        for (FXWindow* c : kids.all()) {
            FXbool grip = ToolbarChildren::isGrip(c);
            FXint w = grip ? colW : kids.width(c);
            FXint h = grip ? c->getDefaultHeight(colW) : kids.height(c, w);
            if (c->getLayoutHints() & LAYOUT_BOTTOM) {
                if (!bottomFirst && by - h < top) {
                    by = bottom;
                    bx -= colW;
                }
                c->position(bx + (colW - w) / 2, by - h, w, h);
                by -= h + vSpacing;
                bottomFirst = FALSE;
            } else {
                if (!colFirst && y + h > bottom) {
                    y = top;
                    x += colW;
                }
                c->position(x + (colW - w) / 2, y, w, h);
                y += h + vSpacing;
                colFirst = FALSE;
            }
        }
    }
    releasePaintBuffer();
    flags &= ~FLAG_DIRTY;
}

FXint FXToolbar::getDefaultWidth() {
    ToolbarChildren kids(this, options, width - padLeft - padRight - 2 * border);
    FXlong w = 0;
    if (is_vertical_side(options)) {
        w = kids.columnWidth();
    } else {
        for (FXWindow* c : kids.all())
            w += kids.width(c);
        if (kids.all().size() > 1) w += FXlong(kids.all().size() - 1) * hSpacing;
    }
    return fxlayoutclamp(w + padLeft + padRight + 2 * border);
}

FXint FXToolbar::getDefaultHeight(FXint w) {
    FXint room = w - padLeft - padRight - 2 * border;
    ToolbarChildren kids(this, options, room);
    std::vector<FXint> widths;
    FXint tallest = 0;
    for (FXWindow* c : kids.all()) {
        FXint cw = kids.width(c);
        widths.push_back(cw);
        tallest = std::max(tallest, kids.height(c, cw));
    }
    // No usable width means no limit: 2 to the 40th keeps everything in one row, which is what
    // undock() and outlineAtSide() get by passing 0 to such functions.
    FXlong limit = room < 1 ? FXlong(1) << 40 : room;
    FXint rows = count_lines(widths, limit, hSpacing);
    return fxlayoutclamp(FXlong(rows) * tallest + padTop + padBottom + 2 * border);
}

FXint FXToolbar::getWidthForHeight(FXint h) {
    FXint room = h - padTop - padBottom - 2 * border;
    ToolbarChildren kids(this, options, width - padLeft - padRight - 2 * border);
    std::vector<FXint> heights;
    FXint widest = 0;
    for (FXWindow* c : kids.all()) {
        FXint cw = kids.width(c);
        heights.push_back(kids.height(c, cw));
        widest = std::max(widest, cw);
    }
    // Here a room below 1 does the opposite of getDefaultHeight(): it becomes 1, so children of
    // positive height get a column each.
    FXint columns = count_lines(heights, room < 1 ? 1 : room, vSpacing);
    return fxlayoutclamp(FXlong(columns) * widest + padLeft + padRight + 2 * border);
}

// ------------------------------------------------------------------------ docking and floating

FXbool FXToolbar::isDocked() const {
    // Worked out from the parent, so reparenting alone switches the state; code that replaces
    // wetDock must ask first.
    return getParent() != shellWindow();
}

void FXToolbar::setDryDock(FXComposite* c) {
    // The toolbar moves along only when it sits in the old dry dock and the new one is created;
    // otherwise just the reference changes. The test reads the old reference, so it has to come
    // before the assignment.
    if (c && isDocked() && getParent() == dryDock.get() && c->isCreated() && c != getParent()) {
        reparent(c);
        linkAfter(last_before_content(c));
    }
    dryDock = FXLiveRef<FXComposite>(c);
}

void FXToolbar::setWetDock(FXToolbarShell* s) {
    // Must run before wetDock changes: isDocked() compares the parent with the current shell and
    // would take a floating toolbar for a docked one afterwards.
    if (s && !isDocked() && s->isCreated() && s != wetDock.get()) reparent(s);
    wetDock = FXLiveRef<FXToolbarShell>(s);
}

void FXToolbar::dock(FXuint side, FXWindow* after) {
    side &= LAYOUT_SIDE_MASK;
    FXuint hints = fxtoolbardockhints(options & LAYOUT_MASK, side);
    if (hints != (options & LAYOUT_MASK)) setLayoutHints(hints);
    if (FXComposite* home = dryDock.get(); home && !isDocked()) {
        reparent(home);
        if (FXWindow* shell = shellWindow()) shell->hide();
    }
    // Resolved after the reparent, since getParent() must already be the docking window whose
    // children are searched.
    if (after == TOOLBAR_DEFAULT_PLACE) after = last_before_content(getParent());
    // Linking after itself would leave the list as it is.
    if (after == this) after = getPrev();
    linkAfter(after);
    recalc();
}

void FXToolbar::undock() {
    FXWindow* shell = shellWindow();
    if (!shell || !isDocked()) return;
    FXint rx = 0, ry = 0;
    // The screen position has to be read before the reparent, while the toolbar still has its
    // docked place. The shell opens at the toolbar's own point 8, 8.
    getRoot()->translateCoordinatesFrom(rx, ry, this, 8, 8);
    reparent(shell);
    shell->position(rx, ry, shell->getDefaultWidth(), shell->getDefaultHeight(0));
    shell->show();
}

// ---------------------------------------------------------------------------- menu commands

long FXToolbar::onCmdUndock(FXObject*, FXSelector, void*) {
    undock();
    return 1;
}

long FXToolbar::onUpdUndock(FXObject* sender, FXSelector, void*) {
    sender->handle(this, FXSEL(SEL_COMMAND, isDocked() ? ID_UNCHECK : ID_CHECK), nullptr);
    sender->handle(this, FXSEL(SEL_COMMAND, shellWindow() ? ID_ENABLE : ID_DISABLE), nullptr);
    return 1;
}

void FXToolbar::dockCommand(FXuint side) {
    dock(side, TOOLBAR_DEFAULT_PLACE);
}

long FXToolbar::updateSide(FXObject* sender, FXuint side) {
    // While floating, the options still hold a side, so isDocked() is tested too and no side shows
    // a check.
    FXbool here = isDocked() && getDockingSide() == side;
    sender->handle(this, FXSEL(SEL_COMMAND, here ? ID_CHECK : ID_UNCHECK), nullptr);
    return 1;
}

long FXToolbar::onCmdDockTop(FXObject*, FXSelector, void*) {
    dockCommand(TOOLBAR_SIDE_TOP);
    return 1;
}
long FXToolbar::onCmdDockBottom(FXObject*, FXSelector, void*) {
    dockCommand(TOOLBAR_SIDE_BOTTOM);
    return 1;
}
long FXToolbar::onCmdDockLeft(FXObject*, FXSelector, void*) {
    dockCommand(TOOLBAR_SIDE_LEFT);
    return 1;
}
long FXToolbar::onCmdDockRight(FXObject*, FXSelector, void*) {
    dockCommand(TOOLBAR_SIDE_RIGHT);
    return 1;
}
long FXToolbar::onUpdDockTop(FXObject* sender, FXSelector, void*) {
    return updateSide(sender, TOOLBAR_SIDE_TOP);
}
long FXToolbar::onUpdDockBottom(FXObject* sender, FXSelector, void*) {
    return updateSide(sender, TOOLBAR_SIDE_BOTTOM);
}
long FXToolbar::onUpdDockLeft(FXObject* sender, FXSelector, void*) {
    return updateSide(sender, TOOLBAR_SIDE_LEFT);
}
long FXToolbar::onUpdDockRight(FXObject* sender, FXSelector, void*) {
    return updateSide(sender, TOOLBAR_SIDE_RIGHT);
}

// ------------------------------------------------------------------------------ grip dragging

void FXToolbar::drawOutline() const {
    FXWindow* root = getRoot();
    if (!root || !root->isCreated() || outline.empty()) return;
    FXDCWindow dc(root);
    dc.clipChildren(FALSE);
    // Inverting the pixels makes a second identical call restore them; eraseOutline() and
    // onDraggedGrip() depend on that.
    dc.setFunction(BLT_SRC_XOR_DST);
    dc.setForeground(0xFFFFFFFF);
    dc.setLineWidth(3);
    dc.drawRectangles(&outline, 1);
    getApp()->flush();
}

void FXToolbar::eraseOutline() {
    if (!outlineShown) return;
    outlineShown = FALSE;
    // Works only while outline still holds the rectangle that was last drawn.
    drawOutline();
}

FXRectangle FXToolbar::outlineAtSide(FXuint side, FXint left, FXint top, FXint right, FXint bottom) {
    // The sizes are asked with the side in the options, as the toolbar would be laid out there.
    FXuint saved = options;
    options = (options & ~LAYOUT_SIDE_MASK) | side;
    FXuint hints = options;
    // Fill on either axis counts, because docking on a side of the other orientation turns the
    // fill along with it.
    FXbool fill = (hints & (LAYOUT_FILL_X | LAYOUT_FILL_Y)) != 0;
    FXint x = left, y = top, w = 0, h = 0;
    if (!is_vertical_side(side)) {
        w = (hints & LAYOUT_FIX_WIDTH) ? width : fill ? right - left : getDefaultWidth();
        h = (hints & LAYOUT_FIX_HEIGHT) ? height : getDefaultHeight(w);
        if (side == TOOLBAR_SIDE_BOTTOM) y = bottom - h;
    } else {
        // On a vertical side the height is settled first, as the width depends on how many columns
        // are needed at that height.
        h = (hints & LAYOUT_FIX_HEIGHT) ? height : fill ? bottom - top : getDefaultHeight(0);
        w = (hints & LAYOUT_FIX_WIDTH) ? width : getWidthForHeight(h);
        if (side == TOOLBAR_SIDE_RIGHT) x = right - w;
    }
    options = saved;
    return FXRectangle(x, y, w, h);
}

// Finds where the dragged corner px, py would dock. It follows the children in their list order,
// cutting from the free rectangle what each one takes, and tests the corner against the four
// remaining edges at every step. A match overwrites earlier ones, so the last edge found within
// reach wins.
void FXToolbar::findDockingEdge(FXWindow* dockWindow, FXint px, FXint py) {
    FXint ox = 0, oy = 0;
    getRoot()->translateCoordinatesFrom(ox, oy, dockWindow, 0, 0);
    FXint left = ox, top = oy, right = ox + dockWindow->getWidth(), bottom = oy + dockWindow->getHeight();
    FXWindow* prev = nullptr;
    FXWindow* c = dockWindow->getFirst();
    while (left < right && top < bottom) {
        FXint side = -1;
        // Later tests win at corners: with left at 100 and top at 50, the point 120, 60 is within
        // 29 of both and ends up as top.
        if (top <= py && py < bottom && std::abs(px - left) <= SNAP_DISTANCE) side = TOOLBAR_SIDE_LEFT;
        if (top <= py && py < bottom && std::abs(px - right) <= SNAP_DISTANCE) side = TOOLBAR_SIDE_RIGHT;
        if (left <= px && px < right && std::abs(py - top) <= SNAP_DISTANCE) side = TOOLBAR_SIDE_TOP;
        if (left <= px && px < right && std::abs(py - bottom) <= SNAP_DISTANCE) side = TOOLBAR_SIDE_BOTTOM;
        if (side >= 0) {
            docking = TRUE;
            dockSide = side;
            // prev may be the toolbar itself, which dock() replaces by its predecessor.
            dockAfter = prev;
            outline = outlineAtSide(FXuint(side), left, top, right, bottom);
        }
        if (!c || fills_both(c)) break;
        if (c != this && c->shown()) {
            FXuint hints = c->getLayoutHints();
            if (hints & LAYOUT_SIDE_LEFT) {
                // A child at a fixed position takes nothing from the free space. Otherwise, with
                // ox at 100, a left-side child at x 0 and 40 wide moves left to 140.
                if ((hints & LAYOUT_FIX_X) != LAYOUT_FIX_X) {
                    if (hints & LAYOUT_SIDE_BOTTOM)
                        right = ox + c->getX();
                    else
                        left = ox + c->getX() + c->getWidth();
                }
            } else if ((hints & LAYOUT_FIX_Y) != LAYOUT_FIX_Y) {
                if (hints & LAYOUT_SIDE_BOTTOM)
                    bottom = oy + c->getY();
                else
                    top = oy + c->getY() + c->getHeight();
            }
        }
        prev = c;
        c = c->getNext();
    }
}

long FXToolbar::onBeginDragGrip(FXObject*, FXSelector, void*) {
    FXint rx = 0, ry = 0;
    getRoot()->translateCoordinatesFrom(rx, ry, this, 0, 0);
    outline = FXRectangle(rx, ry, width, height);
    // Starting from the present place means that a release without any motion docks the toolbar
    // where it was, or leaves it floating.
    dockAfter = getPrev();
    dockSide = FXint(getDockingSide());
    docking = isDocked();
    drawOutline();
    outlineShown = TRUE;
    return 1;
}

long FXToolbar::onDraggedGrip(FXObject* sender, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    auto* grip = static_cast<FXWindow*>(sender);
    // Takes the pointer back to the toolbar's own corner: a pointer at 300, pressed 5 into a grip
    // that sits at 2, gives 293.
    FXint px = event->root_x - event->click_x - grip->getX();
    FXint py = event->root_y - event->click_y - grip->getY();
    FXRectangle previous = outline;
    outline = FXRectangle(px, py, width, height);
    FXWindow* dockWindow = nullptr;
    // With both a dock and a shell the toolbar floats unless findDockingEdge() finds an edge.
    // Lacking either, it can only change places within its parent, so its present side and place
    // are the fallback.
    if (dryDock.get() && shellWindow()) {
        docking = FALSE;
        dockAfter = nullptr;
        dockWindow = dryDock.get();
    } else {
        docking = TRUE;
        dockSide = FXint(getDockingSide());
        dockAfter = getPrev();
        dockWindow = getParent();
    }
    findDockingEdge(dockWindow, px, py);
    if (outlineShown && !(outline == previous)) {
        // drawOutline() reads the member, so the old rectangle is put back to erase it before the
        // new one is drawn.
        FXRectangle fresh = outline;
        outline = previous;
        drawOutline();
        outline = fresh;
        drawOutline();
    }
    return 1;
}

long FXToolbar::onEndDragGrip(FXObject* sender, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    auto* grip = static_cast<FXWindow*>(sender);
    // Comes before any window moves; changes on screen under the inverted lines would make the
    // second drawing leave marks.
    eraseOutline();
    if (docking) {
        dock(FXuint(dockSide), dockAfter);
    } else {
        undock();
        // Runs for a toolbar that was already floating too: undock() then returns early and this
        // move alone carries the shell to the new spot.
        if (FXWindow* shell = shellWindow())
            shell->move(event->root_x - event->click_x - grip->getX(), event->root_y - event->click_y - grip->getY());
    }
    return 1;
}

// ------------------------------------------------------------------------------- persistence

void FXToolbar::save(FXStream& store) const {
    FXPacker::save(store);
    store.saveObject(dryDock.get());
    store.saveObject(wetDock.get());
}

void FXToolbar::load(FXStream& store) {
    FXPacker::load(store);
    FXComposite* d = nullptr;
    FXToolbarShell* w = nullptr;
    // Read in the order save() wrote them, dry dock first.
    store.loadObject(d);
    store.loadObject(w);
    dryDock = FXLiveRef<FXComposite>(d);
    wetDock = FXLiveRef<FXToolbarShell>(w);
}
