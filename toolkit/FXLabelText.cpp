// The label's text: line breaking, measuring, drawing the lines, and painting the label.
#include <unicode/brkiter.h>
#include <unicode/schriter.h>

#include <algorithm>
#include <memory>

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXRegion.h"

namespace {

constexpr UChar NEWLINE = 0x0A;
constexpr UChar SPACE = 0x20;
const UChar DOTS[] = {'.', '.', '.', 0};

// The line-break iterator of the default locale, made once and re-targeted on every use (labels
// are painted on the GUI thread only). Null when ICU cannot make one: every paragraph is then one
// line.
icu::BreakIterator* lineBreaker() {
    static std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return breaker.get();
}

FXint widthOf(const FXFont* font, const UChar* text, FXint n) {
    return (font && n > 0) ? font->getTextWidth(text, FXuint(n)) : 0;
}

FXbool isBlank(UChar c) {
    return c == NEWLINE || c == SPACE;
}

}  // namespace

// Adds up the pieces between break opportunities until one no longer fits. With 10 pixels a
// character and w = 70, "aaa bbb ccc" measures 30 after "aaa ", 70 after "bbb " (one trailing
// space is left out) and 110 after "ccc", so the answer is 8. The first piece is taken even when
// it is wider than w.
FXint FXLabel::findLineBreak(FXApp*, FXFont* font, const UChar* text, FXint n, FXint w) {
    icu::BreakIterator* breaker = lineBreaker();
    if (!breaker || n <= 0) return n;
    // The iterator reads a copy; the caller's characters need not be terminated.
    icu::UnicodeString chars(text, n);
    // The iterator keeps referring to chars, so chars must outlive the loop; a later call sets its
    // own text before using the iterator.
    breaker->setText(chars);
    const FXint space = widthOf(font, &SPACE, 1);
    FXint running = 0;
    FXint p = 0;
    for (;;) {
        FXint q = breaker->following(p);
        if (q == icu::BreakIterator::DONE || q <= p) return n;
        if (text[q - 1] == NEWLINE) {
            if (p == 0) return q;
            // Blanks before the newline, and the newline itself, take no room. If the piece is too
            // wide the break falls before it, otherwise the newline is consumed with this line.
            FXint e = q - 1;
            while (e > p && isBlank(text[e - 1]))
                e--;
            running += widthOf(font, text + p, e - p);
            return (w > 1 && running > w) ? p : q;
        }
        running += widthOf(font, text + p, q - p);
        FXint compared = running - (text[q - 1] == SPACE ? space : 0);
        if (w > 1 && p > 0 && compared > w) return p;
        p = q;
        if (q >= n) return n;
    }
}

// The table holds three numbers a line: start, end and width. The end leaves out trailing blanks
// while the next start follows them, so "aaa bbb ccc" at 70, with 10 pixels a character, becomes
// {0, 7, 70} and {8, 11, 30}. An empty line between two newlines stays as an entry of width 0.
FXint FXLabel::wrapText(const FXWString& text, FXint w) {
    lines.clear();
    maxLineWidth = 0;
    const UChar* chars = text.getBuffer();
    const FXint n = text.length();
    FXint s = 0;
    while (s < n) {
        FXint e = s + findLineBreak(getApp(), font, chars + s, n - s, w);
        if (e <= s) e = s + 1;  // always progress
        FXint d = e;
        while (d > s && isBlank(chars[d - 1]))
            d--;
        FXint lw = widthOf(font, chars + s, d - s);
        maxLineWidth = std::max(maxLineWidth, lw);
        lines.insert(lines.end(), {s, d, lw});
        s = e;
    }
    nlines = FXint(lines.size() / 3);
    if (n > 0 && nlines < 1) nlines = 1;
    return maxLineWidth;
}

