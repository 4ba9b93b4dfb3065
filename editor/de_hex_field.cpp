/*
 * Edits a byte vector owned by the caller one hex digit at a time and draws it in rows of sixteen
 * bytes. The cursor is a byte index plus a flag for the low digit; it may stand just past the last
 * byte, where the next digit typed appends a byte if there is room. The widget passes keys and
 * clicks to de_hex_edit and repaints, and tells its target only when a key changed the bytes. Both
 * classes point at the same vector, so it must outlive the widget.
 */
#include "editor/de_hex_field.h"

#include <algorithm>

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXFont.h"
#include "toolkit/fxdefs.h"

namespace {

constexpr uint32_t KEY_BACKSPACE = 0xFF08;
constexpr uint32_t KEY_DELETE = 0xFFFF;
constexpr uint32_t KEY_KP_DELETE = 0xFF9F;

// Answers -1 for a symbol that is no hex digit, which key() takes as a key it does not handle.
int hex_value(uint32_t symbol) {
    if (symbol >= '0' && symbol <= '9') return int(symbol - '0');
    if (symbol >= 'a' && symbol <= 'f') return int(symbol - 'a' + 10);
    if (symbol >= 'A' && symbol <= 'F') return int(symbol - 'A' + 10);
    return -1;
}

} // namespace

// With 5 bytes of 48 a stray cursor goes to byte 5, high digit, ready to append; with all 48
// filled there is no free cell, so it goes to the low digit of byte 47.
void de_hex_edit::clampToEnd() {
    if (cursor_ >= size()) {
        cursor_ = std::min(size(), capacity() - 1);
        second_ = size() == capacity();
    }
}

// Replaces one half of the byte and keeps the other: digit 7 turns 3A into 37 on the low digit and
// into 7A on the high one. The cursor must be on an existing byte.
void de_hex_edit::setDigit(uint8_t value) {
    uint8_t& b = (*bytes_)[cursor_];
    b = second_ ? uint8_t((b & 0xF0) | value) : uint8_t((b & 0x0F) | value << 4);
}

bool de_hex_edit::key(uint32_t symbol, bool& moved) {
    moved = false;
    const uint32_t oldCursor = cursor_;
    const bool oldSecond = second_;
    bool changed = false;
    switch (symbol) {
    case KEY_Left:
    case KEY_KP_Left:
        // Left walks digit by digit: low to high within a byte, then to the low digit of the byte
        // before.
        if (second_) second_ = false;
        else if (cursor_ > 0) {
            --cursor_;
            second_ = true;
        }
        break;
    case KEY_Right:
    case KEY_KP_Right:
        if (!second_) {
            // The end position has no low digit, so Right stops there.
            if (cursor_ < size()) second_ = true;
        } else if (cursor_ + 1 <= capacity() - 1) {
            ++cursor_;
            second_ = false;
        }
        break;
    case KEY_Up:
    case KEY_KP_Up:
        // In the first row there is nothing above, so Up goes to the very first digit.
        if (cursor_ >= 16) cursor_ -= 16;
        else {
            cursor_ = 0;
            second_ = false;
        }
        break;
    case KEY_Down:
    case KEY_KP_Down:
        // On a low digit the target must be an existing byte, while a high digit may also land on
        // the end position: with 20 bytes, Down from byte 10 gives 19 or 20.
        if (second_) cursor_ = std::min(cursor_ + 16, size() ? size() - 1 : 0);
        else cursor_ = std::min(cursor_ + 16, size());
        break;
    case KEY_Home:
    case KEY_KP_Home:
        cursor_ = 0;
        second_ = false;
        break;
    case KEY_End:
    case KEY_KP_End:
        cursor_ = std::min(size(), capacity() - 1);
        second_ = size() == capacity();
        break;
    case KEY_DELETE:
    case KEY_KP_DELETE:
        if (cursor_ < size()) {
            bytes_->erase(bytes_->begin() + cursor_);
            // Delete takes the whole byte under either digit. When that was the last one, the
            // cursor is now at the end, which has no low digit.
            if (cursor_ >= size()) second_ = false;
            changed = true;
        }
        break;
    case KEY_BACKSPACE:
        if (cursor_ == 0 && !second_) break;
        // On a low digit the whole byte goes. On a high digit only the previous byte's low digit
        // is zeroed and the cursor put on it: 12 34 with the cursor on the 3 becomes 10 34, and
        // the next digit replaces the 0.
        if (second_) {
            second_ = false;
            bytes_->erase(bytes_->begin() + cursor_);
        } else {
            --cursor_;
            second_ = true;
            (*bytes_)[cursor_] &= 0xF0;
        }
        changed = true;
        break;
    default: {
        const int digit = hex_value(symbol);
        if (digit < 0) return false;
        // A digit typed on a high position inserts a new byte; in a full vector it overwrites the
        // byte there, and past the last byte it is refused because setDigit would write outside
        // the vector. Typing 4 then A into an empty field gives 40, then 4A with the cursor on
        // byte 1.
        if (!second_) {
            if (size() < capacity()) bytes_->insert(bytes_->begin() + cursor_, uint8_t(0));
            else if (cursor_ >= size()) return false;
        }
        setDigit(uint8_t(digit));
        bool ignored = false;
        key(KEY_Right, ignored);
        return true;
    }
    }
    // An edit that also moves the cursor counts as a change only, so the two results are never
    // both true.
    moved = !changed && (cursor_ != oldCursor || second_ != oldSecond);
    return changed;
}

