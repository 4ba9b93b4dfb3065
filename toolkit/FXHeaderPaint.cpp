// The header's classic look: each caption raised (sunken while its button is held), the room
// after the last one an empty raised caption.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXHeader.h"
#include "toolkit/FXTheme.h"

void FXHeader::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = getApp()->getTheme();
    if (theme && theme->drawHeaderItem(dc, this)) return;
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    const FXbool vertical = (options & HEADER_VERTICAL) != 0;
    const FXbool thick = (options & FRAME_THICK) != 0;
    // The caption at [pos, pos + span) along the header, over its whole thickness.
    auto frame = [&](FXint pos, FXint span, FXbool sunken) {
        const FXint x = vertical ? 0 : pos, y = vertical ? pos : 0;
        const FXint w = vertical ? width : span, h = vertical ? span : height;
        if (sunken) {
            if (thick)
                drawDoubleSunkenRectangle(dc, x, y, w, h);
            else
                drawSunkenRectangle(dc, x, y, w, h);
        } else {
            if (thick)
                drawDoubleRaisedRectangle(dc, x, y, w, h);
            else
                drawRaisedRectangle(dc, x, y, w, h);
        }
    };
    const FXint first = vertical ? r.y : r.x;
    const FXint last = first + (vertical ? r.h : r.w);
    FXint pos = 0;
    for (FXint i = 0; i < getNumItems(); ++i) {
        if (!isItemShown(i)) continue;
        const FXint span = spanOf(i);
        if (pos < last && first < pos + span) {
            if (vertical)
                items[size_t(i)]->draw(this, dc, 0, pos, width, span);
            else
                items[size_t(i)]->draw(this, dc, pos, 0, span, height);
            frame(pos, span, isItemPressed(i));
        }
        pos += span;
    }
    const FXint length = vertical ? height : width;
    if (pos < length) frame(pos, length - pos, FALSE);
}
