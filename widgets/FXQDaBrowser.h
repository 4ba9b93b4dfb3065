// FXQDaBrowser: the document that every disk-selection widget shows (the disk map, the disk and
// partition lists, the colour legend, the wizard's selection page, the disk viewer and the sector
// editor's open dialog). Its items (widgets/FXQDaBrowserItem.h) stand for the engine's computer,
// disks and holders; its iterator walks a folder's children in the engine's order.
//
// It also owns the shared look of the disk widgets: the four partition colours (read once from the
// settings, section "SETTINGS", keys COLOR_PRIMARY, COLOR_LOGICAL, COLOR_UNALLOC and
// COLOR_UNSUPPORTED; never written back), the 27 icons of item kinds in three sizes, and the names
// and descriptions the views show for an item.
//
// Checking a disk: a disk the user checks itself (toggleCheck on the disk item, or
// checkItem(disk, DISK_CHECKED_WHOLE)) stands for the whole disk; a disk that enters the checked
// list because all its holders are checked (checkItem(disk), the default) stands for those
// holders only. diskCheckKind tells the two apart, so that whoever turns the checks into
// operations can clear a whole disk's table only when the user asked for the whole disk.
//
// GUI thread only.
#pragma once

#include "widgets/FXQBrowser.h"
#include "widgets/FXQDaBrowserItem.h"

#include <memory>
#include <optional>
#include <set>

class FXIcon;
class FXWindow;
class FXQDaBrowserIterator;
struct FXQDaRecording;

class FXQDaBrowser : public FXQBrowser {
    FXDECLARE(FXQDaBrowser)
public:
    // The iterator over a folder item's children (FXQDaBrowserIterator).
    class iterator : public FXQBrowser::iterator {};

    // Colour indexes.
    enum : int {
        DACOLOR_PRIMARY = 0,
        DACOLOR_LOGICAL = 1,
        DACOLOR_UNALLOC = 2,
        DACOLOR_UNSUPPORTED = 3,
    };
    static constexpr int ICON_COUNT = 27;

    // Change codes of the notices to the views, besides FXQBrowser's.
    enum : FXuint {
        CHANGED_COLORS = 0x100,
        CHANGED_DISK_DATA = 0x400, // cached item information is stale
    };

    // How a disk came into the checked list.
    enum DiskCheck : int {
        DISK_NOT_CHECKED = 0,
        DISK_CHECKED_WHOLE = 1,      // the user chose the whole disk
        DISK_CHECKED_BY_HOLDERS = 2, // checked because every holder of it is checked
    };

    // The document of the disk widgets over the engine's current computer: the root item is a copy
    // of it; target and message id get the browser's messages; selection mode 8. The first browser
    // reads the colours from the application's settings.
    FXQDaBrowser(FXApp* app, FXObject* target, FXSelector id);
    ~FXQDaBrowser() override;

    // A new iterator over the folder's children (the computer's when folder is null): disks for
    // the computer, the holders that are not tables for a disk or an extended item.
    FXQBrowser::iterator* createIterator(const FXQBrowserItem* folder) override;
    FXQBrowser::iterator* iterateChildren(const FXQBrowserItem* folder) { return createIterator(folder); }
    // False when the item is in the disabled list or its kind is disabled.
    FXbool isEnabled(const FXQBrowserItem* item) const override;
    // Drops the saved pending parameters; with CHANGED_DISK_DATA the current item's cache; then the
    // notice to the views.
    void changed(FXuint code) override;
    // FXQBrowser's toggle; a disk item that becomes checked this way stands for the whole disk.
    int toggleCheck(const FXQBrowserItem* item, FXuint state, FXbool notify) override;
    // One line for status lines and tips.
    FXWString itemText(const FXQBrowserItem* item) const override { return getItemDescription(item); }
    virtual FXWString getItemDescription(const FXQBrowserItem* item) const;

    // The kind's icon: variant 0, 1, 2 = 16, 32, 48 pixels; none when the picture is missing.
    virtual FXIcon* getItemIcon(const FXQBrowserItem* item, int variant) const;
    virtual FXIcon* getItemMiniIcon(const FXQBrowserItem* item, int variant) const {
        return getItemIcon(item, variant);
    }
    virtual FXWString getItemName(const FXQBrowserItem* item) const;
    virtual FXColor getItemColor(const FXQBrowserItem* item) const;
    // The application's dialog owner (null without a disk-administration application).
    virtual FXWindow* getDialogOwner() const;

