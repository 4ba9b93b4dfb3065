/*
 * Lists the entries of a browser's current directory as rows and keeps the row selection and the
 * browser's current item in step. applyPendingChanges decides whether relist has to rebuild the
 * rows; relist makes each one through createItemFor, and queueDetails adds it to detailQueue and
 * starts the chore. onDetailChore serves one row a call and schedules itself again while rows
 * remain. The queue holds bare pointers to rows, so a row has to leave it before the list drops
 * that row.
 */
#include "widgets/FXQFileList.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXIcon.h"
#include "widgets/fxqtext.h"

#include <algorithm>
#include <cstdint>

FXDEFMAP(FXQFileList) FXQFileListMap[] = {
    FXMAPFUNC(SEL_SELECTED, FXQListView::ID_LIST, FXQFileList::onListSelected),
    FXMAPFUNC(SEL_CHORE, FXQFileList::ID_DETAIL_CHORE, FXQFileList::onDetailChore),
};
FXIMPLEMENT(FXQFileList, FXQListView, FXQFileListMap, ARRAYNUMBER(FXQFileListMap))

namespace {

constexpr int TEXT_NAME_COLUMN = 456;
constexpr int TEXT_DESCRIPTION_COLUMN = 457;
constexpr FXint FILE_ICON = 4;

FXWString entryLabel(i_dir::iterator* it) {
    const char16_t* name = it ? it->display_name() : nullptr;
    return name ? FXWString(name) : FXWString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rows

FXQFileListItem::FXQFileListItem(i_dir* directory, i_dir::iterator* it)
    : FXQListViewItem(entryLabel(it)), fileItem(new FXQFileBrowserItem(directory, it)) {}

// The base is built before fileItem, so the label starts empty and is taken from the copy
// afterwards. A null item gives a row without an entry and with an empty label.
FXQFileListItem::FXQFileListItem(const FXQFileBrowserItem* item)
    : FXQListViewItem(FXWString()), fileItem(item ? item->clone() : nullptr) {
    if (fileItem) label = fileItem->getName();
}

FXQFileListItem::FXQFileListItem(i_dir* directory)
    : FXQListViewItem(FXWString()), fileItem(new FXQFileBrowserItem(directory)) {
    label = fileItem->getName();
}

FXQFileListItem::~FXQFileListItem() {
    delete fileItem;
}

void FXQFileListItem::setIcon(FXIcon* ic, FXbool owned) {
    FXQListViewItem::setIcon(ic, owned);
    if (ic) ic->create();
}

FXbool FXQFileListItem::getColumnText(FXint column, FXWString& text, FXint) {
    if (column == 0) {
        text = label;
        return TRUE;
    }
    if (column == 1) {
        text = details;
        return TRUE;
    }
    return FALSE;
}

FXbool FXQFileListItem::getColumnIcon(FXint column, FXIcon*& ic) {
    if (column != 0) return FALSE;
    ic = icon;
    return TRUE;
}

FXint FXQFileListItem::compare(const FXQListViewItem* other, FXint) {
    auto* row = dynamic_cast<const FXQFileListItem*>(other);
    // Rows that cannot be compared count as equal. A row without a browser is one of them, so
    // setBrowser has to come before any sorting.
    if (!row || !browser || !fileItem || !row->fileItem) return 0;
    const FXint order = browser->compareItems(fileItem, row->fileItem);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The list

FXQFileList::FXQFileList(FXComposite* p, FXQFileBrowser* b, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXQListView(p, nullptr, 0, opts, x, y, w, h), browser(b) {
    flags |= FLAG_DEFERCHANGES;
}

FXQFileList::~FXQFileList() {
    // The chore targets this object and must not fire once it is gone.
    if (getApp()) getApp()->removeChore(detailChore);
    detailQueue.clear();
    delete listedDirectory;
}

void FXQFileList::create() {
    if (browser) browser->handle(this, FXSEL(SEL_PAINT, 0), nullptr);
    FXQListView::create();
}

void FXQFileList::destroy() {
    if (getApp()) detailChore = getApp()->removeChore(detailChore);
    detailQueue.clear();
    delete listedDirectory;
    listedDirectory = nullptr;
    // Makes the next applyPendingChanges relist after the window is created again, even in the
    // same directory.
    listed = FALSE;
    if (browser) browser->handle(this, FXSEL(SEL_DESTROY, 0), nullptr);
    FXQListView::destroy();
}

FXQListViewItem* FXQFileList::createItem(const FXWString&, FXIcon*, void*) {
    return nullptr;
}

FXbool FXQFileList::describeColumn(FXQColumnDescriptor& column) {
    if (column.id == 0) {
        column.title = fxqtext(TEXT_NAME_COLUMN);
        column.flags = COLUMN_FIXED | COLUMN_SORTABLE | COLUMN_STRETCH;
    } else if (column.id == 1) {
        // Not sortable: the browser's order is the same for every column.
        column.title = fxqtext(TEXT_DESCRIPTION_COLUMN);
        column.flags = COLUMN_STRETCH;
    }
    return TRUE;
}

void FXQFileList::createColumns() {
    appendColumn(0);
    appendColumn(1);
    if (!(options & FILELIST_UNSORTED)) sortByColumn(findColumn(0));
}

void FXQFileList::removeItem(FXint index, FXbool notify) {
    // The base call drops the row; a pointer left in the queue would be used by a later
    // onDetailChore.
    if (auto* row = dynamic_cast<FXQFileListItem*>(retrieveItem(index)))
        detailQueue.erase(std::remove(detailQueue.begin(), detailQueue.end(), row), detailQueue.end());
    FXQListView::removeItem(index, notify);
}

// Directories get their own icon now, other entries the shared one until the chore reaches them.
// One chore serves the whole queue: it is added for the first row, and further rows find
// detailChore set.
FXQFileListItem* FXQFileList::queueDetails(FXQFileListItem* row) {
    FXQFileBrowserItem* item = row->getFileItem();
    if (browser && item)
        row->setIcon(item->isDirectory() ? browser->getItemIcon(item) : browser->getSharedIcon(FILE_ICON));
    row->setBrowser(browser);
    if (!detailChore && getApp()) detailChore = getApp()->addChore(this, ID_DETAIL_CHORE);
    detailQueue.push_back(row);
    return row;
}

FXQFileListItem* FXQFileList::createItem(i_dir* directory, i_dir::iterator* it) {
    if (!directory || !it) return nullptr;
    return queueDetails(new FXQFileListItem(directory, it));
}

FXQFileListItem* FXQFileList::createItemFor(const FXQFileBrowserItem* item) {
    if (!item) return nullptr;
    return queueDetails(new FXQFileListItem(item));
}

// Compares by equals, not by pointer, because the rows hold copies of the browser's items.
FXint FXQFileList::findRow(const FXQFileBrowserItem* item) const {
    if (!item) return -1;
    for (FXint i = 0; i < getNumItems(); i++) {
        auto* row = dynamic_cast<FXQFileListItem*>(retrieveItem(i));
        if (row && row->getFileItem() && row->getFileItem()->equals(*item)) return i;
    }
    return -1;
}

void FXQFileList::applyPendingChanges(FXuint mask) {
    i_dir* current = browser ? browser->getDirectory(FALSE) : nullptr;
    // A missing directory on either side counts as a move.
    const bool moved = !listedDirectory || !current || listedDirectory->relation(current) != 0;
    if ((mask & (0x01 | BROWSER_FILTERS_CHANGED)) || !listed || moved) relist();
    followCurrentItem();
}

// The chore and the queue go first, since clearing the list invalidates the queued row pointers.
void FXQFileList::relist() {
    if (getApp()) detailChore = getApp()->removeChore(detailChore);
    detailQueue.clear();
    if (list) list->clearItems(FALSE);
    delete listedDirectory;
    listedDirectory = nullptr;
    listed = TRUE;
    if (!browser) return;
    i_dir* current = browser->getDirectory(FALSE);
    // A separate handle on the same directory, owned by the list and kept to compare with the
    // browser's directory later.
    if (current) listedDirectory = current->open_dir(u".");
    const bool wait = getApp() && getApp()->isDisplayOpen();
    if (wait) getApp()->beginWaitCursor();
    // TRUE starts the enumeration, FALSE continues it and null ends it. The entries belong to this
    // loop, which deletes each one once the row has its copy.
    for (FXQFileBrowserItem* entry = browser->nextEntry(TRUE); entry; entry = browser->nextEntry(FALSE)) {
        FXQFileListItem* row = createItemFor(entry);
        delete entry;
        // Read before the append and before the sort below, so the rows get 0, 1, 2 in the
        // browser's order.
        row->setRowIndex(getNumItems());
        appendItem(row);
    }
    // Directories first, whichever column the list is sorted by.
    sortItems();
    if (wait) getApp()->endWaitCursor();
    recalc();
}

void FXQFileList::followCurrentItem() {
    if (!list) return;
    // Cleared first, so an item without a row leaves nothing selected. The calls pass FALSE to
    // stay silent; a notification would come back through onListSelected as if the user had chosen
    // the row.
    list->killSelection(FALSE);
    FXQFileBrowserItem* current = browser ? browser->getCurrentItem() : nullptr;
    const FXint row = findRow(current);
    if (row < 0) return;
    list->setCurrentItem(row, FALSE);
    selectItem(row, FALSE);
}

long FXQFileList::onListSelected(FXObject* sender, FXSelector sel, void* ptr) {
    const FXint index = FXint(reinterpret_cast<intptr_t>(ptr));
    auto* row = dynamic_cast<FXQFileListItem*>(retrieveItem(index));
    if (row && browser && row->getFileItem()) browser->handle(this, FXSEL(SEL_SELECTED, 0), row->getFileItem());
    return FXQListView::onListSelected(sender, sel, ptr);
}

long FXQFileList::onDetailChore(FXObject*, FXSelector, void*) {
    // The chore has fired, so its handle is cleared first; queueDetails would otherwise take it
    // for a pending one. Each call serves the front row: three queued rows take three calls, and
    // the third adds no new chore.
    detailChore = nullptr;
    if (detailQueue.empty()) return 1;
    FXQFileListItem* row = detailQueue.front();
    detailQueue.pop_front();
    FXQFileBrowserItem* item = row->getFileItem();
    if (browser && item) {
        row->setIcon(browser->getItemIcon(item));
        row->setText(browser->getDisplayName(item));
        row->setDetails(browser->getTypeText(item));
    }
    if (list) list->update();
    if (!detailQueue.empty() && getApp()) detailChore = getApp()->addChore(this, ID_DETAIL_CHORE);
    return 1;
}
