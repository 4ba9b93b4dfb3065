// The event record that goes with every input, paint, window, timer and chore message. The
// application keeps one current record; handlers read it through the message's data pointer.
#pragma once

#include "toolkit/FXRectangle.h"
#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

// A coordinate or size that does not fit 16 bits takes the nearest value that does, rather than
// wrapping round to the other side of the screen.
constexpr FXshort fxclamp16(FXlong value) {
    return value < -32768 ? FXshort(-32768) : value > 32767 ? FXshort(32767) : FXshort(value);
}

// Bits of the dispatcher's own in the event state.
enum : FXuint {
    LEFTBUTTONMASK = 0x80,
    MIDDLEBUTTONMASK = 0x100,
    RIGHTBUTTONMASK = 0x200,
    BUTTONMASKS = 0x380,
    // A modifier key released straight after its own press.
    MODIFIERTAPMASK = 0x800,
};

struct FXEvent {
    FXuint type = 0;
    FXuint time = 0;
    FXint win_x = 0, win_y = 0;
    FXint root_x = 0, root_y = 0;
    FXuint state = 0;
    FXint code = 0;
    FXWString text;
    FXint last_x = 0, last_y = 0;
    FXint click_x = 0, click_y = 0;
    FXint rootclick_x = 0, rootclick_y = 0;
    FXuint click_time = 0;
    FXint click_button = 0;
    FXint click_count = 0;
    FXbool moved = FALSE;
    FXRectangle rect;
    FXbool synthetic = FALSE;
    FXuint target = 0;
};

// Keeps a copy of a record and puts it back when it ends: the application wraps every dispatch
// that runs inside another message's handler in one, so the outer handler still reads its own
// event when the nested one returns.
class FXEventSave {
public:
    explicit FXEventSave(FXEvent& event, FXbool active = TRUE) : event_(active ? &event : nullptr) {
        if (event_) copy_ = event;
    }
    ~FXEventSave() {
        if (event_) *event_ = std::move(copy_);
    }
    FXEventSave(const FXEventSave&) = delete;
    FXEventSave& operator=(const FXEventSave&) = delete;

private:
    FXEvent* event_;
    FXEvent copy_;
};