// Each byte takes three columns: two digits and a gap. Row 1, column 7 is the low digit of byte
// 18; column 8 is the gap after it, whose left half selects byte 18 and right half byte 19.
void de_hex_edit::click(uint32_t row, uint32_t column, bool rightHalf) {
    uint32_t byte = row * 16 + column / 3;
    bool second = column % 3 == 1;
    if (column % 3 == 2 && rightHalf) ++byte;
    if (byte >= capacity()) return;
    // A click past the end position, or on its missing low digit, leaves the cursor where it was.
    if (byte > size() || (byte == size() && second)) return;
    cursor_ = byte;
    second_ = second;
}

FXDEFMAP(de_hex_field) de_hex_fieldMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, de_hex_field::onKeyPress),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, de_hex_field::onLeftBtnPress),
    FXMAPFUNC(SEL_FOCUSIN, 0, de_hex_field::onFocusChange),
    FXMAPFUNC(SEL_FOCUSOUT, 0, de_hex_field::onFocusChange),
};

FXIMPLEMENT(de_hex_field, FXScrollArea, de_hex_fieldMap, ARRAYNUMBER(de_hex_fieldMap))

de_hex_field::de_hex_field(FXComposite* parent, FXObject* tgt, FXSelector id, std::vector<uint8_t>& bytes, FXFont* font,
                           FXint charWidth, FXint rows)
    : FXScrollArea(parent, LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT | 0x40000 | 0x80000), bytes_(&bytes),
      edit_(bytes, uint32_t(rows)), font_(font), charWidth_(charWidth > 0 ? charWidth : 8) {
    setTarget(tgt);
    setSelector(id);
    lineHeight_ = font_ ? font_->getFontHeight() : 16;
    // Sixteen bytes of three columns, less the gap after the last: 16 * 3 - 1 = 47.
    setWidth(47 * charWidth_);
    setHeight(rows * lineHeight_);
}

void de_hex_field::paint(FXDCWindow& dc, const FXRectangle& r) {
    const FXColor back = getApp()->getBackColor();
    const FXColor fore = getApp()->getForeColor();
    dc.setForeground(back);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    if (font_) dc.setTextFont(font_);
    const FXint ascent = font_ ? font_->getFontAscent() : lineHeight_ - 4;
    static const char digits[] = "0123456789ABCDEF";
    // Runs one cell past the last byte, unless the vector is full, so that a cursor at the end
    // shows as a filled blank cell.
    for (uint32_t i = 0; i <= bytes_->size() && i < edit_.capacity(); ++i) {
        const FXint x = FXint(i % 16) * 3 * charWidth_;
        const FXint y = FXint(i / 16) * lineHeight_;
        for (int d = 0; d < 2; ++d) {
            const bool atCursor = hasFocus() && i == edit_.cursor() && (d == 1) == edit_.secondDigit();
            UChar ch = u' ';
            if (i < bytes_->size()) ch = UChar(digits[d == 0 ? (*bytes_)[i] >> 4 : (*bytes_)[i] & 15]);
            if (atCursor) {
                dc.setForeground(fore);
                dc.fillRectangle(x + d * charWidth_, y, charWidth_, lineHeight_);
            }
            if (ch == u' ') continue;
            dc.setForeground(atCursor ? back : fore);
            dc.drawText(x + d * charWidth_, y + ascent, &ch, 1);
        }
    }
}

long de_hex_field::onKeyPress(FXObject*, FXSelector, void* ptr) {
    const auto* ev = static_cast<const FXEvent*>(ptr);
    // Control and Alt combinations stay unhandled, so a shortcut on a letter such as C is not
    // typed as a digit.
    if (!ev || (ev->state & (CONTROLMASK | ALTMASK))) return 0;
    bool moved = false;
    const bool changed = edit_.key(uint32_t(ev->code), moved);
    if (!changed && !moved) return 0;
    update();
    if (changed && target) target->handle(this, FXSEL(SEL_CHANGED, message), nullptr);
    return 1;
}

long de_hex_field::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    const auto* ev = static_cast<const FXEvent*>(ptr);
    if (!ev || !isEnabled()) return 0;
    const FXint column = ev->win_x / charWidth_;
    const bool right = ev->win_x % charWidth_ >= charWidth_ / 2;
    if (ev->win_x >= 0 && ev->win_y >= 0) edit_.click(uint32_t(ev->win_y / lineHeight_), uint32_t(column), right);
    setFocus();
    update();
    return 1;
}

long de_hex_field::onFocusChange(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXSELTYPE(sel) == SEL_FOCUSIN) {
        FXScrollArea::onFocusIn(sender, sel, ptr);
        // The vector may have been shortened through its owner while the field was without focus.
        edit_.clampToEnd();
    } else {
        FXScrollArea::onFocusOut(sender, sel, ptr);
    }
    update();
    return 1;
}
