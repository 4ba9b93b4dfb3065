/*
 * Shows the bytes of a sector range as rows of hex pairs and edits them at the cursor. Painting
 * takes each visible sector from the cache or the disk; arrow keys and typed digits go through
 * moveBy, which commits the new position and announces it with cursorMoved. Rows count from the
 * view's first sector, and posY is the scrolled distance in pixels with its sign reversed.
 */
#include "editor/de_plain_view.h"

#include "editor/sector_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "disks/disk.h"
#include "editor/FXScrollbarLong.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXFont.h"

FXDEFMAP(de_plain_view) de_plain_viewMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, de_plain_view::onKeyPress),
    FXMAPFUNC(SEL_FOCUS_SELF, 0, de_plain_view::onFocusSelf),
};

FXIMPLEMENT_ABSTRACT(de_plain_view, FXScrollAreaLong, de_plain_viewMap, ARRAYNUMBER(de_plain_viewMap))

de_plain_view::de_plain_view(FXComposite* parent, de_control_host& h)
    : FXScrollAreaLong(parent, LAYOUT_FILL_X | LAYOUT_FILL_Y), de_control(h) {
    flags |= FLAG_ENABLED;
    if (FXFont* font = app->getNormalFont()) {
        // Kept at 1 or more because paint divides by the row height.
        rowHeight_ = std::max(1, font->getFontHeight());
        charWidth_ = std::max(1, font->getTextWidth(FXWString("W")));
    }
    vertical->setLine(rowHeight_);
    backColor = app->getBackColor();
}

de_plain_view::~de_plain_view() {
    // A timer left running could fire for a view that no longer exists.
    stopScrollTimer();
}

FXlong de_plain_view::rows() const {
    // Rounds up, so a last row that is only partly filled counts too. Without a disk a sector is
    // taken as 512 bytes.
    const uint64_t bytes = sectorCount * (disk ? disk->sectorSize() : 512);
    return FXlong((bytes + BYTES_PER_ROW - 1) / BYTES_PER_ROW);
}

FXint de_plain_view::getContentWidth() {
    // Each byte takes three characters, two digits and a gap, to the right of the extra width.
    return extraWidth() + 3 * BYTES_PER_ROW * charWidth_;
}

FXlong de_plain_view::getContentHeight() {
    return rows() * rowHeight_;
}

void de_plain_view::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    if (!disk) return;
    const uint32_t size = disk->sectorSize();
    const FXlong top = -posY;
    // Only rows touched by the damaged rectangle are drawn. With rows of 16 pixels, scrolled by
    // 100, a rectangle of height 40 at y 0 covers rows 6 (100 / 16) to 8 (139 / 16).
    const FXlong first = (top + r.y) / rowHeight_;
    const FXlong last = std::min<FXlong>(rows() - 1, (top + r.y + r.h - 1) / rowHeight_);
    dc.setForeground(app->getForeColor());
    std::vector<uint8_t> bytes(size);
    // The start value matches no real sector, so the first row loads its bytes; further rows of
    // the same sector reuse them.
    uint64_t held = UINT64_MAX; // the sector whose bytes are in `bytes`
    bool readable = false;
    for (FXlong row = first; row <= last; ++row) {
        // Only the rows in sight are read: from the cache when the sector is cached (with its
        // changes), else straight from the disk without filling the cache.
        const uint64_t byte = uint64_t(row) * BYTES_PER_ROW;
        const uint64_t sectorNumber = firstSector + byte / size;
        const uint32_t offset = uint32_t(byte % size);
        if (sectorNumber != held) {
            held = sectorNumber;
            de_sector* cached = de_cache() ? de_cache()->find(disk, sectorNumber) : nullptr;
            if (cached) {
                const uint8_t* data = cached->data();
                readable = cached->valid();
                if (readable) std::copy(data, data + size, bytes.begin());
            } else {
                uint64_t done = 0;
                readable = disk->io(DISK_READ, sectorNumber, bytes.data(), 1, done);
            }
        }
        // Subtracts in the wide type and narrows only the small result, as row * rowHeight_ can
        // exceed an FXint on a large disk.
        const FXint y = FXint(row * rowHeight_ - top);
        // Stops at the end of the sector, which is also the end of the buffer.
        for (FXint i = 0; i < BYTES_PER_ROW && offset + i < size; ++i) {
            char hex[3] = "??";
            if (readable) std::snprintf(hex, sizeof hex, "%02X", bytes[offset + i]);
            const UChar text[2] = {UChar(hex[0]), UChar(hex[1])};
            dc.drawText(posX + extraWidth() + 3 * i * charWidth_, y + rowHeight_ - 3, text, 2);
        }
    }
    firstPaintedRow = first;
    lastPaintedRow = last;
}

