// The sector editor's small modal dialogs: go to a sector (by number or by cylinder, head and
// sector), the byte of a fill, the file and byte count of writing sectors to a file or reading a
// file into them, the question what to do with changed sectors, the help text of a topic, and the
// disk's properties. Each is built by a command of the view switcher, run centred on the screen and
// deleted after it returns; the functions of de_switcher_dialogs.h run them.
#pragma once

#include <cstdint>
#include <string>

#include "editor/de_cursor.h"
#include "editor/de_goto.h"
#include "editor/de_switcher_dialogs.h"
#include "toolkit/FXDialogBox.h"

class FXButton;
class FXTextField;
class de_sector;

class de_goto_dlg : public FXDialogBox {
    FXDECLARE(de_goto_dlg)
public:
    enum : FXuint { ID_SECTOR = 61, ID_CYLINDER = 62, ID_HEAD = 63, ID_TRACK_SECTOR = 64, ID_HELP_GOTO = 65 };
    de_goto_dlg(FXWindow* owner, const de_cursor& cursor, uint64_t firstSector, uint64_t lastSector);
    void create() override;
    // The sector typed, read by the parser that validated it; offset 0. False while OK is disabled.
    bool getResult(de_cursor& result) const;
    FXTextField* field(int i) const { return fields_[i]; }
    FXButton* okButton() const { return ok_; }

    long onSectorChanged(FXObject*, FXSelector, void*);
    long onChsChanged(FXObject*, FXSelector, void*);
    long onCmdHelp(FXObject*, FXSelector, void*);

protected:
    de_goto_dlg() : model_({}, 0, 0, 0) {}

private:
    void enableOk(bool on);
    stddisk* disk_ = nullptr;
    de_goto_model model_;
    FXTextField* fields_[4] = {};
    FXButton* ok_ = nullptr;
};

class de_fill_dlg : public FXDialogBox {
    FXDECLARE(de_fill_dlg)
public:
    enum : FXuint { ID_VALUE = 61, ID_HELP_FILL = 62 };
    explicit de_fill_dlg(FXWindow* owner);
    void create() override;
    // The field's text as a byte: a number (decimal, or hexadecimal with 0x or h) of at most 255.
    bool getFillValue(uint8_t& value) const;
    FXTextField* valueField() const { return value_; }
    FXButton* okButton() const { return ok_; }

    long onValueChanged(FXObject*, FXSelector, void*);
    long onCmdHelp(FXObject*, FXSelector, void*);

protected:
    de_fill_dlg() = default;

private:
    FXTextField* value_ = nullptr;
    FXButton* ok_ = nullptr;
};

class fx_file_dlg : public FXDialogBox {
    FXDECLARE(fx_file_dlg)
public:
    enum : FXuint { ID_NAME = 61, ID_BROWSE = 62, ID_OFFSET = 63, ID_COUNT = 64, ID_HELP_FILE = 65 };
    // Writing sectors to a file (the selection's length offered as the count) or reading a file
    // into sectors (the count follows the file's size).
    fx_file_dlg(FXWindow* owner, de_file_request& request, uint64_t selectionLength);
    fx_file_dlg(FXWindow* owner, de_file_request& request);
    void create() override;
    FXTextField* field(int i) const { return fields_[i]; }
    FXButton* okButton() const { return ok_; }

    long onNameChanged(FXObject*, FXSelector, void*);
    long onOffsetChanged(FXObject*, FXSelector, void*);
    long onCountChanged(FXObject*, FXSelector, void*);
    long onUpdCount(FXObject*, FXSelector, void*);
    long onUpdOk(FXObject*, FXSelector, void*);
    long onCmdBrowse(FXObject*, FXSelector, void*);
    long onCmdHelp(FXObject*, FXSelector, void*);

protected:
    fx_file_dlg() = default;

private:
    void build(uint64_t selectionLength);
    bool reading_ = false;
    de_file_request* request_ = nullptr;
    de_file_request scratch_;
    bool offsetValid_ = true, countValid_ = true;
    FXTextField* fields_[3] = {};
    FXButton* ok_ = nullptr;
};

class de_save_dlg : public FXDialogBox {
    FXDECLARE(de_save_dlg)
public:
    enum : FXuint { ID_STAY = 59, ID_WRITE = 61, ID_DISCARD = 62 };
    // The question for one sector, or (sector none) for every changed sector of the cache.
    de_save_dlg(FXWindow* owner, de_sector* sector);
    // 0 write back, 1 discard, 2 stay.
    int result() const { return result_; }

    long onCmdAnswer(FXObject*, FXSelector, void*);

protected:
    de_save_dlg() = default;

private:
    int result_ = 2;
};

// The disk's number as the user knows it: its position in the computer's list, from 1.
uint32_t de_disk_number(const stddisk* disk);
