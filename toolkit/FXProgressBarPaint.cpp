// The progress bar's classic painting: horizontal and vertical bars with the percentage in two
// colours split at the fill's edge, and the dial.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/FXTheme.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// "%d%%" as UTF-16 units.
std::u16string percent_text(FXint percent) {
    // Large enough for any 32-bit value with its sign, the percent sign and the terminator, 13
    // bytes at most.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d%%", percent);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// Draws the text clipped to the rectangle (inside the exposed area), then puts the clip back.
void draw_clipped(FXDCWindow& dc, const FXRectangle& exposed, FXRectangle clip, FXint x, FXint y,
                  const std::u16string& text) {
    clip.intersect(exposed);
    if (clip.w > 0 && clip.h > 0) {
        dc.setClipRectangle(clip);
        dc.drawText(x, y, reinterpret_cast<const UChar*>(text.data()), FXuint(text.size()));
    }
    // Runs even when nothing was drawn, so the next piece of text starts from the full exposed
    // area and not from this narrower clip.
    dc.setClipRectangle(exposed);
}

} // namespace

void FXProgressBar::paint(FXDCWindow& dc, const FXRectangle&) {
    FXTheme* theme = getApp()->getTheme();
    // A theme that returns true has painted the whole bar, frame included. Otherwise the classic
    // drawing follows, and the dial flag is tested first, so it wins over the vertical one.
    if (theme && theme->drawProgressBar(dc, this)) return;
    drawFrame(dc, 0, 0, width, height);
    if (options & PROGRESSBAR_DIAL)
        drawDial(dc);
    else if (options & PROGRESSBAR_VERTICAL)
        drawVertical(dc);
    else
        drawHorizontal(dc);
}

void FXProgressBar::drawHorizontal(FXDCWindow& dc) {
    const FXint b = border, L = width - 2 * b;
    // The upper bound is raised to 0 because a bar narrower than its borders has a negative L, and
    // std::clamp requires its bounds in order.
    const FXint fill = FXint(std::clamp<FXlong>(filledLength(L), 0, std::max(L, 0)));
    if (fill > 0) {
        dc.setForeground(barColor);
        dc.fillRectangle(b, b, fill, height - 2 * b);
    }
    // The two fills meet at the edge without overlapping. With width 104, border 2 and 30 percent,
    // the bar covers x from 2 up to 32 and the background from 32 up to 102.
    if (fill < L) {
        dc.setForeground(barBGColor);
        dc.fillRectangle(b + fill, b, L - fill, height - 2 * b);
    }
    if (!(options & PROGRESSBAR_PERCENTAGE) || !font) return;
    const std::u16string text = percent_text(percentage());
    // The percent sign is left out of the measurement, so the digits are centred and the sign
    // hangs to their right.
    const FXint tw = font->getTextWidth(reinterpret_cast<const UChar*>(text.data()), FXuint(text.size() - 1));
    const FXint x = (width - tw) / 2;
    const FXint y = (height - font->getFontHeight()) / 2 + font->getFontAscent();
    // Saved before drawing because draw_clipped replaces the clip, and has to narrow it from and
    // restore it to this area.
    const FXRectangle exposed = dc.getRecordedClip();
    dc.setTextFont(font);
    const FXint edge = b + fill;
    // When the fill's edge runs through the digits, the same text is drawn twice at one position,
    // each time clipped to one side, so the colour changes in mid-glyph. With width 104, border 2,
    // half filled and digits 20 wide, x is 42 and the edge 52, so the text is split.
    if (x < edge && edge < x + tw) {
        dc.setForeground(textAltColor);
        draw_clipped(dc, exposed, FXRectangle{FXshort(b), FXshort(b), FXshort(fill), FXshort(height)}, x, y, text);
        dc.setForeground(textNumColor);
        draw_clipped(dc, exposed, FXRectangle{FXshort(edge), FXshort(b), FXshort(L - fill), FXshort(height)}, x, y,
                     text);
    } else {
        dc.setForeground(x < edge ? textAltColor : textNumColor);
        dc.drawText(x, y, reinterpret_cast<const UChar*>(text.data()), FXuint(text.size()));
    }
}

