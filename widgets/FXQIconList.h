// FXQIconList: the widget library's list view over a browser document (FXQBrowser). A browser view
// whose groups are FXQIconGroups and whose items are FXQIconItems (FXQIconItem.h), shown in one of
// four display modes: large icons with the text beside them (1), large icons with the text below
// (2), a list (3) or a details table (4, the start) with a column header (FXQHeader). Columns are
// described by FXQColumnDescriptor records: the check column (CHECK_COLUMN, hidden until the
// document is in check mode) and the name column (id 0) here, the rest by subclasses
// (describeColumn, addColumns). A click on a sortable column's header sorts by it (descending
// first); the context menu offers the display modes and the sort columns; the keys move the
// current item (or scroll, with BROWSERVIEW_BROWSEONLY).
//
// Every column index and id the list is handed by the user (header clicks, menu commands) is
// checked: one that names no column is refused. Sorting reorders the view's items, never the
// document's: the current item and the checked items stay on the entries they were on.
//
// Where the bodies live:
//   FXQIconList.cpp         construction, columns, modes, sorting, messages, context menu
//   FXQIconListLayout.cpp   measuring and fitting the columns, placing the groups and the header
//   FXQIconListKeys.cpp     the keyboard
//   FXQIconItem.cpp         the rows; FXQIconGroup.cpp the groups
#pragma once

#include "widgets/FXQBrowserView.h"
#include "widgets/FXQColumnDescriptor.h"
#include "widgets/FXQIconItem.h"

#include <set>
#include <vector>

class FXFont;
class FXImage;
class FXQHeader;

// Icon list options, beside the browser view's and the scroll area's.
enum : FXuint {
    ICONLIST_PLAINHEADER = 0x2000000, // header items without the button look
};

class FXQIconList : public FXQBrowserView {
    FXDECLARE(FXQIconList)
public:
    enum {
        ID_HEADER = FXQBrowserView::ID_LAST, // 56
        ID_MODE_FIRST = 57,                   // 57 + display mode (0-4)
        ID_MODE_LAST = 61,
        ID_SORT_FIRST = 62,                   // 62 + column id (0-1000)
        ID_SORT_LAST = 1062,
        ID_REFRESH = 1063,
        ID_LAST,
    };
    // The six colours (setColor / getColor).
    enum : FXint {
        COLOR_BACK = 0,
        COLOR_TEXT = 1,
        COLOR_HEADING = 2,
        COLOR_SELBACK = 3,
        COLOR_SELTEXT = 4,
        COLOR_DISABLED = 5,
        COLOR_COUNT = 6,
    };
    enum : FXint { CHECK_COLUMN = FXQIconItem::CHECK_COLUMN, NAME_COLUMN = 0 };

    FXQIconList(FXComposite* parent, FXQBrowser* document, FXuint opts = 0);
    // Releases the check picture.
    ~FXQIconList() override;

    // ---- operations added, in this order
    // A new display mode (0-4; others are refused) relays out and repaints. The flag is unused.
    virtual void setMode(FXint mode, FXbool flag = FALSE);
    // Fills the descriptor for its id (check column and name column here); TRUE for every id.
    virtual FXbool describeColumn(FXQColumnDescriptor& column);
    // Appends the subclass's columns; called once at create after the check column.
    virtual void addColumns() {}
    // Computes the item size of the mode and places the groups.
    virtual void layoutGroups();
    // Sorts by the column (the same column again flips the direction; a first sort is descending).
    virtual void sortByColumn(FXQColumnDescriptor& column);

