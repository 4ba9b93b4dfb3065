// The text widget's rows: word wrapping, row starts and ends, counting and measuring rows, the full
// recomputation and the table of visible rows kept up to date by the edit core.
//
// A row starts at 0, after every newline and at every wrap break; the text's last row is the empty
// one at the end when the text is empty or ends with a newline. Every count here is the number of
// those starts in a range, so counts of adjacent ranges add up to the row count.
#include "toolkit/FXText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/fxtextchars.h"

namespace {

constexpr UChar NEWLINE = 0x0A;

} // namespace

FXint FXText::fontHeight() const {
    return font ? std::max(font->getFontHeight(), 1) : 1;
}

FXint FXText::spaceWidth() const {
    static const UChar space = u' ';
    return font ? font->getTextWidth(&space, 1) : 0;
}

FXbool FXText::hasRowAtEnd() const {
    const FXint length = text.length();
    return length == 0 || text.at(length - 1) == NEWLINE;
}

FXint FXText::getVisibleRowStart(FXint i) const {
    return visibleRows[std::clamp(i, 0, visibleRowCount)];
}

FXbool FXText::visibleRowExists(FXint i) const {
    if (i <= 0) return TRUE;
    if (i > visibleRowCount) return FALSE;
    const FXint s = visibleRows[i];
    if (s <= visibleRows[i - 1]) return FALSE;
    return s < text.length() || hasRowAtEnd();
}

// ---------------------------------------------------------------------------------------------
// Wrapping

icu::BreakIterator* FXText::lineBreaker() {
    icu::BreakIterator* breaker = app->getLineBreakIterator();
    if (breaker) breaker->adoptText(textIterator(0, text.length()));
    return breaker;
}

FXint FXText::wrapStartWith(icu::BreakIterator* breaker, FXint start) {
    const FXint length = text.length();
    if (!breaker) return std::min(start + 1, length);
    const FXint sw = spaceWidth();
    FXlong w = 0;
    FXint p = start;
    while (p < length) {
        FXint q = breaker->following(p);
        if (q == icu::BreakIterator::DONE || q <= p) return length;
        if (text.at(q - 1) == NEWLINE) {
            if (p > start) {
                w += runWidth(p, q - p - 1);
                if (w > wrapWidth) return p;
            }
            return q;
        }
        w += runWidth(p, q - p);
        // A segment's trailing space does not count here, but it does for the segments after.
        const FXlong tested = text.at(q - 1) == u' ' ? w - sw : w;
        if (p > start && tested > wrapWidth) return p;
        p = q;
    }
    return length;
}

FXint FXText::nextWrapStart(FXint start) {
    return wrapStartWith(lineBreaker(), clampPos(start));
}

FXint FXText::rowStart(FXint pos) {
    pos = clampPos(pos);
    FXint p = lineStart(pos);
    if (!(options & TEXT_WORDWRAP)) return p;
    const FXint length = text.length();
    icu::BreakIterator* breaker = lineBreaker();
    while (p < pos) {
        const FXint q = wrapStartWith(breaker, p);
        if (q > pos || q >= length || q <= p) break;
        p = q;
    }
    return p;
}

FXint FXText::rowEnd(FXint pos) {
    pos = clampPos(pos);
    if (!(options & TEXT_WORDWRAP)) return lineEnd(pos);
    const FXint length = text.length();
    icu::BreakIterator* breaker = lineBreaker();
    FXint p = lineStart(pos);
    do {
        const FXint q = wrapStartWith(breaker, p);
        if (q <= p) break;
        p = q;
    } while (p < length && p <= pos);
    if (pos < p && fxtextiswhite(UChar(text.at(p - 1)))) return p - 1;
    return p;
}

FXint FXText::nextRow(FXint pos, FXint n) {
    pos = clampPos(pos);
    if (n < 1) return pos;
    if (!(options & TEXT_WORDWRAP)) return nextLine(pos, n);
    const FXint length = text.length();
    FXint p = rowStart(pos);
    icu::BreakIterator* breaker = lineBreaker();
    while (n > 0 && p < length) {
        p = wrapStartWith(breaker, p);
        --n;
    }
    return p;
}

