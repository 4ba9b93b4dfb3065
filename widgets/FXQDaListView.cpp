/*
 * Fills the disk list and the partition list from the disk browser document. For a new row,
 * itemCreated runs the row's virtual fillColumns, which loads the item and copies its texts into
 * cells, and then sets the icons and the name from the document. Column ids, titles and flags come
 * from two constant tables, which addColumns walks to append the columns and describeColumn
 * searches to describe them. Sorting in the partition list reads the holders' numbers rather than
 * the cell texts wherever a column has a numeric value behind it.
 */
#include "widgets/FXQDaListView.h"

#include "disks/engine/schedule_text.h"
#include "toolkit/FXIcon.h"
#include "widgets/FXQDaBrowser.h"

#include <optional>

// The null map and zero count mean that none of these classes handles messages of its own; each
// message goes to the base class.
FXIMPLEMENT(FXQDaListView, FXQIconList, nullptr, 0)
FXIMPLEMENT(FXQDaListViewItem, FXQIconItem, nullptr, 0)
FXIMPLEMENT(FXQDaDiskList, FXQDaListView, nullptr, 0)
FXIMPLEMENT(FXQDaDiskListItem, FXQDaListViewItem, nullptr, 0)
FXIMPLEMENT(FXQDaPartitionList, FXQDaListView, nullptr, 0)
FXIMPLEMENT(FXQDaPartitionListItem, FXQDaListViewItem, nullptr, 0)

namespace {

// A null item or one of another class gives null, so callers test the result instead of checking
// the item beforehand.
const FXQDaBrowserItem* daItem(const FXQBrowserItem* item) {
    return dynamic_cast<const FXQDaBrowserItem*>(item);
}

// Relies on the order of the item kinds: whatever has to count as a row of the partition list must
// be numbered above DAITEM_EXTENDED. Null counts as no.
bool isPartitionLevel(const FXQDaBrowserItem* item) {
    return item && item->kind() > DAITEM_EXTENDED;
}

struct ColumnInfo {
    FXint id;
    int title;
    FXuint flags;
};

void describe(FXQColumnDescriptor& column, const ColumnInfo& info) {
    column.title = catalogueText(info.title);
    column.flags = info.flags;
}

// The disk list's columns (id 1 is not used) and the partition list's, in the order they are appended.
constexpr ColumnInfo DISK_COLUMNS[] = {
    {FXQDaDiskList::COL_NAME, 339, 0x520},   {FXQDaDiskList::COL_CAPACITY, 1079, 0x122},
    {FXQDaDiskList::COL_MODEL, 338, 0x120},  {FXQDaDiskList::COL_NUMBER, 1077, 0x320},
    {FXQDaDiskList::COL_BUS, 337, 0x120},
};
constexpr ColumnInfo PARTITION_COLUMNS[] = {
    {FXQDaPartitionList::COL_NAME, 1078, 0x520},          {FXQDaPartitionList::COL_ATTRIBUTES, 1073, 0x121},
    {FXQDaPartitionList::COL_LABEL, 1076, 0x320},         {FXQDaPartitionList::COL_SIZE, 1079, 0x122},
    {FXQDaPartitionList::COL_USED, 1074, 0x122},          {FXQDaPartitionList::COL_USED_PERCENT, 1075, 0x1322},
    {FXQDaPartitionList::COL_FREE, 1083, 0x322},          {FXQDaPartitionList::COL_FREE_PERCENT, 1084, 0x1322},
    {FXQDaPartitionList::COL_KIND, 1081, 0x120},          {FXQDaPartitionList::COL_TYPE, 1082, 0x1320},
    {FXQDaPartitionList::COL_NUMBER, 1077, 0x320},        {FXQDaPartitionList::COL_FIRST, 1080, 0x320},
    {FXQDaPartitionList::COL_LAST, 1072, 0x320},
};

// The array's length is deduced, so a table can grow without a change here. The pointer leads into
// a constant table and stays valid; null means the id is not in that table, and describeColumn
// then asks its base class.
template <size_t N>
const ColumnInfo* findColumnInfo(const ColumnInfo (&table)[N], FXint id) {
    for (const ColumnInfo& info : table)
        if (info.id == id) return &info;
    return nullptr;
}

} // namespace

// ---- FXQDaListView ----

FXQDaListView::FXQDaListView(FXComposite* parent, FXQDaBrowser* document, FXuint opts)
    : FXQIconList(parent, document, opts) {}

