// The image theme's borders of the entry controls: a flat outline in the theme's entry colour
// instead of the bevelled frame.
#include "toolkit/FXDC.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXThemeXP.h"

namespace {

constexpr FXColor entry_outline = 0xFFB99D7F;

} // namespace

FXbool FXThemeXP::drawTextFieldBorder(FXDC& dc, const FXRectangle& r, FXTextField*) {
    dc.setForeground(entry_outline);
    dc.drawRectangle(r.x, r.y, r.w - 1, r.h - 1);
    return TRUE;
}

FXbool FXThemeXP::drawComboBorder(FXDC& dc, FXPacker* frame) {
    const FXint W = frame->getWidth(), H = frame->getHeight();
    const FXbool enabled = frame->isEnabled();
    dc.setForeground(enabled ? entry_outline : frame->getShadowColor());
    dc.drawRectangle(0, 0, W - 1, H - 1);
    dc.setForeground(enabled ? frame->getBackColor() : frame->getBaseColor());
    dc.fillRectangle(1, 1, W - 3, H - 3);
    return TRUE;
}
