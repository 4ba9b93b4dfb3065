// The text widget's view: window operations, sizes and layout, scrolling, mapping between
// positions and points, painting rows with the selection and control characters, and the caret.
#include "toolkit/FXText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/fxtextchars.h"


// ---------------------------------------------------------------------------------------------
// Window operations

void FXText::create() {
    FXScrollArea::create();
    if (font) font->create();
    if (!deleteType) deleteType = app->registerDragType(FXWindow::dragTypeDelete);
    if (!textType) textType = app->registerDragType(FXWindow::dragTypeText);
    // Both widths are measured in spaces, so they are taken only after the font has been created.
    // The products are formed in 64 bits and capped at INT_MAX, so a large column count cannot
    // overflow.
    if (options & TEXT_FIXEDWRAP) wrapWidth = FXint(std::min<FXlong>(FXlong(spaceWidth()) * wrapColumns, INT_MAX));
    tabWidth = FXint(std::min<FXlong>(FXlong(spaceWidth()) * tabColumns, INT_MAX));
    recalc();
}

void FXText::detach() {
    FXScrollArea::detach();
    if (font) font->detach();
    // create() registers a drag type only where it finds zero, so clearing both here makes the
    // next create() register them again.
    deleteType = 0;
    textType = 0;
}

FXbool FXText::hasScrollbarShown() const {
    return (horizontal && horizontal->shown()) || (vertical && vertical->shown());
}

// Without TEXT_CARET_IF_SCROLLABLE the widget can take the focus at any time; with it, only while
// a scrollbar is shown. setCursorState() applies the same condition to the caret.
FXbool FXText::canFocus() const {
    return !((options & TEXT_CARET_IF_SCROLLABLE) && !hasScrollbarShown());
}

void FXText::setFocus() {
    FXScrollArea::setFocus();
    setDefault(TRUE);
}

void FXText::killFocus() {
    FXScrollArea::killFocus();
    setDefault(FXbool(2)); // the undecided value: only the current default is repainted
}

void FXText::enable() {
    if (flags & FLAG_ENABLED) return;
    FXScrollArea::enable();
    flags |= FLAG_ENTER;
    update(0, 0, viewportWidth, viewportHeight);
}

void FXText::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    FXScrollArea::disable();
    flags &= ~FLAG_ENTER;
    update(0, 0, viewportWidth, viewportHeight);
}

void FXText::recalc() {
    FXScrollArea::recalc();
    flags |= FLAG_RECALC;
}

void FXText::resize(FXint w, FXint h) {
    const FXint fh = fontHeight();
    // Rows needed to cover the text area, rounded up, plus one for when the top row is partly
    // scrolled out. With 100 pixels between the margins and 16-pixel rows this is (100 + 32 - 1) /
    // 16 = 8: seven to cover the area and one spare. The result is at least 1 even when the
    // margins use up the height.
    const FXint n = std::max((h + 2 * fh - marginTop - marginBottom - 1) / fh, 1);
    // Only wrapping at the window's edge depends on the width; a fixed wrap column does not. The
    // comparison needs the old width, so it stands before the base class call.
    if ((options & TEXT_WORDWRAP) && !(options & TEXT_FIXEDWRAP) && w != width) flags |= FLAG_DIRTY | FLAG_RECALC;
    if (n != visibleRowCount) flags |= FLAG_DIRTY;
    FXScrollArea::resize(w, h);
}

void FXText::position(FXint x, FXint y, FXint w, FXint h) {
    // The same tests as in resize(), again made before the base class takes over the new size.
    const FXint fh = fontHeight();
    const FXint n = std::max((h + 2 * fh - marginTop - marginBottom - 1) / fh, 1);
    if ((options & TEXT_WORDWRAP) && !(options & TEXT_FIXEDWRAP) && w != width) flags |= FLAG_DIRTY | FLAG_RECALC;
    if (n != visibleRowCount) flags |= FLAG_DIRTY;
    FXScrollArea::position(x, y, w, h);
}

void FXText::layout() {
    // The wrap width is settled before the base layout runs, so that any recomputation from there
    // on breaks rows at the new width.
    if (options & TEXT_FIXEDWRAP) {
        wrapWidth = FXint(std::min<FXlong>(FXlong(spaceWidth()) * wrapColumns, INT_MAX));
    } else {
        wrapWidth = width - marginLeft - marginRight;
        // The vertical scrollbar's width is taken off whether or not the bar is shown, so its
        // coming and going does not change where rows break.
        if (!(options & VSCROLLER_NEVER) && vertical) wrapWidth -= vertical->getDefaultWidth();
    }
    FXScrollArea::layout();
    if (vertical) vertical->setLine(fontHeight());
    if (horizontal) horizontal->setLine(std::max(spaceWidth(), 1));
    update();
    flags &= ~FLAG_DIRTY;
}

