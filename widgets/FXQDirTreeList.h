// The tree pane of the file selection: a tree list showing the directories of a file browser,
// starting at the browser's root item (in this program the drive-letter root, whose children are
// the drives). A directory is read when its node is filled (the top node at each rebuild, any node
// when it is expanded) or re-read after the browser reports a change; icons and labels are fetched
// and changed directories re-read in idle time, one step per idle call. The tree keeps the
// browser's current item and its own current node in step in both directions.
//
// Each node owns a copy of the file-browser item it shows; nodes are made only from such items.
#pragma once

#include "toolkit/FXTimerQueue.h"
#include "toolkit/FXTreeList.h"
#include "widgets/FXQFileBrowser.h"

#include <deque>
#include <map>
#include <vector>

// Tree options, beside the tree list's own.
enum : FXuint {
    DIRTREE_SHOWFILES = 0x08000000,  // entries that are not directories are shown too, as leaves
    DIRTREE_SHOWHIDDEN = 0x10000000, // hidden entries are shown
};

// What a browser tells its views of a change on disk (SEL_COMMAND ID_CHANGES).
enum : FXint {
    FILECHANGE_CREATED = 1,  // item was created
    FILECHANGE_DELETED = 2,  // item was deleted
    FILECHANGE_REPLACED = 3, // item was replaced by second
    FILECHANGE_CONTENTS = 4, // the contents of the directory item changed
    FILECHANGE_CLOSED = 5,   // the directory item was closed
};

struct FXQFileChange {
    FXQFileBrowserItem* item = nullptr;
    FXQFileBrowserItem* second = nullptr;
    FXint code = 0;
};

// A node of the tree. It reports the tree item's metaclass (it has none of its own).
class FXQDirTreeItem : public FXTreeItem {
public:
    // The entry the iterator stands on; labelled with the entry's display name.
    FXQDirTreeItem(i_dir* directory, i_dir::iterator* it);
    // The directory itself; labelled with its own entry's display name, else the item's name.
    explicit FXQDirTreeItem(i_dir* directory);
    // Takes the item; labelled with its name.
    explicit FXQDirTreeItem(FXQFileBrowserItem* item);
    ~FXQDirTreeItem() override;

    // The tree item's drawing, then the state icon at the row's left edge.
    void draw(const FXTreeList* list, FXDC& dc, FXint w, FXint h) const override;
    // Store the icon and create it at once.
    void setOpenIcon(FXIcon* icon) override;
    void setClosedIcon(FXIcon* icon) override;
    // A directory (following links) can be opened.
    FXbool canOpen() const override;
    void setStateIcon(FXIcon* icon);

    FXQFileBrowserItem* getFileItem() const { return fileItem; }
    // Takes the item; the old one is deleted.
    void setFileItem(FXQFileBrowserItem* item);
    FXIcon* getStateIcon() const { return stateIcon; }
    FXuint getWatch() const { return watch; }
    void setWatch(FXuint handle) { watch = handle; }
    // After a rebuild: the old node's open, expanded and enabled states and its icons.
    void takeLook(const FXQDirTreeItem* old);

private:
    FXQFileBrowserItem* fileItem = nullptr;
    FXuint watch = 0;
    FXIcon* stateIcon = nullptr; // not owned
};

class FXQDirTreeList : public FXTreeList {
    FXDECLARE(FXQDirTreeList)
public:
    enum {
        ID_REFRESH_CHORE = FXTreeList::ID_LAST, // 58
        ID_REREAD_CHORE,                        // 59
        ID_LAST,
    };

    // No visible-row count, no target; changes from the browser are applied in the GUI update.
    FXQDirTreeList(FXComposite* p, FXQFileBrowser* b, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0,
                   FXint h = 0);
    // Removes the chores; deleted without being destroyed, it also hands its watches back and
    // leaves the browser.
    ~FXQDirTreeList() override;

