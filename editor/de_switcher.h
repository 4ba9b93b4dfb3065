// de_switcher: the part of an editor window that holds the editing state (the disk and range, the
// cursor every view shares, the search parameters, the history of positions, the converter of the
// text column) and the one view shown, and that is the target of the window's menu entries and
// tool-bar buttons. It chooses the view that suits a sector, keeps the status texts, answers every
// command with its enabled state, and saves and restores its settings. Every command that could
// change a sector passes the write gate.
//
// Views (de_views.h) are made with the switcher as parent and owner; the switcher's message target
// is the view's window, and a view sends commands to the switcher with the ids below.
#pragma once

#include <memory>

#include "editor/de_control.h"
#include "editor/de_list.h"
#include "editor/de_search_params.h"
#include "editor/de_switcher_dialogs.h"
#include "editor/de_views.h"
#include "toolkit/FXVerticalFrame.h"

#include <unicode/ucnv.h>

class FXComboBox;
class FXSettings;
class FXLabel;
class FXStatusline;

class de_switcher : public FXVerticalFrame, public de_control_host {
    FXDECLARE(de_switcher)
public:
    // Command ids (SEL_COMMAND and SEL_UPDATE) of the menus, tool bars and views.
    enum : FXuint {
        ID_NOTHING_A = 36,
        ID_NOTHING_B = 37,
        ID_NOTHING_C = 38,
        ID_UNDO = 56,
        ID_UNDO_ALL = 57,
        ID_MARK_BLOCK = 58,
        ID_COPY = 59,
        ID_PASTE = 60,
        ID_FILL = 61,
        ID_SAVE_TO_FILE = 62,
        ID_READ_FROM_FILE = 63,
        ID_COMPLETE_ENTRY = 64,
        ID_OPEN_DISK = 65,
        ID_WRITE_BACK = 66,
        ID_CLOSE_ALL = 67,
        ID_VIEW_FIRST = 68, // + view index (de_view_kind)
        ID_VIEW_LAST = 74,
        ID_SEARCH = 75,
        ID_SEARCH_AGAIN = 76,
        ID_GOTO = 77,
        ID_BACK = 78,
        ID_LINK = 79,
        ID_HELP = 80,
        ID_ABOUT = 81,
        ID_ENCODING = 82,
        ID_ENTRY_FIRST = 83, // go to the partition of table entry id - 83 (83..86)
        ID_ENTRY_LAST = 86,
        ID_PARAMETER_SECTOR = 87, // go to the sector named by the dword at byte 426
        ID_ENTRY_AT_CURSOR = 88,  // the entry command of the table entry under the cursor
        ID_PROPERTIES = 89,
    };

    // initialView: a view index, or DE_VIEW_AUTO for the choice by the start sector's contents.
    de_switcher(int32_t initialView, FXComposite* parent, uint32_t diskId, uint64_t firstSector,
                uint64_t sectorCount, uint64_t startSector, uint32_t startOffset, FXWindow* owner);
    ~de_switcher() override;

    void create() override;
    void destroy() override;
    // The settings ("View", "Encoding", the position) instead of a geometry.
    void saveGeometry() override;
    void restoreGeometry() override;
    // The same with a settings store of the caller's (the application's registry above).
    void saveSettings(FXSettings& settings);
    void restoreSettings(FXSettings& settings);

    // de_control_host
    stddisk* disk() override { return disk_; }
    uint64_t firstSector() override { return firstSector_; }
    uint64_t sectorCount() override { return sectorCount_; }
    de_cursor& cursor() override { return cursor_; }
    int32_t viewIndex() override { return viewIndex_; }
    void acquireSelection() override;
    void releaseSelection() override;
    void updatePositionText() override;
    void updateSectorText() override;
    int askSaveQuestion(de_sector& sector, FXWindow* owner) override;

    // Shows the view of that index; DE_VIEW_AUTO chooses by the cursor's sector. The current index
    // only reloads and refreshes the view.
    void setView(int32_t index);
    // The view the automatic choice gives for the cursor's sector.
    int32_t chooseView();
    // A sector the commands may go to: inside the range and not the cursor's own.
    bool isValidTarget(uint64_t sector) const;
    // Goes to offset 0 of the sector (when a valid target and the view lets the cursor leave),
    // records the position left and chooses the view anew.
    void goToSector(uint64_t sector);
    void pushHistory();
    void focusView();
    void updateViewText();
    // Asked before the window closes: true allows.
    bool mayClose();

    // The view last asked for (by index or by the choice); it differs from viewIndex only while
    // that view has no maker and the hex view stands in.
    int32_t wantedView() const { return wantedView_; }
    uint32_t diskId() const { return diskId_; }
    uint64_t lastSector() const { return firstSector_ + sectorCount_ - 1; }
    de_control* view() const { return view_; }
    UConverter* converter() const { return converter_; }
    de_search_params& searchParams() { return search_; }
    de_list& history() { return history_; }
    de_file_request& fileRequest() { return fileRequest_; }
    bool forcePartitionTable() const { return forcePartitionTable_; }
    void setStatusWindows(FXStatusline* line, FXLabel* position, FXLabel* viewText);
    FXStatusline* statusLine() const { return statusLine_; }
    FXLabel* positionLabel() const { return positionLabel_; }
    FXLabel* viewLabel() const { return viewLabel_; }
    void setEncodingChooser(FXComboBox* chooser) { chooser_ = chooser; }
    FXComboBox* encodingChooser() const { return chooser_; }
    // The editor's own clipboard type (the second of the two types it offers, after plain text).
    static FXDragType editorType();
    // The number of live switchers (editor windows).
    static int count();

    long onCmd(FXObject*, FXSelector, void*);
    long onUpd(FXObject*, FXSelector, void*);
    long onCmdEncoding(FXObject*, FXSelector, void*);
    long onSelectionLost(FXObject*, FXSelector, void*);
    long onClipboardRequest(FXObject*, FXSelector, void*);

protected:
    de_switcher() = default;

private:
    bool valid();
    // The write gate for this window's disk.
    bool gate() const;
    bool ownsSelection();
    bool blockCopyable();
    bool fieldCopyable();
    bool pasteOffered();
    // Whether the range error or cross-sector question stops a change from the cursor running to
    // that last sector; true when it may go on.
    bool acrossSectors(uint64_t lastSector, bool askFirst);
    void takeDownView();
    uint64_t entryFirstSector(int entry);
    uint32_t parameterSector();
    void doUndo(bool all);
    void doCopy();
    void doPaste();
    void doFill();
    void doSaveToFile();
    void doReadFromFile();
    void doCompleteEntry();
    void doCloseAll();
    void doSearch(bool fromSender);
    void doGoTo();
    void doBack();
    void doAbout();
    void doEntry(int entry);

    uint32_t diskId_ = 0;
    stddisk* disk_ = nullptr;
    uint64_t firstSector_ = 0, sectorCount_ = 0;
    de_cursor cursor_;
    de_search_params search_;
    UConverter* converter_ = nullptr;
    de_control* view_ = nullptr;
    int32_t viewIndex_ = -1;
    int32_t wantedView_ = -1;
    de_list history_{true};
    de_file_request fileRequest_;
    bool forcePartitionTable_ = false;
    FXStatusline* statusLine_ = nullptr;
    FXLabel* positionLabel_ = nullptr;
    FXLabel* viewLabel_ = nullptr;
    FXComboBox* chooser_ = nullptr;
    bool counted_ = false;
};