// Null when the view's document is of another class or absent; the callers in these views check
// for that.
FXQDaBrowser* FXQDaListView::getDaBrowser() const {
    return dynamic_cast<FXQDaBrowser*>(getDocument());
}

// Holders are grouped by their disk's id, which keeps the disks apart when the list shows several.
// Computers, disks and extended partitions all fall into group 0.
FXint FXQDaListView::getGroupId(const FXQBrowserItem* item) const {
    const FXQDaBrowserItem* da = daItem(item);
    if (!isPartitionLevel(da)) return 0;
    return FXint(da->getDiskId());
}

// The heading is the disk's name, set only when the item the group is made for sits directly under
// a disk. With any other parent the group stays as the base class made it.
FXQBrowserViewGroup* FXQDaListView::createGroup(FXint groupId, const FXQBrowserItem* item) {
    FXQBrowserViewGroup* group = FXQIconList::createGroup(groupId, item);
    const FXQDaBrowserItem* da = daItem(item);
    const FXQDaBrowserItem* parent = da ? da->getParent() : nullptr;
    auto* iconGroup = dynamic_cast<FXQIconGroup*>(group);
    FXQDaBrowser* browser = getDaBrowser();
    if (iconGroup && browser && parent && parent->kind() == DAITEM_DISK) {
        parent->load();
        iconGroup->setText(browser->getItemName(parent));
    }
    return group;
}

// The view fills the row (itemCreated) right after it is made.
FXQBrowserViewItem* FXQDaListView::createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) {
    return new FXQDaListViewItem(group, copy);
}

// The order matters: fillColumns comes first, and the name is written last, so the document's name
// wins over any text fillColumns may have put in that column. Without a disk browser document the
// row is left unfilled.
void FXQDaListView::itemCreated(FXQBrowserViewItem* row, const FXQBrowserItem* item) {
    auto* daRow = dynamic_cast<FXQDaListViewItem*>(row);
    FXQDaBrowser* browser = getDaBrowser();
    if (!daRow || !browser) return;
    daRow->fillColumns();
    for (FXint variant = 0; variant < 3; ++variant)
        daRow->setColumnIcon(NAME_COLUMN, browser->getItemIcon(item, variant), variant);
    daRow->setColumnText(NAME_COLUMN, browser->getItemName(item));
}

FXbool FXQDaListView::describeColumn(FXQColumnDescriptor& column) {
    if (column.id == NAME_COLUMN) {
        describe(column, {NAME_COLUMN, 1078, 0x520});
        return TRUE;
    }
    return FXQIconList::describeColumn(column);
}

void FXQDaListView::addColumns() {
    appendColumn(NAME_COLUMN);
}

// ---- FXQDaListViewItem ----

FXQDaListViewItem::FXQDaListViewItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) : FXQIconItem(group, copy) {}

const FXQDaBrowserItem* FXQDaListViewItem::getDaItem() const {
    return daItem(browserItem);
}

// A null icon is still handed to the base, but only a real one is created. Rows can appear after
// the view itself was created, so the icon needs its own create before it can be drawn.
void FXQDaListViewItem::setColumnIcon(FXint column, FXIcon* icon, FXint index) {
    FXQIconItem::setColumnIcon(column, icon, index);
    if (icon) icon->create();
}

// Overrides call this first, so that the item is loaded before they read it.
void FXQDaListViewItem::fillColumns() {
    if (const FXQDaBrowserItem* item = getDaItem()) item->load();
}

// The first number is the item's text column, the second the list's column. When getText answers
// false the cell is not touched, while an unknown value answers true and is written as text. The
// string must be fresh for each call: for free space DACOL_TYPE_HEX answers true without writing
// to it, which gives an empty cell.
void FXQDaListViewItem::copyText(int text, FXint column) {
    FXWString out;
    if (const FXQDaBrowserItem* item = getDaItem(); item && item->getText(text, out)) setColumnText(column, out);
}

// ---- FXQDaDiskList ----

FXQDaDiskList::FXQDaDiskList(FXComposite* parent, FXQDaBrowser* document, FXuint opts)
    : FXQDaListView(parent, document, opts) {}

FXQBrowserViewItem* FXQDaDiskList::createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) {
    return new FXQDaDiskListItem(group, copy);
}

