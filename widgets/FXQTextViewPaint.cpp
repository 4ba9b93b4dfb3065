// FXQTextView's painting: the laid-out lines run by run, with their fonts, colours, backgrounds
// and underlines.
#include "widgets/FXQTextView.h"

#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"

#include <algorithm>

namespace {

// State of the line being painted. Everything left of lastX on that line is done, so a gap is
// whatever lies between lastX and the next piece.
struct LinePainter {
    FXDCWindow& dc;
    FXint y;
    FXint h;
    FXint asc;
    bool opaque;
    FXint lastX = 0;

    void fill(FXColor color, FXint x, FXint w) {
        if (!opaque || w <= 0) return;
        dc.setForeground(color);
        dc.fillRectangle(x, y, w, h);
    }
};

}  // namespace

void FXQTextView::paint(FXDCWindow& dc, const FXRectangle& r) {
    // At least 1, because the first visible line is found by dividing by it.
    const FXint h = lineHeight() > 0 ? lineHeight() : 1;
    const FXint asc = font ? font->getFontAscent() : 1;
    const FXint y0 = posY + marginTop;
    const bool windowless = isWindowless();
    const TextAttr& base = attributes.empty() ? style : attributes.begin()->second;
    if (!windowless && r.y <= y0) {
        dc.setForeground(backgroundOf(base));
        dc.fillRectangle(0, 0, width, y0);
    }
    FXint y = y0;
    // Index of the first line the rectangle touches: with y0 = 4, h = 16 and r.y = 40 it is 36 /
    // 16 = 2, painted from y = 36. A rectangle starting above the text gives 0.
    const FXint top = std::max(0, (r.y - y0) / h);
    if (font && !lines.empty() && size_t(top) < lines.size()) {
        // Windowless views draw over their parent's background; the others paint every pixel of
        // their lines, gaps included.
        LinePainter painter{dc, y0 + top * h, h, asc, !windowless};
        for (size_t l = size_t(top); l < lines.size() && painter.y < r.y + r.h; ++l) {
            // Declared outside the segment loop because the last piece's run also colours the rest
            // of the line.
            const TextAttr* run = &runAt(segments[size_t(lines[l].first)].start);
            painter.lastX = 0;
            for (FXint k = lines[l].first; k <= lines[l].last; ++k) {
                const TextSegment& s = segments[size_t(k)];
                FXint x = posX + s.x;
                const FXint segRight = posX + s.x + s.width;
                // Last run starting at or before the segment. The step back is valid because
                // setText always enters a run at position 0.
                auto it = attributes.upper_bound(s.start);
                --it;
                for (FXint from = s.start;;) {
                    run = &it->second;
                    auto next = std::next(it);
                    const FXint to = (next != attributes.end() && next->first < s.end) ? next->first : s.end;
                    FXFont* f = fontOf(*run);
                    const FXint w = measure(from, to, *run);
                    // Gaps come from margins, indents, tabs and justification. An underlined run
                    // carries its line across the gap from the previous segment, but not across
                    // the left margin, where lastX is still 0.
                    if (painter.lastX != x) {
                        painter.fill(backgroundOf(*run), painter.lastX, x - painter.lastX);
                        if (painter.lastX != 0 && (run->flags & TEXTATTR_UNDERLINE)) {
                            dc.setForeground(foregroundOf(*run));
                            dc.drawLine(painter.lastX, painter.y + asc + 1, x, painter.y + asc + 1);
                        }
                    }
                    if (to > from) {
                        dc.setTextFont(f);
                        dc.setForeground(foregroundOf(*run));
                        dc.setBackground(backgroundOf(*run));
                        if (painter.opaque)
                            dc.drawImageText(x, painter.y + asc, text.getBuffer() + from, FXuint(to - from));
                        else
                            dc.drawText(x, painter.y + asc, text.getBuffer() + from, FXuint(to - from));
                        if (run->flags & TEXTATTR_UNDERLINE) {
                            // The layout takes the trailing blank off a wrapped segment's width,
                            // so the measured text can pass segRight. With x = 10, a word of 40
                            // and a blank of 5, the underline stops at pixel 49.
                            const FXint end = std::min(x + w, segRight);
                            if (end > x) dc.drawLine(x, painter.y + asc + 1, end - 1, painter.y + asc + 1);
                        }
                    }
                    x += w;
                    painter.lastX = x;
                    if (to >= s.end) break;
                    from = to;
                    it = next;
                }
                // Not x, which may include that hanging blank; the fill to the window's right edge
                // starts here.
                painter.lastX = segRight;
            }
            painter.fill(backgroundOf(*run), painter.lastX, width - painter.lastX);
            painter.y += h;
        }
        y = painter.y;
    }
    if (!windowless) {
        // Starts at r.y when the rectangle lies wholly below the last line.
        const FXint below = std::max(y, FXint(r.y));
        const FXint bottom = std::min(height, FXint(r.y + r.h));
        if (bottom > below) {
            dc.setForeground(backColor);
            dc.fillRectangle(r.x, below, r.w, bottom - below);
        }
    }
}
