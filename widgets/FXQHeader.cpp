/*
 * Keeps a column descriptor with each header item and lets the user show or hide columns from a
 * menu opened by the right button. The release handler sends ID_POST, which builds a new menu with
 * one command per listed column; those commands come back as ID_COLUMN_FIRST plus the column's
 * index. Visibility lives in the descriptor's flags, and columnsChanged passes a change on to the
 * target and the layout. The menu pointer is used together with its serial, because the menu can
 * be deleted from outside.
 */
#include "widgets/FXQHeader.h"

#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"

#include <algorithm>
#include <cstdint>

// ---- items ----

FXIMPLEMENT(FXQHeaderItem, FXHeaderItem, nullptr, 0)

FXQHeaderItem::FXQHeaderItem(const FXQColumnDescriptor& descriptor)
    : FXHeaderItem(descriptor.title, descriptor.icon, std::max(descriptor.width, 0), descriptor.data),
      column(new FXQColumnDescriptor(descriptor)) {}

// The constructor copied the descriptor it was given, so this frees the item's own copy and leaves
// the caller's alone.
FXQHeaderItem::~FXQHeaderItem() {
    delete column;
}

// ---- the header ----

FXDEFMAP(FXQHeader)
FXQHeaderMap[] = {
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXQHeader::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXQHeader::onRightBtnRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_POST, FXQHeader::onCmdPost),
    FXMAPFUNCS(SEL_UPDATE, FXQHeader::ID_COLUMN_FIRST, FXQHeader::ID_COLUMN_LAST, FXQHeader::onUpdColumn),
    FXMAPFUNCS(SEL_COMMAND, FXQHeader::ID_COLUMN_FIRST, FXQHeader::ID_COLUMN_LAST, FXQHeader::onCmdColumn),
};

FXIMPLEMENT(FXQHeader, FXHeader, FXQHeaderMap, ARRAYNUMBER(FXQHeaderMap))

FXQHeader::FXQHeader(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                     FXint pl, FXint pr, FXint pt, FXint pb)
    : FXHeader(p, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {}

// The menu is a window of the root: when the whole tree goes down, the root may have deleted it
// already.
FXQHeader::~FXQHeader() {
    if (FXObject::isAlive(popupMenu, popupSerial)) delete popupMenu;
    popupMenu = nullptr;
}

FXHeaderItem* FXQHeader::createItem(const FXWString& text, FXIcon* icon, FXint size, void* ptr) {
    // A non-null ptr is read as a column descriptor, not as free user data, so passing any other
    // object here is undefined behaviour. The text, icon and size arguments are then ignored.
    if (ptr) return new FXQHeaderItem(*static_cast<const FXQColumnDescriptor*>(ptr));
    FXQColumnDescriptor made;
    made.title = text;
    made.icon = icon;
    made.width = std::max(size, 0);
    return new FXQHeaderItem(made);
}

FXQColumnDescriptor* FXQHeader::getColumn(FXint index) const {
    if (index < 0 || index >= getNumItems()) return nullptr;
    // An item of another class yields null, so callers must check the result even for a valid
    // index.
    auto* item = dynamic_cast<FXQHeaderItem*>(items[index]);
    return item ? item->getColumn() : nullptr;
}

FXbool FXQHeader::isItemShown(FXint index) const {
    if (index < 0 || index >= getNumItems()) return FALSE;
    const FXQColumnDescriptor* column = getColumn(index);
    // An item without a descriptor counts as shown, while an index out of range does not.
    return !(column && (column->flags & COLUMN_HIDDEN));
}

FXint FXQHeader::findColumn(FXint id) const {
    for (FXint i = 0; i < getNumItems(); i++) {
        const FXQColumnDescriptor* column = getColumn(i);
        if (column && column->id == id) return i;
    }
    return -1;
}

FXint FXQHeader::getColumnSize(FXint index) const {
    // A hidden column measures 0 here but keeps its item's size, so it returns at its former
    // width.
    if (!isItemShown(index)) return 0;
    return std::max(items[index]->getSize(), 0);
}

FXint FXQHeader::getItemNaturalWidth(FXint index) const {
    if (index < 0 || index >= getNumItems()) return 0;
    const FXHeaderItem* item = items[index];
    FXint width = font ? font->getTextWidth(item->getText()) : 0;
    // The icon brings a gap of 4. A text of 50, an icon of 16, paddings of 4 and a border of 2
    // make 50 + 20 + 8 + 4 = 82.
    if (item->getIcon()) width += item->getIcon()->getWidth() + 4;
    return width + padleft + padright + 2 * border;
}

void FXQHeader::columnsChanged() {
    // The -1 travels in the data pointer where an index would fit; it can be no column's index, so
    // it names no single column.
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), reinterpret_cast<void*>(std::intptr_t(-1)));
    recalc();
    update();
}