// Whatever item is chosen, the folder becomes the computer above it, so picking a partition still
// lists the disks. If the climb finds none, or the item is null, the document's root computer is
// used.
FXbool FXQDaDiskList::setFolder(const FXQBrowserItem* item) {
    const FXQDaBrowserItem* computer = daItem(item);
    while (computer && computer->kind() != DAITEM_COMPUTER)
        computer = computer->getParent();
    FXQDaBrowser* browser = getDaBrowser();
    if (!computer && browser) computer = browser->getRootComputer();
    return FXQDaListView::setFolder(computer);
}

FXbool FXQDaDiskList::describeColumn(FXQColumnDescriptor& column) {
    if (const ColumnInfo* info = findColumnInfo(DISK_COLUMNS, column.id)) {
        describe(column, *info);
        return TRUE;
    }
    return FXQDaListView::describeColumn(column);
}

void FXQDaDiskList::addColumns() {
    for (const ColumnInfo& info : DISK_COLUMNS)
        appendColumn(info.id);
}

void FXQDaDiskListItem::fillColumns() {
    FXQDaListViewItem::fillColumns();
    copyText(DACOL_DISK_SIZE, FXQDaDiskList::COL_CAPACITY);
    copyText(DACOL_DISK_NUMBER, FXQDaDiskList::COL_NUMBER);
    copyText(DACOL_MODEL, FXQDaDiskList::COL_MODEL);
    // The address text exists only for bus kinds 2 and 3; for other known kinds getText answers
    // false and the bus name stands alone.
    const FXQDaBrowserItem* item = getDaItem();
    FXWString bus, details;
    if (item && item->getText(DACOL_BUS, bus)) {
        // The details carry their own opening parenthesis: nothing goes between the two.
        if (item->getText(DACOL_ADDRESS, details)) bus += details;
        setColumnText(FXQDaDiskList::COL_BUS, bus);
    }
}

// ---- FXQDaPartitionList ----

FXQDaPartitionList::FXQDaPartitionList(FXComposite* parent, FXQDaBrowser* document, FXuint opts)
    : FXQDaListView(parent, document, opts) {}

FXbool FXQDaPartitionList::isRecursive() const {
    return (getViewOptions() & DAPARTLIST_ALLDISKS) != 0;
}

FXbool FXQDaPartitionList::isSorted() const {
    return (getViewOptions() & DAPARTLIST_UNSORTED) == 0;
}

FXQBrowserViewItem* FXQDaPartitionList::createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) {
    return new FXQDaPartitionListItem(group, copy);
}

// Keeps disks and extended partitions from becoming rows, which matters when the list is recursive
// and meets them on the way down.
FXbool FXQDaPartitionList::acceptItem(const FXQBrowserItem* item) const {
    return isPartitionLevel(daItem(item));
}

namespace {

// The value a partition list column sorts by; nothing where the column sorts by its text or the
// engine could not tell the value.
std::optional<uint64_t> sortKey(const FXQDaHolder& h, FXint id) {
    const std::optional<uint64_t> size = h.getSizeSectors(), used = h.getUsedSectors();
    switch (id) {
    case FXQDaPartitionList::COL_SIZE: return size;
    case FXQDaPartitionList::COL_USED:
    case FXQDaPartitionList::COL_USED_PERCENT: return used;
    case FXQDaPartitionList::COL_FREE:
    case FXQDaPartitionList::COL_FREE_PERCENT:
        // The amounts are unsigned: with 100 sectors in size and 120 used, the subtraction would
        // wrap to a huge number and sort as the most free space, so an inconsistent pair counts as
        // unknown.
        if (!size || !used || *used > *size) return std::nullopt;
        return *size - *used;
    case FXQDaPartitionList::COL_TYPE: return h.getTypeByte();
    case FXQDaPartitionList::COL_NUMBER: return h.getPartitionNumber();
    case FXQDaPartitionList::COL_FIRST: return h.getFirstSector();
    case FXQDaPartitionList::COL_LAST:
        if (!h.getFirstSector() || !size) return std::nullopt;
        // One more than the last sector shown: first 2048 and size 1000 give 3048 where the cell
        // reads 3047. The constant offset does not change the order.
        return *h.getFirstSector() + *size;
    default: return std::nullopt;
    }
}

// Needed because an empty sortKey has two meanings, a text column or an unknown value. The ids
// here must match those sortKey handles; one missing here would sort by text instead.
bool sortsByValue(FXint id) {
    switch (id) {
    case FXQDaPartitionList::COL_SIZE:
    case FXQDaPartitionList::COL_USED:
    case FXQDaPartitionList::COL_USED_PERCENT:
    case FXQDaPartitionList::COL_FREE:
    case FXQDaPartitionList::COL_FREE_PERCENT:
    case FXQDaPartitionList::COL_TYPE:
    case FXQDaPartitionList::COL_NUMBER:
    case FXQDaPartitionList::COL_FIRST:
    case FXQDaPartitionList::COL_LAST: return true;
    default: return false;
    }
}

FXint compareValues(const std::optional<uint64_t>& a, const std::optional<uint64_t>& b) {
    // A value the engine could not tell sorts below every known one.
    if (a == b) return 0;
    // An empty optional compares less than any value, including 0.
    return a < b ? -1 : 1;
}

// Active first; among the rest (or among the active) a primary partition before any other kind.
FXint compareAttributes(const FXQDaHolder& a, const FXQDaHolder& b) {
    // The active flag outweighs the kind: an active logical partition against an inactive primary
    // one gives 1. The hidden flag is shown in the column but does not count here, so two
    // partitions differing only in it compare equal.
    const bool activeA = (a.getFlags() & DAFLAG_ACTIVE) != 0, activeB = (b.getFlags() & DAFLAG_ACTIVE) != 0;
    if (activeA != activeB) return activeA ? 1 : -1;
    const bool primaryA = a.kind() == DAITEM_PRIMARY, primaryB = b.kind() == DAITEM_PRIMARY;
    if (primaryA != primaryB) return primaryA ? 1 : -1;
    return 0;
}

} // namespace