FXint FXText::getContentWidth() {
    // The text size is out of date while FLAG_DIRTY is set, so it is computed anew before it is
    // used. layout() clears the flag at its end.
    if (flags & FLAG_DIRTY) recompute();
    return FXint(std::min<FXlong>(FXlong(marginLeft) + marginRight + textWidth, INT_MAX));
}

FXint FXText::getContentHeight() {
    if (flags & FLAG_DIRTY) recompute();
    return FXint(std::min<FXlong>(FXlong(marginTop) + marginBottom + textHeight, INT_MAX));
}

FXint FXText::getDefaultWidth() {
    if (defaultColumns > 0) {
        // A column is as wide as the digit 8 in the current font. Without a font the columns add
        // nothing and only the margins remain.
        static const UChar eight = u'8';
        const FXint w = font ? font->getTextWidth(&eight, 1) : 0;
        return FXint(std::min<FXlong>(FXlong(marginLeft) + marginRight + FXlong(defaultColumns) * w, INT_MAX));
    }
    return FXScrollArea::getDefaultWidth();
}

FXint FXText::getDefaultHeight(FXint w) {
    // Held in 64 bits so that the products below are too, and can be capped at INT_MAX after the
    // sum. A set number of rows takes precedence, then a given width is left to the base class,
    // and otherwise the lines of the whole text are counted.
    const FXlong h = fontHeight();
    if (defaultRows > 0) return FXint(std::min<FXlong>(marginTop + marginBottom + defaultRows * h, INT_MAX));
    if (w > 1) return FXScrollArea::getDefaultHeight(w);
    return FXint(std::min<FXlong>(marginTop + marginBottom + countLines(0, text.length() + 1) * h, INT_MAX));
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void FXText::moveContents(FXint x, FXint y) {
    // This has to come first: it locates the caret by the old scroll offsets and row table, and
    // the scroll() at the end does not move the margins, where parts of the caret would stay
    // behind.
    eraseCursorOverhang();
    const FXint h = fontHeight();
    const FXint V = visibleRowCount;
    // The offset is zero or negative once scrolled down, so its negation over the row height is
    // the new top row: y = -40 with 16-pixel rows gives row 2.
    const FXint t = -y / h;
    const FXint oldTop = topRow;
    if (t < topRow) {
        if (t < 1) {
            topPos = 0;
            topRow = 0;
        } else {
            // topPos and topRow describe the same row and change together. The new start is
            // reached by walking from the old one over the difference only, not from the beginning
            // of the text.
            topPos = prevRow(topPos, topRow - t);
            topRow = t;
        }
    } else if (t > topRow) {
        if (t < rowCount - 1) {
            topPos = nextRow(topPos, t - topRow);
            topRow = t;
        } else {
            // At or past the last row, the top is pinned to the start of that row, so topRow stays
            // within the text, and is 0 when there are no rows.
            topPos = rowStart(text.length());
            topRow = std::max(rowCount - 1, 0);
        }
    }
    const FXint d = topRow - oldTop;
    // The table has V + 1 entries, the last being where the row after the visible ones starts.
    // Scrolling up by 2 with V = 10 moves entries 0 to 8 into 2 to 10, and only the front is
    // worked out again. The copy runs from the high end so that no entry is overwritten before it
    // is read.
    if (d < 0 && -d < V) {
        for (FXint i = V; i >= -d; --i)
            visibleRows[size_t(i)] = visibleRows[size_t(i + d)];
        fillVisibleRows(0, -d);
    } else if (d > 0 && d < V) {
        // The other direction copies from the low end for the same reason: with d = 3 and V = 10,
        // entries 3 to 10 move into 0 to 7 and the tail is filled from there.
        for (FXint i = 0; i <= V - d; ++i)
            visibleRows[size_t(i)] = visibleRows[size_t(i + d)];
        fillVisibleRows(V - d, V);
    } else if (d != 0) {
        // A jump of V rows or more leaves nothing worth keeping, so the whole table is rebuilt.
        fillVisibleRows(0, V);
    }
    keepPos = topPos;
    const FXint dx = x - posX, dy = y - posY;
    posX = x;
    posY = y;
    scroll(marginLeft, marginTop, viewportWidth - marginLeft - marginRight, viewportHeight - marginTop - marginBottom,
           dx, dy);
}

// ---------------------------------------------------------------------------------------------
// Positions and points

FXint FXText::rowY(FXint visibleRow) const {
    // The result is in window coordinates with the scroll offset included, unlike yOfPosition(),
    // which leaves posY out.
    return FXint(std::clamp<FXlong>(FXlong(marginTop) + posY + FXlong(visibleRow + topRow) * fontHeight(), INT_MIN,
                                    INT_MAX));
}

FXint FXText::positionAt(FXint x, FXint y) {
    const FXint h = fontHeight();
    const FXint length = text.length();
    const FXlong dy = FXlong(y) - posY - marginTop;
    // Tested before dividing, because division rounds toward zero and a point just above the text
    // would otherwise count as being in row 0.
    if (dy < 0) return 0;
    const FXlong r = dy / h;
    if (r >= rowCount) return length;
    FXint s, e;
    // Only visible rows are in the table. A row above or below is found by walking from topPos, so
    // the cost grows with its distance from the view.
    if (r < topRow) {
        s = prevRow(topPos, FXint(topRow - r));
        e = nextRow(s, 1);
    } else if (r < FXlong(topRow) + visibleRowCount) {
        const FXint i = FXint(r - topRow);
        s = visibleRows[size_t(i)];
        e = visibleRows[size_t(i + 1)];
    } else {
        s = nextRow(topPos, FXint(r - topRow));
        e = nextRow(s, 1);
    }
    const FXlong xx = FXlong(x) - posX - marginLeft;
    if (xx < 0) return s;
    // The white space that ends a row is left out, so a point far to the right gives the position
    // before it and not the start of the next row.
    if (s < e && fxtextiswhite(UChar(text.at(e - 1)))) --e;
    FXint p = s;
    FXlong w = 0;
    while (p < e) {
        const FXint cw = charWidth(p, FXint(w));
        // The nearer edge of a character wins. With 8-pixel characters, xx = 11 stops at the
        // second one (8 + 4 >= 11) and gives s + 1, while xx = 13 goes on to s + 2.
        if (w + cw / 2 >= xx) break;
        w += cw;
        ++p;
    }
    return p;
}

FXint FXText::xOfPosition(FXint pos) {
    pos = clampPos(pos);
    const FXint s = rowStart(pos);
    // Includes the margin but not posX, so callers add the scroll offset themselves.
    return marginLeft + runWidth(s, pos - s);
}

FXint FXText::yOfPosition(FXint pos) {
    pos = clampPos(pos);
    const FXint V = visibleRowCount;
    FXlong row;
    // Positions outside the table are placed by counting rows from its nearer end: with topRow =
    // 40, a row three above the first visible one is row 37. Inside the table a lookup is enough.
    if (pos < visibleRows[0])
        row = FXlong(topRow) - countRows(rowStart(pos), visibleRows[0]);
    else if (pos >= visibleRows[size_t(V)] && visibleRowExists(V))
        row = FXlong(topRow) + V + countRows(visibleRows[size_t(V)], rowStart(pos));
    else
        row = FXlong(topRow) + visibleRowOf(pos);
    return FXint(std::clamp<FXlong>(row * fontHeight() + marginTop, INT_MIN, INT_MAX));
}

void FXText::makePositionVisible(FXint pos) {
    const FXint h = fontHeight();
    const FXint x = xOfPosition(pos), y = yOfPosition(pos);
    FXint nx = posX, ny = posY;
    // The row is moved just far enough to touch the nearer edge. With a viewport of 200, margins
    // of 2, rows of 16 and posY = 0, a row at y = 300 gives ny = 200 - 16 - 2 - 300 = -118, which
    // puts it at 182 to 198. A vertical move also resets the horizontal offset, and the test below
    // then scrolls right only if the position needs it.
    if (y + posY < marginTop) {
        ny = marginTop - y;
        nx = 0;
    } else if (y + posY + h > viewportHeight - marginBottom) {
        ny = viewportHeight - h - marginBottom - y;
        nx = 0;
    }
    if (x + nx < marginLeft)
        nx = marginLeft - x;
    else if (x + nx > viewportWidth - marginRight)
        nx = viewportWidth - marginRight - x;
    if (nx != posX || ny != posY) setPosition(nx, ny);
}

void FXText::setTopLine(FXint pos) {
    setPosition(posX, marginTop - yOfPosition(pos));
}

void FXText::setBottomLine(FXint pos) {
    setPosition(posX, viewportHeight - fontHeight() - marginBottom - yOfPosition(pos));
}

void FXText::setCenterLine(FXint pos) {
    setPosition(posX, viewportHeight / 2 + fontHeight() / 2 - yOfPosition(pos));
}

FXint FXText::getTopLine() const {
    return visibleRows[0];
}

FXint FXText::getBottomLine() const {
    return visibleRows[size_t(visibleRowCount - 1)];
}

FXbool FXText::isRowFullyVisible(FXint pos) {
    // visibleRowOf() is consulted only for a position known to be in view.
    if (!isPosVisible(pos)) return FALSE;
    const FXint y = rowY(visibleRowOf(pos));
    return y >= marginTop && y + fontHeight() < viewportHeight - marginBottom;
}

void FXText::updateRange(FXint a, FXint b) const {
    if (a > b) std::swap(a, b);
    const FXint V = visibleRowCount;
    // Both ends are cut to the rows in view, and a range wholly outside them ends up empty and is
    // dropped.
    a = std::max(a, visibleRows[0]);
    b = std::min(b, visibleRows[size_t(V)]);
    if (a >= b) return;
    const FXint h = fontHeight();
    const FXint i = visibleRowOf(a), j = visibleRowOf(b, i);
    const FXint yi = rowY(i);
    if (i == j) {
        const FXint s = visibleRows[size_t(i)];
        const FXint x1 = marginLeft + posX + runWidth(s, a - s);
        // When the range reaches the row's last position the update runs to the window's edge,
        // since charStyle() colours the space after the text like that position. For a row from 20
        // to 31, b = 29 is measured but b = 30 takes the full width.
        const FXint x2 = b < visibleRows[size_t(i + 1)] - 1 ? marginLeft + posX + runWidth(s, b - s) : width;
        update(x1, yi, x2 - x1, h);
    } else {
        update(0, yi, width, rowY(j + 1) - yi);
    }
}

void FXText::updateRows(FXDC& dc, FXint a, FXint b) {
    if (a > b) std::swap(a, b);
    const FXint V = visibleRowCount;
    a = std::max(a, visibleRows[0]);
    b = std::min(b, visibleRows[size_t(V)]);
    // Unlike updateRange(), an empty range within view still gets its row drawn, from that column
    // on.
    if (a > b) return;
    dc.setTextFont(font);
    const FXint i = visibleRowOf(a), j = visibleRowOf(b, i);
    for (FXint k = i; k <= j; ++k)
        drawTextRow(dc, k, 0, width, k == i ? a - visibleRows[size_t(i)] : 0, INT_MAX);
}

// ---------------------------------------------------------------------------------------------
// Painting

FXuint FXText::charStyle(FXint rowStart, FXint rowLength, FXint column) const {
    FXuint style = 0;
    if (column >= rowLength) style |= STYLE_BLANK;
    // Cells past the text all take the selection state of the position right after it, normally
    // the newline. In a row starting at 20 with 10 characters that is position 30, so a selection
    // of 25 to 31 colours the row to the right edge and one of 25 to 30 stops at the text.
    const FXint p = rowStart + std::min(column, rowLength);
    if (hasSelection() && selStart <= p && p < selEnd) style |= STYLE_SELECTED;
    if (column < rowLength) {
        const UChar c = UChar(text.at(p));
        // A tab is drawn as background only, so it shares the style of the empty cells.
        if (c == 0x09)
            style |= STYLE_BLANK;
        else if (fxtextiscontrol(c))
            style |= STYLE_CONTROL;
    }
    return style;
}

void FXText::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setTextFont(font);
    const FXint areaW = viewportWidth - marginLeft - marginRight;
    const FXint areaH = viewportHeight - marginTop - marginBottom;
    // The text area within the exposed rectangle.
    const FXint x1 = std::max<FXint>(r.x, marginLeft), y1 = std::max<FXint>(r.y, marginTop);
    const FXint x2 = std::min<FXint>(r.x + r.w, marginLeft + areaW), y2 = std::min<FXint>(r.y + r.h, marginTop + areaH);
    if (x1 < x2 && y1 < y2) {
        // Rows are drawn from whole characters and may stick out of the exposed part, so the clip
        // keeps them off the margins.
        dc.setClipRectangle(x1, y1, x2 - x1, y2 - y1);
        drawContents(dc, r.x, r.y, r.w, r.h);
        dc.clearClipRectangle();
    }
    dc.setForeground(backColor);
    dc.fillRectangle(0, 0, viewportWidth, marginTop);
    dc.fillRectangle(0, marginTop, marginLeft, areaH);
    dc.fillRectangle(viewportWidth - marginRight, marginTop, marginRight, areaH);
    dc.fillRectangle(0, viewportHeight - marginBottom, viewportWidth, marginBottom);
    // The caret comes last because its end strokes may reach into the margins just filled.
    if (flags & FLAG_CARET) paintCursor(dc, FLAG_CARET);
}