void FXQHeader::showColumn(FXint index) {
    FXQColumnDescriptor* column = getColumn(index);
    if (!column || !(column->flags & COLUMN_HIDDEN)) return;
    column->flags &= ~COLUMN_HIDDEN;
    columnsChanged();
}

FXMenuPane* FXQHeader::getPopupMenu() const {
    return FXObject::isAlive(popupMenu, popupSerial) ? popupMenu : nullptr;
}

void FXQHeader::create() {
    FXHeader::create();
    // A menu that already has a window is left alone, so creating the header again does not create
    // it twice.
    if (FXObject::isAlive(popupMenu, popupSerial) && !popupMenu->id()) popupMenu->create();
}

void FXQHeader::destroy() {
    if (FXObject::isAlive(popupMenu, popupSerial)) popupMenu->destroy();
    FXHeader::destroy();
}

FXbool FXQHeader::fillMenu(FXMenuPane* menu) {
    FXbool any = FALSE;
    for (FXint i = 0; i < getNumItems() && i <= ID_COLUMN_LAST - ID_COLUMN_FIRST; i++) {
        const FXQColumnDescriptor* column = getColumn(i);
        if (!column || (column->flags & COLUMN_NOMENU)) continue;
        // The id carries the column's index, not its place in the menu: if column 1 is left out,
        // columns 0 and 2 still get offsets 0 and 2. The loop's second bound keeps the ids within
        // the range that the message map covers.
        new FXMenuCommand(menu, column->title, nullptr, this, ID_COLUMN_FIRST + i);
        any = TRUE;
    }
    return any;
}

void FXQHeader::dropMenu() {
    if (FXObject::isAlive(popupMenu, popupSerial)) {
        popupMenu->destroy();
        delete popupMenu;
    }
    popupMenu = nullptr;
}

long FXQHeader::onRightBtnPress(FXObject*, FXSelector, void*) {
    return 1;
}

long FXQHeader::onRightBtnRelease(FXObject*, FXSelector, void*) {
    handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
    return 1;
}

long FXQHeader::onCmdPost(FXObject*, FXSelector, void*) {
    // A closed menu stays allocated until the next post or the destructor, so the previous one
    // goes first.
    dropMenu();
    popupMenu = new FXMenuPane(this);
    // Stored along with the pointer, since the isAlive checks need both.
    popupSerial = popupMenu->getSerial();
    if (!fillMenu(popupMenu)) {
        dropMenu();
        return 1;
    }
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getRoot()->getCursorPosition(x, y, buttons);
    // The menu's window must exist before it can pop up, and this one was made after the header's
    // own create.
    popupMenu->create();
    popupMenu->popup(nullptr, x, y);
    return 1;
}

long FXQHeader::onUpdColumn(FXObject* sender, FXSelector sel, void*) {
    const FXQColumnDescriptor* column = getColumn(FXint(FXSELID(sel)) - ID_COLUMN_FIRST);
    if (!column || !sender) return 0;
    const FXbool fixed = (column->flags & COLUMN_FIXED) != 0;
    sender->handle(this, FXSEL(SEL_COMMAND, fixed ? ID_DISABLE : ID_ENABLE), nullptr);
    // A fixed column's entry is disabled and checked, whatever its hidden flag says.
    const FXbool shown = fixed || !(column->flags & COLUMN_HIDDEN);
    sender->handle(this, FXSEL(SEL_COMMAND, shown ? ID_CHECK : ID_UNCHECK), nullptr);
    return 1;
}

long FXQHeader::onCmdColumn(FXObject*, FXSelector sel, void*) {
    FXQColumnDescriptor* column = getColumn(FXint(FXSELID(sel)) - ID_COLUMN_FIRST);
    // Fixed columns are refused here as well, as the command can be sent without going through the
    // disabled menu entry.
    if (!column || (column->flags & COLUMN_FIXED)) return 0;
    column->flags ^= COLUMN_HIDDEN;
    columnsChanged();
    return 1;
}
