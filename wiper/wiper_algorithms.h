// Loading the algorithm list the wizard offers, and what the user is told about it: a file that is
// not there or cannot be read leaves the list empty, and every algorithm the check refuses
// (wipe/algorithm_check.h) is named with the file and the reason. The texts are for the
// algorithm page; an empty text means all was well.
#pragma once

#include "toolkit/FXWString.h"
#include "wipe/algorithm_check.h"

#include <string>
#include <vector>

class WContainer;

// Opens the file through the resource opener, loads it into the container (emptied first) and
// checks it.
FXWString loadAlgorithmList(const char* fileName, WContainer& algorithms);
// One line per refusal, each naming the file; names read in the code page (empty: the default).
FXWString describeRefusals(const FXWString& fileName, const std::vector<algorithm_refusal>& refused,
                           const std::string& codePage);
