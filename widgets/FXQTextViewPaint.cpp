// FXQTextView's painting: the laid-out lines run by run, with their fonts, colours, backgrounds
// and underlines.
#include "widgets/FXQTextView.h"

#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXImage.h"

#include <algorithm>
#include <memory>

void FXQTextView::paintLine(FXDCWindow& dc, size_t line, FXint y, FXbool opaque) const {
    const FXint h = lineHeight();
    const FXint asc = font->getFontAscent();
    const FXint underline = y + asc + 1;
    auto fill = [&](FXColor color, FXint x, FXint w) {
        if (!opaque || w <= 0) return;
        dc.setForeground(color);
        dc.fillRectangle(x, y, w, h);
    };
    const TextAttr* run = &runAt(segments[size_t(lines[line].first)].start);
    FXint lastX = 0;
    for (FXint k = lines[line].first; k <= lines[line].last; ++k) {
        const TextSegment& s = segments[size_t(k)];
        FXint x = posX + s.x;
        const FXint right = posX + s.x + s.width;
        auto it = std::prev(attributes.upper_bound(s.start));
        // Piece by piece, each in its run's font and colours.
        for (FXint from = s.start;;) {
            run = &it->second;
            auto next = std::next(it);
            const FXint to = (next != attributes.end() && next->first < s.end) ? next->first : s.end;
            const FXint w = measure(from, to, *run);
            if (lastX != x) {
                fill(backgroundOf(*run), lastX, x - lastX);
                // An underline (a link over several segments) goes on over the gap.
                if (lastX != 0 && (run->flags & TEXTATTR_UNDERLINE)) {
                    dc.setForeground(foregroundOf(*run));
                    dc.drawLine(lastX, underline, x, underline);
                }
            }
            if (to > from) {
                dc.setTextFont(fontOf(*run));
                dc.setForeground(foregroundOf(*run));
                dc.setBackground(backgroundOf(*run));
                if (opaque)
                    dc.drawImageText(x, y + asc, text.getBuffer() + from, FXuint(to - from));
                else
                    dc.drawText(x, y + asc, text.getBuffer() + from, FXuint(to - from));
                const FXint end = std::min(x + w, right);
                if ((run->flags & TEXTATTR_UNDERLINE) && end > x) dc.drawLine(x, underline, end - 1, underline);
            }
            x += w;
            lastX = x;
            if (to >= s.end) break;
            from = to;
            it = next;
        }
        lastX = right;
    }
    fill(backgroundOf(*run), lastX, width - lastX);
}

void FXQTextView::paint(FXDCWindow& dc, const FXRectangle& r) {
    const FXint h = lineHeight() > 0 ? lineHeight() : 1;
    const FXint y0 = posY + marginTop;
    const bool windowless = isWindowless();
    const TextAttr& base = attributes.empty() ? style : attributes.begin()->second;
    if (!windowless && r.y <= y0) {
        dc.setForeground(backgroundOf(base));
        dc.fillRectangle(0, 0, width, y0);
    }
    FXint y = y0;
    const FXint top = std::max(0, (r.y - y0) / h);
    if (font && !lines.empty() && size_t(top) < lines.size()) {
        y = y0 + top * h;
        // With the focus each line is drawn off screen and copied whole, so that it never shows
        // half drawn; windowless views draw over their parent's background; the others paint every
        // pixel of their lines, gaps included.
        std::unique_ptr<FXImage> buffer;
        if ((flags & FLAG_ACTIVE) && !windowless && width > 0 && id()) {
            buffer = std::make_unique<FXImage>(app, nullptr, IMAGE_OWNED, width, h);
            buffer->create();
        }
        for (size_t l = size_t(top); l < lines.size() && y < r.y + r.h; ++l) {
            if (buffer) {
                FXDCWindow bdc(buffer.get());
                bdc.setForeground(backgroundOf(runAt(segments[size_t(lines[l].first)].start)));
                bdc.fillRectangle(0, 0, width, h);
                paintLine(bdc, l, 0, FALSE);
                bdc.end();
                dc.drawImage(buffer.get(), 0, y);
            } else {
                paintLine(dc, l, y, !windowless);
            }
            y += h;
        }
    }
    if (!windowless) {
        const FXint below = std::max(y, FXint(r.y));
        const FXint bottom = std::min(height, FXint(r.y + r.h));
        if (bottom > below) {
            dc.setForeground(backColor);
            dc.fillRectangle(r.x, below, r.w, bottom - below);
        }
    }
}
