/*
 * Draws a range of sectors as a scrolling hex dump: a caption line per sector, then rows of
 * offset, hex digits and text. hitTest and cellPosition convert between content coordinates and
 * cursor positions for the mouse, paging, scrolling and repainting, so a change to the cell layout
 * must be made in both and in paint. Arrow keys work out a step and pass it to move, which tries
 * it on a copy of the cursor, stores the result and calls cursorMoved. perRow_, set by layout,
 * decides the geometry. Typed characters pass the write gate before they change the sector.
 */
#include "editor/fx_de_hex.h"

#include "editor/de_encodings.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include "disks/disk.h"
#include "editor/FXScrollbarLong.h"
#include "editor/de_dialogs.h"
#include "editor/de_specimen.h"
#include "editor/de_switcher.h"
#include "editor/de_views.h"
#include "editor/sector_cache.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXFont.h"

namespace {

constexpr FXColor GREY = FXRGB(150, 150, 150);
constexpr FXColor CHANGED = FXRGB(0, 200, 0);
constexpr FXColor UNREADABLE = FXRGB(255, 0, 0);
constexpr FXColor SELECTED = FXRGB(0, 0, 255);
// Cells before the hex column: "%04X:" and two blanks.
constexpr FXint OFFSET_CELLS = 7;

// Strict order by sector and then offset; paint negates it to get a range that includes both ends.
bool before(uint64_t sectorA, uint32_t offsetA, uint64_t sectorB, uint32_t offsetB) {
    return sectorA < sectorB || (sectorA == sectorB && offsetA < offsetB);
}

// Falls back to 512 without a disk or for a size of 0, so size - 1 cannot wrap round.
uint32_t sector_size_of(stddisk* disk) {
    const uint32_t size = disk ? disk->sectorSize() : 512;
    return size ? size : 512;
}

} // namespace

FXDEFMAP(fx_de_hex) fx_de_hexMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, fx_de_hex::onMotion),
};

FXIMPLEMENT_ABSTRACT(fx_de_hex, fx_de_view, fx_de_hexMap, ARRAYNUMBER(fx_de_hexMap))

de_control* de_make_hex_view(de_switcher& switcher) {
    return new fx_de_hex(&switcher, switcher);
}

fx_de_hex::fx_de_hex(FXComposite* parent, de_switcher& sw) : fx_de_view(parent, sw) {}

FXint fx_de_hex::bytesPerRowFor(FXint cells) {
    // A row of n bytes takes 4n + 8 cells: 7 for the offset, 3n - 1 for the hex digits, 2 for the
    // gap and n for the text. 72 cells give 16 bytes; fewer than 12 still give 1.
    return std::max(1, (cells - 8) / 4);
}

uint64_t fx_de_hex::rowsPerBlockFor(uint32_t sectorSize, FXint bytesPerRow) {
    const uint64_t n = uint64_t(std::max(1, bytesPerRow));
    // Rounds up for a short last row and adds one for the caption: 512 bytes at 16 per row make 33
    // rows, at 20 per row 27.
    return (uint64_t(sectorSize) + n - 1) / n + 1;
}

uint64_t fx_de_hex::rowsPerBlock() const {
    return rowsPerBlockFor(sector_size_of(disk), perRow_);
}

FXint fx_de_hex::getDefaultWidth() {
    FXint width = 72 * de_char_width();
    if (vertical && vertical->shown()) width += vertical->getDefaultWidth();
    return width;
}

FXint fx_de_hex::getContentWidth() {
    return (4 * perRow_ + 8) * de_char_width();
}

FXlong fx_de_hex::getContentHeight() {
    return FXlong(sectorCount * rowsPerBlock() * uint64_t(de_line_height()));
}

void fx_de_hex::layout() {
    // The bytes per row follow the viewport's width, which the scroll area knows after its layout
    // (less the vertical bar when it shows); a changed count lays out once more.
    FXScrollAreaLong::layout();
    const FXint n = bytesPerRowFor(viewportWidth / de_char_width());
    if (n != perRow_) {
        // Content width and height depend on perRow_, so the second pass fits the scroll area to
        // the new count.
        perRow_ = n;
        FXScrollAreaLong::layout();
        update();
    }
    fx_de_view::layout();
}

