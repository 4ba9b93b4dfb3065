// FXQListView: the program's multi-column list. Rows of FXQListViewItems in an inner list, a
// column header on top that the user can click to sort, columns that share out the view's width,
// and a tooltip that shows the whole text of a cell that had to be shortened. The view scrolls by
// moving its two children; neither scrolls itself.
//
// Subclasses supply the columns (createColumns appending them by id, describeColumn filling each
// descriptor), the rows (createItem, and items overriding the column operations) and the refill
// of the rows (fillItems, or applyPendingChanges).
//
// Every index and column the view is given is checked: an index that names no row and a column
// id that names no column are refused cleanly (nothing happens, or -1 / null is answered).
//
// Where the bodies live:
//   FXQListView.cpp        construction, rows, columns, selection, sorting, messages, tips
//   FXQListViewLayout.cpp  measuring and sharing out the column widths, placing the parts
#pragma once

#include "toolkit/FXScrollArea.h"
#include "widgets/FXQHeader.h"
#include "widgets/FXQList.h"
#include "widgets/FXQListViewItem.h"

class FXPopup;

// List view options, next to the scroll-area options.
enum : FXuint {
    LISTVIEW_NOHEADER = 0x1000000,     // no header, no room for it
    LISTVIEW_STATICHEADER = 0x2000000, // (with 0x4000000 clear) clicks on the header do not sort
    LISTVIEW_HEADER_MASK = 0x6000000,
    LISTVIEW_NOSELECT = 0x8000000,     // selectItem clears the selection instead
    LISTVIEW_LIST_MASK = 0xB00000,     // the inner list's selection options
};

// What the view asks its target before it rebuilds its rows: the target may take the rebuild over
// by answering non-zero and clearing rebuild.
struct FXQListViewRebuild {
    FXint kind = 1;
    FXbool rebuild = TRUE;
    FXint reserved = 0;
};

class FXQListView : public FXScrollArea {
    FXDECLARE(FXQListView)
public:
    enum {
        ID_HEADER = FXScrollArea::ID_LAST,
        ID_LIST_MOTION = FXQList::ID_LIST_MOTION,
        ID_QUERY_CELL_TIP = FXQList::ID_QUERY_CELL_TIP,
        ID_LIST,
        ID_LAST,
    };

    FXQListView(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0, FXint x = 0,
                FXint y = 0, FXint w = 0, FXint h = 0);
    // Deletes the tooltip; the children go with the scroll area.
    ~FXQListView() override;

    // ---- virtual operations added, in this order
    virtual FXQListViewItem* createItem(const FXWString& text, FXIcon* icon, void* ptr);
    virtual void sortByColumn(FXQColumnDescriptor* column);
    virtual FXbool describeColumn(FXQColumnDescriptor& column);
    virtual void fillItems();
    virtual void createColumns();
    virtual void insertColumn(const FXQColumnDescriptor& column);
    virtual void appendColumn(FXint id);
    // Refused for an index that names no row.
    virtual void removeItem(FXint index, FXbool notify = FALSE);
    // A new id of the row, the caller's to delete.
    virtual FXQListViewItemId* createItemId(FXint index);

    // ---- window operations
    // Asks for the columns (once), measures them, prepares the tooltip.
    void create() override;
    void destroy() override;
    void layout() override;
    // Rebuilds the rows unless the target takes the rebuild over.
    void applyPendingChanges(FXuint mask) override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;
    void moveContents(FXint x, FXint y) override;

    // ---- rows
    // The view takes the row; null is refused.
    void appendItem(FXQListViewItem* item);
    // Row index becomes the item (the old one is deleted); FALSE, with the item still the
    // caller's, for a null item or an index that names no row.
    FXbool replaceItem(FXint index, FXQListViewItem* item);
    FXint getNumItems() const { return list ? list->getNumItems() : 0; }
    // The row's item, null for an index that names no row.
    FXQListViewItem* retrieveItem(FXint index) const;
    FXQListViewItem* getCurrentItem() const;
    // The first row whose id equals the given one; -1 when none.
    FXint findItem(const FXQListViewItemId* id);
    // Scrolls the row into view and selects it (when selecting is allowed and the row is
    // enabled); otherwise empties the selection.
    void selectItem(FXint index, FXbool notify = FALSE);
    void deselectItem(FXint index, FXbool notify = FALSE);
    // The first selected row after index (-1 to start); -1 when none.
    FXint getNextSelected(FXint index) const;
    void makeItemVisible(FXint index);

    // ---- columns and sorting
    // The live descriptor of the first column with that id; null when none.
    FXQColumnDescriptor* findColumn(FXint id) const;
    // Reorders the rows by the sort column and its direction; nothing without a sort column.
    void sortItems();
    FXint getSortColumn() const { return sortColumn; }
    // The inner list's height per row.
    FXint getRowHeight() const;

    FXQList* getList() const { return list; }
    FXQHeader* getHeader() const { return header; }
    // Null when there is none (or the root has deleted it with the whole tree).
    FXQListTooltip* getTooltip() const { return FXObject::isAlive(tooltip, tooltipSerial) ? tooltip : nullptr; }
    void setPopup(FXPopup* menu) { popup = menu; }
    FXPopup* getPopup() const { return popup; }

    long onCmdHeader(FXObject*, FXSelector, void*);
    long onUpdHeader(FXObject*, FXSelector, void*);
    long onCmdQueryCellTip(FXObject*, FXSelector, void*);
    long onListSelected(FXObject*, FXSelector, void*);
    long onListDeselected(FXObject*, FXSelector, void*);
    long onListChanged(FXObject*, FXSelector, void*);
    long onCmdPost(FXObject*, FXSelector, void*);

protected:
    FXQListView();

    // Each column's natural width, once, from its label and the rows present.
    void measureColumns();
    // Spreads a change of the available width over the stretchable columns.
    void distributeColumnWidths();
    // Gives what is left over (or missing) to the last stretchable column that can take it.
    void fitLastStretchableColumn();
    void layoutParts();
    // The width the columns share: the viewport less a shown vertical scrollbar.
    FXint availableWidth() const;
    // The cell of the pointer position (list coordinates); FALSE outside every row and column.
    FXbool cellAt(FXint x, FXint y, FXint& row, FXint& column, FXint& left, FXint& width) const;
    FXbool validRow(FXint index) const { return index >= 0 && index < getNumItems(); }

    FXQList* list = nullptr;
    FXQListTooltip* tooltip = nullptr;
    FXulong tooltipSerial = 0;
    FXint sortColumn = -1;
    FXint lastWidth = 0;
    FXQHeader* header = nullptr;
    FXPopup* popup = nullptr;
    // The header's height at the last layout (0 without a header).
    FXint headerHeight = 0;
    // A row asked to be shown before the view had room for one: shown once the layout gave it room.
    FXint pendingVisible = -1;
};