void FXLabel::measureText(FXint w, FXRectangle& r) {
    // The line table is left as it was, as paint draws no text for an empty label.
    if (label.isEmpty()) {
        r.w = 0;
        r.h = 0;
        return;
    }
    labelFlags &= ~LABEL_CUT;
    const FXint room = getTextSpaceWidth(w);
    wrapWidth = room;
    const FXint fh = font ? font->getFontHeight() : 1;
    if (textMode & (LABEL_ONELINE | LABEL_ELLIPSIS)) {
        FXint fitted = room;
        FXbool cut = FALSE;
        FXWString shown = fxshortentext(label, font, fitted, TRUE, &cut);
        FXint length = shown.length();
        if (cut && (textMode & LABEL_ELLIPSIS)) {
            // The three dots are not part of label, so a shown text "Docum..." of 8 characters
            // gives a line of 5; drawLabel adds the dots itself when LABEL_CUT is set.
            length -= 3;
            labelFlags |= LABEL_CUT;
        }
        // Without the ellipsis mode the suffix's room shows the label's next characters, which
        // may be fewer than three.
        length = std::clamp(length, 0, FXint(label.length()));
        lines.assign({0, length, fitted});
        nlines = 1;
        r.w = FXshort(std::clamp(fitted, 0, 32767));
        r.h = FXshort(std::clamp(fh, 0, 32767));
        return;
    }
    wrapText(label, room);
    r.w = FXshort(std::clamp(maxLineWidth, 0, 32767));
    // Multiplied in 64 bits, then limited to what a 16-bit size holds.
    r.h = FXshort(std::clamp(FXlong(fh) * nlines, FXlong(0), FXlong(32767)));
}

FXint FXLabel::wrappedTextWidth(const FXWString& text, FXint w) {
    if (w == -1 && textWidthHint > 1) return textWidthHint;
    if (w <= 1) w = 0x7FFFFFFF;
    // The width alone identifies the kept result, not the text, which is why setText resets
    // wrapWidth. Here w is room for text, without padding, the same measure that measureText
    // stores.
    if (w == wrapWidth) return maxLineWidth;
    wrapWidth = w;
    return wrapText(text, w);
}

FXint FXLabel::wrappedTextHeight(const FXWString& text, FXint w) {
    if (w == -1 && textHeightHint > 1) return textHeightHint;
    const FXint fh = font ? font->getFontHeight() : 1;
    if (w > 1) {
        if (w != wrapWidth) {
            wrapWidth = w;
            wrapText(text, w);
        }
        return fh * nlines;
    }
    FXint newlines = 0;
    for (FXint i = 0; i < label.length(); i++)
        if (label.charAt(i) == NEWLINE) newlines++;
    return fh * (1 + newlines);
}