void FXText::drawContents(FXDCWindow& dc, FXint x, FXint y, FXint w, FXint h) {
    const FXint fh = fontHeight();
    const FXlong top = FXlong(marginTop) + posY + FXlong(fh) * topRow;
    // Rows touched by the exposed band, limited to the table. With 16-pixel rows, top = 2 and a
    // band from 40 to 60, this gives rows 38 / 16 = 2 to 58 / 16 = 3.
    const FXint first = FXint(std::max<FXlong>((y - top) / fh, 0));
    const FXint last = FXint(std::min<FXlong>((y + h - top) / fh, visibleRowCount - 1));
    for (FXint i = first; i <= last; ++i)
        drawTextRow(dc, i, x, x + w, 0, INT_MAX);
}

void FXText::drawTextRow(FXDC& dc, FXint row, FXint left, FXint right, FXint firstColumn, FXint lastColumn) {
    if (row < 0 || row >= visibleRowCount) return;
    const FXint s = visibleRows[size_t(row)];
    // An entry smaller than the row's start counts as an empty row, so the length is never
    // negative.
    FXint e = std::max(visibleRows[size_t(row + 1)], s);
    if (s < e && fxtextiswhite(UChar(text.at(e - 1)))) --e;
    const FXint n = e - s;
    // Cells past the row's end are one space wide (at least a pixel, so that the walk ends).
    const FXint sw = std::max(spaceWidth(), 1);
    const FXint h = fontHeight();
    const FXint y = rowY(row);
    const FXint origin = marginLeft + posX;
    auto columnWidth = [&](FXint i, FXint at) { return i < n ? charWidth(s + i, at) : sw; };

    FXint x = 0, i = 0;
    // Columns before firstColumn or left of the area are skipped, but their widths are still added
    // up, so that x is right for the first cell drawn.
    for (;;) {
        const FXint cw = columnWidth(i, x);
        if (!(i < firstColumn || FXlong(origin) + x + cw < left)) break;
        x += cw;
        ++i;
    }
    FXuint style = charStyle(s, n, i);
    FXint start = i, w = 0;
    while (i <= lastColumn) {
        const FXuint c = charStyle(s, n, i);
        // Neighbouring cells of one style are gathered and drawn together; w is the width gathered
        // since start. Text, a tab and more text thus make three fragments, and a selection edge
        // inside a word splits it as well.
        if (c != style) {
            drawTextFragment(dc, origin + x, y, w, h, s + start, i - start, style);
            x += w;
            w = 0;
            start = i;
        }
        // Past the text the cells go on as blanks until the right edge is reached, which fills the
        // rest of the row with its background.
        if (FXlong(origin) + x + w >= right) break;
        w += columnWidth(i, x + w);
        ++i;
        style = c;
    }
    drawTextFragment(dc, origin + x, y, w, h, s + start, i - start, style);
}

