/*
 * Turns raw display events into fields of one long-lived event record, which also serves as memory
 * between events. Button bits, click fields, the moved flag and the previous message type are read
 * from the record before they are overwritten, so the order of statements matters in most
 * functions here. Mouse events share a button table and place, which merges the remembered button
 * bits with the raw modifiers. Rectangles are computed in 64 bits and then narrowed to the 16-bit
 * range.
 */
#include "toolkit/FXEventTranslation.h"

#include "toolkit/fxsecret.h"

#include <cstring>

#include <cstdlib>

namespace {

struct ButtonRow {
    FXuint raw;
    FXuint type;
    FXint code;
    FXuint bit;
};

// Press and release rows of a button share its code and bit, so a release clears exactly what the
// press set.
constexpr ButtonRow button_rows[] = {
    {RAW_LEFT_PRESS, SEL_LEFTBUTTONPRESS, 1, LEFTBUTTONMASK},
    {RAW_LEFT_RELEASE, SEL_LEFTBUTTONRELEASE, 1, LEFTBUTTONMASK},
    {RAW_MIDDLE_PRESS, SEL_MIDDLEBUTTONPRESS, 2, MIDDLEBUTTONMASK},
    {RAW_MIDDLE_RELEASE, SEL_MIDDLEBUTTONRELEASE, 2, MIDDLEBUTTONMASK},
    {RAW_RIGHT_PRESS, SEL_RIGHTBUTTONPRESS, 3, RIGHTBUTTONMASK},
    {RAW_RIGHT_RELEASE, SEL_RIGHTBUTTONRELEASE, 3, RIGHTBUTTONMASK},
};

const ButtonRow* button_row(FXuint raw) {
    for (const ButtonRow& row : button_rows)
        if (row.raw == raw) return &row;
    return nullptr;
}

FXbool is_modifier(FXuint keysym) {
    switch (keysym) {
    case 0xFFE1:
    case 0xFFE2:
    case 0xFFE3:
    case 0xFFE4:
    case 0xFFE9:
    case 0xFFEA:
        return TRUE;
    default:
        return FALSE;
    }
}

// Screen to window coordinates, without wrapping for windows far off the screen.
FXint relative(FXint screen, FXint origin) {
    // Subtracts in 64 bits: screen 2147483647 with origin -1 gives 2147483648, which is held at
    // 2147483647.
    FXlong d = FXlong(screen) - origin;
    return d < INT32_MIN ? INT32_MIN : d > INT32_MAX ? INT32_MAX : FXint(d);
}

void place(FXEvent& event, const FXRawEvent& raw, FXint originX, FXint originY) {
    event.root_x = raw.rootX;
    event.root_y = raw.rootY;
    event.win_x = relative(raw.rootX, originX);
    event.win_y = relative(raw.rootY, originY);
    // Button bits come from the record and the rest from the raw event, so callers must set or
    // clear their button's bit first. With 0x80 held and raw state 0x1 the result is 0x81; a
    // modifier-tap bit is dropped.
    event.state = (event.state & BUTTONMASKS) | (raw.state & ~FXuint(BUTTONMASKS | MODIFIERTAPMASK));
}

FXRectangle clamped(FXlong x, FXlong y, FXlong w, FXlong h) {
    return FXRectangle{fxclamp16(x), fxclamp16(y), fxclamp16(w), fxclamp16(h)};
}

} // namespace

FXuint fxmessagetype(FXuint rawType) {
    if (const ButtonRow* row = button_row(rawType)) return row->type;
    switch (rawType) {
    case RAW_MOTION:
        return SEL_MOTION;
    case RAW_KEY_PRESS:
        return SEL_KEYPRESS;
    case RAW_KEY_RELEASE:
        return SEL_KEYRELEASE;
    case RAW_WINDOW_CREATED:
        return SEL_PAINT;
    case RAW_WINDOW_DESTROYED:
        return SEL_DESTROY;
    case RAW_WINDOW_CONFIGURED:
        return SEL_CONFIGURE;
    case RAW_WINDOW_MAPPED:
        return SEL_MAP;
    case RAW_WINDOW_UNMAPPED:
        return SEL_UNMAP;
    default:
        return 0;
    }
}