    // Makes the engine's current object the current item (selected, without notices).
    void selectEngineCurrent();
    // Icon 0-26 (none above, without an application, or when the picture is missing), made on first
    // use from the compiled-in pictures and shared by all browsers.
    FXIcon* getIcon(int index) const;
    // The shared colours; setColor tells every live browser's views (CHANGED_COLORS) when it changes one.
    static void setColor(int index, FXColor color);
    static FXColor getColor(int index);

    // Disables (disabled true) or enables a kind; kind 4 stands for every holder kind 4-8. With
    // notify the views get CHANGED_ENABLED.
    void setKindEnabled(int kind, FXbool disabled, FXbool notify);
    // Empties the disabled list, then sets kinds 1, 2, 3 and 4 alike.
    void setAllKindsEnabled(FXbool disabled, FXbool notify);
    // Adds the item to, or removes it from, the checked list without the list's own notices, then
    // tells the views CHANGED_CHECKED. A disk added here stands for its holders unless `how` says
    // the whole disk.
    void checkItem(const FXQBrowserItem* item, DiskCheck how = DISK_CHECKED_BY_HOLDERS);
    void uncheckItem(const FXQBrowserItem* item);
    // How the disk is in the checked list (DISK_NOT_CHECKED for other kinds).
    DiskCheck diskCheckKind(const FXQBrowserItem* disk) const;

    // The computer item the browser was built over (none in a bare browser).
    const FXQDaComputer* getRootComputer() const { return rootComputer.get(); }
    // The file-system kinds in the order the partition commands offer them.
    static const int* fsKindOrder();

    long onChangedItem(FXObject* sender, FXSelector sel, void* data);

    // ---- user-level disk operations (FXQDaOperations.cpp) ----
    // A front end edits partitions through these: a preparing procedure begins an engine operation
    // on a partition and saves its parameters, the front end lets the user adjust them, and a
    // recording procedure enters the result in the engine's journal as one undoable operation.
    // Every engine step is checked: a preparing procedure answers false at the first step the
    // engine refuses; a recording procedure that meets a refused step takes the whole operation
    // out of the journal again (the document then shows what the engine holds) and answers false.
    // lastOperationFailure() tells which step failed and the engine's error word.
    enum : FXSelector {
        ID_DAOP_DISK_OR_FREE = 10009,   // enabled for a disk or free space
        ID_DAOP_DISK = 10010,           // a disk
        ID_DAOP_CHANGE = 10011,         // a writable partition
        ID_DAOP_FORMAT = 10012,         // a writable partition
        ID_DAOP_PARTITION_A = 10013,    // a partition
        ID_DAOP_PARTITION_B = 10014,    // a partition
        ID_DAOP_PARTITION_C = 10015,    // a partition
        ID_DAOP_LABEL = 10016,          // a writable partition whose file system takes a label
        ID_DAOP_LETTER = 10017,         // a partition on a computer with drive letters
        ID_DAOP_FAT = 10018,            // a writable FAT partition
        ID_DAOP_HIDE = 10019,           // a writable partition that is not hidden
        ID_DAOP_UNHIDE = 10020,         // a writable hidden partition
        ID_DAOP_ACTIVATE = 10021,       // a writable primary partition that is not active
        ID_DAOP_ROOT_ENTRIES = 10022,   // a writable FAT12/16 partition
        ID_DAOP_CLUSTERS = 10023,       // a writable FAT partition
        ID_DAOP_INODES = 10024,         // a writable ext3 partition
        ID_DAOP_CREATE = 10026,         // free space
        ID_DAOP_ORIGINAL_PLACE = 10027, // the partition lies where it was read
        ID_DAOP_LAST_PLAIN = 10028,
        ID_UNDO = 10029,
        ID_UNDO_COUNT = 10030, // the message data says how many
        ID_REDO = 10031,
        ID_REDO_COUNT = 10032,
        ID_UNDO_ALL = 10033,
        ID_REDO_ALL = 10034,
        ID_UNDO_LIST = 10035,
        ID_REFRESH_ALL = 10036, // change notice -1 to every view
    };

