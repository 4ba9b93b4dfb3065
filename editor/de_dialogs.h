// The editor's small services that talk to the user: the progress dialog of long operations with
// its cancel flag, error boxes, the caption and the CHS text of a position, and the feedback that
// the sector cache's range operations report through.
#pragma once

#include <cstdint>

#include "editor/de_cursor.h"
#include "editor/sector_cache.h"
#include "toolkit/FXWString.h"
#include "widgets/FXQProgressDialog.h"

class FXWindow;

// The progress dialog: its cancel button only raises the flag; the operation decides when to stop
// and closes the dialog itself.
class de_progress : public FXQProgressDialog {
    FXDECLARE(de_progress)
public:
    de_progress(FXWindow* owner, const FXWString& title, bool* cancel);
    void create() override;
    long onCmdCancel(FXObject*, FXSelector, void*);

protected:
    de_progress() = default;

private:
    bool* cancel_ = nullptr;
};

// Owner of progress dialogs and of error boxes without an explicit owner; a command sets it before
// a long operation and clears it after.
void de_set_owner(FXWindow* owner);
FXWindow* de_owner();

// At most one progress dialog at a time: a second start while one is shown is ignored.
void de_progress_start(const FXWString& title, bool* cancel);
// Shows n sectors left (catalogue text 1301) and handles pending events.
void de_progress_text(uint64_t n);
void de_progress_step();
void de_progress_stop();
de_progress* de_progress_shown();

// A message box with an OK button; the second form is owned by the current owner.
void de_error_box(FXWindow* owner, const FXWString& text);
void de_error_box(const FXWString& text);
// "Sector {0} cannot be read." (catalogue text 1307).
void de_sector_error(FXWindow* owner, uint64_t sector);
// The position's sector as sector, cylinder, head and sector in the track (catalogue text 1305).
FXWString de_chs_text(const de_cursor& position);
// The editor's name, with the read-only mark when the policy allows no change or the disk is
// read-only.
FXWString de_caption(bool readOnlyDisk);

// What the range operations report, shown in the editor's dialogs.
class de_dialog_feedback : public de_feedback {
public:
    void sectorError(uint64_t sector) override;
    void errorText(int text) override;
    bool question(int text, const std::u16string& fileName) override;
    void progressStart(int titleText, bool* cancel) override;
    void progressText(uint64_t n) override;
    void progressStep() override;
    void progressStop() override;
};