// Takes content coordinates. With 512-byte sectors and 16 bytes per row, content row 35 is row 2
// of the second block of 33 rows, so its offset starts at 16. The sector is not limited here:
// below the range it exceeds lastSector, and callers must check for that.
void fx_de_hex::hitTest(de_cursor& position, bool& onCaption, FXint x, FXlong y) {
    const uint32_t size = sector_size_of(disk);
    const FXint cw = de_char_width();
    const FXint n = perRow_;
    const uint64_t perBlock = rowsPerBlock();
    const uint64_t row = y > 0 ? uint64_t(y) / uint64_t(de_line_height()) : 0;
    const uint64_t block = row / perBlock;
    const uint64_t r = row - block * perBlock;
    position = de_cursor(disk, firstSector + block, 0, false, false);
    onCaption = r == 0;
    if (onCaption) return;
    uint64_t offset = uint64_t(n) * (r - 1);
    // Left of the hex column, including negative x, the position stays on the row's first byte and
    // first digit.
    FXint c = x >= 0 ? x / cw : -1;
    if (c >= OFFSET_CELLS) {
        c -= OFFSET_CELLS;
        if (c < 3 * n - 1) {
            offset += c / 3;
            if (c % 3 == 1) {
                position.lowNibble = true;
            } else if (c % 3 == 2) {
                // The blank after a byte: its left half belongs to that byte's second digit, the
                // right half to the next byte's first digit.
                if (x % cw < cw / 2) position.lowNibble = true;
                else offset += 1;
            }
        } else {
            // Now counts from the first gap cell. The text begins at 2, and cells to the right of
            // it count as the row's last byte; the second gap cell gives the first text byte.
            c -= 3 * n - 1;
            if (c > 1) {
                position.inText = true;
                offset += std::min(c - 2, n - 1);
            } else if (c == 0 && x % cw < cw) {
                // The first cell of the gap: the row's last byte, second digit.
                offset += n - 1;
                position.lowNibble = true;
            } else {
                position.inText = true;
            }
        }
    }
    // Reached on a short last row: at 20 bytes per row the row at 500 has 12 bytes, and cells
    // beyond them give the second digit of byte 511.
    if (offset >= size) {
        offset = size - 1;
        position.inText = false;
        position.lowNibble = true;
    }
    position.offset = uint32_t(offset);
    position.anchorOffset = position.offset;
    position.anchorInText = position.inText;
    position.anchorLowNibble = position.lowNibble;
}

// Inverse of hitTest, in content coordinates, so posX and posY must be added to draw. The + 1
// skips the caption. At 16 per row, offset 18 in the first sector is on row 2; its first digit
// stands in cell 13 and its text in cell 58.
void fx_de_hex::cellPosition(FXint& x, FXlong& y, const de_cursor& position) {
    const FXint n = perRow_;
    const uint64_t row = (position.sector - firstSector) * rowsPerBlock() + position.offset / uint32_t(n) + 1;
    y = FXlong(row * uint64_t(de_line_height()));
    const FXint inRow = FXint(position.offset % uint32_t(n));
    const FXint column = position.inText ? inRow + 3 * n + 1 : inRow * 3 + (position.lowNibble ? 1 : 0);
    x = (column + OFFSET_CELLS) * de_char_width();
}

void fx_de_hex::moveToPointer(const FXEvent& event) {
    de_cursor position;
    bool onCaption = false;
    // posX and posY hold the scroll position as offsets of 0 or less, so subtracting them turns
    // window coordinates into content coordinates.
    hitTest(position, onCaption, event.win_x - posX, FXlong(event.win_y) - posY);
    if (position.sector > lastSector) {
        position.sector = lastSector;
        position.offset = sector_size_of(disk) - 1;
    }
    cursor->moveTo(position);
    cursorMoved(nullptr);
}

