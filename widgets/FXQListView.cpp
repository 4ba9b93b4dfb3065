#include "widgets/FXQListView.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXScrollbar.h"

#include <cstdint>

static_assert(FXQListView::ID_HEADER == 56 && FXQListView::ID_LIST == 59, "the view's message ids");

FXDEFMAP(FXQListView)
FXQListViewMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXQListView::ID_HEADER, FXQListView::onCmdHeader),
    FXMAPFUNC(SEL_UPDATE, FXQListView::ID_HEADER, FXQListView::onUpdHeader),
    FXMAPFUNC(SEL_COMMAND, FXQListView::ID_QUERY_CELL_TIP, FXQListView::onCmdQueryCellTip),
    FXMAPFUNC(SEL_SELECTED, FXQListView::ID_LIST, FXQListView::onListSelected),
    FXMAPFUNC(SEL_DESELECTED, FXQListView::ID_LIST, FXQListView::onListDeselected),
    FXMAPFUNC(SEL_CHANGED, FXQListView::ID_LIST, FXQListView::onListChanged),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_POST, FXQListView::onCmdPost),
};

FXIMPLEMENT(FXQListView, FXScrollArea, FXQListViewMap, ARRAYNUMBER(FXQListViewMap))

namespace {

constexpr FXuint HEADER_OPTIONS = 0x2F000;        // raised, thick frame, button items, live resize
constexpr FXuint STATIC_HEADER_OPTIONS = 0x27000; // the same without button items

FXint index_of(void* ptr) {
    return FXint(reinterpret_cast<std::intptr_t>(ptr));
}

} // namespace

FXQListView::FXQListView() = default;

FXQListView::FXQListView(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                         FXint h)
    : FXScrollArea(p, opts, x, y, w, h) {
    flags |= FLAG_ENABLED;
    // The inner list is always as large as its rows: it never shows bars of its own.
    list = new FXQList(this, 255, this, ID_LIST, (opts & LISTVIEW_LIST_MASK) | HSCROLLER_NEVER | VSCROLLER_NEVER);
    tooltip = new FXQListTooltip(list, TOOLTIP_NOTIMEOUT);
    tooltipSerial = tooltip->getSerial();
    const FXbool fixed = (opts & LISTVIEW_HEADER_MASK) == LISTVIEW_STATICHEADER;
    header = new FXQHeader(this, this, ID_HEADER, fixed ? STATIC_HEADER_OPTIONS : HEADER_OPTIONS, 0, 0, 0, 0, 2, 2,
                           2, 2);
    target = tgt;
    message = sel;
}

// The tooltip is a window of the root: when the whole tree goes down, the root may have deleted
// it already.
FXQListView::~FXQListView() {
    if (FXObject::isAlive(tooltip, tooltipSerial)) delete tooltip;
    tooltip = nullptr;
}

// ---- creation ----

void FXQListView::create() {
    FXScrollArea::create();
    // Created again after a destroy, the view keeps the columns it has.
    if (header && header->getNumItems() == 0) createColumns();
    measureColumns();
    if (FXQListTooltip* tip = getTooltip()) {
        tip->create();
        tip->setFont(list->getFont());
        tip->hide();
    }
}

void FXQListView::destroy() {
    if (FXQListTooltip* tip = getTooltip()) tip->destroy();
    FXScrollArea::destroy();
}

// ---- rows ----

FXQListViewItem* FXQListView::createItem(const FXWString& text, FXIcon* icon, void* ptr) {
    return new FXQListViewItem(text, icon, ptr, header);
}

void FXQListView::appendItem(FXQListViewItem* item) {
    if (!item || !list) return;
    item->setHeader(header);
    list->appendItem(item, FALSE);
}

FXbool FXQListView::replaceItem(FXint index, FXQListViewItem* item) {
    if (!item || !validRow(index)) return FALSE;
    item->setHeader(header);
    list->replaceItem(index, item, FALSE);
    return TRUE;
}

void FXQListView::removeItem(FXint index, FXbool notify) {
    if (validRow(index)) list->removeItem(index, notify);
}