void FXText::drawTextFragment(FXDC& dc, FXint x, FXint y, FXint w, FXint h, FXint pos, FXint n, FXuint style) {
    const FXbool selected = (style & STYLE_SELECTED) != 0;
    const FXColor back = selected ? selbackColor : backColor;
    dc.setForeground(back);
    dc.fillRectangle(x, y, w, h);
    // The background is already filled at this point, so blank cells, empty runs and a missing
    // font need nothing more.
    if ((style & STYLE_BLANK) || n <= 0 || !font) return;
    dc.setForeground(selected ? seltextColor : textColor);
    dc.setBackground(back);
    const FXint baseline = y + font->getFontAscent();
    if (style & STYLE_CONTROL) {
        if (!isCharShown(text.at(pos))) return;
        FXint at = x;
        for (FXint k = pos; k < pos + n; ++k) {
            // Setting bit 0x40 turns a control code into its caret letter: 0x01 becomes 0x41 and
            // shows as ^A, 0x1B becomes 0x5B and shows as ^[.
            const UChar pair[2] = {u'^', UChar(text.at(k) | 0x40)};
            dc.drawText(at, baseline, pair, 2);
            at += font->getTextWidth(pair, 2);
        }
        return;
    }
    const FXWString run = text.extract(pos, n);
    dc.drawText(x, baseline, run.getBuffer(), FXuint(run.length()));
}