template <class Step>
void fx_de_hex::move(Step step) {
    // The step works on a copy; when it returns false the cursor stays untouched and cursorMoved
    // is not called.
    de_cursor moved = *cursor;
    if (!step(moved)) return;
    cursor->moveTo(moved);
    cursorMoved(nullptr);
}

void fx_de_hex::lineDown() {
    const uint32_t size = sector_size_of(disk);
    const uint32_t n = uint32_t(perRow_);
    const uint32_t d = size % n;
    uint32_t step = n;
    // Keeps the column across a short last row. With 512 bytes and n = 20, d is 12: below 495 the
    // last row has no byte, so a step of 32 leads to 15 in the next sector; from 505, in the last
    // row, a step of 12 leads to 5.
    if (d != 0 && uint64_t(cursor->offset) + n >= size) step = cursor->offset + d < size ? n + d : d;
    move([&](de_cursor& c) { return c.forward(step, lastSector); });
}

void fx_de_hex::lineUp() {
    const uint32_t size = sector_size_of(disk);
    const uint32_t n = uint32_t(perRow_);
    const uint32_t d = size % n;
    uint32_t step = n;
    // Mirrors lineDown: with n = 20 and d = 12, offset 5 goes back 12 to 505 of the sector before,
    // and offset 15 goes back 32 to 495, since the short row has no such column.
    if (d != 0 && cursor->offset < n) step = cursor->offset < d ? d : n + d;
    move([&](de_cursor& c) { return c.backward(step, firstSector); });
}

void fx_de_hex::stepRightKey() {
    // While a block is made, the hex column moves by whole bytes.
    const bool twice = !cursor->inText && ((blockMarked && extend) || blockOpen);
    move([&](de_cursor& c) {
        if (!c.stepRight(lastSector)) return false;
        if (twice) c.stepRight(lastSector);
        return true;
    });
}

void fx_de_hex::stepLeftKey() {
    const bool twice = !cursor->inText && ((blockMarked && extend) || blockOpen);
    move([&](de_cursor& c) {
        if (!c.stepLeft(firstSector)) return false;
        if (twice) c.stepLeft(firstSector);
        return true;
    });
}

void fx_de_hex::switchColumn() {
    cursor->toggleColumn();
    repaintOwnCursor(false);
    repaintOwnCursor(true);
}

void fx_de_hex::backspace() {
    // Steps first, so the byte reverted is the one under the cursor afterwards. If the step fails
    // at the start of the range, the current byte is reverted.
    stepLeftKey();
    if (de_sector* s = sector()) s->revertByte(cursor->offset);
    repaintOwnCursor(true);
}

void fx_de_hex::sectorEnd() {
    const uint32_t size = sector_size_of(disk);
    if (cursor->offset + 1 >= size) return;
    move([&](de_cursor& c) { return c.forward(size - cursor->offset - 1, lastSector); });
}

void fx_de_hex::sectorStart() {
    if (cursor->offset == 0) return;
    move([&](de_cursor& c) { return c.backward(cursor->offset, firstSector); });
}

void fx_de_hex::rangeEnd() {
    de_cursor target(disk, lastSector, sector_size_of(disk) - 1, cursor->inText, cursor->lowNibble);
    cursor->moveTo(target);
    cursorMoved(nullptr);
}

void fx_de_hex::rangeStart() {
    de_cursor target(disk, firstSector, 0, cursor->inText, cursor->lowNibble);
    cursor->moveTo(target);
    cursorMoved(nullptr);
}

void fx_de_hex::page(bool down) {
    FXint x = 0;
    FXlong y = 0;
    cellPosition(x, y, *cursor);
    const FXint lh = de_line_height();
    // The longest step that lands on a data row in the same column, inside the range.
    for (FXlong step = visibleRowsHeight() - (down ? lh : 2 * lh); step > 0; step -= lh) {
        // The step starts at the window height less one row downwards, or two upwards, and shrinks
        // by a row until a target passes the tests below.
        const FXlong target = down ? y + step : y - step;
        if (target < 0) continue; // before the range's first sector
        de_cursor position;
        bool onCaption = false;
        hitTest(position, onCaption, x, target);
        FXint cx = 0;
        FXlong cy = 0;
        if (!onCaption) cellPosition(cx, cy, position);
        // cx differs from x when hitTest pulled the position back on a short last row; taking it
        // would change the column. If no step passes, the cursor stays.
        if (onCaption || cx != x || position.sector > lastSector || position.sector < firstSector) continue;
        cursor->moveTo(position);
        cursorMoved(nullptr);
        return;
    }
}

