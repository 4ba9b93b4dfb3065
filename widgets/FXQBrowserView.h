// FXQBrowserView: the scrolling view over a browser document (FXQBrowser). It shows the document's
// items below one folder item as light-weight view items (FXQBrowserViewItem), sorted into groups
// (FXQBrowserViewGroup, the root container's children), keeps a current item of its own, repaints
// items when the document reports selection changes and rebuilds itself when it reports a
// structural one. Clicks become selection, check toggling and activation in the document.
//
// The view draws nothing of its own: item classes draw themselves, and subclasses (the icon list,
// the disk map) supply the item and group classes, the layout of the groups and the keys.
//
// The document is not owned. The view registers with it when created (SEL_PAINT id 0) and leaves
// when destroyed (SEL_DESTROY id 0); it holds it through a live reference, so a document deleted
// first is simply no longer there.
#pragma once

#include "widgets/FXQBrowser.h"
#include "widgets/FXQContainerWindow.h"

class FXMenuPane;
class FXQBrowserView;

// The base of every item a browser view shows: a leaf that owns a copy of its document item.
class FXQBrowserViewItem : public FXQTerminal {
    FXDECLARE(FXQBrowserViewItem)
public:
    // Joins the group at once and owns the copy.
    FXQBrowserViewItem(FXQContainer* group, FXQBrowserItem* copy);
    ~FXQBrowserViewItem() override;

    const FXQBrowserItem* getBrowserItem() const { return browserItem; }
    // The view that shows the item (through its group), or none.
    FXQBrowserView* getBrowserView() const;

protected:
    FXQBrowserViewItem() = default;

    FXQBrowserItem* browserItem = nullptr;
};

// The container of one group of items; a child of the view's root.
class FXQBrowserViewGroup : public FXQContainer {
    FXDECLARE(FXQBrowserViewGroup)
public:
    FXQBrowserViewGroup(FXQBrowserView* view, FXint groupId);

    FXint getGroupId() const { return groupId; }

protected:
    FXQBrowserViewGroup() = default;

    FXint groupId = 0;
};

// View options (bits of the window's options word).
enum : FXuint {
    BROWSERVIEW_BROWSEONLY = 0x100000,     // no current mark, all enabled, clicks select nothing
    BROWSERVIEW_OPENCONTAINERS = 0x200000, // activating a container makes it the document's root
    BROWSERVIEW_SHOWCURRENT = 0x400000,    // the folder is the document's current item
};

class FXQBrowserView : public FXQContainerWindow {
    FXDECLARE(FXQBrowserView)
public:
    // A position in the view's items: group by group, item by item. The end has end set.
    struct Iterator {
        bool end = true;
        FXQContainer* root = nullptr;
        FXuint group = 0;
        FXuint item = 0;

        FXQBrowserViewItem* operator*() const;
        Iterator& operator++();
        Iterator& operator--();
        bool operator==(const Iterator& other) const;
    };

    // Codes of the document's change notices the view acts on.
    enum : FXuint {
        CHANGES_ITEMS = 0x01,
        CHANGES_ENABLED = 0x10,
        CHANGES_CURRENT = 0x20,
        CHANGES_CHECKED = 0x80,
        CHANGES_COLORS = 0x100,
    };

    FXQBrowserView(FXComposite* parent, FXQBrowser* document, FXuint opts = 0);
    // Destroys the popup menu, deletes the folder copy and every item. Does not leave the document.
    ~FXQBrowserView() override;

    // The container window's create, then registers with the document.
    void create() override;
    // Leaves the document, then the container window's destroy.
    void destroy() override;
    void layout() override;
    FXbool canFocus() const override { return TRUE; }
    void recalc() override;
    void applyPendingChanges(FXuint mask) override;
    // Only items that can be current (never a group).
    FXQTerminal* getItemAt(FXint x, FXint y) override;

