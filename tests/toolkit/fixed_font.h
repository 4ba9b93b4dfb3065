// A font of fixed metrics for layout tests without a display: 6 pixels a unit, 10 high, ascent 8.
#pragma once

#include "toolkit/FXFont.h"

class FixedFont : public FXFont {
public:
    explicit FixedFont(FXApp* a) : FXFont(a, FXWString(u"fixed")) {}
    FXint getFontHeight() const override { return 10; }
    FXint getFontAscent() const override { return 8; }
    FXint getTextWidth(const UChar*, FXuint n) const override { return FXint(6 * n); }
};
