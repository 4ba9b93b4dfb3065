// The switcher's questions and dialogs: each builds its dialog, runs it centred on the screen and
// answers what the user chose; the search runs over the editor-wide cache.
#include "editor/de_switcher_dialogs.h"

#include "editor/de_editor_dlgs.h"
#include "editor/de_search.h"
#include "editor/de_search_dlg.h"
#include "editor/de_specimen.h"
#include "editor/sector_cache.h"
#include "toolkit/FXApp.h"
#include "toolkit/fxplacement.h"

// Under a policy that allows no change nothing is asked that could only lead to a refused write:
// the fill value, the file to read into sectors, what to do with changes there cannot be.
bool de_run_fill_dialog(FXWindow* owner, uint8_t& value) {
    if (!owner || !de_may_modify()) return false;
    de_fill_dlg dialog(owner);
    return dialog.execute(PLACEMENT_SCREEN) == FXDialogBox::RESULT_ACCEPTED && dialog.getFillValue(value);
}

bool de_run_file_dialog(FXWindow* owner, bool saving, uint64_t length, de_file_request& request) {
    if (!owner || (!saving && !de_may_modify())) return false;
    de_file_request edited = request;
    if (saving) {
        fx_file_dlg dialog(owner, edited, length);
        if (dialog.execute(PLACEMENT_SCREEN) != FXDialogBox::RESULT_ACCEPTED) return false;
    } else {
        fx_file_dlg dialog(owner, edited);
        if (dialog.execute(PLACEMENT_SCREEN) != FXDialogBox::RESULT_ACCEPTED) return false;
    }
    request = edited;
    return true;
}

bool de_run_search_dialog(FXWindow* owner, de_search_params& params, uint32_t sectorSize, FXFont* font) {
    return de_run_search_dlg(owner, params, sectorSize, font);
}

bool de_search_range(de_cursor& result, const de_cursor& start, uint64_t lastSector, de_search_params& params,
                     bool sixteenBit) {
    sector_cache* cache = de_cache();
    if (!cache) {
        result = start;
        return false;
    }
    FXApp* app = FXApp::instance();
    return de_search_range_in(*cache, result, start, lastSector, params, sixteenBit, app ? app->getCollator() : nullptr);
}

bool de_run_goto_dialog(FXWindow* owner, const de_cursor& cursor, uint64_t firstSector, uint64_t lastSector,
                        de_cursor& result) {
    if (!owner) return false;
    de_goto_dlg dialog(owner, cursor, firstSector, lastSector);
    return dialog.execute(PLACEMENT_SCREEN) == FXDialogBox::RESULT_ACCEPTED && dialog.getResult(result);
}

int de_ask_save_sector(FXWindow* owner, de_sector& sector) {
    if (!de_may_modify()) return 1;
    if (!owner) return 2;
    de_save_dlg dialog(owner, &sector);
    dialog.execute(PLACEMENT_SCREEN);
    return dialog.result();
}

int de_ask_save_all(FXWindow* owner) {
    if (!de_may_modify()) return 1;
    if (!owner) return 2;
    de_save_dlg dialog(owner, nullptr);
    dialog.execute(PLACEMENT_SCREEN);
    return dialog.result();
}
