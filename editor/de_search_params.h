// The search parameters one editor window keeps between searches: the pattern, its options and the
// encoding it was entered in. The search itself and its dialog build on these.
#pragma once

#include <cstdint>
#include <vector>

struct de_search_params {
    static constexpr uint32_t MAX_PATTERN = 48;
    std::vector<uint8_t> pattern; // the bytes searched for (at most MAX_PATTERN)
    bool ignoreCase = true;
    bool atOffset = false; // match only patterns starting at `offset` within a sector
    uint32_t offset = 0;
    int32_t encoding = -1; // index in the editor's encoding lists; -1 none
    bool textIsSource = true;
    std::vector<uint8_t> skipTable; // the character table of the current parameters, when built

    bool empty() const { return pattern.empty(); }
};
