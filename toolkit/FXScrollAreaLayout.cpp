/*
 * Computes scroll-area geometry from numbers alone. Bar thicknesses are settled first; the
 * viewport then shrinks by them and the content grows to at least fill it. The auto-scroll step is
 * worked out separately, one axis per call.
 */
#include "toolkit/FXScrollAreaLayout.h"

#include <algorithm>
#include <cstdlib>

FXScrollAreaBars fxScrollAreaBars(FXuint style, FXScrollAreaSizes in, FXint hBar, FXint vBar) {
    FXint sh = (style & HSCROLLER_NEVER) ? 0 : hBar;
    FXint sv = (style & VSCROLLER_NEVER) ? 0 : vBar;
    FXScrollAreaSizes s = in;
    if (!(style & (HSCROLLER_ALWAYS | VSCROLLER_ALWAYS)) && s.contentWidth <= s.viewportWidth &&
        s.contentHeight <= s.viewportHeight)
        sh = sv = 0;
    auto dropHorizontal = [&] {
        if (!(style & HSCROLLER_ALWAYS) && s.contentWidth <= s.viewportWidth - sv) sh = 0;
    };
    dropHorizontal();
    // One bar can force the other: content of 120x90 in a 100x100 viewport with bars 15 thick
    // keeps the horizontal bar, and 90 > 85 then keeps the vertical one.
    if (!(style & VSCROLLER_ALWAYS) && s.contentHeight <= s.viewportHeight - sh) sv = 0;
    // Dropping the vertical bar may leave room enough for the content's width.
    dropHorizontal();
    s.viewportHeight -= sh;
    s.viewportWidth -= sv;
    if ((style & HSCROLLING_OFF) == HSCROLLING_OFF) s.contentWidth = s.viewportWidth;
    if ((style & VSCROLLING_OFF) == VSCROLLING_OFF) s.contentHeight = s.viewportHeight;
    s.contentWidth = std::max(s.contentWidth, s.viewportWidth);
    s.contentHeight = std::max<FXlong>(s.contentHeight, s.viewportHeight);
    return {sh, sv, s};
}

FXint fxAutoScrollStep(FXint coord, FXint viewport, bool insideOnly) {
    FXint d = 0;
    if (coord <= 9) d = 10 - coord;
    else if (coord >= viewport - 10) d = viewport - 10 - coord;
    if (insideOnly && d != 0) {
        // Indexed by the distance, capped at 10: coord 3 gives 7 * 7 = 49, coord 0 gives 10 * 32 =
        // 320.
        static constexpr FXint kFactor[] = {1, 1, 1, 2, 3, 4, 6, 7, 8, 16, 32};
        FXint a = std::min(std::abs(d), 10);
        d *= kFactor[a];
    }
    return d;
}
