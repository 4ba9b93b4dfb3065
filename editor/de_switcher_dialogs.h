// What the switcher's commands ask of the editor's dialogs and of the search. The switcher runs
// each command as a whole (policy, ranges, questions, history, refreshes); these only ask the user
// or search. Until a dialog exists its function answers "not accepted" (false / cancel), so the
// command does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "editor/de_cursor.h"

class FXWindow;
class FXFont;
class de_sector;
struct de_search_params;

// The last file and counts of the save-to-file and read-from-file dialogs of one window.
struct de_file_request {
    std::u16string fileName;
    uint64_t fileOffset = 0;
    uint64_t byteCount = 0;
};

// The fill dialog: true when accepted, with the byte to fill with.
bool de_run_fill_dialog(FXWindow* owner, uint8_t& value);
// The file dialog for saving sectors to a file (saving; length = the bytes offered) or for reading
// a file into sectors; true when accepted, with the request filled in.
bool de_run_file_dialog(FXWindow* owner, bool saving, uint64_t length, de_file_request& request);
// The search dialog on the window's parameters, drawn with the editor font; true when accepted.
bool de_run_search_dialog(FXWindow* owner, de_search_params& params, uint32_t sectorSize, FXFont* font);
// Searches from start (its byte included) to the end of lastSector; true with the first byte of
// the match in result when found. Progress and messages belong to the current owner (de_set_owner).
bool de_search_range(de_cursor& result, const de_cursor& start, uint64_t lastSector, de_search_params& params,
                     bool sixteenBit);
// The go-to dialog for the cursor between first and last sector; true when accepted, with the
// position to go to in result.
bool de_run_goto_dialog(FXWindow* owner, const de_cursor& cursor, uint64_t firstSector, uint64_t lastSector,
                        de_cursor& result);
// The save questions: 0 write back, 1 discard, 2 cancel (stay).
int de_ask_save_sector(FXWindow* owner, de_sector& sector);
int de_ask_save_all(FXWindow* owner);
// The help dialog on a topic; the disk properties dialog for a disk.
void de_show_help(FXWindow* owner, int topic);
void de_show_disk_properties(FXWindow* owner, uint32_t diskId);
