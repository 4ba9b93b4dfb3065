// A row of the widget library's list view. A row keeps no cells: for each column it asks its own
// virtual operations for the text, icon and tip, so a subclass decides what every column shows.
// The row draws its cells 4 pixels inside each header column on both sides.
#pragma once

#include "toolkit/FXList.h"
#include "widgets/FXQColumnDescriptor.h"

class FXQHeader;

// Where a cell's icon and text go, as layoutCell works it out.
struct FXQCellLayout {
    FXint contentWidth = 0; // what the contents need, margins included
    FXWString text;         // the text to draw, shortened when it did not fit
    FXint textX = 0;
    FXint textY = 0;        // top of the text
    FXint textWidth = 0;    // room for the text; after shortening, the width used
    FXint textHeight = 0;   // the font height; 0 without text
    FXint iconX = 0;
    FXint iconY = 0;
    FXIcon* icon = nullptr;
    FXbool shortened = FALSE;
};

class FXQListViewItem : public FXListItem {
    FXDECLARE(FXQListViewItem)
public:
    FXQListViewItem(const FXWString& text, FXIcon* ic = nullptr, void* ptr = nullptr, FXQHeader* hdr = nullptr);

    // ---- virtual operations added, in this order
    virtual void drawCell(const FXQColumnDescriptor& column, const FXList* list, FXDC& dc, FXint x, FXint y, FXint w,
                          FXint h);
    virtual void layoutCell(FXQCellLayout& cell, const FXQColumnDescriptor& column, const FXList* list, FXint x,
                            FXint y, FXint w, FXint h);
    // The label for every column; TRUE when it is not empty.
    virtual FXbool getColumnText(FXint column, FXWString& text, FXint width);
    // No tips here.
    virtual FXbool getColumnTip(FXint column, FXWString& tip, FXint index);
    // The icon for every column; TRUE when there is one.
    virtual FXbool getColumnIcon(FXint column, FXIcon*& icon);
    // -1, 0 or 1: the labels in code-unit order, whatever the column.
    virtual FXint compare(const FXQListViewItem* other, FXint column);

    // One cell per header column, in the row's colours; the focus frame over the whole row.
    void draw(const FXList* list, FXDC& dc, FXint x, FXint y, FXint w, FXint h) override;
    // The tallest icon against the font; font height + 4 more above the text with
    // COLUMN_ICON_ABOVE.
    FXint getHeight(const FXList* list) const override;

    void setHeader(FXQHeader* hdr) { header = hdr; }
    FXQHeader* getHeader() const { return header; }
    // -1: the list's colours.
    void setTextColor(FXColor clr) { textColor = clr; }
    void setBackColor(FXColor clr) { backColor = clr; }
    FXColor getTextColor() const { return textColor; }
    FXColor getBackColor() const { return backColor; }

protected:
    FXQListViewItem() = default;

    FXQHeader* header = nullptr; // not owned
    FXColor textColor = FXColor(-1);
    FXColor backColor = FXColor(-1);
};

// A row's identity that may outlive a reordering of the rows: here simply the row's index.
class FXQListViewItemId {
public:
    explicit FXQListViewItemId(FXint v = 0) : value(v) {}
    virtual ~FXQListViewItemId() = default;
    virtual FXbool equals(const FXQListViewItemId* other) const { return other && other->value == value; }
    virtual FXbool queryFlag() const { return FALSE; }

    FXint value;
};
