// The editor's views: their indexes, saved names and texts; the choice of a view from a sector's
// contents; how the switcher makes a view; and the editor-wide font every view draws with.
//
// Every view derives from one of the toolkit's windows and from de_control (de_control.h), and is
// made by a maker taking the switcher (its parent and owner). The switcher owns the view through
// its window: it takes the control off the control list and deletes the window to swap views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/FXObject.h"

class FXFont;
class de_control;
class de_switcher;

enum de_view_kind : int32_t {
    DE_VIEW_AUTO = -1, // the choice by the cursor's sector
    DE_VIEW_HEX = 0,
    DE_VIEW_PART_TABLE = 1,
    DE_VIEW_FAT16 = 2,
    DE_VIEW_FAT32 = 3,
    DE_VIEW_FS32 = 4,
    DE_VIEW_NTFS = 5,
    DE_VIEW_FAT_DIR = 6,
    DE_VIEW_COUNT = 7,
};

struct de_view_info {
    const char* savedName; // in the settings ("View")
    int statusText;        // catalogue text in the status bar
    int menuText;          // catalogue text of the View menu entry
};

// The entry of a view index; none outside 0..6.
const de_view_info* de_view_info_of(int32_t kind);
// The index of a saved name; -1 when no view has it.
int32_t de_view_by_saved_name(const std::string& name);

// The view for a sector's bytes (size bytes; the sector is untrusted). readable is false for an
// unreadable sector; partitionStartsHere tells whether a partition known to the engine on this
// disk begins at this sector; forcePartitionTable is the switcher's flag for extended partitions.
int32_t de_choose_view(const uint8_t* bytes, size_t size, bool readable, bool forcePartitionTable,
                       bool partitionStartsHere);

// Makes a view of that kind (0..6) in and for the switcher; the window is not created. A kind
// without a maker yet, or outside 0..6, gets the hex view.
using de_view_maker = de_control* (*)(de_switcher& switcher);
de_control* de_make_view(int32_t kind, de_switcher& switcher);
// The maker of a kind, or none (the table lives in de_view_makers.cpp: one line per view).
de_view_maker de_view_maker_of(int32_t kind);
// Replaces the maker of a kind (0..6) and answers the previous one; for tests that stand in a view.
de_view_maker de_set_view_maker(int32_t kind, de_view_maker maker);

// The editor-wide fixed-pitch font, made by the first switcher and freed by the last; the width of
// "W" and the font's height. Before a switcher exists: the application's normal font's metrics,
// and no font.
FXFont* de_editor_font();
FXint de_char_width();
FXint de_line_height();
void de_editor_font_acquire();
void de_editor_font_release();
