// Stand-ins until the dialogs and the search exist: every dialog answers "not accepted", the
// questions "cancel", the search "not found".
#include "editor/de_switcher_dialogs.h"

bool de_run_fill_dialog(FXWindow*, uint8_t&) {
    return false;
}

bool de_run_file_dialog(FXWindow*, bool, uint64_t, de_file_request&) {
    return false;
}

bool de_run_search_dialog(FXWindow*, de_search_params&, uint32_t, FXFont*) {
    return false;
}

bool de_search_range(de_cursor& result, const de_cursor& start, uint64_t, de_search_params&, bool) {
    result = start;
    return false;
}

bool de_run_goto_dialog(FXWindow*, const de_cursor&, uint64_t, uint64_t, de_cursor&) {
    return false;
}

int de_ask_save_sector(FXWindow*, de_sector&) {
    return 2;
}

int de_ask_save_all(FXWindow*) {
    return 2;
}

void de_show_help(FXWindow*, int) {}

void de_show_disk_properties(FXWindow*, uint32_t) {}