FXint FXText::prevRow(FXint pos, FXint n) {
    pos = clampPos(pos);
    if (n < 1) return pos;
    if (!(options & TEXT_WORDWRAP)) return prevLine(pos, n);
    FXint p = rowStart(pos);
    icu::BreakIterator* breaker = lineBreaker();
    std::vector<FXint> starts;
    while (n > 0) {
        if (p == 0) return 0;
        // The rows before p in its line, or in the line above when p starts a line.
        const FXint from = lineStart(p - 1);
        starts.clear();
        for (FXint s = from; s < p;) {
            starts.push_back(s);
            const FXint q = wrapStartWith(breaker, s);
            if (q <= s) break;
            s = q;
        }
        const FXint k = FXint(starts.size());
        if (n <= k) return starts[size_t(k - n)];
        n -= k;
        p = from;
    }
    return p;
}

FXint FXText::rewrapStart(FXint pos) {
    pos = clampPos(pos);
    const FXint ls = lineStart(pos);
    if (!(options & TEXT_WORDWRAP)) return ls;
    const FXint rs = rowStart(pos);
    if (rs <= ls) return ls;
    // The row before pos's row within its line.
    icu::BreakIterator* breaker = lineBreaker();
    FXint p = ls;
    for (;;) {
        const FXint q = wrapStartWith(breaker, p);
        if (q >= rs || q <= p) return p;
        p = q;
    }
}

// ---------------------------------------------------------------------------------------------
// Counting and measuring

FXint FXText::countRows(FXint start, FXint end) {
    FXint width = 0, height = 0;
    return measureRange(start, end, width, height);
}