// ---------------------------------------------------------------------------------------------
// The caret

void FXText::setCursorState(FXuint state) {
    if ((state & FLAG_CARET) == (flags & FLAG_CARET)) return;
    // The states are known to differ here, so flipping the bit sets the requested one. If the
    // caret depends on a scrollbar and none is shown, the bit is cleared again and the call below
    // erases instead of drawing.
    flags ^= FLAG_CARET;
    if ((options & TEXT_CARET_IF_SCROLLABLE) && !hasScrollbarShown()) flags &= ~FLAG_CARET;
    drawCursor(flags & FLAG_CARET);
}

FXbool FXText::caretGeometry(FXint& x, FXint& top, FXint& bottom) {
    FXint row = 0;
    return caretGeometry(x, top, bottom, row);
}

FXbool FXText::caretGeometry(FXint& x, FXint& top, FXint& bottom, FXint& row) {
    // Normally the caret sits at the cursor, whose row starts cursorColumn positions earlier. A
    // flashPos of zero or more takes its place for as long as it is set.
    FXint start = cursor - cursorColumn;
    FXint column = cursorColumn;
    row = cursorRow - topRow;
    if (flashPos >= 0) {
        // A flash shows a bracket inside the visible rows.
        if (flashPos < visibleRows[0] || flashPos > visibleRows[size_t(visibleRowCount)]) return FALSE;
        row = visibleRowOf(flashPos);
        start = visibleRows[size_t(row)];
        column = flashPos - start;
    }
    if (row < 0 || row >= visibleRowCount) return FALSE;
    x = marginLeft + posX + runWidth(start, column);
    // The caret with its end strokes spans x - 3 to x + 2, so it counts as out of view only when
    // that whole span is. The out-parameters are meaningful only when TRUE is returned.
    if (x + 2 < 0 || x - 3 >= viewportWidth) return FALSE;
    top = rowY(row);
    bottom = top + fontHeight() - 1;
    return TRUE;
}

