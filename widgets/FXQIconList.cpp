/*
 * Builds the list's columns, sorts its rows, keeps its mode and colours, and turns header and menu
 * messages into calls on these. Header clicks and sort commands both end in sortByColumn, which
 * records the header index and direction, then has the base view sort; compareItems supplies the
 * order of two rows. The SEL_UPDATE handlers read the same state back to set arrows and radio
 * marks. Columns are known by id outside the header and by index inside it, and findColumn
 * translates. Columns exist only after the first create, so code that needs them must run later.
 */
#include "widgets/FXQIconList.h"

#include "disks/engine/schedule_text.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXMenuCascade.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXMenuSeparator.h"
#include "widgets/FXQDaPictures.h"
#include "widgets/FXQHeader.h"

#include <algorithm>
#include <cstdint>

// The mode and sort entries cover id ranges: one handler serves a whole range and gets its mode or
// column id by subtracting the range's first id from the selector.
FXDEFMAP(FXQIconList)
FXQIconListMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXQIconList::ID_HEADER, FXQIconList::onCmdHeader),
    FXMAPFUNC(SEL_CHANGED, FXQIconList::ID_HEADER, FXQIconList::onChgHeader),
    FXMAPFUNC(SEL_UPDATE, FXQIconList::ID_HEADER, FXQIconList::onUpdHeader),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXQIconList::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXQIconList::onKeyRelease),
    FXMAPFUNCS(SEL_UPDATE, FXQIconList::ID_MODE_FIRST, FXQIconList::ID_MODE_LAST, FXQIconList::onUpdMode),
    FXMAPFUNCS(SEL_COMMAND, FXQIconList::ID_MODE_FIRST, FXQIconList::ID_MODE_LAST, FXQIconList::onCmdMode),
    FXMAPFUNCS(SEL_UPDATE, FXQIconList::ID_SORT_FIRST, FXQIconList::ID_SORT_LAST, FXQIconList::onUpdSort),
    FXMAPFUNCS(SEL_COMMAND, FXQIconList::ID_SORT_FIRST, FXQIconList::ID_SORT_LAST, FXQIconList::onCmdSort),
    FXMAPFUNC(SEL_COMMAND, FXQIconList::ID_REFRESH, FXQIconList::onCmdRefresh),
};

FXIMPLEMENT(FXQIconList, FXQBrowserView, FXQIconListMap, ARRAYNUMBER(FXQIconListMap))

