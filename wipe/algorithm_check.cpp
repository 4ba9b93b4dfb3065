/*
 * Judges the algorithms in one pass and only then removes the refused ones and renumbers the rest,
 * so the refusals carry the file's own numbers.
 */
#include "wipe/algorithm_check.h"

#include "wipe/w_container.h"

namespace {

bool writes_empty_pattern(const WAlgorithm& algorithm) {
    for (const auto& pass : algorithm.passes())
        if (pass->kind() == WPASS_WRITE && pass->repetitions() > 0 && pass->pattern() &&
            pass->pattern()->size() <= 0)
            return true;
    return false;
}

} // namespace

std::vector<algorithm_refusal> refuseUnfitAlgorithms(WContainer& container) {
    std::vector<algorithm_refusal> refused;
    std::vector<bool> keep;
    int expected = 1;
    for (const auto& algorithm : container.algorithms()) {
        const int number = algorithm->number();
        // With numbers 1, 3, 3 the first 3 reports 2 as missing and moves expected to 4, so the
        // second 3 is a duplicate.
        for (; expected < number; ++expected)
            refused.push_back({expected, {}, algorithm_fault::missing});
        bool ok = true;
        if (number < expected) {
            refused.push_back({number, algorithm->name(), algorithm_fault::duplicate});
            ok = false;
        } else if (writes_empty_pattern(*algorithm)) {
            refused.push_back({number, algorithm->name(), algorithm_fault::empty_pattern});
            ok = false;
        } else if (!algorithm->isUsable()) {
            refused.push_back({number, algorithm->name(), algorithm_fault::not_usable});
            ok = false;
        }
        // A refused algorithm uses up its number too, so it is not also reported as missing.
        if (number >= expected) expected = number + 1;
        keep.push_back(ok);
    }
    // From the back, so that a removal does not shift the indexes still to be checked.
    for (size_t i = keep.size(); i-- > 0;)
        if (!keep[i]) container.removeAlgorithm(i);
    int next = 1;
    for (const auto& algorithm : container.algorithms())
        algorithm->setNumber(next++);
    return refused;
}
