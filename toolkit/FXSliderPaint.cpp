// The slider's classic look: its frame, a sunken slot (or sunken bar) across the content, the head
// over it, and on horizontal slot-style sliders the rows of tick marks. The image theme draws what
// it can itself and uses the head, slot and tick drawing here for the rest.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXTheme.h"

#include <algorithm>

namespace {
// Thickness of one row of tick marks. contentRect takes it off the content and the tick drawing
// fills it, so both sides must use this one number or the marks would run into the head.
constexpr FXint TICK_ROW = 4;
}

// Tick rows are taken off across the travel: from the height when horizontal, from the width when
// vertical. With height 30, border 2, no paddings and both rows, y is 2 + 4 = 6 and h is 30 - 4 -
// 8 = 18, which leaves rows 2 to 5 and 24 to 27 for the marks.
FXRectangle FXSlider::contentRect() const {
    FXint x0 = padleft + border, y0 = padtop + border;
    FXint cw = width - 2 * border - padleft - padright, ch = height - 2 * border - padtop - padbottom;
    FXint& start = vertical() ? x0 : y0;
    FXint& extent = vertical() ? cw : ch;
    if (options & SLIDER_TICKS_BEFORE) {
        start += TICK_ROW;
        extent -= TICK_ROW;
    }
    if (options & SLIDER_TICKS_AFTER) extent -= TICK_ROW;
    return FXRectangle(x0, y0, cw, ch);
}

void FXSlider::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = getApp()->getTheme();
    // A theme that returns true has done the whole job, frame included; otherwise the classic
    // drawing follows from the start.
    if (theme && theme->drawSlider(dc, r, this)) return;
    drawFrame(dc, 0, 0, width, height);
    const FXRectangle content = contentRect();
    drawSlotAndHead(dc, content);
    // The marks must come after drawSlotAndHead, whose background fill also covers the tick rows.
    if (!vertical() && !(options & SLIDER_HEAD_INSIDE)) drawTickRows(dc, content);
}

void FXSlider::drawTickRows(FXDC& dc, const FXRectangle& content) {
    if (options & SLIDER_TICKS_BEFORE) drawHorzTicks(dc, content.x, padtop + border, content.w, TICK_ROW);
    if (options & SLIDER_TICKS_AFTER) drawHorzTicks(dc, content.x, content.y + content.h, content.w, TICK_ROW);
}

void FXSlider::drawSlotAndHead(FXDC& dc, const FXRectangle& content) {
    const FXint x0 = content.x, y0 = content.y, cw = content.w, ch = content.h;
    // Everything inside the border that the slot (or bar) and head leave shows the back colour.
    dc.setForeground(backColor);
    dc.fillRectangle(border, border, width - 2 * border, height - 2 * border);
    if (options & SLIDER_HEAD_INSIDE) {
        drawDoubleSunkenRectangle(dc, x0, y0, cw, ch);
        dc.setFillStyle(FILL_OPAQUESTIPPLED);
        dc.setStipple(STIPPLE_GRAY, 0, 0);
        dc.setForeground(slotColor);
        dc.setBackground(baseColor);
        dc.fillRectangle(x0 + 2, y0 + 2, cw - 4, ch - 4);
        // Back to solid before the head is drawn, since its fillRectangle would otherwise come out
        // stippled as well.
        dc.setFillStyle(FILL_SOLID);
        // A disabled slider shows its bar without a head; the slot style below does the same.
        if (!isEnabled()) return;
        if (vertical())
            drawSliderHead(dc, x0 + 2, headPos, cw - 4, headSize);
        else
            drawSliderHead(dc, headPos, y0 + 2, headSize, ch - 4);
        return;
    }
    // A pointed head gives half its size to the point, and the slot is centred in what remains.
    // With extent 20, slot 5 and head 11, half is 5: the slot starts at 10 for a head pointing up,
    // at 5 for one pointing down and at 7 for a plain one.
    const FXint half = headSize / 2;
    const FXint c0 = vertical() ? x0 : y0, extent = vertical() ? cw : ch;
    FXint s;
    if (options & SLIDER_HEAD_UP)
        s = c0 + half + (extent - slotSize - half) / 2;
    else if (options & SLIDER_HEAD_DOWN)
        s = c0 + (extent - slotSize - half) / 2;
    else
        s = c0 + (extent - slotSize) / 2;
    const FXRectangle slot = vertical() ? FXRectangle(s, y0, slotSize, ch) : FXRectangle(x0, s, cw, slotSize);
    drawDoubleSunkenRectangle(dc, slot.x, slot.y, slot.w, slot.h);
    dc.setForeground(slotColor);
    dc.fillRectangle(slot.x + 2, slot.y + 2, slot.w - 4, slot.h - 4);
    if (!isEnabled()) return;
    if (vertical())
        drawSliderHead(dc, x0, headPos, cw, headSize);
    else
        drawSliderHead(dc, headPos, y0, headSize, ch);
}

