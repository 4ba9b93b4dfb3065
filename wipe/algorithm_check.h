// The check every algorithm file gets when it is loaded: an algorithm that cannot be used for a
// wipe is taken out of the list with the reason, before anyone can choose it. The list's entries
// are found by number (entry i is the algorithm numbered i + 1), so a number the file leaves out is
// reported as missing, and the algorithms kept are numbered again 1, 2, 3 in their order so that
// every entry the user sees has its algorithm.
#pragma once

#include <string>
#include <vector>

class WContainer;

enum class algorithm_fault {
    empty_pattern, // a pass writes a pattern of no bytes
    not_usable,    // no repetitions, starts with a verify or an inverse, verifies before writing
    missing,       // the numbering skips this number
    duplicate,     // a number that came before
};

struct algorithm_refusal {
    int number = 0;   // as the file numbered it
    std::string name; // 8-bit, in the container's code page; empty for a missing number
    algorithm_fault fault = algorithm_fault::not_usable;
};

// Removes the algorithms that cannot be used, renumbers the rest and answers what was refused, in
// the file's order.
std::vector<algorithm_refusal> refuseUnfitAlgorithms(WContainer& container);