    // Joins the browser's views, then the tree list's create.
    void create() override;
    // Removes the chores, leaves the browser, drops the re-read passes and every watch.
    void destroy() override;
    // 0x20: rebuild from the browser's root keeping open nodes open; 0x10: follow the current item.
    void applyPendingChanges(FXuint mask) override;
    // Nodes are made from file-browser items only: none.
    FXTreeItem* createItem(const FXWString& text, FXIcon* oi, FXIcon* ci, void* ptr) override;
    // Ends the node's watch and takes it out of the refresh queue first (children likewise).
    void removeItem(FXTreeItem* item, FXbool notify = FALSE) override;

    // A node (not linked) for the iterator's entry, or for the directory itself without one.
    FXQDirTreeItem* createNode(i_dir* directory, i_dir::iterator* it);
    // A node (not linked) owning the item, queued for its icons and label.
    FXQDirTreeItem* addFileItem(FXQFileBrowserItem* item);

    // Reads the node's directory when it has no children yet; marks it expanded or empty. The
    // file library's error word of the listing (FO_OK when it ran to its end).
    FXint fillNode(FXQDirTreeItem* node);
    // The node showing the item (opening directories on the way); null when there is none.
    FXQDirTreeItem* findNode(FXQFileBrowserItem* item);
    // The current node follows the browser's current item.
    void followCurrentItem();

    FXQFileBrowser* getBrowser() const { return browser; }
    FXQDirTreeItem* getRootNode() const { return rootNode; }
    FXint getRefreshQueueLength() const { return FXint(refreshQueue.size()); }
    FXint getRereadCount() const { return FXint(rereadMap.size()); }
    const std::vector<FXuint>& getWatches() const { return watchList; }

    long onKeyPress(FXObject*, FXSelector, void*);
    long onExpanded(FXObject*, FXSelector, void*);
    long onCollapsed(FXObject*, FXSelector, void*);
    long onSelected(FXObject*, FXSelector, void*);
    long onDeselected(FXObject*, FXSelector, void*);
    long onBrowserChange(FXObject*, FXSelector, void*);
    long onRefreshChore(FXObject*, FXSelector, void*);
    long onRereadChore(FXObject*, FXSelector, void*);
    long onRightBtnPress(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);

protected:
    FXQDirTreeList();

private:
    // A partition's drive chosen by the user: looked at, and the user told why when it cannot be
    // mounted (it would list nothing and say nothing).
    void tellWhenUnmountable(FXQFileBrowserItem* item);
    // Set while the tree follows the browser by itself: what it opens then was not opened by the
    // user, who hears of a drive that cannot be mounted where the page says it.
    FXbool following = FALSE;

    struct Reread {
        i_dir::iterator* iterator = nullptr;
        std::vector<FXQDirTreeItem*> unseen;
    };

    void rebuild();
    void mergeStates(FXQDirTreeItem* fresh, FXQDirTreeItem* old);
    void refreshNode(FXQDirTreeItem* node);
    void markFilled(FXQDirTreeItem* node);
    void markEmpty(FXQDirTreeItem* node);
    void watchNode(FXQDirTreeItem* node);
    void unwatchNode(FXQDirTreeItem* node);
    void queueRefresh(FXQDirTreeItem* node);
    void queueReread(FXQDirTreeItem* node);
    FXbool keepsEntry(i_dir* directory, i_dir::iterator* it);
    FXQDirTreeItem* childShowing(FXQDirTreeItem* node, FXQFileBrowserItem* item);
    void dropReread(FXQDirTreeItem* node);
    void rereadStep();

    FXQFileBrowser* browser = nullptr;
    FXQDirTreeItem* rootNode = nullptr;
    std::deque<FXQDirTreeItem*> refreshQueue;
    std::map<FXQDirTreeItem*, Reread> rereadMap;
    std::vector<FXuint> watchList;
    FXChore refreshChore;
    FXChore rereadChore;
};