void fx_de_hex::pageDown() {
    page(true);
}

void fx_de_hex::pageUp() {
    page(false);
}

void fx_de_hex::typeChar(uint8_t c) {
    // The gate holds the policy and the disk's writable flag: closed, typing changes nothing.
    if (!de_write_gate(disk)) return;
    de_sector* s = sector();
    if (!s) return;
    uint8_t value = c;
    if (!cursor->inText) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return;
        const uint8_t old = s->byteAt(cursor->offset);
        // Replaces one digit and keeps the other: typing F over 3A gives 3F on the second digit
        // and FA on the first.
        value = cursor->lowNibble ? uint8_t((old & 0xF0) | digit) : uint8_t((old & 0x0F) | digit << 4);
    }
    // Uses the cursor's present place, so it must run before stepRightKey moves on.
    s->setByte(*cursor, cursor->offset, value, true);
    stepRightKey();
    refresh();
}

void fx_de_hex::repaintAt(const de_cursor& position) {
    if (position.disk != disk || position.sector < firstSector || position.sector > lastSector) return;
    FXint x = 0;
    FXlong y = 0;
    cellPosition(x, y, position);
    const FXint cw = de_char_width();
    const FXint lh = de_line_height();
    const FXlong top = y + posY;
    if (top + lh < 0 || top > height) return;
    FXint w = cw;
    // Both digits are repainted as one strip, starting at the first digit even when the position
    // is on the second.
    if (!position.inText) {
        w = 2 * cw;
        if (position.lowNibble) x -= cw;
    }
    update(x + posX, FXint(top), w, lh);
}

FXint fx_de_hex::extraWidth() {
    return vertical && vertical->shown() ? vertical->getDefaultWidth() : 0;
}

void fx_de_hex::repaintOwnCursor(bool current) {
    // Works on a copy: swap brings up the second stored position, and flipping inText repaints the
    // same byte in the other column.
    de_cursor copy = *cursor;
    if (!current) copy.swap();
    repaintAt(copy);
    copy.inText = !copy.inText;
    repaintAt(copy);
}

void fx_de_hex::repaintCursors(bool current) {
    de_cursor copy = *cursor;
    if (!current) copy.swap();
    de_list* controls = de_controls();
    if (!controls) {
        repaintOwnCursor(current);
        return;
    }
    for (de_list::node* node = controls->first(); node; node = node->next) {
        de_control* control = static_cast<de_control*>(node->element);
        if (control == this) {
            repaintOwnCursor(current);
            continue;
        }
        de_cursor other = copy;
        control->repaintAt(other);
        other.inText = !other.inText;
        control->repaintAt(other);
    }
}

void fx_de_hex::scrollToCursor(const void*) {
    const uint32_t size = sector_size_of(disk);
    const uint32_t n = uint32_t(perRow_);
    const FXint lh = de_line_height();
    FXlong top = -posY;
    const FXlong bottom = top + visibleRowsHeight();
    FXint x = 0;
    FXlong y = 0;
    cellPosition(x, y, *cursor);
    // Moves the window as little as needed: up to the cursor's row, or down until that row's
    // bottom edge shows.
    if (y < top) top = y;
    else if (y + lh > bottom) top += y + lh - bottom;
    // The first data row brings its sector's caption along.
    if (cursor->offset < n && y - lh < top) top = y - lh;
    const uint32_t d = size % n;
    // Brings the very end into view when the cursor is in the last full row, right of the short
    // row's end: at 20 bytes per row and 512 bytes, offsets 492 to 499.
    if (cursor->sector == lastSector && d != 0 && cursor->offset + n >= size && cursor->offset < size - d)
        top = getContentHeight() - visibleRowsHeight();
    if (top < 0) top = 0;
    setPosition(posX, -top);
}