    // The pending operation's parameters as a preparing procedure found them (nothing where the
    // engine could not tell).
    struct PendingParameters {
        std::optional<uint64_t> partitionId, diskId, primary, newStart, newSize, rootEntries, fsKind;
        std::optional<FXWString> label;
        std::optional<bool> clusterSizeUnset;
        std::optional<uint64_t> clusterSize, driveLetter, inodeParameter, partitionType;
        bool operator==(const PendingParameters&) const = default;
    };
    // The engine step that made the last procedure fail (code 0: none failed).
    struct OperationFailure {
        uint32_t code = 0;
        uint64_t error = 0;
    };

    bool prepareSelect(uint64_t partitionId);
    bool prepareLocked(uint64_t partitionId);
    bool prepareChange(uint64_t partitionId);
    bool prepareResize(uint64_t partitionId);
    bool prepareFormat(uint64_t partitionId);
    bool prepareHide(uint64_t partitionId);
    // Begins a new partition in the current item's free space, trying the file-system kinds in
    // fsKindOrder from the engine's pending kind on, logical first, then primary.
    bool prepareCreate();

    bool commitResize();
    bool commitRootEntries();
    bool commitInodeParameter();
    bool commitFormat();
    bool commitPlacement(bool change);
    bool commitLabel();
    bool commitLetter();
    bool commitConvert();
    bool commitHide();
    bool commitUnhide();
    bool commitCreate();
    bool commitDelete();
    bool commitActivate();
    bool commitType();

    // Selects the partition and locks its volume (with the wait cursor); false when refused.
    bool lockPartition(uint64_t partitionId);
    void savePendingParameters();
    // True when nothing is saved or any parameter differs from the engine's answer now.
    bool pendingChanged() const;
    const PendingParameters* getPendingParameters() const { return pendingParameters.get(); }
    const OperationFailure& lastOperationFailure() const { return operationFailure; }

    long onUpdOperation(FXObject* sender, FXSelector sel, void* data);
    long onCmdOperation(FXObject* sender, FXSelector sel, void* data);
    long onUpdUndoRedo(FXObject* sender, FXSelector sel, void* data);
    long onCmdUndoRedo(FXObject* sender, FXSelector sel, void* data);
    long onCmdRefreshAll(FXObject* sender, FXSelector sel, void* data);

protected:
    // A bare browser for the metaclass factory: no application, no computer, colours not read.
    FXQDaBrowser();

private:
    std::unique_ptr<FXQDaComputer> rootComputer;
    std::set<int> disabledKinds;
    // Disks (computer id, disk id) that the user checked as a whole.
    std::set<std::pair<uint64_t, uint64_t>> wholeDisks;
    bool counted = false;
    std::unique_ptr<PendingParameters> pendingParameters;
    OperationFailure operationFailure;

    // Records one user-level operation, checking every step; a refused one takes it out again.
    bool recordOperation(const FXQDaRecording& recording);

    friend class FXQDaBrowserIterator;
};

// Walks a folder's children in the engine's order, leaving the engine's selection as it was.
// Every step that lands on a child sends the browser's target SEL_VERIFY with the browser's message
// id and the child. A new iterator stands on the first child.
class FXQDaBrowserIterator : public FXQDaBrowser::iterator {
public:
    FXQDaBrowserIterator(FXQDaBrowser* browser, const FXQDaBrowserItem* folder);
    ~FXQDaBrowserIterator() override;

    // Does nothing (the walk cannot start again).
    void reset() override {}
    void next() override;
    FXbool isValid() const override { return cursor != 0; }
    const FXQBrowserItem* getItem() const override { return currentChild.get(); }
    const FXQDaBrowserItem* getCurrent() const { return currentChild.get(); }

private:
    void stepOverDisks();
    void stepOverHolders(const FXQDaBrowserItem* previous);

    // The browser, null once it is gone (its target may delete it while told of a step).
    FXLiveRef<FXQDaBrowser> browser;
    std::unique_ptr<FXQDaBrowserItem> folderItem;
    // The disk id, or the engine's holder object, of the last child; 0 past the end.
    uint64_t cursor = 0;
    bool ended = false;
    std::unique_ptr<FXQDaBrowserItem> currentChild;
};