void de_plain_view::ungrab() {
    if (grabbed()) FXWindow::ungrab();
}

void de_plain_view::scrollToCursor(const void*) {
    const uint32_t size = disk ? disk->sectorSize() : 512;
    const FXlong row = FXlong(((cursor->sector - firstSector) * size + cursor->offset) / BYTES_PER_ROW);
    const FXlong y = row * rowHeight_;
    // Scrolls no further than needed: a row above the view goes to its top, one below to its
    // bottom, and one in sight moves nothing. With a viewport of 100 and rows of 16, row 6 ends at
    // 112, so posY becomes -12.
    if (y < -posY) setPosition(posX, -y);
    else if (y + rowHeight_ > -posY + viewportHeight) setPosition(posX, -(y + rowHeight_ - viewportHeight));
}

void de_plain_view::getSelection(de_cursor& range) {
    // Without a block the answer is a plain copy of the cursor.
    range = *cursor;
    if (!hasBlock()) return;
    range.anchorSector = blockAnchor.sector;
    range.anchorOffset = blockAnchor.offset;
    // The first byte is the second position, whichever end the cursor is at.
    if (range.anchorSector > range.sector || (range.anchorSector == range.sector && range.anchorOffset > range.offset))
        range.swap();
}

// The step works on a copy, so one that fails at the edge of the range changes nothing and sends
// no notice. extend holds the Shift state just while cursorMoved runs and must be cleared
// afterwards, or later moves would extend the block too.
template <class Step>
void de_plain_view::moveBy(Step step, bool shift) {
    de_cursor moved = *cursor;
    if (!step(moved)) return;
    cursor->moveTo(moved);
    extend = shift;
    cursorMoved(nullptr);
    extend = false;
}

void de_plain_view::typeDigit(FXuint digit) {
    de_sector* s = sector();
    if (!s) return;
    const uint8_t old = s->byteAt(cursor->offset);
    // Replaces the half under the cursor: digit 9 turns 5C into 59 on the low half and into 9C on
    // the high one.
    const uint8_t value = cursor->lowNibble ? uint8_t((old & 0xF0) | digit) : uint8_t((old & 0x0F) | digit << 4);
    // The sector refuses when the write gate is closed: nothing changes then.
    s->setByte(*cursor, cursor->offset, value);
    // Passes false for shift, so that a capital A to F typed with Shift held does not extend the
    // block.
    moveBy([this](de_cursor& c) { return c.stepRight(lastSector); }, false);
    refresh();
}

long de_plain_view::onKeyPress(FXObject*, FXSelector, void* ptr) {
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    const bool shift = ev->state & SHIFTMASK;
    switch (FXuint(ev->code)) {
    // An arrow key counts as handled even when the cursor is at the edge and cannot move.
    case KEY_Left: moveBy([this](de_cursor& c) { return c.backward(1, firstSector); }, shift); return 1;
    case KEY_Right: moveBy([this](de_cursor& c) { return c.forward(1, lastSector); }, shift); return 1;
    case KEY_Up: moveBy([this](de_cursor& c) { return c.backward(BYTES_PER_ROW, firstSector); }, shift); return 1;
    case KEY_Down: moveBy([this](de_cursor& c) { return c.forward(BYTES_PER_ROW, lastSector); }, shift); return 1;
    default: break;
    }
    // Keys that give no text, or more than one character, are left unhandled, as are characters
    // other than hex digits.
    if (ev->text.length() != 1) return 0;
    const char16_t c = ev->text.charAt(0);
    if (c >= u'0' && c <= u'9') typeDigit(c - u'0');
    else if (c >= u'a' && c <= u'f') typeDigit(c - u'a' + 10);
    else if (c >= u'A' && c <= u'F') typeDigit(c - u'A' + 10);
    else return 0;
    return 1;
}

long de_plain_view::onFocusSelf(FXObject*, FXSelector, void*) {
    setFocus();
    return 1;
}