void fx_de_hex::showTarget() {
    if (initialLayoutPending) return; // the first layout shows it
    const FXint lh = de_line_height();
    const FXlong height = visibleRowsHeight();
    if (lh <= 0 || height <= 0) return;
    FXint x = 0;
    FXlong y = 0;
    cellPosition(x, y, *cursor);
    const FXlong caption = FXlong((cursor->sector - firstSector) * rowsPerBlock()) * lh;
    FXlong top = caption;
    // If the cursor's row does not fit in the window below its caption, the row goes to about the
    // middle: with 20 visible rows, 9 stay above it.
    if (y + lh - caption > height) top = y - (height / lh - 1) / 2 * lh;
    // Limited to the content's end first and to 0 afterwards, since content shorter than the
    // window makes this negative.
    top = std::min(top, getContentHeight() - height);
    setPosition(posX, -std::max<FXlong>(top, 0));
}

void fx_de_hex::getSelection(de_cursor& range) {
    range = *cursor;
    // With anchor 10 and cursor 40 in one sector the current offset is 10, so the swap applies;
    // with anchor 40 and cursor 10 it is already the last byte. Both ends belong to the range.
    range.moveTo(*cursor);
    range.moveTo(blockAnchor);
    // Current = anchor, second = cursor: swapped when the anchor comes first, so the range runs
    // from its second (first byte) to its current position (last byte).
    if (before(range.sector, range.offset, range.anchorSector, range.anchorOffset)) range.swap();
}

char16_t fx_de_hex::textCell(uint8_t byte, UConverter* converter) {
    if (byte < 32) return u'.';
    // Exactly this one byte is converted (ISO-8859-1 without a converter); a byte that is no
    // character by itself (a lead byte, an unassigned code) shows as the placeholder.
    char16_t ch = 0;
    if (!de_decode_byte(converter, byte, ch)) return u'.';
    // A cell holds a single UTF-16 unit, so half of a surrogate pair gets the placeholder as well.
    if (ch == 0xFF || U16_IS_SURROGATE(ch) || !u_isprint(ch)) return u'.';
    return ch;
}

