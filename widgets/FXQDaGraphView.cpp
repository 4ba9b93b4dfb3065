/*
 * Shows the document's disks as a map with one line per disk, where a disk tile is followed by
 * tiles for its areas, and turns keys and tip queries into ticks, moves, scrolling and text. An
 * item passes acceptItem(), getGroupId() picks its line, createGroup() starts that line with the
 * disk's tile, and the factory in FXQDaBaseGraphView builds the tile for the item. Sizing runs
 * from the view to the lines and from each line to its tiles, with widths shared out by sector
 * count. The font, the check mark and the hold on the shared pictures are set up in create(), and
 * destroy() gives the pictures back.
 */
#include "widgets/FXQDaGraphView.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXScrollbar.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaGraphItems.h"

#include <algorithm>
#include <memory>

// Messages not listed here go on to the map of FXQBrowserView.
FXDEFMAP(FXQDaGraphView)
FXQDaGraphViewMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXQDaGraphView::onMotion),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXQDaGraphView::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXQDaGraphView::onKeyRelease),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXQDaGraphView::onQueryTip),
};

FXIMPLEMENT(FXQDaGraphView, FXQBrowserView, FXQDaGraphViewMap, ARRAYNUMBER(FXQDaGraphViewMap))
FXIMPLEMENT(FXQDaGraphViewLine, FXQBrowserViewGroup, nullptr, 0)