void fxtranslatemotion(FXEvent& event, const FXRawEvent& raw, FXint originX, FXint originY, FXint dragDelta) {
    event.type = SEL_MOTION;
    event.time = 0;
    event.code = 0;
    place(event, raw, originX, originY);
    // Either axis is enough: with dragDelta 6 and a press at 100, 105 changes nothing and 106 sets
    // moved. The flag then stays set, even if the pointer returns, until a lone press clears it.
    if (std::llabs(FXlong(event.win_x) - event.click_x) >= dragDelta ||
        std::llabs(FXlong(event.win_y) - event.click_y) >= dragDelta)
        event.moved = TRUE;
}

void fxtranslatepress(FXEvent& event, const FXRawEvent& raw, FXint originX, FXint originY,
                      FXuint clickSpeed) {
    const ButtonRow* row = button_row(raw.type);
    if (!row) return;
    event.state |= row->bit;
    event.type = row->type;
    event.code = row->code;
    event.time = raw.time;
    place(event, raw, originX, originY);
    // Compares with the previous press, so it must precede the updates below. With clickSpeed 400,
    // presses at 1000 and 1300 count 1 and 2, and one at 1700 starts again at 1. The unsigned
    // difference stays right when the time wraps round.
    if (event.moved || event.time - event.click_time >= clickSpeed || event.click_button != event.code)
        event.click_count = 1;
    else
        ++event.click_count;
    event.click_x = event.win_x;
    event.click_y = event.win_y;
    event.click_button = event.code;
    event.click_time = event.time;
    FXuint down = event.state & BUTTONMASKS;
    // With another button still down, moved keeps its value.
    if (down == LEFTBUTTONMASK || down == MIDDLEBUTTONMASK || down == RIGHTBUTTONMASK) event.moved = FALSE;
}

void fxtranslaterelease(FXEvent& event, const FXRawEvent& raw, FXint originX, FXint originY) {
    const ButtonRow* row = button_row(raw.type);
    if (!row) return;
    event.state &= ~row->bit;
    event.type = row->type;
    event.code = row->code;
    event.time = 0;
    place(event, raw, originX, originY);
}

void fxtranslatekey(FXEvent& event, const FXRawEvent& raw) {
    // event.type still holds the previous message's type here, which is why the new type is stored
    // only at the end.
    if (event.type == SEL_KEYPRESS)
        event.state =
            is_modifier(raw.keysym) ? (raw.state | MODIFIERTAPMASK) : (raw.state & ~FXuint(MODIFIERTAPMASK));
    else
        event.state = raw.state;
    event.time = raw.time;
    event.win_x = event.win_y = event.root_x = event.root_y = 0;
    event.code = FXint(raw.keysym);
    // The previous key's characters go before the new ones come (they may be typed secrets).
    fxwipe(event.text);
    FXint count = raw.textCount < 0 ? 0 : raw.textCount > 2 ? 2 : raw.textCount;
    if (count > 0 && raw.text[0] < 0) {
        // The third byte stays zero and ends the string. Masking turns a negative unit into its
        // byte, such as -23 into 233.
        char bytes[3] = {0, 0, 0};
        for (FXint i = 0; i < count; ++i)
            bytes[i] = char(raw.text[i] & 0xFF);
        FXWString decoded(bytes);
        fxsetsecret(event.text, decoded.getBuffer(), decoded.length());
        fxwipe(decoded);
        // Unlike a plain memset of a dying buffer, this clearing cannot be optimised away.
        explicit_bzero(bytes, sizeof bytes);
    } else {
        UChar units[2] = {0, 0};
        for (FXint i = 0; i < count; ++i)
            units[i] = UChar(raw.text[i] & 0xFFFF);
        fxsetsecret(event.text, units, count);
        fxwipe(units, 2);
    }
    event.type = raw.type == RAW_KEY_RELEASE ? SEL_KEYRELEASE : SEL_KEYPRESS;
}

void fxtranslateconfigure(FXEvent& event, const FXRawEvent& raw, FXint parentX, FXint parentY) {
    event.type = fxmessagetype(raw.type);
    // With the parent at 100, x1 = 150 and x2 = 350 give x = 50 and width 200.
    event.rect = clamped(FXlong(raw.x1) - parentX, FXlong(raw.y1) - parentY, FXlong(raw.x2) - raw.x1,
                         FXlong(raw.y2) - raw.y1);
}

void fxtranslateexpose(FXEvent& event, const FXRawEvent& raw) {
    event.synthetic = TRUE;
    event.rect = clamped(raw.x1, raw.y1, FXlong(raw.x2) - raw.x1, FXlong(raw.y2) - raw.y1);
}
