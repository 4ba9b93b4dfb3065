// The detail lists of the disk browser document (FXQDaBrowser): FXQDaDiskList shows the disks of
// one computer, FXQDaPartitionList the partitions and free areas below a disk (or below every
// disk). Both are icon lists whose rows show one document item each; FXQDaListView holds what they
// share: the name column with the document's icons, the reload of a document item before its row
// is filled, and one group per disk, headed by the disk's name, for partition-level rows.
//
// The partition list sorts by the values the texts are made of (sizes in sectors, used sectors,
// partition numbers), not by the texts. GUI thread only.
#pragma once

#include "widgets/FXQIconList.h"

class FXQDaBrowser;
class FXQDaBrowserItem;

// Options of the partition list, beside the browser view's and the icon list's.
enum : FXuint {
    DAPARTLIST_ALLDISKS = 0x80000000, // the whole subtree below the folder, one group per disk
    DAPARTLIST_UNSORTED = 0x02000000, // rows keep the document's order after a rebuild
};

class FXQDaListView : public FXQIconList {
    FXDECLARE(FXQDaListView)
public:
    FXQDaListView(FXComposite* parent, FXQDaBrowser* document, FXuint opts = 0);

    // 0 for computers, disks and extended items; a partition-level item's disk id.
    FXint getGroupId(const FXQBrowserItem* item) const override;
    // An icon group, headed by the disk's name when the item's parent is a disk.
    FXQBrowserViewGroup* createGroup(FXint groupId, const FXQBrowserItem* item) override;
    FXQBrowserViewItem* createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) override;
    // Fills the row: its own columns, then the name column's icons and text.
    void itemCreated(FXQBrowserViewItem* row, const FXQBrowserItem* item) override;
    // The name column (id 0, title 1078); others as the icon list describes them.
    FXbool describeColumn(FXQColumnDescriptor& column) override;
    void addColumns() override;

    FXQDaBrowser* getDaBrowser() const;

protected:
    FXQDaListView() = default;
};

// A row of a disk list or partition list.
class FXQDaListViewItem : public FXQIconItem {
    FXDECLARE(FXQDaListViewItem)
public:
    FXQDaListViewItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy);

    // The icon is created at once, so the row can be drawn without a later create pass.
    void setColumnIcon(FXint column, FXIcon* icon, FXint index) override;
    // Reloads the row's document item; subclasses then set their cells.
    virtual void fillColumns();

    const FXQDaBrowserItem* getDaItem() const;

protected:
    FXQDaListViewItem() = default;
    // The item's text k in the row's column, when the item has that text.
    void copyText(int text, FXint column);
};

class FXQDaDiskList : public FXQDaListView {
    FXDECLARE(FXQDaDiskList)
public:
    enum : FXint { COL_NAME = 0, COL_CAPACITY = 2, COL_MODEL = 3, COL_NUMBER = 4, COL_BUS = 5 };

    FXQDaDiskList(FXComposite* parent, FXQDaBrowser* document, FXuint opts = 0);

    FXQBrowserViewItem* createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) override;
    // The computer above the chosen folder (the document's computer when there is none).
    FXbool setFolder(const FXQBrowserItem* item) override;
    FXbool describeColumn(FXQColumnDescriptor& column) override;
    void addColumns() override;

protected:
    FXQDaDiskList() = default;
};

class FXQDaDiskListItem : public FXQDaListViewItem {
    FXDECLARE(FXQDaDiskListItem)
public:
    using FXQDaListViewItem::FXQDaListViewItem;
    void fillColumns() override;

protected:
    FXQDaDiskListItem() = default;
};

class FXQDaPartitionList : public FXQDaListView {
    FXDECLARE(FXQDaPartitionList)
public:
    enum : FXint {
        COL_NAME = 0,
        COL_ATTRIBUTES = 1,
        COL_LABEL = 2,
        COL_SIZE = 3,
        COL_USED = 4,
        COL_USED_PERCENT = 5,
        COL_FREE = 6,
        COL_FREE_PERCENT = 7,
        COL_KIND = 8,
        COL_TYPE = 9,
        COL_NUMBER = 10,
        COL_FIRST = 11,
        COL_LAST = 12,
    };

    FXQDaPartitionList(FXComposite* parent, FXQDaBrowser* document, FXuint opts = 0);

    FXbool isRecursive() const override;
    FXQBrowserViewItem* createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) override;
    // Partition-level items only (kind above 3).
    FXbool acceptItem(const FXQBrowserItem* item) const override;
    // By the column's value (header index column); the icon list's rule for the text columns.
    FXint compareItems(const FXQBrowserViewItem* a, const FXQBrowserViewItem* b, FXint column) const override;
    FXint compareGroups(const FXQBrowserViewGroup*, const FXQBrowserViewGroup*) const override { return 0; }
    FXbool isSorted() const override;
    FXbool describeColumn(FXQColumnDescriptor& column) override;
    void addColumns() override;

protected:
    FXQDaPartitionList() = default;
};

class FXQDaPartitionListItem : public FXQDaListViewItem {
    FXDECLARE(FXQDaPartitionListItem)
public:
    using FXQDaListViewItem::FXQDaListViewItem;
    void fillColumns() override;

protected:
    FXQDaPartitionListItem() = default;
};
