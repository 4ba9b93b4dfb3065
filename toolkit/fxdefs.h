// Words shared by every toolkit class: colours, hot-key codes, message selectors and message types.
#pragma once

#include "toolkit/fxtypes.h"

// 32 bits: red in the low byte, then green, blue, and alpha in the high byte.
using FXColor = FXuint;
// Key symbol in the low 16 bits, modifier mask (shift 0x1, control 0x4, alt 0x8) in the high 16.
using FXHotKey = FXuint;
// Message type in the high 16 bits, the sender's message id in the low 16 bits.
using FXSelector = FXuint;

constexpr FXColor FXRGB(FXuint r, FXuint g, FXuint b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | 0xFF000000u;
}
constexpr FXColor FXRGBA(FXuint r, FXuint g, FXuint b, FXuint a) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | ((a & 0xFF) << 24);
}
constexpr FXuint FXREDVAL(FXColor c) {
    return c & 0xFF;
}
constexpr FXuint FXGREENVAL(FXColor c) {
    return (c >> 8) & 0xFF;
}
constexpr FXuint FXBLUEVAL(FXColor c) {
    return (c >> 16) & 0xFF;
}
constexpr FXuint FXALPHAVAL(FXColor c) {
    return (c >> 24) & 0xFF;
}

constexpr FXSelector FXSEL(FXuint type, FXuint id) {
    return (type << 16) | (id & 0xFFFF);
}
constexpr FXuint FXSELTYPE(FXSelector s) {
    return s >> 16;
}
constexpr FXuint FXSELID(FXSelector s) {
    return s & 0xFFFF;
}

// Modifier bits of hot keys and key states.
enum : FXuint {
    SHIFTMASK = 0x1,
    CAPSLOCKMASK = 0x2,
    CONTROLMASK = 0x4,
    ALTMASK = 0x8,
    MODE_SWITCH_MASK = 0x2000,
};

// Message types. 0 is never a type; 14, 24, 25 and 52 are not used.
enum : FXuint {
    SEL_NONE = 0,
    SEL_KEYPRESS = 1,
    SEL_KEYRELEASE = 2,
    SEL_LEFTBUTTONPRESS = 3,
    SEL_LEFTBUTTONRELEASE = 4,
    SEL_MIDDLEBUTTONPRESS = 5,
    SEL_MIDDLEBUTTONRELEASE = 6,
    SEL_RIGHTBUTTONPRESS = 7,
    SEL_RIGHTBUTTONRELEASE = 8,
    SEL_MOTION = 9,
    SEL_ENTER = 10,
    SEL_LEAVE = 11,
    SEL_FOCUSIN = 12,
    SEL_FOCUSOUT = 13,
    SEL_UNGRABBED = 15,
    SEL_PAINT = 16,
    SEL_DESTROY = 17,
    SEL_UNMAP = 18,
    SEL_MAP = 19,
    SEL_CONFIGURE = 20,
    SEL_SELECTION_LOST = 21,
    SEL_SELECTION_GAINED = 22,
    SEL_SELECTION_REQUEST = 23,
    SEL_CLOSE = 26,
    SEL_CLOSEALL = 27,
    SEL_DELETE = 28,
    SEL_MINIMIZE = 29,
    SEL_RESTORE = 30,
    SEL_MAXIMIZE = 31,
    SEL_UPDATE = 32,
    SEL_COMMAND = 33,
    SEL_CLICKED = 34,
    SEL_DOUBLECLICKED = 35,
    SEL_TRIPLECLICKED = 36,
    SEL_MOUSEWHEEL = 37,
    SEL_CHANGED = 38,
    SEL_VERIFY = 39,
    SEL_DESELECTED = 40,
    SEL_SELECTED = 41,
    SEL_INSERTED = 42,
    SEL_REPLACED = 43,
    SEL_DELETED = 44,
    SEL_OPENED = 45,
    SEL_CLOSED = 46,
    SEL_EXPANDED = 47,
    SEL_COLLAPSED = 48,
    SEL_BEGINDRAG = 49,
    SEL_ENDDRAG = 50,
    SEL_DRAGGED = 51,
    SEL_TIMEOUT = 53,
    SEL_SIGNAL = 54,
    SEL_CLIPBOARD_LOST = 55,
    SEL_CLIPBOARD_GAINED = 56,
    SEL_CLIPBOARD_REQUEST = 57,
    SEL_CHORE = 58,
    SEL_FOCUS_SELF = 59,
    SEL_FOCUS_RIGHT = 60,
    SEL_FOCUS_LEFT = 61,
    SEL_FOCUS_DOWN = 62,
    SEL_FOCUS_UP = 63,
    SEL_FOCUS_HOME = 64,
    SEL_FOCUS_END = 65,
    SEL_FOCUS_NEXT = 66,
    SEL_FOCUS_PREV = 67,
    SEL_DND_ENTER = 68,
    SEL_DND_LEAVE = 69,
    SEL_DND_DROP = 70,
    SEL_DND_MOTION = 71,
    SEL_DND_REQUEST = 72,
    SEL_ACTIVATE = 73,
    SEL_DEACTIVATE = 74,
    SEL_UNCHECK_OTHER = 75,
    SEL_UNCHECK_RADIO = 76,
};
