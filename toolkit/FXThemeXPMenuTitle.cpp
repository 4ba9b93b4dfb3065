// The image theme's menu titles: a light blue box with a darker blue outline while the title is
// active, the caption drawn over it.
#include "toolkit/FXDC.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXMenuTitle.h"
#include "toolkit/FXThemeXP.h"

namespace {

constexpr FXColor ACTIVE_FILL = 0xFFEED2C1;
constexpr FXColor ACTIVE_OUTLINE = 0xFFC56A31;

} // namespace

FXbool FXThemeXP::drawMenuTitle(FXDC& dc, FXMenuTitle* title, const FXRectangle&) {
    const FXint w = title->getWidth(), h = title->getHeight();
    FXIcon* icon = title->getIcon();
    // A 16 high icon in a title 20 high starts at row 2.
    const FXint iy = icon ? (h - icon->getHeight()) / 2 : 0;
    const FXint x = title->captionX(), y = title->captionBaseline();
    if (title->isEnabled()) {
        if (title->isActive()) {
            dc.setForeground(ACTIVE_FILL);
            // The fill leaves a one pixel rim for the outline. drawRectangle covers one pixel more
            // than the width and height it is given, hence w - 1 and h - 1 below: a title 50 wide
            // is outlined at columns 0 and 49 and filled from 1 to 48.
            dc.fillRectangle(1, 1, w - 2, h - 2);
            dc.setForeground(ACTIVE_OUTLINE);
            dc.drawRectangle(0, 0, w - 1, h - 1);
        } else {
            dc.setForeground(title->getBackColor());
            dc.fillRectangle(0, 0, w, h);
        }
        if (icon) dc.drawIcon(icon, 6, iy);
        dc.setForeground(title->isActive() ? title->getSelTextColor() : title->getTextColor());
        title->drawCaption(dc, x, y);
    } else {
        dc.setForeground(title->getBackColor());
        dc.fillRectangle(0, 0, w, h);
        if (icon) dc.drawIconSunken(icon, 6, iy);
        dc.setForeground(title->getShadowColor());
        // The shadow copy goes first, one pixel right and down, so that the light copy drawn after
        // it stays on top.
        title->drawCaption(dc, x + 1, y + 1);
        dc.setForeground(ACTIVE_FILL);
        title->drawCaption(dc, x, y);
    }
    return TRUE;
}