namespace {

constexpr FXuint HEADER_OPTIONS_PLAIN = 0x20400;
constexpr FXuint HEADER_OPTIONS_BUTTONS = 0x28400;
constexpr FXuint CHECK_IMAGE_OPTIONS = 0x10;
constexpr FXuint NAME_COLUMN_FLAGS = COLUMN_FIXED | COLUMN_STRETCH;
// COLUMN_HIDDEN is only the starting state; showCheckColumn clears it on the live descriptor.
constexpr FXuint CHECK_COLUMN_FLAGS = COLUMN_NOMENU | COLUMN_FIXED | COLUMN_HIDDEN | COLUMN_STRETCH | 0x4;

// Menu titles of the display modes.
int mode_title(FXint mode) {
    switch (mode) {
    case ICONLIST_MODE_ICONTEXT:
        return 918;
    case ICONLIST_MODE_LIST:
        return 919;
    case ICONLIST_MODE_DETAILS:
        return 917;
    // Mode 0 has no title of its own and shares this one with mode 1.
    default:
        return 921;
    }
}

// Menu commands are set directly; any other sender gets the check or uncheck message, and a null
// sender is ignored.
void set_radio(FXObject* sender, bool on) {
    if (auto* command = dynamic_cast<FXMenuCommand*>(sender)) {
        if (on)
            command->checkRadio();
        else
            command->uncheckRadio();
    } else if (sender) {
        sender->handle(nullptr, FXSEL(SEL_COMMAND, on ? FXWindow::ID_CHECK : FXWindow::ID_UNCHECK), nullptr);
    }
}

// Keeps fractions that a cast to FXint would lose: 0.5 gives 1, not 0. A NaN fails both tests and
// gives 0.
FXint sign(double v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

// Leaves header, fonts and checkImage null, so members that can run on such an object have to test
// them first.
FXQIconList::FXQIconList() = default;

FXQIconList::FXQIconList(FXComposite* p, FXQBrowser* doc, FXuint opts) : FXQBrowserView(p, doc, opts) {
    // The list is its own header's target: clicks and size changes come back under ID_HEADER to
    // onCmdHeader and onChgHeader.
    header = new FXQHeader(this, this, ID_HEADER,
                           (opts & ICONLIST_PLAINHEADER) ? HEADER_OPTIONS_PLAIN : HEADER_OPTIONS_BUTTONS, 0, 0, 0, 0, 2,
                           2, 2, 2);
    FXApp* a = getApp();
    font = a->getNormalFont();
    headingFont = a->getBoldFont();
    colors[COLOR_BACK] = a->getBackColor();
    colors[COLOR_TEXT] = a->getForeColor();
    colors[COLOR_HEADING] = a->getForeColor();
    colors[COLOR_SELBACK] = a->getSelbackColor();
    colors[COLOR_SELTEXT] = a->getSelforeColor();
    colors[COLOR_DISABLED] = a->getShadowColor();
    // backColor repeats colors[COLOR_BACK]; setColor keeps the two equal.
    backColor = colors[COLOR_BACK];
    const FXQPicture picture = checkBoxesPicture();
    // Without picture bytes checkImage stays null, which create and the destructor allow for.
    if (picture.bytes) checkImage = a->createImage(picture.bytes, FXuint(picture.size), CHECK_IMAGE_OPTIONS);
}

FXQIconList::~FXQIconList() {
    dropMenuPanes();
    if (checkImage) getApp()->deleteImage(checkImage);
    checkImage = nullptr;
}

void FXQIconList::create() {
    if (font) font->create();
    if (headingFont) headingFont->create();
    if (checkImage) checkImage->create();
    FXQBrowserView::create();
    // Done here rather than in the constructor, because describeColumn and addColumns are virtual
    // and a base constructor would not reach the subclass's versions. The flag outlasts destroy,
    // so a second create does not append the columns twice.
    if (!columnsMade) {
        columnsMade = TRUE;
        appendColumn(CHECK_COLUMN);
        addColumns();
    }
}

void FXQIconList::destroy() {
    dropMenuPanes();
    FXQBrowserView::destroy();
}

// ---------------------------------------------------------------------------------------------
// Columns

FXbool FXQIconList::describeColumn(FXQColumnDescriptor& column) {
    // An id that is neither of the two still answers TRUE and keeps the descriptor's own title and
    // flags, so a subclass must fill in its columns itself.
    column.icon = nullptr;
    if (column.id == NAME_COLUMN) {
        column.title = catalogueText(456);
        column.flags = NAME_COLUMN_FLAGS;
    } else if (column.id == CHECK_COLUMN) {
        column.title = FXWString();
        column.flags = CHECK_COLUMN_FLAGS;
    }
    return TRUE;
}

void FXQIconList::appendColumn(FXint id) {
    if (!header) return;
    FXQColumnDescriptor column;
    column.id = id;
    // An override that answers FALSE keeps the column out of the header.
    if (!describeColumn(column)) return;
    header->appendItem(column.title, column.icon, column.width, &column);
}

FXint FXQIconList::findColumn(FXint id) const {
    return header ? header->findColumn(id) : -1;
}

FXQColumnDescriptor* FXQIconList::getColumn(FXint index) const {
    return header ? header->getColumn(index) : nullptr;
}

FXint FXQIconList::getNumColumns() const {
    return header ? header->getNumItems() : 0;
}

FXint FXQIconList::getColumnOffset(FXint id) const {
    // findColumn answers -1 when there is no header, so an index of 0 or more also proves that
    // header can be used below.
    const FXint index = id < 0 ? -1 : findColumn(id);
    return index < 0 ? 0 : header->getItemOffset(index);
}

FXint FXQIconList::getColumnWidth(FXint id) const {
    const FXint index = id < 0 ? -1 : findColumn(id);
    return index < 0 ? 0 : header->getColumnSize(index);
}

void FXQIconList::showCheckColumn() {
    const FXint index = findColumn(CHECK_COLUMN);
    FXQColumnDescriptor* column = getColumn(index);
    // Makes repeated calls harmless: once the column is visible, neither the message nor the
    // recalculation happens again.
    if (!column || !(column->flags & COLUMN_HIDDEN)) return;
    column->flags &= ~COLUMN_HIDDEN;
    // The -1 stands in for a column index and makes onChgHeader measure all columns anew. The flag
    // is cleared first so that the column already counts as visible then.
    if (FXObject* tgt = header->getTarget()) tgt->handle(header, FXSEL(SEL_CHANGED, header->getSelector()), reinterpret_cast<void*>(std::intptr_t(-1)));
    header->recalc();
}

// ---------------------------------------------------------------------------------------------
// Modes, colours, picture

void FXQIconList::setMode(FXint m, FXbool) {
    // The range test relies on the mode constants running without gaps from NONE to DETAILS.
    if (m < ICONLIST_MODE_NONE || m > ICONLIST_MODE_DETAILS || m == mode) return;
    mode = m;
    recalcItems(TRUE);
    update();
}

void FXQIconList::setColor(FXint index, FXColor color) {
    if (index < 0 || index >= COLOR_COUNT || colors[index] == color) return;
    colors[index] = color;
    if (index == COLOR_BACK) backColor = color;
    update();
}

FXColor FXQIconList::getColor(FXint index) const {
    return index >= 0 && index < COLOR_COUNT ? colors[index] : 0;
}

void FXQIconList::setBackgroundImage(FXImage* image) {
    if (image == backgroundImage) return;
    // Only the pointer is kept and the destructor does not delete the picture, so it has to
    // outlive its use here.
    backgroundImage = image;
    if (image) image->create();
    update();
}

// ---------------------------------------------------------------------------------------------
// Items and sorting

FXQBrowserViewGroup* FXQIconList::createGroup(FXint groupId, const FXQBrowserItem*) {
    return new FXQIconGroup(this, groupId);
}

FXQBrowserViewItem* FXQIconList::createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) {
    return new FXQIconItem(group, copy);
}

void FXQIconList::sortByColumn(FXQColumnDescriptor& column) {
    const FXint index = findColumn(column.id);
    if (index < 0) return;
    const FXQColumnDescriptor* current = getColumn(sortColumn);
    // The direction is kept in the column's descriptor. A newly chosen column with direction 0
    // starts at -1; choosing it again gives 1, then -1. A column returned to after another one
    // resumes the direction it had.
    if (current && current->id == column.id)
        column.direction = column.direction == 1 ? -1 : 1;
    else if (column.direction == 0)
        column.direction = -1;
    // This is a header index, not a column id; onUpdHeader and onUpdSort compare it with indexes.
    sortColumn = index;
    sortDirection = column.direction < 0 ? -1 : 1;
    // From now on isSorted answers TRUE and onUpdHeader shows an arrow.
    userSorted = TRUE;
    sortItems();
    update();
}

FXint FXQIconList::compareTexts(const FXWString& a, const FXWString& b) {
    const FXint n = std::min(a.length(), b.length());
    const UChar* pa = a.getBuffer();
    const UChar* pb = b.getBuffer();
    // Compares plain UTF-16 units, without regard to language or case: "B" (0x42) comes before "a"
    // (0x61). If the shared part is equal, the shorter text comes first: "ab" against "abc" finds
    // no difference in 2 units, and 2 < 3 gives -1.
    for (FXint i = 0; i < n; ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    return a.length() == b.length() ? 0 : (a.length() < b.length() ? -1 : 1);
}

FXint FXQIconList::compareItems(const FXQBrowserViewItem* a, const FXQBrowserViewItem* b, FXint index) const {
    const FXQColumnDescriptor* column = getColumn(index);
    auto* ia = dynamic_cast<const FXQIconItem*>(a);
    auto* ib = dynamic_cast<const FXQIconItem*>(b);
    // Rows that cannot be compared count as equal.
    if (!column || !ia || !ib) return 0;
    // Unchecked against checked gives 0 - 1 = -1. The sort direction plays no part in this method.
    if (column->id == CHECK_COLUMN) return (isItemChecked(ia) ? 1 : 0) - (isItemChecked(ib) ? 1 : 0);
    if (column->flags & COLUMN_BYKEY) {
        // A row without a browser item counts as key 0.
        const auto ka = ia->getBrowserItem() ? ia->getBrowserItem()->data : 0;
        const auto kb = ib->getBrowserItem() ? ib->getBrowserItem()->data : 0;
        return ka == kb ? 0 : (kb < ka ? -1 : 1);
    }
    // The cell texts are compared by value: "10" against "9" gives 1, where a text compare would
    // give -1.
    if (column->flags & COLUMN_NUMBERS)
        return sign(FXDoubleVal(ia->getColumnText(column->id)) - FXDoubleVal(ib->getColumnText(column->id)));
    return compareTexts(ia->getColumnText(column->id), ib->getColumnText(column->id));
}

// ---------------------------------------------------------------------------------------------
// Changes from the document

void FXQIconList::applyPendingChanges(FXuint mask) {
    FXQBrowser* doc = getDocument();
    // The column is revealed before the base class works through the changes. Nothing here hides
    // it again when the document leaves check mode.
    if ((mask & (CHANGES_ITEMS | CHANGES_ENABLED)) && doc && (doc->getSelectMode() & FXQBrowser::SELECT_CHECKS))
        showCheckColumn();
    FXQBrowserView::applyPendingChanges(mask);
}

// ---------------------------------------------------------------------------------------------
// Context menu

void FXQIconList::dropMenuPanes() {
    for (FXMenuPane* pane : menuPanes) {
        pane->destroy();
        delete pane;
    }
    menuPanes.clear();
}

FXbool FXQIconList::fillPopupMenu(FXMenuPane* menu, FXQBrowserViewItem* item, FXbool cascade) {
    if (item) return FXQBrowserView::fillPopupMenu(menu, item, cascade);
    // The panes of the previous menu are released only now, because they must outlive the call
    // that filled them for as long as that menu is in use.
    dropMenuPanes();
    // With fewer than two modes there is nothing to choose, and the menu is left without entries.
    if (offeredModes.size() < 2) return FALSE;
    // Without cascade the mode commands go straight into the caller's menu, which never enters
    // menuPanes and so is not deleted here.
    FXMenuPane* modes = menu;
    if (cascade) {
        modes = new FXMenuPane(this);
        menuPanes.push_back(modes);
    }
    for (FXint m : offeredModes)
        if (m >= ICONLIST_MODE_NONE && m <= ICONLIST_MODE_DETAILS)
            new FXMenuCommand(modes, catalogueText(mode_title(m)), nullptr, this, FXSelector(ID_MODE_FIRST + m));
    auto* sorts = new FXMenuPane(this);
    bool anySort = false;
    for (FXint i = 0; i < getNumColumns(); ++i) {
        const FXQColumnDescriptor* column = getColumn(i);
        // Only ids the sort commands can carry.
        if (!column || column->id < 0 || column->id > ID_SORT_LAST - ID_SORT_FIRST) continue;
        if (!(column->flags & COLUMN_SORTABLE) || (column->flags & COLUMN_NOSORTMENU)) continue;
        // The command carries the column id, not its index: id 5 is sent as 62 + 5 = 67, and
        // onCmdSort gets 5 back.
        new FXMenuCommand(sorts, column->title, nullptr, this, FXSelector(ID_SORT_FIRST + column->id));
        anySort = true;
    }
    if (cascade) new FXMenuCascade(menu, catalogueText(915), nullptr, modes);
    new FXMenuSeparator(menu);
    if (anySort) {
        menuPanes.push_back(sorts);
        new FXMenuCascade(menu, catalogueText(916), nullptr, sorts);
    } else {
        // An unused pane is not in menuPanes, so it has to be deleted here.
        delete sorts;
    }
    new FXMenuCommand(menu, catalogueText(920), nullptr, this, FXSelector(ID_REFRESH));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Messages

long FXQIconList::onCmdHeader(FXObject*, FXSelector, void* ptr) {
    // The pointer argument carries a header index as a number and must not be dereferenced.
    FXQColumnDescriptor* column = getColumn(FXint(reinterpret_cast<std::intptr_t>(ptr)));
    if (column && (column->flags & COLUMN_SORTABLE)) sortByColumn(*column);
    return 1;
}

long FXQIconList::onChgHeader(FXObject*, FXSelector, void* ptr) {
    for (FXQTerminal* group : root.getChildren()) group->recalc();
    // -1 asks for all columns to be measured; a real index only has the groups recalculated and
    // the view repainted.
    if (FXint(reinterpret_cast<std::intptr_t>(ptr)) == -1) autoSizeColumns();
    update();
    return 1;
}

long FXQIconList::onUpdHeader(FXObject*, FXSelector, void*) {
    for (FXint i = 0; i < getNumColumns(); ++i) {
        FXuchar arrow = HEADER_ARROW_NONE;
        // No arrow before the user chose a column: the rows are then in the document's order.
        if (userSorted && i == sortColumn) arrow = sortDirection == 1 ? HEADER_ARROW_DOWN : HEADER_ARROW_UP;
        // Sets only arrows that differ, so repeated update messages cause no needless changes.
        if (header->getArrowDir(i) != arrow) header->setArrowDir(i, arrow);
    }
    return 1;
}

long FXQIconList::onUpdMode(FXObject* sender, FXSelector sel, void*) {
    // For example, selector id 61 gives 61 - 57 = 4, the details mode.
    set_radio(sender, FXSELID(sel) - ID_MODE_FIRST == FXuint(mode));
    return 1;
}

long FXQIconList::onCmdMode(FXObject*, FXSelector sel, void*) {
    setMode(FXint(FXSELID(sel)) - ID_MODE_FIRST);
    return 1;
}

long FXQIconList::onUpdSort(FXObject* sender, FXSelector sel, void*) {
    const FXint index = findColumn(FXint(FXSELID(sel)) - ID_SORT_FIRST);
    // An id without a column gives -1, which must not match a sortColumn that names no column
    // either.
    set_radio(sender, index >= 0 && index == sortColumn);
    return 1;
}

long FXQIconList::onCmdSort(FXObject*, FXSelector sel, void*) {
    FXQColumnDescriptor* column = getColumn(findColumn(FXint(FXSELID(sel)) - ID_SORT_FIRST));
    // Checked again although the menu offers only sortable columns, since the command can arrive
    // from another sender or after a column has changed.
    if (column && (column->flags & COLUMN_SORTABLE)) sortByColumn(*column);
    return 1;
}

long FXQIconList::onCmdRefresh(FXObject*, FXSelector, void*) {
    // Sets every change bit, so the document reports everything as changed.
    if (FXQBrowser* doc = getDocument()) doc->changed(~0u);
    return 1;
}
