// Painting of check and radio buttons: the theme's look when it has one, else the classic box
// drawn from one-pixel bars, the text and the frame.
#include "toolkit/FXApp.h"
#include "toolkit/FXBoxButton.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXTheme.h"

namespace {
FXRectangle rect(FXint x, FXint y, FXint w, FXint h) {
    return FXRectangle(x, y, w, h);
}
} // namespace

void FXBoxButton::paintBox(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = getApp()->getTheme();
    // A nonzero answer ends the painting: nothing below, text and frame included, is drawn over
    // the theme's work.
    if (theme && theme->drawCheckBox(dc, this, isCheckBox(), check)) return;
    // A windowless radio button is not filled, so what is already behind it stays visible around
    // the round box.
    if (isCheckBox() || !isWindowless()) {
        dc.setForeground(backColor);
        dc.fillRectangle(r.x, r.y, r.w, r.h);
    }
    if (isCheckBox())
        drawCheckBox(dc);
    else
        drawRadioBox(dc);
    const FXint bx = iconRect.x, by = iconRect.y;
    if (!label.isEmpty()) {
        dc.setTextFont(font);
        const FXRectangle& t = textRect;
        if (isEnabled()) {
            dc.setForeground(textColor);
            drawLabel(dc, r, label, hotoff, t.x, t.y, t.w, t.h, TRUE);
            if (hasFocus()) drawFocusRectangle(dc, t.x - 1, t.y - 1, t.w + 2, t.h + 2);
        } else {
            // Disabled text looks engraved: a light copy one pixel right and down, then the dark
            // copy over it. In the other order the light copy would cut into the dark letters.
            dc.setForeground(hiliteColor);
            drawLabel(dc, r, label, hotoff, t.x + 1, t.y + 1, t.w, t.h, TRUE);
            dc.setForeground(shadowColor);
            drawLabel(dc, r, label, hotoff, t.x, t.y, t.w, t.h, TRUE);
        }
    } else if (isCheckBox() && isEnabled() && hasFocus()) {
        // The focus is otherwise marked around the text. A check box without text is marked two
        // pixels outside its box instead; a radio box without text gets no mark.
        drawFocusRectangle(dc, bx - 2, by - 2, iconRect.w + 4, iconRect.h + 4);
    }
    drawFrame(dc, 0, 0, width, height);
}

void FXBoxButton::drawCheckBox(FXDCWindow& dc) {
    const FXint bx = iconRect.x, by = iconRect.y;
    dc.setForeground(shadowColor);
    // The box is 13 pixels square: two dark edges at the top and left and two light ones at the
    // bottom and right leave offsets 2 to 10, 9 x 9 pixels, for the inside.
    dc.fillRectangle(bx, by, 12, 1);
    dc.fillRectangle(bx, by, 1, 12);
    dc.setForeground(borderColor);
    dc.fillRectangle(bx + 1, by + 1, 10, 1);
    dc.fillRectangle(bx + 1, by + 1, 1, 10);
    dc.setForeground(hiliteColor);
    dc.fillRectangle(bx, by + 12, 13, 1);
    dc.fillRectangle(bx + 12, by, 1, 13);
    dc.setForeground(baseColor);
    dc.fillRectangle(bx + 1, by + 11, 11, 1);
    dc.fillRectangle(bx + 11, by + 1, 1, 11);
    dc.setForeground(isEnabled() && check != 2 ? boxColor : baseColor);
    dc.fillRectangle(bx + 2, by + 2, 9, 9);
    if (check == 0) return;
    // Each row is x1, y1, x2, y2 from the box's corner. Three strokes down and three up, each one
    // pixel below the last, make a thick tick. With the box at 10, 20 the first runs from 13, 25
    // to 15, 27.
    static const FXshort mark[6][4] = {{3, 5, 5, 7}, {3, 6, 5, 8}, {3, 7, 5, 9},
                                       {5, 7, 9, 3}, {5, 8, 9, 4}, {5, 9, 9, 5}};
    FXSegment segments[6];
    for (int i = 0; i < 6; ++i)
        segments[i] = FXSegment{fxclamp16(bx + mark[i][0]), fxclamp16(by + mark[i][1]), fxclamp16(bx + mark[i][2]),
                                fxclamp16(by + mark[i][3])};
    // The value 2 gets the same tick, told from 1 by shadowColor here and the baseColor inside.
    dc.setForeground(isEnabled() && check == 1 ? textColor : shadowColor);
    dc.drawLineSegments(segments, 6);
}

void FXBoxButton::drawRadioBox(FXDCWindow& dc) {
    const FXint bx = iconRect.x, by = iconRect.y;
    struct Run {
        FXint x, y, w, h;
    };
    auto fill = [&](FXColor colour, std::initializer_list<Run> runs) {
        // Room for six runs; a longer list would write past the end.
        FXRectangle rects[6];
        FXuint n = 0;
        for (const Run& run : runs) rects[n++] = rect(bx + run.x, by + run.y, run.w, run.h);
        dc.setForeground(colour);
        dc.fillRectangles(rects, n);
    };
    fill(isEnabled() ? boxColor : baseColor, {{4, 2, 4, 1}, {3, 3, 6, 1}, {2, 4, 8, 4}, {3, 8, 6, 1}, {4, 9, 4, 1}});
    fill(shadowColor, {{4, 0, 4, 1}, {2, 1, 2, 1}, {8, 1, 2, 1}, {1, 2, 1, 2}, {0, 4, 1, 4}, {1, 8, 1, 2}});
    fill(borderColor, {{4, 1, 4, 1}, {2, 2, 2, 1}, {8, 2, 2, 1}, {2, 3, 1, 1}, {1, 4, 1, 4}, {2, 8, 1, 2}});
    fill(hiliteColor, {{10, 2, 1, 2}, {11, 4, 1, 4}, {10, 8, 1, 2}, {8, 10, 2, 1}, {2, 10, 2, 1}, {4, 11, 4, 1}});
    fill(baseColor, {{9, 3, 1, 1}, {10, 4, 1, 4}, {9, 8, 1, 1}, {8, 9, 2, 1}, {3, 9, 2, 1}, {4, 10, 4, 1}});
    // Any value but 0 draws the dot, so 2 looks like 1 here. Rows 2, 4, 4 and 2 pixels wide make
    // it round.
    if (check != 0) fill(isEnabled() ? textColor : shadowColor, {{5, 4, 2, 1}, {4, 5, 4, 2}, {5, 7, 2, 1}});
}