FXint FXText::measureRange(FXint start, FXint end, FXint& width, FXint& height) {
    const FXint length = text.length();
    start = clampPos(start);
    FXint rows = 0;
    if (options & TEXT_WORDWRAP) {
        icu::BreakIterator* breaker = nullptr;
        bool prepared = false;
        FXint p = start;
        while (p < end) {
            if (p >= length) {
                if (hasRowAtEnd()) ++rows;
                break;
            }
            ++rows;
            if (!prepared) {
                breaker = lineBreaker();
                prepared = true;
            }
            const FXint q = wrapStartWith(breaker, p);
            if (q <= p) break;
            p = q;
        }
        width = wrapWidth;
    } else {
        FXint widest = 0;
        FXint p = start;
        while (p < end) {
            if (p >= length && !hasRowAtEnd()) break;
            ++rows;
            FXint w = 0;
            while (p < length && text.at(p) != NEWLINE) {
                w += charWidth(p, w);
                ++p;
            }
            widest = std::max(widest, w);
            if (p >= length) break;
            ++p; // past the newline: the next line's start
            if (p == length && p < end && hasRowAtEnd()) {
                ++rows;
                break;
            }
        }
        width = widest;
    }
    height = FXint(std::min<FXlong>(FXlong(rows) * fontHeight(), INT32_MAX));
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Recomputation and the visible rows

void FXText::recompute() {
    const FXint h = fontHeight();
    if (flags & FLAG_RECALC) {
        keepPos = clampPos(keepPos);
        topPos = rowStart(keepPos);
        const FXint cs = rowStart(cursor);
        cursorColumn = cursor - cs;
        FXint w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
        if (cs < topPos) {
            cursorRow = measureRange(0, cs, w1, h1);
            topRow = cursorRow + measureRange(cs, topPos, w2, h2);
            rowCount = topRow + measureRange(topPos, text.length() + 1, w3, h3);
        } else {
            topRow = measureRange(0, topPos, w1, h1);
            cursorRow = topRow + measureRange(topPos, cs, w2, h2);
            rowCount = cursorRow + measureRange(cs, text.length() + 1, w3, h3);
        }
        textWidth = std::max({w1, w2, w3});
        textHeight = FXint(std::min<FXlong>(FXlong(h1) + h2 + h3, INT32_MAX));
        // Keep the part-row offset of the scroll position.
        posY = -topRow * h - ((-posY) % h);
    }
    visibleRowCount = std::max((height - marginTop - marginBottom + 2 * h - 1) / h, 1);
    visibleRows.assign(size_t(visibleRowCount) + 1, 0);
    fillVisibleRows(0, visibleRowCount);
    flags &= ~(FLAG_DIRTY | FLAG_RECALC);
}

void FXText::fillVisibleRows(FXint from, FXint to) {
    from = std::clamp(from, 0, visibleRowCount);
    to = std::clamp(to, 0, visibleRowCount);
    if (from > to) return;
    if (from == 0) {
        visibleRows[0] = topPos;
        from = 1;
    }
    const FXint length = text.length();
    const bool wrap = options & TEXT_WORDWRAP;
    icu::BreakIterator* breaker = nullptr;
    bool prepared = false;
    FXint i = from;
    for (; i <= to; ++i) {
        const FXint previous = visibleRows[size_t(i - 1)];
        if (previous >= length) break;
        if (wrap) {
            if (!prepared) {
                breaker = lineBreaker();
                prepared = true;
            }
            visibleRows[size_t(i)] = wrapStartWith(breaker, previous);
        } else {
            visibleRows[size_t(i)] = nextLine(previous, 1);
        }
    }
    for (; i <= to; ++i)
        visibleRows[size_t(i)] = length;
}

FXint FXText::visibleRowOf(FXint pos, FXint from) const {
    FXint i = std::max(from, 0);
    while (i < visibleRowCount - 1 && pos >= visibleRows[size_t(i + 1)] && visibleRowExists(i + 1))
        ++i;
    return i;
}

FXint FXText::tableRowOf(FXint pos) const {
    FXint i = 0;
    while (i < visibleRowCount - 1 && pos >= visibleRows[size_t(i + 1)] &&
           visibleRows[size_t(i)] < visibleRows[size_t(i + 1)])
        ++i;
    return i;
}

void FXText::adjustRows(FXint pos, FXint newSpan, FXint oldSpan, FXint newRows, FXint oldRows) {
    const FXint d = newSpan - oldSpan;
    const FXint r = newRows - oldRows;
    const FXint h = fontHeight();
    const FXint V = visibleRowCount;
    rowCount += r;
    if (pos > visibleRows[size_t(V)]) return;

    if (pos + oldSpan <= visibleRows[0]) {
        // Wholly above the view: the same rows, moved.
        topRow += r;
        topPos += d;
        keepPos += d;
        for (FXint& entry : visibleRows)
            entry += d;
        posY -= r * h;
        return;
    }

    if (pos < visibleRows[0]) {
        // From above into the view: keep the first row after the change where it is on the screen
        // when the rows above it allow, else keep the top row's number.
        const FXint past = pos + oldSpan;
        if (past < visibleRows[size_t(V - 1)]) {
            // past starts a line, so it is one of the entries.
            const FXint l = tableRowOf(past);
            if (topRow + r >= 0) {
                topRow += r;
                topPos = keepPos = prevRow(visibleRows[size_t(l)] + d, l);
                posY -= r * h;
                fillVisibleRows(0, V);
                return;
            }
        } else if (topRow < rowCount) {
            topPos = keepPos = nextRow(0, topRow);
            fillVisibleRows(0, V);
            return;
        }
        topRow = topPos = keepPos = 0;
        posY = 0;
        fillVisibleRows(0, V);
        return;
    }

    // From within the view: the rows after the change move by r entries and d units; the rows of
    // the change are filled in, and the entries that came from below the old table too.
    const FXint i = tableRowOf(pos);
    std::vector<FXint> old(visibleRows);
    const FXint firstMoved = i + newRows + 1;
    for (FXint k = firstMoved; k <= V; ++k) {
        const FXint from = k - r;
        visibleRows[size_t(k)] = from <= V ? old[size_t(from)] + d : text.length();
    }
    fillVisibleRows(i + 1, i + newRows);
    if (r < 0) fillVisibleRows(std::max(V + r, firstMoved), V);
}
