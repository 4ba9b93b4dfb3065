// FXTreeList: a scroll area showing a hierarchy of FXTreeItem nodes, with optional connecting lines
// and expander boxes, five selection modes, a current item, an anchor and an extent for range
// selection, type-ahead among siblings, sorting one level at a time, and notifications to its
// target.
//
// Every item pointer a member takes must be an item of this list (the add operations take a new,
// unlinked item instead); an item of another list, a free one where a linked one is wanted, or a
// move of an item into its own subtree is refused with a warning and changes nothing. A null item
// (what an empty list answers as its current item) changes nothing and answers FALSE, null or an
// empty text; only a null new item given to an add operation is a programming error that ends the
// program.
//
// Where the bodies live:
//   FXTreeList.cpp           construction, fields, adding, removing, moving, sorting, search,
//                            save and load
//   FXTreeListSelection.cpp  selection, current item, opening and expansion, visibility
//   FXTreeListInput.cpp      the message map: keys, type-ahead, pointer, drag start, panning,
//                            tooltips and help
//   FXTreeListPaint.cpp      placement of the items, sizes, layout, creation and painting
//
// The directory tree of the widget library derives from this class and overrides createItem,
// removeItem, the sort function and its user pointer, and its items' canOpen.
#pragma once

#include "toolkit/FXList.h"  // the search flags (SEARCH_*), shared with the list
#include "toolkit/FXScrollArea.h"
#include "toolkit/FXTreeItem.h"

class FXFont;
class FXImage;

// List options (the tree style is the part under TREELIST_STYLE_MASK).
enum : FXuint {
    TREELIST_SELECT_NONE = 0,
    TREELIST_SELECT_EXTENDED = 0x100000,
    TREELIST_SELECT_SINGLE = 0x200000,
    TREELIST_SELECT_BROWSE = 0x300000,
    TREELIST_SELECT_MULTIPLE = 0x400000,
    TREELIST_SELECT_MASK = 0x700000,  // 0x500000 .. 0x700000 behave as TREELIST_SELECT_NONE
    TREELIST_AUTOSELECT = 0x800000,
    TREELIST_SHOWS_LINES = 0x1000000,
    TREELIST_SHOWS_BOXES = 0x2000000,
    TREELIST_ROOT_BOXES = 0x4000000,
    TREELIST_NORMAL = TREELIST_SELECT_EXTENDED,
    TREELIST_STYLE_MASK = 0x7f00000,
};


// Item order for sorting: negative, 0 or positive; data is the list's sort pointer.
using FXTreeListSortFunc = FXint (*)(const FXTreeItem*, const FXTreeItem*, void* data);

class FXTreeList : public FXScrollArea {
    FXDECLARE(FXTreeList)
public:
    enum {
        ID_TIPTIMER = 56,
        ID_LOOKUPTIMER = 57,
        ID_LAST = 58,
    };