// Only y is used: the marks take their places from the same mapping as the head, and their height
// is TICK_ROW.
void FXSlider::drawHorzTicks(FXDC& dc, FXint, FXint y, FXint, FXint) {
    if (rangeMin == rangeMax) return;
    const FXlong step = delta ? delta : incr;
    // A step of nothing would never end; it has no marks to show.
    if (step <= 0) return;
    dc.setForeground(FXRGBA(0, 0, 0, 255));
    // Taken in 64 bits, as the distance between the ends of a full integer range does not fit in
    // FXint.
    const FXlong range = FXlong(rangeMax) - rangeMin;
    const FXint travel = headTravel();
    // More marks than pixels along the travel mark every pixel of it.
    if (travel >= 0 && range / step > travel) {
        // One solid bar replaces the single marks: a range of 1000 with step 1 over a travel of
        // 100 gives a bar 101 pixels wide instead of 1001 small fills.
        dc.fillRectangle(headLow(), y, travel + 1, TICK_ROW);
        return;
    }
    // The 64-bit counter can step past the largest FXint and so end the loop. The last mark may
    // fall short of the maximum: 0 to 10 by 3 marks 0, 3, 6 and 9.
    for (FXlong v = rangeMin; v <= rangeMax; v += step)
        dc.fillRectangle(headPosOf(FXint(v)), y, 1, TICK_ROW);
}

void FXSlider::drawSliderHead(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    dc.setForeground(backColor);
    dc.fillRectangle(x, y, w, h);
    // Half the head along its travel, which places the grip line and also sets how deep the point
    // is.
    const FXint m = vertical() ? h / 2 : w / 2;
    const FXbool up = (options & SLIDER_HEAD_UP) != 0, down = (options & SLIDER_HEAD_DOWN) != 0;
    // Inside a bar the head is a plain box even if a pointed style is set too.
    if ((options & SLIDER_HEAD_INSIDE) || (!up && !down)) {
        drawDoubleRaisedRectangle(dc, x, y, w, h);
        if (!(options & SLIDER_HEAD_INSIDE)) return;
        // A grip line through the middle of the head.
        if (vertical()) {
            dc.setForeground(shadowColor);
            dc.drawLine(x + 1, y + m - 1, x + w - 2, y + m - 1);
            dc.setForeground(hiliteColor);
            dc.drawLine(x + 1, y + m, x + w - 2, y + m);
        } else {
            dc.setForeground(shadowColor);
            dc.drawLine(x + m - 1, y + 1, x + m - 1, y + h - 2);
            dc.setForeground(hiliteColor);
            dc.drawLine(x + m, y + 1, x + m, y + h - 1);
        }
        return;
    }
    auto line = [&](FXint x1, FXint y1, FXint x2, FXint y2) { dc.drawLine(x1, y1, x2, y2); };
    // Last column and row of the head, both inclusive. With w = 11, m is 5 and r - m equals x + m,
    // so the two slopes meet in one pixel at the tip.
    const FXint r = x + w - 1, b = y + h - 1;
    if (!vertical() && up) {
        dc.setForeground(hiliteColor);
        line(x, y + m, x + m, y);
        line(x, y + m, x, b);
        dc.setForeground(shadowColor);
        line(r, y + m + 1, r - m, y + 1);
        line(r - 1, y + m + 1, r - 1, b - 1);
        line(x + 1, b - 1, r - 1, b - 1);
        // The border lines come last, so they win over highlight and shadow where the lines share
        // pixels.
        dc.setForeground(borderColor);
        line(r, y + m, r - m, y);
        line(r, y + m, r, b);
        line(x, b, r, b);
    } else if (!vertical()) {
        dc.setForeground(hiliteColor);
        line(x, y, r, y);
        line(x, y + 1, x, b - m);
        line(x, b - m, x + m, b);
        dc.setForeground(shadowColor);
        line(r - 1, y + 1, r - 1, b - m - 1);
        line(r, b - m - 1, r - m, b - 1);
        dc.setForeground(borderColor);
        line(r, y, r, b - m);
        line(r, b - m, r - m, b);
    } else if (up) {
        // When vertical, up means a point to the left: the tip is at x, halfway down the head.
        dc.setForeground(hiliteColor);
        line(x + m, y, r, y);
        line(x, y + m, x + m, y);
        dc.setForeground(shadowColor);
        line(x + 1, b - m, x + m + 1, b);
        line(x + m, b - 1, r - 1, b - 1);
        line(r - 1, y + 1, r - 1, b - 1);
        dc.setForeground(borderColor);
        line(x, b - m, x + m, b);
        line(r, y, r, b);
        line(x + m, b, r, b);
    } else {
        dc.setForeground(hiliteColor);
        line(x, y, r - m - 1, y);
        line(x, y + 1, x, b);
        line(r - m, y, r, y + m);
        dc.setForeground(shadowColor);
        line(r - m - 1, b, r - 1, b - m);
        line(x + 1, b - 1, r - m - 1, b - 1);
        dc.setForeground(borderColor);
        line(r - m, b, r, b - m);
        line(x, b, r - m - 1, b);
    }
}