FXQListViewItem* FXQListView::retrieveItem(FXint index) const {
    if (!validRow(index)) return nullptr;
    return dynamic_cast<FXQListViewItem*>(list->retrieveItem(index));
}

FXQListViewItem* FXQListView::getCurrentItem() const {
    return list ? retrieveItem(list->getCurrentItem()) : nullptr;
}

FXQListViewItemId* FXQListView::createItemId(FXint index) {
    return new FXQListViewItemId(index);
}

FXint FXQListView::findItem(const FXQListViewItemId* id) {
    if (!id) return -1;
    for (FXint r = 0; r < getNumItems(); r++) {
        FXQListViewItemId* made = createItemId(r);
        const FXbool same = made && made->equals(id);
        delete made;
        if (same) return r;
    }
    return -1;
}

void FXQListView::selectItem(FXint index, FXbool notify) {
    makeItemVisible(index);
    if (!(options & LISTVIEW_NOSELECT) && validRow(index) && list->isItemEnabled(index))
        list->selectItem(index, notify);
    else if (list)
        list->killSelection(notify);
}

void FXQListView::deselectItem(FXint index, FXbool notify) {
    if (validRow(index)) list->deselectItem(index, notify);
}

FXint FXQListView::getNextSelected(FXint index) const {
    for (FXint r = index < -1 ? 0 : index + 1; r < getNumItems(); r++)
        if (list->isItemSelected(r)) return r;
    return -1;
}

FXint FXQListView::getRowHeight() const {
    return list ? list->getItemHeight() : 1;
}

void FXQListView::makeItemVisible(FXint index) {
    if (!id() || !validRow(index)) return;
    // The rows' own room: below the header and above a horizontal scrollbar.
    const FXint h = viewportHeight - headerHeight;
    const FXint ih = getRowHeight();
    // A view not yet laid out in its place (a page's list chosen before the page was laid out) has
    // no room for a row: scrolled now, it would keep a position its real size never needed and hide
    // the row above. The layout that gives it room shows the row.
    if (h < ih) {
        pendingVisible = index;
        return;
    }
    pendingVisible = -1;
    if (index * ih + posY < 0)
        setPosition(posX, -index * ih);
    else if ((index + 1) * ih + posY >= h)
        setPosition(posX, h - (index + 1) * ih);
}

void FXQListView::applyPendingChanges(FXuint) {
    FXQListViewRebuild record;
    if (target && target->handle(this, FXSEL(SEL_COMMAND, message), &record) && !record.rebuild) return;
    if (list) list->clearItems(FALSE);
    fillItems();
}

void FXQListView::fillItems() {}

// ---- columns ----

FXbool FXQListView::describeColumn(FXQColumnDescriptor&) {
    return FALSE;
}

void FXQListView::createColumns() {}

void FXQListView::insertColumn(const FXQColumnDescriptor& column) {
    if (!header) return;
    FXQColumnDescriptor copy = column;
    header->appendItem(copy.title, nullptr, 0, &copy, FALSE);
}

void FXQListView::appendColumn(FXint id) {
    FXQColumnDescriptor column;
    column.id = id;
    if (describeColumn(column)) insertColumn(column);
}

FXQColumnDescriptor* FXQListView::findColumn(FXint id) const {
    return header ? header->getColumn(header->findColumn(id)) : nullptr;
}

// ---- sorting ----

void FXQListView::sortByColumn(FXQColumnDescriptor* column) {
    if (!column) return;
    if (column->id == sortColumn)
        column->direction = column->direction == 1 ? -1 : 1;
    else if (column->direction == 0)
        column->direction = -1;
    sortColumn = column->id;
    sortItems();
    // The header's arrows follow in the next update pass, also for a sort made by code.
    if (getApp()) getApp()->refresh();
}

void FXQListView::sortItems() {
    const FXQColumnDescriptor* column = findColumn(sortColumn);
    if (!column || column->direction == 0 || !list) return;
    const FXint id = column->id, direction = column->direction;
    list->orderRows([id, direction](FXListItem* a, FXListItem* b) {
        auto* row = dynamic_cast<FXQListViewItem*>(a);
        auto* other = dynamic_cast<FXQListViewItem*>(b);
        return row && other && row->compare(other, id) == direction;
    });
}