    FXTreeList(FXComposite* p, FXint nvis, FXObject* tgt = nullptr, FXSelector sel = 0,
               FXuint opts = TREELIST_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    // Removes the timers, the items (without notifications) and the expander picture.
    ~FXTreeList() override;

    // ---- virtual operations added, in this order
    // The item factory of every text-taking insertion.
    virtual FXTreeItem* createItem(const FXWString& text, FXIcon* oi, FXIcon* ci, void* ptr);
    // Removes the item with its subtree; nothing for null; refused for an item of another list.
    virtual void removeItem(FXTreeItem* item, FXbool notify = FALSE);
    // The item whose row contains window coordinate y; x is not used.
    virtual FXTreeItem* getItemAt(FXint x, FXint y) const;

    // ---- overrides
    void save(FXStream& store) const override;
    void load(FXStream& store) override;
    void create() override;
    void detach() override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXbool canFocus() const override { return TRUE; }
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void recalc() override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;

    // ---- structure
    FXint getNumItems() const;
    FXint getNumVisible() const { return visible; }
    void setNumVisible(FXint nvis);
    FXTreeItem* getFirstItem() const { return firstItem; }
    FXTreeItem* getLastItem() const { return lastItem; }
    // The item as first or last child of father (null: a root item), or as the next or previous
    // sibling of other; the item is returned, null when it was refused.
    FXTreeItem* addItemFirst(FXTreeItem* father, FXTreeItem* item, FXbool notify = FALSE);
    FXTreeItem* addItemFirst(FXTreeItem* father, const FXWString& text, FXIcon* oi = nullptr, FXIcon* ci = nullptr,
                             void* ptr = nullptr, FXbool notify = FALSE);
    FXTreeItem* addItemLast(FXTreeItem* father, FXTreeItem* item, FXbool notify = FALSE);
    FXTreeItem* addItemLast(FXTreeItem* father, const FXWString& text, FXIcon* oi = nullptr, FXIcon* ci = nullptr,
                            void* ptr = nullptr, FXbool notify = FALSE);
    FXTreeItem* addItemAfter(FXTreeItem* other, FXTreeItem* item, FXbool notify = FALSE);
    FXTreeItem* addItemAfter(FXTreeItem* other, const FXWString& text, FXIcon* oi = nullptr, FXIcon* ci = nullptr,
                             void* ptr = nullptr, FXbool notify = FALSE);
    FXTreeItem* addItemBefore(FXTreeItem* other, FXTreeItem* item, FXbool notify = FALSE);
    FXTreeItem* addItemBefore(FXTreeItem* other, const FXWString& text, FXIcon* oi = nullptr, FXIcon* ci = nullptr,
                              void* ptr = nullptr, FXbool notify = FALSE);
    // Moves the item with its subtree to the end of father's children (null: the roots). FALSE,
    // and nothing changed, when father is the item or lies in its subtree.
    FXbool reparentItem(FXTreeItem* item, FXTreeItem* father);
    // fm and the next siblings up to and including to.
    void removeItems(FXTreeItem* fm, FXTreeItem* to, FXbool notify = FALSE);
    void clearItems(FXbool notify = FALSE);

    // ---- item attributes
    void setItemText(FXTreeItem* item, const FXWString& text);
    FXWString getItemText(const FXTreeItem* item) const;
    void setItemOpenIcon(FXTreeItem* item, FXIcon* icon);
    FXIcon* getItemOpenIcon(const FXTreeItem* item) const;
    void setItemClosedIcon(FXTreeItem* item, FXIcon* icon);
    FXIcon* getItemClosedIcon(const FXTreeItem* item) const;
    void setItemData(FXTreeItem* item, void* ptr);
    void* getItemData(const FXTreeItem* item) const;
    FXbool isItemSelected(const FXTreeItem* item) const;
    FXbool isItemCurrent(const FXTreeItem* item) const;
    FXbool isItemExpanded(const FXTreeItem* item) const;
    FXbool isItemLeaf(const FXTreeItem* item) const;
    FXbool isItemEnabled(const FXTreeItem* item) const;
    FXbool isItemOpen(const FXTreeItem* item) const;
    // TRUE when the item's top lies strictly inside the viewport (0 < top < viewport height).
    FXbool isItemVisible(const FXTreeItem* item) const;
    FXbool enableItem(FXTreeItem* item);
    FXbool disableItem(FXTreeItem* item);

    // ---- selection, current item, expansion (FXTreeListSelection.cpp)
    virtual FXbool selectItem(FXTreeItem* item, FXbool notify = FALSE);
    virtual FXbool deselectItem(FXTreeItem* item, FXbool notify = FALSE);
    virtual FXbool toggleItem(FXTreeItem* item, FXbool notify = FALSE);
    virtual FXbool extendSelection(FXTreeItem* item, FXbool notify = FALSE);
    virtual FXbool killSelection(FXbool notify = FALSE);
    virtual FXbool openItem(FXTreeItem* item, FXbool notify = FALSE);
    virtual FXbool closeItem(FXTreeItem* item, FXbool notify = FALSE);
    virtual FXbool expandTree(FXTreeItem* tree, FXbool notify = FALSE);
    virtual FXbool collapseTree(FXTreeItem* tree, FXbool notify = FALSE);
    FXbool expandTreeRecursive(FXTreeItem* tree, FXbool notify = FALSE);
    virtual void setCurrentItem(FXTreeItem* item, FXbool notify = FALSE);
    FXTreeItem* getCurrentItem() const { return currentItem; }
    void setAnchorItem(FXTreeItem* item);
    FXTreeItem* getAnchorItem() const { return anchorItem; }
    FXTreeItem* getCursorItem() const { return cursorItem; }
    // Window coordinates: 0 nothing, 1 icon, 2 text, 3 expander box.
    FXint hitItem(const FXTreeItem* item, FXint x, FXint y) const;
    // Repaints the item's row; withBox also the expander box before it.
    void updateItem(const FXTreeItem* item, FXbool withBox = FALSE) const;
    void makeItemVisible(FXTreeItem* item);
    // Among the siblings of start (the roots for null) only; SEARCH_* flags.
    FXTreeItem* findItem(const FXWString& text, FXTreeItem* start = nullptr,
                         FXuint flags = SEARCH_WRAP | SEARCH_PREFIX) const;

    // ---- sorting
    void sortItems();
    void sortChildItems(FXTreeItem* item);
    FXTreeListSortFunc getSortFunc() const { return sortFunc; }
    void setSortFunc(FXTreeListSortFunc func) { sortFunc = func; }
    void* getSortData() const { return sortData; }
    void setSortData(void* ptr) { sortData = ptr; }
    static FXint ascendingCase(const FXTreeItem* a, const FXTreeItem* b, void* data = nullptr);
    static FXint descendingCase(const FXTreeItem* a, const FXTreeItem* b, void* data = nullptr);

    // ---- look
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textColor; }
    void setSelBackColor(FXColor clr);
    FXColor getSelBackColor() const { return selBackColor; }
    void setSelTextColor(FXColor clr);
    FXColor getSelTextColor() const { return selTextColor; }
    void setLineColor(FXColor clr);
    FXColor getLineColor() const { return lineColor; }
    void setIndent(FXint in);
    FXint getIndent() const { return indent; }
    void setListStyle(FXuint style);
    FXuint getListStyle() const { return options & TREELIST_STYLE_MASK; }
    void setHelpText(const FXWString& text) { help = text; }
    const FXWString& getHelpText() const { return help; }
    // The type-ahead text typed so far.
    const FXWString& getLookup() const { return lookup; }
    // The item belongs to this list.
    FXbool ownsItem(const FXTreeItem* item) const { return item && item->owner == this; }