void FXProgressBar::drawVertical(FXDCWindow& dc) {
    const FXint b = border, L = height - 2 * b;
    const FXint fill = FXint(std::clamp<FXlong>(filledLength(L), 0, std::max(L, 0)));
    if (fill > 0) {
        dc.setForeground(barColor);
        // The bar grows upward from the bottom border: height 104, border 2 and a fill of 30 cover
        // y from 72 up to 102, and the background takes the part above.
        dc.fillRectangle(b, height - b - fill, width - 2 * b, fill);
    }
    if (fill < L) {
        dc.setForeground(barBGColor);
        dc.fillRectangle(b, b, width - 2 * b, L - fill);
    }
    if (!(options & PROGRESSBAR_PERCENTAGE) || !font) return;
    const std::u16string text = percent_text(percentage());
    const FXint tw = font->getTextWidth(reinterpret_cast<const UChar*>(text.data()), FXuint(text.size()));
    const FXint x = (width - tw) / 2;
    const FXint y = (height - font->getFontHeight()) / 2 + font->getFontAscent();
    const FXint edge = height - b - fill;
    const FXRectangle exposed = dc.getRecordedClip();
    dc.setTextFont(font);
    // `y` is the baseline, so the text is taken to reach from one font height above it down to it.
    // With height 104, font height 12 and ascent 10, y is 56, and an edge at 52 lies between 44
    // and 56, so the text is split.
    if (y >= edge && edge >= y - font->getFontHeight()) {
        dc.setForeground(textAltColor);
        draw_clipped(dc, exposed, FXRectangle{FXshort(b), FXshort(edge), FXshort(width - 2 * b), FXshort(fill)}, x, y,
                     text);
        dc.setForeground(textNumColor);
        draw_clipped(dc, exposed, FXRectangle{FXshort(b), FXshort(b), FXshort(width - 2 * b), FXshort(L - fill)}, x,
                     y, text);
    } else {
        // A baseline below the edge now means that the whole text lies on the filled part.
        dc.setForeground(y >= edge ? textAltColor : textNumColor);
        dc.drawText(x, y, reinterpret_cast<const UChar*>(text.data()), FXuint(text.size()));
    }
}

void FXProgressBar::drawDial(FXDCWindow& dc) {
    const FXint b = border;
    const FXint W = width - 2 * b - padleft - padright, H = height - 2 * b - padtop - padbottom;
    // The circle fits the shorter side of the padded area and is centred along the longer one: a
    // space of 61 by 81 gives a diameter of 60, moved down by 10.
    const FXint d = std::min(W, H) - 1;
    const FXint cx = padleft + b + (W - d) / 2, cy = padtop + b + (H - d) / 2;
    dc.setForeground(baseColor);
    dc.fillRectangle(b, b, width - 2 * b, height - 2 * b);
    // Tested after the background fill, so a dial too small for a circle still has its inside
    // painted.
    if (d < 1) return;
    // Angles count in 64ths of a degree, counter-clockwise from three o'clock, so 23040 is a full
    // turn and 5760 the top. At 25 percent the bar sweeps -5760 from the top, clockwise to three
    // o'clock, and the background sweeps the other 17280 the opposite way.
    const FXint a = FXint(filledLength(23040));
    if (a != 23040) {
        dc.setForeground(barBGColor);
        dc.fillArc(cx, cy, d, d, 5760, 23040 - a);
    }
    if (a != 0) {
        dc.setForeground(barColor);
        dc.fillArc(cx, cy, d, d, 5760, -a);
    }
    dc.setForeground(borderColor);
    // The first four arcs are shifted one pixel inward to form the inner rim; the two half circles
    // after them draw the outer one. Dark at the upper left and light at the lower right make the
    // dial look sunken.
    dc.drawArc(cx + 1, cy, d, d, 5760, 2880);
    dc.drawArc(cx, cy + 1, d, d, 8640, 2880);
    dc.setForeground(baseColor);
    dc.drawArc(cx - 1, cy, d, d, 17280, 2880);
    dc.drawArc(cx, cy - 1, d, d, 20160, 2880);
    dc.setForeground(shadowColor);
    dc.drawArc(cx, cy, d, d, 2880, 11520);
    dc.setForeground(hiliteColor);
    dc.drawArc(cx, cy, d, d, 14400, 11520);
    if (!(options & PROGRESSBAR_PERCENTAGE) || !font) return;
    static const UChar hundred[] = {'1', '0', '0', '%'};
    // Tests the longest text and not the current one, so the number does not vanish as the
    // progress grows. A diameter of 60 allows a width of 41 and a font height of 30.
    if (font->getTextWidth(hundred, 4) > d * 11 / 16 || font->getFontHeight() > d / 2) return;
    const std::u16string text = percent_text(percentage());
    const FXint tw = font->getTextWidth(reinterpret_cast<const UChar*>(text.data()), FXuint(text.size() - 1));
    dc.setTextFont(font);
    dc.setForeground(FXRGBA(255, 255, 255, 255));
    // Combining white by XOR inverts the pixels below, so one drawing contrasts with both the
    // filled and the empty part without any splitting. The text colours are not used here, and the
    // plain function has to be set again afterwards, or later drawing through this dc would be
    // inverted as well.
    dc.setFunction(BLT_SRC_XOR_DST);
    dc.drawText(cx + d / 2 - tw / 2, cy + d / 2 + font->getFontAscent() + 5,
                reinterpret_cast<const UChar*>(text.data()), FXuint(text.size()));
    dc.setFunction(BLT_SRC);
}
