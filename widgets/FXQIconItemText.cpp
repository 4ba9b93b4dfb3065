/*
 * Breaks a cell's text into measured lines and computes where its icon and text go for a display
 * mode. layout places the icon first, since the room left for the text depends on it, then has
 * wrap fill the lines and the truncation flag. The text itself is never shortened: lines hold
 * offsets into it, and whoever draws adds the dots. A new text, font or width therefore needs a
 * new layout.
 */
#include "widgets/FXQIconItemText.h"

#include "toolkit/FXFont.h"
#include "toolkit/FXLabel.h"

#include <algorithm>

namespace {

const UChar dots[] = u"...";
constexpr FXint DOTS = 3;

FXint width_of(FXFont* font, const FXWString& text, FXint from, FXint to) {
    return to > from ? font->getTextWidth(text.getBuffer() + from, FXuint(to - from)) : 0;
}

// The longest n (from `from`) whose text, with `extra` pixels added, stays below w; by bisection.
FXint longest_below(FXFont* font, const FXWString& text, FXint from, FXint to, FXint w, FXint extra) {
    // Rounding mid up is what ends the loop: with lo 0 and hi 1, rounding down would try 0
    // forever. The comparison is strict, so with characters 8 wide and w 40 the result is 4, not
    // 5.
    FXint lo = 0, hi = to - from;
    while (lo < hi) {
        const FXint mid = (lo + hi + 1) / 2;
        if (width_of(font, text, from, from + mid) + extra < w)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Clamps where a plain cast would wrap: 40000 becomes 32767 instead of a negative position.
FXshort s16(FXint v) {
    return FXshort(std::clamp<FXint>(v, -32768, 32767));
}

} // namespace

FXint FXQIconItemText::iconIndexFor(FXint mode) {
    if (mode == ICONLIST_MODE_LIST || mode == ICONLIST_MODE_DETAILS) return 0;
    if (mode == ICONLIST_MODE_ICONTEXT) return 1;
    return 2;
}

FXint FXQIconItemText::wrap(FXApp* app, FXFont* font, FXint maxLines, FXint w) {
    lines.clear();
    truncated = 0;
    const FXint n = text.length();
    if (n == 0 || !font || maxLines <= 0) return 0;
    const UChar* s = text.getBuffer();
    const FXint dotsWidth = font->getTextWidth(dots, DOTS);
    FXint widest = 0;
    FXint pos = 0;
    auto record = [&](FXint first, FXint end, FXint width) {
        lines.push_back(first);
        lines.push_back(end);
        lines.push_back(width);
        widest = std::max(widest, width);
    };
    while (pos < n && lineCount() < maxLines) {
        FXint count = FXLabel::findLineBreak(app, font, s + pos, n - pos, w);
        // Always progress, even when the break finder takes nothing.
        if (count <= 0) count = 1;
        FXint end = pos + count;
        // Keeps the end before blanks are stripped, from which the search for further text goes
        // on.
        FXint next = end;
        while (end > pos && (s[end - 1] == 10 || s[end - 1] == 32)) --end;
        // A single word too wide for the line is split by character while lines remain.
        while (width_of(font, text, pos, end) > w && lineCount() < maxLines - 1) {
            // Taking at least one character guarantees progress. With two lines, w 40, characters
            // 8 wide and dots 12 wide, a word of 12 characters taken whole gives 0-4, then 4-7
            // with dots (24 + 12 = 36).
            const FXint fit = std::max<FXint>(1, longest_below(font, text, pos, end, w, 0));
            record(pos, pos + fit, width_of(font, text, pos, pos + fit));
            pos += fit;
        }
        // Tested after the split above, which may have used up lines.
        const bool last = lineCount() == maxLines - 1;
        const bool moreAfter = next < n;
        if (last && (moreAfter || width_of(font, text, pos, end) > w)) {
            const FXint fit = longest_below(font, text, pos, end, w, dotsWidth);
            truncated |= TRUNCATED;
            if (fit == 0) {
                // Not even one character fits beside the dots, so an empty line claims the full
                // width.
                record(pos, pos, w);
                return std::max(widest, w);
            }
            record(pos, pos + fit, width_of(font, text, pos, pos + fit) + dotsWidth);
            return widest;
        }
        record(pos, end, width_of(font, text, pos, end));
        // Skip the blanks the break left at the start of the next line.
        while (next < n && (s[next] == 10 || s[next] == 32)) ++next;
        pos = next;
    }
    return widest;
}

void FXQIconItemText::layout(FXApp* app, FXFont* font, FXint mode, const FXRectangle& r, bool hasIcon, FXint iconW,
                             FXint iconH) {
    const FXint F = font ? font->getFontHeight() : 0;
    switch (mode) {
    case ICONLIST_MODE_ICONTEXT: {
        if (hasIcon) {
            iconWidth = s16(iconW);
            iconHeight = s16(iconH);
            iconY = 2;
            iconX = s16(std::max(0, r.x + (r.w - iconW) / 2));
        }
        textX = 2;
        textY = s16(iconHeight + 4);
        const FXint tw = wrap(app, font, 2, r.w - 4);
        textWidth = s16(tw);
        // Needs the wrapped width: in a cell 100 wide, text 60 wide starts at 2 + 36 / 2 = 20,
        // leaving 20 on either side.
        textX = s16(textX + (r.w - tw - 4) / 2);
        textHeight = s16(F * lineCount());
        break;
    }
    case ICONLIST_MODE_BIGICONS: {
        if (hasIcon) {
            iconX = s16(r.x + 2);
            iconWidth = s16(iconW);
            iconHeight = s16(iconH);
            iconY = s16((r.h - iconH) / 2);
        }
        textX = s16(iconWidth + iconX + 4);
        textWidth = s16(wrap(app, font, 2, r.w - iconX - iconWidth - 4));
        textHeight = s16(F * lineCount());
        textY = s16((r.h - textHeight) / 2);
        break;
    }
    case ICONLIST_MODE_LIST:
    case ICONLIST_MODE_DETAILS: {
        textHeight = s16(F);
        FXint x = r.x + 2;
        if (hasIcon) {
            iconX = s16(x);
            iconHeight = s16(iconH);
            iconY = s16(r.h - iconH < r.h ? (r.h - iconH) / 2 : 0);
            iconWidth = s16(iconW);
            x += iconW + 2;
        }
        textX = s16(x);
        // Text taller than the cell sticks out equally above and below: height 20 with a font of
        // 24 gives -2.
        textY = s16(r.h - F < r.h ? (r.h - F) / 2 : 0);
        // The box takes all the remaining room, not the measured width: a cell at 100, 80 wide,
        // with an icon 16 wide puts the text at 120 and leaves 58. A column too narrow gives 0.
        const FXint tw = std::max(0, r.x + r.w - x - 2);
        textWidth = s16(tw);
        wrap(app, font, 1, tw);
        break;
    }
    default:
        break;
    }
}
