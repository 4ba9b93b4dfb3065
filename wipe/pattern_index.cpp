/*
 * A byte tree whose nodes store their answers: add records positions along a name's path, and find
 * follows the prefix and reads the node it ends on.
 */
#include "wipe/pattern_index.h"

pattern_index::pattern_index() {
    clear();
}

void pattern_index::clear() {
    // The root, node 0, must exist because add and find index it unconditionally.
    first_.assign(1, none);
    children_.clear();
}

void pattern_index::add(std::string_view name, size_t position) {
    uint32_t node = 0;
    if (first_[node] == none) first_[node] = position;
    for (char c : name) {
        uint64_t key = (uint64_t(node) << 8) | uint8_t(c);
        // A new child's number is the current size of first_, so the push must follow at once.
        auto [it, made] = children_.try_emplace(key, uint32_t(first_.size()));
        if (made) first_.push_back(none);
        node = it->second;
        // Positions only grow, so the first one to pass through a node stays its answer.
        if (first_[node] == none) first_[node] = position;
    }
}

size_t pattern_index::find(std::string_view prefix) const {
    uint32_t node = 0;
    for (char c : prefix) {
        auto it = children_.find((uint64_t(node) << 8) | uint8_t(c));
        if (it == children_.end()) return none;
        node = it->second;
    }
    return first_[node];
}
