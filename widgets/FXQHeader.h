// FXQHeader: the column header of the widget library's list views. Its items are FXQHeaderItems,
// each keeping its own copy of the column descriptor it was made from; the descriptor decides
// whether the column is shown and whether the user may hide it. A right click offers a menu with
// one check entry per listed column for showing and hiding columns.
//
// Every index-taking query of the columns answers a neutral value (0, -1 or null) for an index
// that names no column, since list views ask with indexes from the pointer and from their data.
#pragma once

#include "toolkit/FXHeader.h"
#include "widgets/FXQColumnDescriptor.h"

class FXMenuPane;

class FXQHeaderItem : public FXHeaderItem {
    FXDECLARE(FXQHeaderItem)
public:
    // Label, icon, size (0 for an automatic width) and data from the descriptor; no arrow; a copy
    // of the descriptor.
    explicit FXQHeaderItem(const FXQColumnDescriptor& descriptor);
    ~FXQHeaderItem() override;

    FXQColumnDescriptor* getColumn() const { return column; }

protected:
    FXQHeaderItem() = default;

    // Owned; null only in an item made by the class factory.
    FXQColumnDescriptor* column = nullptr;

private:
    FXQHeaderItem(const FXQHeaderItem&) = delete;
    FXQHeaderItem& operator=(const FXQHeaderItem&) = delete;
};

class FXQHeader : public FXHeader {
    FXDECLARE(FXQHeader)
public:
    enum {
        // Menu entries of columns 0..1000: ID_COLUMN_FIRST + the column's index.
        ID_COLUMN_FIRST = FXHeader::ID_LAST,
        ID_COLUMN_LAST = ID_COLUMN_FIRST + 1000,
        ID_LAST,
    };

    FXQHeader(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = HEADER_NORMAL, FXint x = 0,
              FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD,
              FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);
    // Deletes the last context menu.
    ~FXQHeader() override;

    // An FXQHeaderItem from the descriptor that ptr points to (text, icon and size are taken from
    // it). Without a descriptor, one is made from the text, icon and size.
    FXHeaderItem* createItem(const FXWString& text, FXIcon* icon, FXint size, void* ptr) override;
    // FALSE for a hidden column (and for an index that names no item).
    FXbool isItemShown(FXint index) const override;
    // One check entry per column without COLUMN_NOMENU; whether any was made.
    virtual FXbool fillMenu(FXMenuPane* menu);

    // The menu is created with the header and destroyed before it.
    void create() override;
    void destroy() override;

    // The descriptor of column index; null when there is no such column.
    FXQColumnDescriptor* getColumn(FXint index) const;
    // The first column with that id; -1 when none.
    FXint findColumn(FXint id) const;
    // The item's size, 0 for a hidden column or an index out of range.
    FXint getColumnSize(FXint index) const;
    // The room the label needs: its text, the icon + 4, the pads and twice the border; 0 for an
    // index out of range.
    FXint getItemNaturalWidth(FXint index) const;
    // Shows a hidden column and tells the target (SEL_CHANGED, data -1); nothing otherwise.
    void showColumn(FXint index);
    // The last context menu; null when there is none (or the root has deleted it).
    FXMenuPane* getPopupMenu() const;

    long onRightBtnPress(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);
    long onCmdPost(FXObject*, FXSelector, void*);
    long onUpdColumn(FXObject*, FXSelector, void*);
    long onCmdColumn(FXObject*, FXSelector, void*);

protected:
    FXQHeader() = default;
    // The column changed its shown state: the target hears of it and the layout is redone.
    void columnsChanged();
    void dropMenu();

    FXMenuPane* popupMenu = nullptr;
    FXulong popupSerial = 0;
};