// ---- messages ----

long FXQListView::onCmdHeader(FXObject*, FXSelector, void* ptr) {
    FXQColumnDescriptor* column = header ? header->getColumn(index_of(ptr)) : nullptr;
    if (column && (column->flags & COLUMN_SORTABLE)) sortByColumn(column);
    return 1;
}

// Ascending shows the arrow pointing up, descending the one pointing down.
long FXQListView::onUpdHeader(FXObject*, FXSelector, void*) {
    for (FXint i = 0; header && i < header->getNumItems(); i++) {
        const FXQColumnDescriptor* column = header->getColumn(i);
        FXuchar arrow = HEADER_ARROW_NONE;
        if (column && column->id == sortColumn) {
            if (column->direction == 1) arrow = HEADER_ARROW_DOWN;
            if (column->direction == -1) arrow = HEADER_ARROW_UP;
        }
        header->setArrowDir(i, arrow);
    }
    return 1;
}

long FXQListView::onListSelected(FXObject*, FXSelector, void* ptr) {
    return target ? target->handle(this, FXSEL(SEL_SELECTED, message), ptr) : 0;
}

long FXQListView::onListDeselected(FXObject*, FXSelector, void* ptr) {
    return target ? target->handle(this, FXSEL(SEL_DESELECTED, message), ptr) : 0;
}

long FXQListView::onListChanged(FXObject*, FXSelector, void* ptr) {
    FXLiveRef<FXQListView> alive(this);
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), ptr);
    if (alive.get() && list) makeItemVisible(list->getCurrentItem());
    return 1;
}

long FXQListView::onCmdPost(FXObject*, FXSelector, void* ptr) {
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getRoot()->getCursorPosition(x, y, buttons);
    if (!ptr && popup) popup->popup(nullptr, x, y);
    return 1;
}

// ---- cell tips ----

FXbool FXQListView::cellAt(FXint x, FXint y, FXint& row, FXint& column, FXint& left, FXint& width) const {
    if (!list || !header) return FALSE;
    row = list->getItemAt(x, y);
    if (row < 0) return FALSE;
    left = 0;
    for (column = 0; column < header->getNumItems(); column++) {
        width = header->getColumnSize(column);
        if (x >= left && x < left + width) return TRUE;
        left += width;
    }
    return FALSE;
}

long FXQListView::onCmdQueryCellTip(FXObject* sender, FXSelector, void* ptr) {
    if (!list) return 0;
    // The pointer of the event being handled, taken from the screen into the list (the event may
    // have gone to another window); without an event, where the pointer is now.
    FXint x = 0, y = 0;
    if (const auto* event = static_cast<const FXEvent*>(ptr)) {
        getRoot()->translateCoordinatesTo(x, y, list, event->root_x, event->root_y);
    } else {
        FXuint buttons = 0;
        if (!list->getCursorPosition(x, y, buttons)) return 0;
    }
    FXint row = -1, index = -1, left = 0, width = 0;
    if (!cellAt(x, y, row, index, left, width)) return 0;
    const FXQColumnDescriptor* column = header->getColumn(index);
    FXQListViewItem* item = retrieveItem(row);
    if (!column || !item) return 0;
    if (sender != tooltip) {
        FXWString tip;
        if (!item->getColumnTip(column->id, tip, index)) return 0;
        if (auto* other = dynamic_cast<FXTooltip*>(sender))
            other->setText(tip);
        else if (sender)
            sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tip);
        return 1;
    }
    FXWString text;
    if (!item->getColumnText(column->id, text, width - 8)) return 0;
    FXQCellLayout cell;
    const FXint ih = getRowHeight();
    item->layoutCell(cell, *column, list, left + 4, row * ih, width - 8, ih);
    if (!cell.shortened) return 0;
    FXint rx = 0, ry = 0;
    getRoot()->translateCoordinatesFrom(rx, ry, list, cell.textX, cell.textY);
    // The text first: the tip's size comes from it.
    tooltip->setText(text);
    tooltip->placeAt(rx, ry);
    return 1;
}