    virtual FXbool fillPopupMenu(FXMenuPane* menu, FXQBrowserViewItem* item, FXbool flag);
    virtual void makeItemVisible(FXQTerminal* item);
    virtual void recalcItems(FXbool all);
    virtual FXbool isRecursive() const { return FALSE; }
    virtual FXint getGroupId(const FXQBrowserItem* item) const;
    virtual FXQBrowserViewGroup* createGroup(FXint groupId, const FXQBrowserItem* item);
    virtual FXQBrowserViewItem* createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy);
    virtual void itemCreated(FXQBrowserViewItem* viewItem, const FXQBrowserItem* item);
    virtual FXbool acceptItem(const FXQBrowserItem* item) const;
    virtual void buildItems(const FXQBrowserItem* parent, FXbool recursive);
    virtual void activateItem(const FXQBrowserItem* item, FXuint state);
    // FALSE when the folder already is the item; else keeps a copy of it and answers TRUE.
    virtual FXbool setFolder(const FXQBrowserItem* item);
    virtual FXint compareItems(const FXQBrowserViewItem* a, const FXQBrowserViewItem* b, FXint column) const;
    virtual FXint compareGroups(const FXQBrowserViewGroup* a, const FXQBrowserViewGroup* b) const;
    virtual FXbool isSorted() const { return FALSE; }

    // ---- items
    Iterator begin() const;
    Iterator end() const;
    Iterator findItem(const FXQBrowserItem* item) const;
    Iterator iteratorAt(const FXQBrowserViewItem* item) const;
    // Keyboard helpers of subclasses; each answers end() when there is nowhere to go.
    Iterator nextEnabledItem() const;
    Iterator previousEnabledItem() const;
    Iterator findItemInDirection(FXint direction) const;
    // Number of view items (all groups).
    FXuint countItems() const;
    // Adds one view item for a document item copy (owned by the view from now on).
    void addItem(FXQBrowserItem* copy);
    // Deletes every group and item; no current item afterwards.
    void clearItems();
    // Orders groups and items (stable) and recalcs.
    void sortItems();

    // ---- item drawing
    FXbool isItemSelected(const FXQBrowserViewItem* item) const;
    FXbool isItemFocused(const FXQBrowserViewItem* item) const;
    FXbool isItemEnabled(const FXQBrowserViewItem* item) const;
    FXbool isItemChecked(const FXQBrowserViewItem* item) const;

    FXQBrowser* getDocument() const { return document.get(); }
    FXQBrowserViewItem* getCurrentItem() const { return currentItem; }
    // Makes a view item current (repainting old and new); none clears it.
    void setCurrentItem(FXQBrowserViewItem* item);
    const FXQBrowserItem* getFolderItem() const { return folderItem; }
    FXMenuPane* getPopupMenu() const { return popupMenu; }
    FXint getSortColumn() const { return sortColumn; }
    FXint getSortDirection() const { return sortDirection; }
    void setSort(FXint column, FXint direction) {
        sortColumn = column;
        sortDirection = direction < 0 ? -1 : 1;
    }
    FXuint getViewOptions() const { return options; }

    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onDocSelected(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);
    long onCmdQueryMenu(FXObject*, FXSelector, void*);
    long onClicked(FXObject*, FXSelector, void*);
    long onDoubleClicked(FXObject*, FXSelector, void*);

protected:
    FXQBrowserView();

    // Toggles the check (check mode) and activates the item, as a click does.
    void clickItem(FXQBrowserViewItem* item, FXuint state);
    // Repaints the first view item that shows the document item.
    void repaintItemOf(const FXQBrowserItem* item);

    FXQBrowserViewItem* currentItem = nullptr;
    FXQBrowserItem* folderItem = nullptr;
    FXLiveRef<FXQBrowser> document;
    FXMenuPane* popupMenu = nullptr;
    FXint sortColumn = 0;
    FXint sortDirection = 1;
};