void fx_de_hex::paint(FXDCWindow& dc, const FXRectangle& r) {
    const FXColor back = app->getBackColor();
    const FXColor fore = app->getForeColor();
    dc.setForeground(back);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    if (!disk || sectorCount == 0) return;
    const uint32_t size = sector_size_of(disk);
    const FXint n = perRow_;
    const FXint cw = de_char_width();
    const FXint lh = de_line_height();
    FXFont* font = de_editor_font() ? de_editor_font() : app->getNormalFont();
    FXFont* captionFont = app->getNormalFont();
    const FXint ascent = font ? font->getFontAscent() : lh - 3;
    const FXlong totalRows = FXlong(sectorCount * rowsPerBlock());
    const FXlong firstRow = std::max<FXlong>(0, (FXlong(r.y) - posY) / lh);
    const FXlong lastRow = std::min<FXlong>(totalRows - 1, (FXlong(r.y) + r.h - 1 - posY) / lh);
    de_cursor selection;
    getSelection(selection);
    const bool block = hasBlock();
    UConverter* converter = switcher_.converter();

    // Stands for no sector yet, so the first row fetches one; later rows of the same sector reuse
    // it.
    uint64_t held = UINT64_MAX;
    de_sector* sector = nullptr;
    std::unique_ptr<de_sector> temporary;
    auto cell = [&](FXint column, FXint top, FXColor bg, FXColor fg, UChar ch) {
        dc.setForeground(bg);
        dc.fillRectangle(posX + column * cw, top, cw, lh);
        dc.setForeground(fg);
        dc.drawText(posX + column * cw, top + ascent, &ch, 1);
    };
    for (FXlong row = firstRow; row <= lastRow; ++row) {
        de_cursor position;
        bool onCaption = false;
        // x = 0 lies in the offset cells, so the result is the row's first byte, or the caption.
        hitTest(position, onCaption, 0, row * lh);
        const FXint top = FXint(row * lh + posY);
        if (position.sector != held) {
            // Only the cursor's sector is kept in the cache; the others are read for this paint.
            held = position.sector;
            temporary.reset();
            sector = de_cache() ? de_cache()->find(disk, held) : nullptr;
            if (!sector) {
                temporary = std::make_unique<de_sector>(disk, held);
                sector = temporary.get();
            }
            sector->data();
        }
        if (onCaption) {
            dc.setTextFont(captionFont);
            dc.setForeground(fore);
            const FXWString caption = de_chs_text(position);
            const FXint captionAscent = captionFont ? captionFont->getFontAscent() : ascent;
            dc.drawText(posX, top + captionAscent, caption.text(), caption.length());
            continue;
        }
        dc.setTextFont(font);
        char offsetText[8];
        std::snprintf(offsetText, sizeof offsetText, "%04X:", unsigned(position.offset) & 0xFFFFu);
        dc.setForeground(GREY);
        for (int i = 0; offsetText[i]; ++i) {
            const UChar ch = UChar(offsetText[i]);
            dc.drawText(posX + i * cw, top + ascent, &ch, 1);
        }
        const bool readable = sector->valid();
        bool previousSelected = false;
        for (FXint i = 0; i < n && position.offset + uint32_t(i) < size; ++i) {
            const uint32_t offset = position.offset + uint32_t(i);
            const bool changed = readable && sector->isChanged(offset);
            FXColor fg = !readable ? UNREADABLE : changed ? CHANGED : fore;
            FXColor bg = back;
            const bool selected = block && !before(held, offset, selection.anchorSector, selection.anchorOffset) &&
                                  !before(selection.sector, selection.offset, held, offset);
            if (selected) {
                bg = SELECTED;
                if (readable && !changed) fg = back;
                // Fills the blank between two selected neighbours. The flag starts false on each
                // row, so the cell before the row's first byte is not filled.
                if (previousSelected) {
                    dc.setForeground(SELECTED);
                    dc.fillRectangle(posX + (OFFSET_CELLS + 3 * i - 1) * cw, top, cw, lh);
                }
            }
            previousSelected = selected;
            const bool atCursor = cursor->disk == disk && cursor->sector == held && cursor->offset == offset;
            char hex[3];
            sector->hexText(offset, hex);
            for (int digit = 0; digit < 2; ++digit) {
                const bool inverted = atCursor && !cursor->inText && cursor->lowNibble == (digit == 1);
                cell(OFFSET_CELLS + 3 * i + digit, top, inverted ? fg : bg, inverted ? back : fg, UChar(hex[digit]));
            }
            const UChar text = readable ? textCell(sector->byteAt(offset), converter) : u'?';
            const bool inverted = atCursor && cursor->inText;
            // 3n + 8 is cellPosition's 3n + 1 plus OFFSET_CELLS; if the two differed, repaintAt
            // would refresh the wrong cell.
            cell(3 * n + 8 + i, top, inverted ? fg : bg, inverted ? back : fg, text);
        }
    }
}

// While dragging within the window's height, the cursor follows the pointer; above or below it a
// timer sends scroll commands to this view, and it is stopped when the pointer moves inside again.
long fx_de_hex::onMotion(FXObject*, FXSelector, void* ptr) {
    if (!isValid()) {
        clearBlock();
        return 1;
    }
    if (!dragging) return 0;
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    if (ev->win_y >= 0 && ev->win_y < visibleRowsHeight()) {
        stopScrollTimer();
        finishBlock();
        de_cursor position;
        bool onCaption = false;
        hitTest(position, onCaption, ev->win_x - posX, FXlong(ev->win_y) - posY);
        if (position.sector > lastSector) {
            position.sector = lastSector;
            position.offset = sector_size_of(disk) - 1;
        }
        cursor->moveTo(position);
        cursorMoved(nullptr);
        update();
    } else if (ev->win_y < 0) {
        startScrollTimer(20, this, ID_SCROLL_UP);
    } else {
        startScrollTimer(20, this, ID_SCROLL_DOWN);
    }
    return 1;
}
