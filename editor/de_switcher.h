// de_switcher: the part of an editor window that holds the editing state (the disk and range, the
// cursor every view shares, the converter of the text column) and the view shown, and that is the
// target of the window's menu entries and tool-bar buttons. This is its first form: one plain view
// (de_plain_view) and the commands of the core (undo, undo all, copy, paste, write back, the
// encoding chooser); the structure views, search, go-to, history and the file and fill dialogs
// join it later. Every command that could change a sector passes the write gate.
#pragma once

#include <memory>

#include "editor/de_control.h"
#include "toolkit/FXVerticalFrame.h"

#include <unicode/ucnv.h>

class FXComboBox;
class FXLabel;
class FXStatusline;
class de_plain_view;

class de_switcher : public FXVerticalFrame, public de_control_host {
    FXDECLARE(de_switcher)
public:
    // Command ids (SEL_COMMAND and SEL_UPDATE) of the menus and tool bars.
    enum : FXuint {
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
        ID_VIEW_FIRST = 68,
        ID_VIEW_LAST = 74,
        ID_SEARCH = 75,
        ID_SEARCH_AGAIN = 76,
        ID_GOTO = 77,
        ID_BACK = 78,
        ID_LINK = 79,
        ID_HELP = 80,
        ID_ABOUT = 81,
        ID_ENCODING = 82,
        ID_PROPERTIES = 89,
    };

    de_switcher(FXComposite* parent, uint32_t diskId, uint64_t firstSector, uint64_t sectorCount,
                uint64_t startSector, uint32_t startOffset, FXWindow* owner);
    ~de_switcher() override;

    void create() override;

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
    // The editor's own question about changed sectors comes with the save commands; until then
    // changes are kept (answer 2: stay).
    int askSaveQuestion(de_sector& sector, FXWindow* owner) override { return 2; }

    uint32_t diskId() const { return diskId_; }
    de_control* view() const { return view_; }
    de_plain_view* plainView() const { return plain_; }
    UConverter* converter() const { return converter_; }
    void setStatusWindows(FXStatusline* line, FXLabel* position, FXLabel* viewText);
    void setEncodingChooser(FXComboBox* chooser) { chooser_ = chooser; }
    FXComboBox* encodingChooser() const { return chooser_; }
    // Asked before the window closes: true allows.
    bool mayClose();
    void focusView();
    // The editor's own clipboard type and the two types it offers (plain text and its own).
    static FXDragType editorType();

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

    uint32_t diskId_ = 0;
    stddisk* disk_ = nullptr;
    uint64_t firstSector_ = 0, sectorCount_ = 0;
    de_cursor cursor_;
    int32_t viewIndex_ = -1;
    de_control* view_ = nullptr;
    de_plain_view* plain_ = nullptr;
    UConverter* converter_ = nullptr;
    int32_t searchEncoding_ = -1;
    FXStatusline* statusLine_ = nullptr;
    FXLabel* positionLabel_ = nullptr;
    FXLabel* viewLabel_ = nullptr;
    FXComboBox* chooser_ = nullptr;
    bool counted_ = false;
};
