// FXQTextView's line layout: the segments placed into lines at the wrap width, with indents, tab
// stops, no-wrap runs and the alignment of each finished line.
#include "widgets/FXQTextView.h"

#include <algorithm>

namespace {

// A justified line whose blanks would each grow by more than this stays left-aligned.
constexpr FXint MAX_JUSTIFY_GAP = 19;

}  // namespace

void FXQTextView::alignLine(FXint first, FXint last, FXint align, FXint blanks, FXint right) {
    const TextSegment& tail = segments[size_t(last)];
    const FXint end = tail.x + tail.width;
    if (end >= right) return;
    FXint shift = 0;
    if (align == TEXTATTR_CENTER)
        shift = (right - end) / 2;
    else if (align == TEXTATTR_RIGHT)
        shift = right - end;
    if (shift) {
        for (FXint k = first; k <= last; ++k)
            segments[size_t(k)].x += shift;
        return;
    }
    if (align != TEXTATTR_JUSTIFY || blanks <= 0 || (tail.flags & SEGMENT_HARDBREAK)) return;
    if ((right - end) / blanks > MAX_JUSTIFY_GAP) return;
    FXint a = 0, d = 0;
    for (FXint k = first; k <= last; ++k) {
        TextSegment& s = segments[size_t(k)];
        s.x += d;
        if (s.flags & SEGMENT_BLANK) {
            a += right - end;
            d = a / blanks;
        }
    }
}

void FXQTextView::closeLine(FXint first, FXint last, FXint blanks, FXint right, FXbool aligned) {
    // The line takes the alignment in force at its last character, so that closing tags right
    // after it ("<c><b>Title</b></c>") do not undo it.
    const TextSegment& end = segments[size_t(last)];
    const FXint align = runAt(std::max(end.start, end.end - 1)).flags & TEXTATTR_ALIGN_MASK;
    if (aligned) alignLine(first, last, align, blanks, right);
    const TextSegment& tail = segments[size_t(last)];
    textWidth = std::max(textWidth, tail.x + tail.width - marginLeft);
    lines.push_back(TextLine{first, last});
}

void FXQTextView::relayout() {
    flags &= ~FLAG_RECALC;
    if (attributes.empty()) return;
    const FXint right = wrapWidth > 0 ? wrapWidth + marginLeft : wrapWidth;
    lines.clear();
    numLines = 0;
    if (segments.empty()) {
        textWidth = 0;
        return;
    }
    textWidth = 0;
    const FXint u = unitWidth();
    const FXint b = blankWidth();
    const FXint count = FXint(segments.size());
    auto current = attributes.begin();
    FXint first = 0;
    FXint blanks = 0;
    FXint x = marginLeft;
    for (FXint k = 0; k < count;) {
        TextSegment& s = segments[size_t(k)];
        while (std::next(current) != attributes.end() && std::next(current)->first <= s.start)
            ++current;
        if (k == first) {
            blanks = 0;
            x = marginLeft;
            if (current->second.flags & TEXTATTR_INDENT) x = marginLeft + u * current->second.indent;
        }
        if (s.flags & SEGMENT_TAB) {
            const FXint t = u * current->second.tabPoint;
            x = t > 0 ? marginLeft + t * ((x - marginLeft) / t + 1) : 0;
        }
        s.x = x;
        s.flags &= ~(SEGMENT_WRAPPED | SEGMENT_NOBREAK);
        s.width = 0;
        // Piece by piece: a run of another look inside the segment is measured in its own font.
        FXint from = s.start;
        for (;;) {
            auto change = std::next(current);
            while (change != attributes.end() && change->first <= s.end &&
                   (change->second.flags & 0xf0) == (current->second.flags & 0xf0))
                ++change;
            if (change == attributes.end() || change->first > s.end) {
                s.width += measure(from, s.end, current->second);
                break;
            }
            s.width += measure(from, change->first, current->second);
            from = change->first;
            current = change;
        }
        if (current->second.flags & TEXTATTR_NOWRAP) s.flags |= SEGMENT_NOBREAK;

        // A trailing blank may hang over the right edge, as in the labels.
        const FXint edge = s.x + s.width - ((s.flags & SEGMENT_BLANK) ? b : 0);
        if (k != first && edge > right) {
            if (right == 0) {
                if (edge > wrapWidth) wrapWidth = textWidth = edge;
            } else {
                FXint p = k - 1;
                FXint passed = 0;
                while ((segments[size_t(p)].flags & (SEGMENT_NOBREAK | SEGMENT_GLUED)) && p != first) {
                    if (segments[size_t(p)].flags & SEGMENT_BLANK) ++passed;
                    --p;
                }
                // Only a segment that allows a break after it can end the line; a line that has
                // none goes on and overflows.
                if (!(segments[size_t(p)].flags & (SEGMENT_NOBREAK | SEGMENT_GLUED))) {
                    TextSegment& q = segments[size_t(p)];
                    q.flags |= SEGMENT_WRAPPED;
                    blanks -= passed;
                    if (q.flags & SEGMENT_BLANK) {
                        // The blank at the end of a wrapped line takes no room.
                        q.width = std::max(0, q.width - b);
                        --blanks;
                    }
                    closeLine(first, p, blanks, right, TRUE);
                    first = p + 1;
                    while (current != attributes.begin() && current->first > q.start)
                        --current;
                    k = first;
                    continue;
                }
            }
        }
        if (s.flags & SEGMENT_HARDBREAK) {
            closeLine(first, k, blanks, right, TRUE);
            first = k + 1;
        } else {
            x += s.width;
            if (s.flags & SEGMENT_BLANK) ++blanks;
        }
        ++k;
    }
    if (first < count) closeLine(first, count - 1, blanks, right, FALSE);
    numLines = FXint(lines.size());
}
