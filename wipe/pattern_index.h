// Finds the first pattern of an algorithm, in list order, whose name begins with a given text:
// the algorithm file names patterns by any beginning of their names. A tree of name characters
// answers in time of the text's length, however many patterns the file defines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class pattern_index {
public:
    static constexpr size_t none = SIZE_MAX;

    pattern_index();
    // The pattern at position (positions grow as patterns are added) is named name.
    void add(std::string_view name, size_t position);
    // The smallest position whose name begins with prefix, or none.
    size_t find(std::string_view prefix) const;
    void clear();

private:
    // Per node of the tree: the first position whose name passes through it.
    std::vector<size_t> first_;
    // Child nodes by (node << 8) | next character.
    std::unordered_map<uint64_t, uint32_t> children_;
};