void FXLabel::drawLabel(FXDC& dc, const FXRectangle& exposed, const FXWString& text, FXint hot, FXint tx, FXint ty,
                        FXint tw, FXint th, FXbool transparent) {
    if (!font || nlines < 1) return;
    // At least 1, because the exposed lines are found by dividing by it.
    const FXint fh = std::max(1, font->getFontHeight());
    const FXint ascent = font->getFontAscent();
    const UChar* chars = text.getBuffer();
    const FXint n = text.length();
    const FXint tableLines = FXint(lines.size() / 3);
    // Only lines near the exposed area are drawn. With ty 2, fh 14 and an exposed area from 40, 20
    // high, first is 38 / 14 = 2 and last is 2 + 33 / 14 = 4; the rounding up brings in the line
    // that is only partly exposed.
    FXint first = std::max(0, (exposed.y - ty) / fh);
    FXint last = std::min({first + (exposed.h + fh - 1) / fh, nlines - 1, tableLines - 1});
    FXint baseline = ty + ascent + first * fh;
    const FXint stop = ty + th + fh;
    FXint x = tx;
    FXint lastWidth = 0;
    for (FXint i = first; i <= last; i++) {
        // A line table made for another text must not lead outside this one.
        const FXint s = std::clamp(lines[3 * i], 0, n);
        const FXint e = std::clamp(lines[3 * i + 1], s, n);
        const FXint lw = lines[3 * i + 2];
        lastWidth = lw;
        // Lines are justified within the block, whose own place was set by placeContents; left
        // wins when both bits are set.
        if (options & JUSTIFY_LEFT)
            x = tx;
        else if (options & JUSTIFY_RIGHT)
            x = tx + tw - lw;
        else
            x = tx + (tw - lw) / 2;
        if (transparent) {
            dc.drawText(x, baseline, chars + s, FXuint(e - s));
        } else {
            // fillRectangle paints in the foreground colour, so the background is lent to it to
            // clear both sides of the line, and the text colour is put back before drawing.
            FXColor fore = dc.getForeground();
            dc.setForeground(dc.getBackground());
            dc.fillRectangle(tx, baseline - ascent, x - tx, fh);
            dc.fillRectangle(x + lw, baseline - ascent, tw - lw, fh);
            dc.setForeground(fore);
            dc.drawImageText(x, baseline, chars + s, FXuint(e - s));
        }
        // A hot of -1 never passes, as s is at least 0. The underline spans the difference between
        // the text measured up to the character and through it.
        if (s <= hot && hot < e) {
            FXint from = x + widthOf(font, chars + s, hot - s);
            FXint to = x + widthOf(font, chars + s, hot - s + 1) - 1;
            dc.fillRectangle(from, baseline + 1, to - from + 1, 1);
        }
        baseline += fh;
        if (baseline >= stop) break;
    }
    if (labelFlags & LABEL_CUT) {
        // A cut is marked only in the one-line modes, so x and lastWidth belong to that single
        // line. Its width is taken to include the dots, which therefore end at its right edge.
        FXint dotsx = x + lastWidth - widthOf(font, DOTS, 3);
        FXint firstBaseline = ty + ascent + first * fh;
        if (transparent)
            dc.drawText(dotsx, firstBaseline, DOTS, 3);
        else
            dc.drawImageText(dotsx, firstBaseline, DOTS, 3);
    }
    if (!transparent && baseline < stop) {
        FXColor fore = dc.getForeground();
        dc.setForeground(dc.getBackground());
        dc.fillRectangle(tx, baseline - ascent, tw, stop - baseline);
        dc.setForeground(fore);
    }
}

void FXLabel::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXRegion around(r);
    dc.setForeground(textColor);
    dc.setBackground(backColor);
    const FXbool windowless = isWindowless();
    if (icon) {
        // Over its own window the icon is drawn opaque; over the parent's it lets that show.
        FXuint opts = icon->getOptions();
        icon->setOptions(windowless ? (opts & ~IMAGE_OPAQUE) : (opts | IMAGE_OPAQUE));
        if (isEnabled())
            dc.drawIcon(icon, iconRect.x, iconRect.y);
        else
            dc.drawIconSunken(icon, iconRect.x, iconRect.y);
        around -= FXRegion(iconRect);
    }
    if (!label.isEmpty()) {
        dc.setBackground(backColor);
        dc.setTextFont(font);
        const FXRectangle& t = textRect;
        if (isEnabled()) {
            dc.setForeground(textColor);
            drawLabel(dc, r, label, hotoff, t.x, t.y, t.w, t.h, windowless);
            around -= FXRegion(t);
        } else {
            dc.setForeground(hiliteColor);
            drawLabel(dc, r, label, hotoff, t.x + 1, t.y + 1, t.w, t.h, windowless);
            dc.setForeground(shadowColor);
            // The shadow copy goes over the highlight copy, which is shifted by one pixel; it has
            // to be transparent, or its background would wipe out the highlight.
            drawLabel(dc, r, label, hotoff, t.x, t.y, t.w, t.h, TRUE);
            around -= FXRegion(t.x + 1, t.y + 1, t.w, t.h);
        }
    }
    if (!windowless) {
        // Around icon and text only, so that they do not flicker.
        dc.setForeground(backColor);
        // The clip keeps the fill out of the icon and text already drawn, and it is lifted again
        // before the frame.
        dc.setClipRegion(around);
        dc.fillRectangle(r.x, r.y, r.w, r.h);
        dc.clearClipRectangle();
    }
    dc.setForeground(textColor);
    drawFrame(dc, 0, 0, width, height);
}