    // ---- message handlers (FXTreeListInput.cpp)
    long onMotion(FXObject*, FXSelector, void*);
    long onAutoScroll(FXObject*, FXSelector, void*);
    long onTipTimer(FXObject*, FXSelector, void*);
    long onLookupTimer(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onRightBtnPress(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onPassOn(FXObject*, FXSelector, void*);
    long onChanged(FXObject*, FXSelector, void*);
    long onDoubleClicked(FXObject*, FXSelector, void*);
    long onTripleClicked(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);

protected:
    FXTreeList();

    // The item is one of this list's (a warning naming the member otherwise).
    FXbool checkOwned(const FXTreeItem* item, const char* member) const;
    // The item may be linked in: not null (fatal) and not linked anywhere (a warning).
    FXbool checkFree(const FXTreeItem* item, const char* member) const;
    // Next item in display order, with the x of its box when x is given.
    FXTreeItem* nextShown(const FXTreeItem* item, FXint* x = nullptr) const;
    FXbool childrenShown(const FXTreeItem* item) const;
    // The placement pass: positions and content size.
    void place();
    // Sends a notification to the list itself (FXSEL(type, 0)), which passes it on.
    void notifySelf(FXuint type, FXTreeItem* item) { handle(this, FXSEL(type, 0), item); }
    void notifyTarget(FXuint type, FXTreeItem* item);
    // The three modes in which a click or a key may select.
    FXuint selectMode() const { return options & TREELIST_SELECT_MASK; }
    // After the current item was set by adding or removing: focus mark and browse selection
    // (reported when notify is set).
    void adoptCurrent(FXTreeItem* item, FXbool notify);
    void linkItem(FXTreeItem* father, FXTreeItem* before, FXTreeItem* item);
    FXTreeItem* addChild(FXTreeItem* father, FXTreeItem* item, FXbool atFront, FXbool notify, const char* member);
    FXTreeItem* addSibling(FXTreeItem* other, FXTreeItem* item, FXbool after, FXbool notify, const char* member);
    void unlinkItem(FXTreeItem* item);
    // Key and pointer helpers (FXTreeListInput.cpp).
    long moveTo(FXTreeItem* item, FXuint state);
    long beginPress(FXuint type, void* ptr);
    FXbool setExpansion(FXTreeItem* tree, FXbool expand, FXbool notify, const char* member);
    FXbool setOpening(FXTreeItem* item, FXbool open, FXbool notify, const char* member);
    void clickedAndCommand();
    void extendOrSelect(FXTreeItem* item);
    long typeAhead(const FXEvent* event);
    void followPointer(FXint x, FXint y);

    FXTreeItem* firstItem = nullptr;
    FXTreeItem* lastItem = nullptr;
    FXTreeItem* anchorItem = nullptr;
    FXTreeItem* currentItem = nullptr;
    FXTreeItem* extentItem = nullptr;
    FXTreeItem* cursorItem = nullptr;
    FXFont* font = nullptr;
    FXTreeListSortFunc sortFunc = nullptr;
    void* sortData = nullptr;
    FXColor textColor = 0;
    FXColor selBackColor = 0;
    FXColor selTextColor = 0;
    FXColor lineColor = 0;
    FXint treeWidth = 0;
    FXint treeHeight = 0;
    FXint visible = 0;
    FXint indent = 8;
    FXint grabX = 0;
    FXint grabY = 0;
    FXWString lookup;
    FXTimer tipTimer;
    FXTimer lookupTimer;
    FXWString help;
    FXbool wasSelected = FALSE;
    FXImage* expanderImage = nullptr;

private:
    void sortChain(FXTreeItem*& head, FXTreeItem*& tail);
    // Deletes the items of a sibling chain with their subtrees, telling no one.
    static void freeItems(FXTreeItem* item);
    // After load: the links form a proper tree whose every item is set to this list.
    FXbool adoptLoadedItems();
};