// The column argument is a position, turned into an id through its descriptor before any case is
// chosen. Rows that are not holders, and columns without a numeric value, go to the base
// comparison.
FXint FXQDaPartitionList::compareItems(const FXQBrowserViewItem* a, const FXQBrowserViewItem* b, FXint column) const {
    const auto* ha = a ? dynamic_cast<const FXQDaHolder*>(a->getBrowserItem()) : nullptr;
    const auto* hb = b ? dynamic_cast<const FXQDaHolder*>(b->getBrowserItem()) : nullptr;
    const FXQColumnDescriptor* descriptor = getColumn(column);
    if (!ha || !hb || !descriptor) return FXQDaListView::compareItems(a, b, column);
    const FXint id = descriptor->id;
    if (id == COL_ATTRIBUTES) return compareAttributes(*ha, *hb);
    if (!sortsByValue(id)) return FXQDaListView::compareItems(a, b, column);
    return compareValues(sortKey(*ha, id), sortKey(*hb, id));
}

FXbool FXQDaPartitionList::describeColumn(FXQColumnDescriptor& column) {
    if (const ColumnInfo* info = findColumnInfo(PARTITION_COLUMNS, column.id)) {
        describe(column, *info);
        return TRUE;
    }
    return FXQDaListView::describeColumn(column);
}

void FXQDaPartitionList::addColumns() {
    for (const ColumnInfo& info : PARTITION_COLUMNS)
        appendColumn(info.id);
}

void FXQDaPartitionListItem::fillColumns() {
    FXQDaListViewItem::fillColumns();
    using P = FXQDaPartitionList;
    // Each pair is the item's text column, then the list's column. DACOL_NAME goes to COL_KIND,
    // since the name column gets the document's name in itemCreated. A new column needs a pair
    // here as well as an entry in PARTITION_COLUMNS, or its cells stay empty.
    const std::pair<int, FXint> pairs[] = {
        {DACOL_ATTRIBUTES, P::COL_ATTRIBUTES}, {DACOL_LABEL, P::COL_LABEL},
        {DACOL_SIZE, P::COL_SIZE},             {DACOL_USED, P::COL_USED},
        {DACOL_USED_PERCENT, P::COL_USED_PERCENT}, {DACOL_FREE, P::COL_FREE},
        {DACOL_FREE_PERCENT, P::COL_FREE_PERCENT}, {DACOL_NAME, P::COL_KIND},
        {DACOL_TYPE_HEX, P::COL_TYPE},         {DACOL_PARTITION_NUMBER, P::COL_NUMBER},
        {DACOL_FIRST_SECTOR, P::COL_FIRST},    {DACOL_LAST_SECTOR, P::COL_LAST},
    };
    for (const auto& [text, column] : pairs)
        copyText(text, column);
}