void FXText::paintCursor(FXDC& dc, FXuint state) {
    FXint x, top, bottom, row;
    if (!caretGeometry(x, top, bottom, row)) return;
    // Erasing repeats the same strokes in the background colour, which clears the parts in the
    // margins; the row drawn again below is clipped to the text area and would not reach them.
    dc.setForeground(state ? cursorColor : backColor);
    dc.drawLine(x - 1, top, x - 1, bottom);
    dc.drawLine(x, top, x, bottom);
    dc.drawLine(x - 3, top, x + 2, top);
    dc.drawLine(x - 3, bottom, x + 2, bottom);
    if (state) return;
    // What the caret covered is drawn again.
    dc.setClipRectangle(marginLeft, marginTop, viewportWidth - marginLeft - marginRight,
                        viewportHeight - marginTop - marginBottom);
    dc.setTextFont(font);
    drawTextRow(dc, row, x - 4, x + 2, 0, INT_MAX);
    dc.clearClipRectangle();
}

void FXText::drawCursor(FXuint state) {
    if (!isCreated()) return;
    FXint x, top, bottom;
    if (!caretGeometry(x, top, bottom)) return;
    FXDCWindow dc(this);
    paintCursor(dc, state);
}

void FXText::eraseCursorOverhang() {
    if (!isCreated()) return;
    FXint x, top, bottom;
    if (!caretGeometry(x, top, bottom)) return;
    const FXint h = fontHeight();
    FXDCWindow dc(this);
    dc.setForeground(backColor);
    // Each margin is cleared only if the caret reaches into it. With marginLeft = 3 and the cursor
    // at column 0 unscrolled, x is 3 and the strokes start at 0, so the left margin is filled
    // beside that row. The top and bottom cases arise when the caret's row is partly scrolled out.
    if (x - 3 < marginLeft) dc.fillRectangle(0, top, marginLeft, h);
    if (x + 2 >= viewportWidth - marginRight) dc.fillRectangle(viewportWidth - marginRight, top, marginRight, h);
    if (bottom >= 0 && top < marginTop) dc.fillRectangle(x - 3, 0, 6, marginTop);
    if (bottom >= viewportHeight - marginBottom && top < viewportHeight)
        dc.fillRectangle(x - 3, viewportHeight - marginBottom, 6, marginBottom);
}
