// The rows and groups of the icon list (FXQIconList.h).
//
// FXQIconItem keeps, per column id, a cell (FXQIconItemText: a text and up to three icons), lays
// its cells out and draws them in the list's display mode: large icons with the text beside them,
// large icons with the text below, a plain list, or a details table with one cell per header
// column. The column id CHECK_COLUMN never has a cell: it is drawn from the list's check picture.
//
// FXQIconGroup is one group of the list: an optional heading drawn in bold with a graded
// underline, and its items placed in rows (icon modes), columns (list mode) or stacked (details).
//
// Both read everything about the mode, the fonts, the colours and the columns from the icon list
// that shows them; an item or group outside an icon list lays out and draws nothing.
#pragma once

#include "widgets/FXQBrowserView.h"
#include "widgets/FXQIconItemText.h"

#include <map>

class FXFont;
class FXIcon;
class FXQIconList;

class FXQIconItem : public FXQBrowserViewItem {
    FXDECLARE(FXQIconItem)
public:
    // The column id of the check column.
    enum : FXint { CHECK_COLUMN = 0x7fffffff };
    // The frames of the check picture (12 of equal height, stacked).
    enum : FXint {
        CHECK_FRAMES = 12,
        CHECK_UNCHECKED = 0,
        CHECK_FOCUSED = 1, // added to an enabled item's frame
        CHECK_UNCHECKED_DISABLED = 3,
        CHECK_CHECKED = 4,
        CHECK_CHECKED_DISABLED = 7,
    };

    // An item of the group owning the document item copy, with no cells.
    FXQIconItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy);

    // ---- operations added, in this order
    // Draws one cell in r (item coordinates).
    virtual void drawCell(FXDC& dc, FXint column, const FXRectangle& r);
    // The cell's text (the cell is made when missing; its icons and placements stay).
    virtual void setColumnText(FXint column, const FXWString& text);
    // The cell's icon at index 0 (list, details), 1 (text below) or 2 (text beside); any other
    // index is refused.
    virtual void setColumnIcon(FXint column, FXIcon* icon, FXint index);
    // Reloads what the row shows; nothing here (rows over a live document redo their cells).
    virtual void refreshItem() {}
    // The width a column needs for this row: the check picture + 4 for the check column, else the
    // text + 4 and the mode's icon + 2.
    virtual FXint getColumnWidth(FXint column);
    // Places the cell's icon and text inside r for the list's mode.
    virtual void layoutCell(FXint column, const FXRectangle& r);

    // ---- overrides
    // Creates every cell's icons (once).
    void create() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight() override;
    void layout() override;
    void draw(FXDC& dc, const FXRectangle& area) override;

    // The cell's text; empty when the column has no cell.
    FXWString getColumnText(FXint column) const;
    // The cell's icon at an index; null for a missing cell or an index out of 0-2.
    FXIcon* getColumnIcon(FXint column, FXint index) const;
    // The cell of a column, null when it has none (nothing is made).
    const FXQIconItemText* findCell(FXint column) const;
    // The columns that have cells, ascending.
    const std::map<FXint, FXQIconItemText>& getCells() const { return cells; }
    // The list the item is shown in; null outside an icon list.
    FXQIconList* getIconList() const;
    // Marks the item for layout without telling its parents (the group's recalc does that).
    void markDirty();

protected:
    FXQIconItem() = default;

    // The cell of a column, made empty when missing.
    FXQIconItemText& cell(FXint column);
    // The check picture's frame for this item.
    FXint checkFrame() const;
    void drawCheck(FXDC& dc, const FXRectangle& r);

    std::map<FXint, FXQIconItemText> cells;
};

class FXQIconGroup : public FXQBrowserViewGroup {
    FXDECLARE(FXQIconGroup)
public:
    // Items of a row or column keep this much room between them (and from the left edge: 20).
    enum : FXint { ITEM_GAP = 16, ROW_LEFT = 20, UNDERLINE_LENGTH = 300 };

    // A group of the list with an empty heading and the list's heading font.
    FXQIconGroup(FXQIconList* list, FXint groupId);

    // The first item containing the point (no descent).
    FXQTerminal* childAt(FXint x, FXint y) override;
    // The items' create, then the heading font's.
    void create() override;
    FXint getDefaultWidth() override { return 1; }
    // The height for the group's current width.
    FXint getDefaultHeight() override { return getDefaultHeightFor(width); }
    // Every item dirty first, then the container's recalc.
    void recalc() override;
    void layout() override;
    // The heading and its underline; the list's back colour elsewhere.
    void drawBackground(FXDC& dc, const FXRectangle& area) override;

    // The height the group needs at width w in the list's mode.
    FXint getDefaultHeightFor(FXint w);
    // The height of the heading (0 without heading text).
    FXint getHeadingHeight() const;
    // A new heading (a change repaints the group).
    void setText(const FXWString& text);
    const FXWString& getText() const { return text; }
    FXFont* getFont() const { return font; }
    // The colour of the underline's pixel x over a list back colour.
    static FXColor underlineColor(FXint x, FXColor back);
    // The list the group belongs to; null when it belongs to none.
    FXQIconList* getIconList() const;

protected:
    FXQIconGroup() = default;

    FXWString text;
    FXFont* font = nullptr; // not owned
};
