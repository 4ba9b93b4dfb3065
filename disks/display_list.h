// The ordered holder list the user interface walks: all holders of all disks in disk order, placed
// within each disk by a sort key. Rebuilt when an ordering option changes and after each layout
// rebuild; each holder's order_link points to the next one.
#pragma once

#include <cstdint>
#include <vector>

class da_computer;
class holder;
class stddisk;

struct display_options {
    bool include_tables = false; // the MBR and deeper extended tables (first-level ones always show)
    bool leave_out_free = false;
    bool descending = false;
    bool by_number = false;          // sort key 1: by number in `scheme` instead of letter in `letter_set`
    da_computer* computer = nullptr; // none: all
    stddisk* disk = nullptr;         // none: all
    int letter_set = 7;
    int scheme = 0;
    // 1 by letter (or number), 2 by visit index (free space last), 3 by first sector,
    // 4 by sector count then first sector; anything else keeps the walk order.
    int sort_key = 3;
};

display_options& displayOptions();
// Rebuilds the list with the current options and answers it (its head is front(); also linked
// through order_link).
const std::vector<holder*>& rebuildDisplayList();
const std::vector<holder*>& displayList();