namespace {

constexpr FXuint KEY_SPACE = 0x20;
constexpr FXuint KEY_KP_PAGE_UP = 0xFF9A;
constexpr FXuint KEY_KP_PAGE_DOWN = 0xFF9B;
// Pixels per sideways step. layout() stores it in the horizontal bar, and onKeyPress() reads it
// back from there with getLine().
constexpr FXint HSCROLL_STEP = 24;

// The direction an arrow key moves in; -1 for other keys.
FXint arrow_direction(FXuint code) {
    // Keypad arrows count as the plain ones. The result -1 relies on the DIRECTION constants not
    // being negative, since onKeyPress() takes a value of 0 or more as an arrow.
    switch (code) {
    case KEY_Left:
    case KEY_KP_Left: return FXQTerminal::DIRECTION_LEFT;
    case KEY_Right:
    case KEY_KP_Right: return FXQTerminal::DIRECTION_RIGHT;
    case KEY_Up:
    case KEY_KP_Up: return FXQTerminal::DIRECTION_UP;
    case KEY_Down:
    case KEY_KP_Down: return FXQTerminal::DIRECTION_DOWN;
    default: return -1;
    }
}

// Whether a disk (or an extended partition) holds a holder the map shows, at any depth.
bool has_shown_holder(FXQBrowser* doc, const FXQBrowserItem* container) {
    if (!doc) return false;
    // The iterator belongs to the caller, so the unique_ptr frees it on the early returns too.
    std::unique_ptr<FXQBrowser::iterator> it(doc->createIterator(container));
    for (; it && it->isValid(); it->next()) {
        auto* child = dynamic_cast<const FXQDaBrowserItem*>(it->getItem());
        if (!child) continue;
        // The same test decides in acceptItem() which areas get a tile. The two must agree, or a
        // disk could end up with no line at all or with a second disk tile.
        if (child->getKind() > DAITEM_EXTENDED) return true;
        // An extended partition has no tile of its own, so what lies inside it decides: a disk
        // whose only shown area sits in an extended partition still answers true.
        if (child->isContainer() && has_shown_holder(doc, child)) return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tile factory

FXQDaGraphViewItem* FXQDaBaseGraphView::createItem(FXQDaBrowser* document, FXQDaGraphViewLine* line,
                                                   FXQDaBrowserItem* copy) {
    // Takes over the copy in every case: without a line it is deleted here, otherwise it is handed
    // to the tile. Callers must not delete it after the call.
    if (!line || !copy) {
        delete copy;
        return nullptr;
    }
    FXQDaGraphViewItem* tile;
    if (copy->getKind() < DAITEM_HOLDER)
        tile = new FXQDaGraphDiskItem(line, copy);
    else
        tile = new FXQDaGraphHolderItem(line, copy);
    copy->load();
    if (document) {
        // Only a disk tile keeps the icon; a holder tile inherits the empty setIcon().
        tile->setIcon(document->getItemIcon(copy, copy->getKind() < DAITEM_HOLDER ? 1 : 0));
        tile->setColor(document->getItemColor(copy));
    }
    return tile;
}

// ---------------------------------------------------------------------------------------------
// Lines

FXQDaGraphViewLine::FXQDaGraphViewLine(FXQBrowserView* view, FXint diskId) : FXQBrowserViewGroup(view, diskId) {}

// Sums in 64 bits and caps the result, so that a line with very many tiles cannot wrap to a
// negative width. Disk tiles answer with the widest disk tile so far, holders with MIN_TILE_WIDTH.
FXint FXQDaGraphViewLine::getDefaultWidth() {
    FXlong sum = 0;
    for (FXQTerminal* tile : children) sum += tile->getDefaultWidth();
    return FXint(std::min<FXlong>(sum, 2147483647));
}

void FXQDaGraphViewLine::layout() {
    const FXint W = width, H = height;
    if (children.empty()) {
        flags &= ~ITEM_DIRTY;
        return;
    }
    size_t first = 0;
    FXlong x = 0;
    auto* lead = dynamic_cast<FXQDaGraphViewItem*>(children[0]);
    const FXQDaBrowserItem* leadItem = lead ? lead->getDaItem() : nullptr;
    // Only the first child is looked at as a disk tile, which is why createGroup() adds it before
    // any area. It keeps its default width and takes no part in the sharing.
    if (leadItem && leadItem->getKind() == DAITEM_DISK) {
        const FXint dw = children[0]->getDefaultWidth();
        children[0]->position(0, 0, dw, H);
        x = dw;
        first = 1;
    }
    const FXlong R = W - x;
    FXulong S = 0;
    for (size_t i = first; i < children.size(); ++i) {
        auto* tile = dynamic_cast<FXQDaGraphViewItem*>(children[i]);
        S += tile ? tile->getWeight() : 0;
    }
    const FXlong n = FXlong(children.size());
    // The count includes the disk tile in front, so n - 1 is the number of holders whose minimum
    // is set aside.
    const FXlong A = R - FXlong(MIN_TILE_WIDTH) * (n - 1);
    // Nothing to share (holders of no size, or no room): every holder keeps its minimum.
    const double scale = (S > 0 && A > 0) ? double(A) / double(S) : 0.0;
    for (size_t i = first; i < children.size(); ++i) {
        auto* tile = dynamic_cast<FXQDaGraphViewItem*>(children[i]);
        const FXulong weight = tile ? tile->getWeight() : 0;
        FXlong w = FXlong(double(weight) * scale + double(MIN_TILE_WIDTH));
        // The last tile runs to the line's right edge and so takes up the fractions cut off the
        // tiles before it, but it never falls below the minimum.
        if (i + 1 == children.size()) w = std::max<FXlong>(W - x, MIN_TILE_WIDTH);
        children[i]->position(FXint(x), 0, FXint(w), H);
        x += w;
    }
    flags &= ~ITEM_DIRTY;
}

// ---------------------------------------------------------------------------------------------
// The map

FXQDaGraphView::FXQDaGraphView() = default;

// The font and the check mark stay unset until create(); getLineHeight() therefore has a fallback.
FXQDaGraphView::FXQDaGraphView(FXComposite* p, FXQDaBrowser* doc, FXuint opts)
    : FXQBrowserView(p, doc, opts) {
    flags |= FLAG_ENABLED;
    backColor = getApp()->getBaseColor();
}

FXQDaGraphView::~FXQDaGraphView() {
    // The tiles go first: they belong to the lines, which the view deletes before the pictures.
    clearItems();
    // The flag is already clear if destroy() ran before, so one view never gives up its hold
    // twice.
    if (imagesHeld) FXQDaGraphImages::release(getApp());
    imagesHeld = FALSE;
}

FXQDaBrowser* FXQDaGraphView::getDaDocument() const {
    return dynamic_cast<FXQDaBrowser*>(getDocument());
}

void FXQDaGraphView::create() {
    font = getApp()->getNormalFont();
    if (font) font->create();
    // acquire() counts every call, so the flag keeps a repeated create() from adding a second hold
    // that nobody would release.
    if (!imagesHeld) {
        FXQDaGraphImages::acquire(getApp());
        imagesHeld = TRUE;
    }
    // This has to follow acquire(), because the shared pictures are null before the first holder
    // loads them. A mark that is already set is kept.
    if (!checkMark) {
        const FXQDaGraphImages& images = FXQDaGraphImages::get();
        checkMark = (options & DAGRAPH_CROSSMARK) ? images.crossMark : images.tickMark;
    }
    FXQBrowserView::create();
}

void FXQDaGraphView::destroy() {
    FXQBrowserView::destroy();
    if (imagesHeld) {
        // The check mark is one of the shared pictures: it goes with them.
        const FXQDaGraphImages& images = FXQDaGraphImages::get();
        // The comparison must come before release(): the last holder's release deletes the
        // pictures and empties the shared set, after which the mark could not be recognised and
        // would dangle. With the mark null, the next create() picks it anew.
        if (checkMark == images.crossMark || checkMark == images.tickMark) checkMark = nullptr;
        FXQDaGraphImages::release(getApp());
        imagesHeld = FALSE;
    }
}

// Room for a tile's two lines of text plus 28 pixels for the bar and margins: a font 15 pixels
// high gives 58.
FXint FXQDaGraphView::getLineHeight() const {
    return 2 * (font ? font->getFontHeight() : getApp()->getNormalFont()->getFontHeight()) + 28;
}

FXQDaGraphViewLine* FXQDaGraphView::getLine(FXuint index) const {
    return dynamic_cast<FXQDaGraphViewLine*>(root.getChild(index));
}

void FXQDaGraphView::layoutLines() {
    const FXint lineHeight = getLineHeight();
    // Asking for the content width asks every line for its default width, which lays out disk
    // tiles that are still dirty. The shared widest disk tile is thus known before the first line
    // is placed, and the areas of all lines start at the same x.
    const FXint contentWidth = getContentWidth();
    FXint y = 0;
    for (FXQTerminal* line : root.getChildren()) {
        line->position(0, y, contentWidth, lineHeight);
        y += lineHeight;
    }
}

void FXQDaGraphView::layout() {
    // The lines' width depends on whether the vertical bar is shown, and the base layout may show
    // or hide that bar. A change calls for one more pass with the new width; the limit of two
    // keeps the bar from switching back and forth forever.
    for (int pass = 0; pass < 2; ++pass) {
        const FXbool barShown = vertical && vertical->shown();
        layoutLines();
        FXQBrowserView::layout();
        if ((vertical && vertical->shown()) == barShown) break;
    }
    if (horizontal) horizontal->setLine(HSCROLL_STEP);
    // A line down is the next disk's row, by the bar's arrows and by the keys alike.
    if (vertical) vertical->setLine(getLineHeight());
}

// Lines fill the visible width but are never narrower than the widest line needs. With a viewport
// of 800 and a bar of 16, a need of 600 gives 784, while a need of 900 gives 900 and the map
// scrolls sideways.
FXint FXQDaGraphView::getContentWidth() {
    FXint w = getViewportWidth();
    if (vertical && vertical->shown()) w -= vertical->getDefaultWidth();
    return std::max(w, getDefaultWidth());
}

// Relies on layoutLines() giving all lines the same height.
FXint FXQDaGraphView::getContentHeight() {
    return getLineHeight() * FXint(root.getNumChildren());
}

FXint FXQDaGraphView::getDefaultWidth() {
    FXint widest = 0;
    for (FXQTerminal* line : root.getChildren()) widest = std::max(widest, line->getDefaultWidth());
    return widest;
}

FXint FXQDaGraphView::getDefaultHeight(FXint w) {
    FXint h = getContentHeight();
    // A width too small for the widest line brings up the horizontal bar, so its height is added.
    if (horizontal && getDefaultWidth() > w) h += horizontal->getDefaultHeight();
    return h;
}

void FXQDaGraphView::applyPendingChanges(FXuint mask) {
    FXQDaBrowser* doc = getDaDocument();
    if ((mask & CHANGES_COLORS) && doc) {
        for (Iterator it = begin(); !it.end; ++it) {
            auto* tile = dynamic_cast<FXQDaGraphViewItem*>(*it);
            const FXQDaBrowserItem* item = tile ? tile->getDaItem() : nullptr;
            // Disk tiles are passed over because their render() does not use the tile colour. For
            // the others, setColor() drops the rendered image only if the colour really differs.
            if (item && item->getKind() > DAITEM_EXTENDED) tile->setColor(doc->getItemColor(item));
        }
    }
    FXQBrowserView::applyPendingChanges(mask);
}

// A disk and its areas answer with the same disk id, which puts them on one line. The kinds that
// get 0 are those acceptItem() turns down.
FXint FXQDaGraphView::getGroupId(const FXQBrowserItem* item) const {
    auto* da = dynamic_cast<const FXQDaBrowserItem*>(item);
    if (!da) return 0;
    const FXint kind = da->getKind();
    if (kind == DAITEM_DISK || kind > DAITEM_EXTENDED) return FXint(da->getDiskId());
    return 0;
}

FXQBrowserViewGroup* FXQDaGraphView::createGroup(FXint groupId, const FXQBrowserItem* item) {
    auto* line = new FXQDaGraphViewLine(this, groupId);
    auto* holder = dynamic_cast<const FXQDaBrowserItem*>(item);
    // A disk without holders comes itself and makes its own tile.
    if (holder && holder->getKind() == DAITEM_DISK) return line;
    // The line is being made for an area, so the tile in front is built here from a copy of the
    // area's parent, ahead of the area's own tile.
    const FXQDaBrowserItem* disk = holder ? holder->getParent() : nullptr;
    if (disk) {
        auto* copy = static_cast<FXQDaBrowserItem*>(disk->copy());
        copy->load();
        FXQDaBaseGraphView::createItem(getDaDocument(), line, copy);
    }
    return line;
}

FXQBrowserViewItem* FXQDaGraphView::createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) {
    auto* da = dynamic_cast<FXQDaBrowserItem*>(copy);
    if (!da) {
        delete copy;
        return nullptr;
    }
    // A group that is not a map line becomes null in the cast, and the factory then deletes the
    // copy.
    return FXQDaBaseGraphView::createItem(getDaDocument(), dynamic_cast<FXQDaGraphViewLine*>(group), da);
}

FXbool FXQDaGraphView::acceptItem(const FXQBrowserItem* item) const {
    auto* da = dynamic_cast<const FXQDaBrowserItem*>(item);
    if (!da) return FALSE;
    // A disk with no holder to show (one too small for any) still gets its line and its number.
    if (da->getKind() == DAITEM_DISK) return !has_shown_holder(getDocument(), item);
    return da->getKind() > DAITEM_EXTENDED;
}

// ---------------------------------------------------------------------------------------------
// Input

long FXQDaGraphView::onMotion(FXObject* sender, FXSelector sel, void* ptr) {
    return FXWindow::onEnter(sender, sel, ptr);
}

long FXQDaGraphView::onKeyPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    // Cleared ahead of the checks below, so even a key the view does not use stops onQueryTip()
    // from answering.
    flags &= ~FLAG_TIP;
    if (!isEnabled() || !event) return 0;
    const FXuint code = FXuint(event->code);
    FXQBrowser* doc = getDocument();
    if (code == KEY_SPACE) {
        if (!currentItem || (event->state & (CONTROLMASK | ALTMASK)) || !doc) return 0;
        // The action works on a copy owned here, which stays valid even if the tiles are rebuilt
        // during the call.
        std::unique_ptr<FXQBrowserItem> hold(currentItem->getBrowserItem()->copy());
        // The tile the key acts on comes into view first (the view may have been scrolled away
        // from it): nothing is ticked where the user cannot see it.
        makeItemVisible(currentItem);
        if (doc->getSelectMode() & FXQBrowser::SELECT_CHECKS)
            doc->toggleCheck(hold.get(), event->state, TRUE);
        else
            activateItem(hold.get(), event->state);
        return 1;
    }
    const FXint hstep = horizontal ? horizontal->getLine() : 1;
    // layout() set this to the height of one line, so an up or down step moves by one disk.
    const FXint vstep = vertical ? vertical->getLine() : 1;
    const FXint direction = arrow_direction(code);
    if (direction >= 0) {
        if (options & BROWSERVIEW_BROWSEONLY) {
            switch (direction) {
            case FXQTerminal::DIRECTION_LEFT: setPosition(posX - hstep, posY); break;
            case FXQTerminal::DIRECTION_RIGHT: setPosition(posX + hstep, posY); break;
            case FXQTerminal::DIRECTION_UP: setPosition(posX, posY + vstep); break;
            default: setPosition(posX, posY - vstep); break;
            }
            return 1;
        }
        Iterator found = findItemInDirection(direction);
        if (!found.end && doc) {
            std::unique_ptr<FXQBrowserItem> hold((*found)->getBrowserItem()->copy());
            activateItem(hold.get(), event->state);
        }
        // The key counts as handled even when no tile lies in that direction, so at the map's edge
        // it is not passed on.
        return 1;
    }
    // A page is what the view shows.
    const FXint page = std::max(getVisibleHeight(), 1);
    if (code == KEY_Page_Up || code == KEY_KP_PAGE_UP) {
        // A larger posY brings higher content into view, so paging up adds and paging down
        // subtracts.
        setPosition(posX, posY + page);
        return 1;
    }
    if (code == KEY_Page_Down || code == KEY_KP_PAGE_DOWN) {
        setPosition(posX, posY - page);
        return 1;
    }
    return 0;
}

long FXQDaGraphView::onKeyRelease(FXObject* sender, FXSelector sel, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (event) {
        const FXint direction = arrow_direction(FXuint(event->code));
        // Releases of the left and right arrows end here, matching the presses handled above;
        // those of the up and down arrows still go to FXComposite.
        if (direction == FXQTerminal::DIRECTION_LEFT || direction == FXQTerminal::DIRECTION_RIGHT) return 1;
    }
    return FXComposite::onKeyRelease(sender, sel, ptr);
}

long FXQDaGraphView::onQueryTip(FXObject* sender, FXSelector, void*) {
    if (!(flags & FLAG_TIP) || !sender) return 0;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getCursorPosition(x, y, buttons);
    auto* tile = dynamic_cast<FXQDaGraphViewItem*>(getItemAt(x, y));
    // Away from any tile the query goes unanswered, so no tip text is set.
    if (!tile) return 0;
    FXWString tip = tile->getTipText();
    // The sender gets a pointer to a local string, which is valid only during this call.
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tip);
    return 1;
}
