// The file list of the file selection: the entries of a file browser's current directory in a
// two-column list view (name, and the browser's description of the entry). A directory is listed
// at once with names and placeholder icons; icons, labels and descriptions are filled in one row
// per idle call. Choosing a row makes its entry the browser's current item; the browser's current
// item becomes the list's current row.
#pragma once

#include "toolkit/FXTimerQueue.h"
#include "widgets/FXQFileBrowser.h"
#include "widgets/FXQListView.h"

#include <deque>

// File list option, beside the list view's own: the name column is not sorted at first.
enum : FXuint { FILELIST_UNSORTED = 0x02000000 };

// A row: owns a copy of the entry it shows.
class FXQFileListItem : public FXQListViewItem {
public:
    // The iterator's entry; labelled with its display name.
    FXQFileListItem(i_dir* directory, i_dir::iterator* it);
    // A copy of the item; labelled with its name.
    explicit FXQFileListItem(const FXQFileBrowserItem* item);
    // The directory itself.
    explicit FXQFileListItem(i_dir* directory);
    ~FXQFileListItem() override;

    // Stores the icon and creates it at once.
    void setIcon(FXIcon* icon, FXbool owned = FALSE) override;
    // Column 0 the label, column 1 the details; no other.
    FXbool getColumnText(FXint column, FXWString& text, FXint width) override;
    FXbool getColumnIcon(FXint column, FXIcon*& icon) override;
    // The browser's order (directories first) whatever the column.
    FXint compare(const FXQListViewItem* other, FXint column) override;

    FXQFileBrowserItem* getFileItem() const { return fileItem; }
    FXQFileBrowser* getBrowser() const { return browser; }
    void setBrowser(FXQFileBrowser* b) { browser = b; }
    const FXWString& getDetails() const { return details; }
    void setDetails(const FXWString& text) { details = text; }
    FXint getRowIndex() const { return rowIndex; }
    void setRowIndex(FXint index) { rowIndex = index; }

private:
    FXQFileBrowserItem* fileItem = nullptr;
    FXQFileBrowser* browser = nullptr;
    FXWString details;
    FXint rowIndex = -1;
};

class FXQFileList : public FXQListView {
    FXDECLARE(FXQFileList)
public:
    enum {
        ID_DETAIL_CHORE = FXQListView::ID_LAST, // 60
        ID_LAST,
    };

    // No target; changes from the browser are applied in the GUI update.
    FXQFileList(FXComposite* p, FXQFileBrowser* b, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0,
                FXint h = 0);
    ~FXQFileList() override;

    // Join / leave the browser's views; destroy also drops the pending details.
    void create() override;
    void destroy() override;
    // Relists on 0x01 or 0x20 or a change of directory; the current row follows the browser.
    void applyPendingChanges(FXuint mask) override;
    // Rows are made from file-browser items only: none.
    FXQListViewItem* createItem(const FXWString& text, FXIcon* icon, void* ptr) override;
    // Name (id 0) and description (id 1).
    FXbool describeColumn(FXQColumnDescriptor& column) override;
    // Columns 0 and 1; sorted by the name unless FILELIST_UNSORTED.
    void createColumns() override;
    // The row leaves the detail queue first.
    void removeItem(FXint index, FXbool notify = FALSE) override;

    // A new row (not appended), queued for its details.
    FXQFileListItem* createItem(i_dir* directory, i_dir::iterator* it);
    FXQFileListItem* createItemFor(const FXQFileBrowserItem* item);

    FXQFileBrowser* getBrowser() const { return browser; }
    // The row showing the item; -1 when none.
    FXint findRow(const FXQFileBrowserItem* item) const;
    FXint getDetailQueueLength() const { return FXint(detailQueue.size()); }

    long onListSelected(FXObject*, FXSelector, void*);
    long onDetailChore(FXObject*, FXSelector, void*);

protected:
    FXQFileList() = default;

private:
    void relist();
    void followCurrentItem();
    FXQFileListItem* queueDetails(FXQFileListItem* row);

    FXQFileBrowser* browser = nullptr;
    std::deque<FXQFileListItem*> detailQueue;
    FXChore detailChore;
    i_dir* listedDirectory = nullptr;
    FXbool listed = FALSE;
};