    // ---- overrides
    // Fonts and check picture, the browser view's create, then the check column and addColumns.
    void create() override;
    void destroy() override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;
    void moveContents(FXint x, FXint y) override;
    void applyPendingChanges(FXuint mask) override;
    FXbool paintsBackground() const override { return backgroundImage != nullptr; }
    void paintBackground(FXDC& dc, const FXRectangle& r) override;
    FXbool fillPopupMenu(FXMenuPane* menu, FXQBrowserViewItem* item, FXbool cascade) override;
    void makeItemVisible(FXQTerminal* item) override;
    FXQBrowserViewGroup* createGroup(FXint groupId, const FXQBrowserItem* item) override;
    FXQBrowserViewItem* createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) override;
    // Header index column: check state, key words, numbers or the texts (UTF-16 order).
    FXint compareItems(const FXQBrowserViewItem* a, const FXQBrowserViewItem* b, FXint column) const override;
    FXint compareGroups(const FXQBrowserViewGroup*, const FXQBrowserViewGroup*) const override { return 0; }
    // Once the user has sorted by a column, every rebuild sorts again: the header's arrow keeps
    // telling the truth.
    FXbool isSorted() const override { return userSorted; }

    // ---- columns
    // A fresh descriptor with the id, filled by describeColumn; appended to the header when that
    // answers TRUE.
    void appendColumn(FXint id);
    // The header position and size of the column with that id; 0 for a negative id, an id
    // without a column, and (width) a hidden column.
    FXint getColumnOffset(FXint id) const;
    FXint getColumnWidth(FXint id) const;
    // The header index of the column with that id; -1 when none.
    FXint findColumn(FXint id) const;
    // The live descriptor of header index; null when the index names no column.
    FXQColumnDescriptor* getColumn(FXint index) const;
    FXint getNumColumns() const;
    // Each column's natural width from its header label and the rows; automatic columns take it.
    void autoSizeColumns();
    // Shares the available width among the stretchable columns.
    void fitColumns();
    // Shows the check column (when hidden) and tells the header's target.
    void showCheckColumn();

    // ---- display
    FXint getMode() const { return mode; }
    void addMode(FXint m) { offeredModes.insert(m); }
    void removeMode(FXint m) { offeredModes.erase(m); }
    const std::set<FXint>& getOfferedModes() const { return offeredModes; }
    // One of the six colours; a change repaints. An index out of 0-5 is refused (get: 0).
    void setColor(FXint index, FXColor color);
    FXColor getColor(FXint index) const;
    // The picture behind the items (placed at the bottom-right corner), or none.
    void setBackgroundImage(FXImage* image);
    FXImage* getBackgroundImage() const { return backgroundImage; }
    FXint getItemWidth() const { return itemWidth; }
    FXint getItemHeight() const { return itemHeight; }
    FXFont* getFont() const { return font; }
    FXFont* getHeadingFont() const { return headingFont; }
    FXImage* getCheckImage() const { return checkImage; }
    FXQHeader* getHeader() const { return header; }
    FXint getFittedWidth() const { return fittedWidth; }
    // The width the columns share: the viewport less the vertical scroll bar's default width.
    FXint getFitWidth();
    // The items' available width: the viewport less a shown vertical scroll bar.
    FXint getAvailableWidth();
    // The header's height while it is shown (details mode), else 0.
    FXint getHeaderHeight() const;

    long onCmdHeader(FXObject*, FXSelector, void*);
    long onChgHeader(FXObject*, FXSelector, void*);
    long onUpdHeader(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onUpdMode(FXObject*, FXSelector, void*);
    long onCmdMode(FXObject*, FXSelector, void*);
    long onUpdSort(FXObject*, FXSelector, void*);
    long onCmdSort(FXObject*, FXSelector, void*);
    long onCmdRefresh(FXObject*, FXSelector, void*);

protected:
    FXQIconList();

    // The sum of the groups' heights and the header's (details mode).
    void measureContents();
    // Deletes the context menu's sub panes.
    void dropMenuPanes();
    // Activates the document item of a view item, when there is one.
    void activate(FXQBrowserViewItem* item, FXuint state);
    // The keys' moves (FXQIconListKeys.cpp).
    long keyHome(FXuint state);
    long keyEnd(FXuint state);
    long keyPageUp(FXuint state);
    long keyPageDown(FXuint state);
    long keyUp(FXuint state);
    long keyDown(FXuint state);
    long keyLeftRight(FXint direction, FXuint state);
    void scrollToTop();
    void scrollToBottom();
    // The view item's rectangle top in viewport coordinates.
    FXint itemTop(const FXQTerminal* item) const;
    // The cell text compare of two items on column id (UTF-16, a proper prefix first).
    static FXint compareTexts(const FXWString& a, const FXWString& b);

    FXQHeader* header = nullptr;
    FXFont* font = nullptr;
    FXFont* headingFont = nullptr;
    FXint itemWidth = 0;
    FXint itemHeight = 0;
    FXImage* backgroundImage = nullptr;
    FXshort backgroundX = 0;
    FXshort backgroundY = 0;
    FXshort backgroundWidth = 0;
    FXshort backgroundHeight = 0;
    FXColor colors[COLOR_COUNT] = {0, 0, 0, 0, 0, 0};
    FXint mode = ICONLIST_MODE_DETAILS;
    std::set<FXint> offeredModes;
    FXint fittedWidth = 0;
    FXImage* checkImage = nullptr;
    FXint contentWidth = 0;
    FXint contentHeight = 0;
    // The check column and the subclass's columns are appended once, at the first create.
    FXbool columnsMade = FALSE;
    // The columns were sized to their contents (at the first layout with items).
    FXbool columnsMeasured = FALSE;
    // A column was chosen to sort by (sortByColumn).
    FXbool userSorted = FALSE;
    // The mode and sort panes of the last context menu (owned).
    std::vector<FXMenuPane*> menuPanes;
};
