/*
 * Both setters share one clamp, so 300 repetitions become 255 and -1 becomes 0; setPattern keeps a
 * pattern even for a verify pass.
 */
#include "wipe/w_pass.h"

void WPass::setKind(int kind) {
    kind_ = kind;
    if (kind == WPASS_VERIFY) pattern_ = nullptr;
}

void WPass::setRepetitions(int repetitions) {
    if (repetitions > WPASS_MAX_REPETITIONS) repetitions = WPASS_MAX_REPETITIONS;
    if (repetitions < 0) repetitions = 0;
    repetitions_ = repetitions;
}

void WPass::setPattern(WPattern* pattern, int repetitions) {
    pattern_ = pattern;
    setRepetitions(repetitions);
}
