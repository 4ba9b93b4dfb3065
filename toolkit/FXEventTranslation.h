// How a raw event fills the application's event record: positions, button bits, click counts,
// the drag threshold, the modifier-tap bit, key text and window rectangles. Choosing the window
// that receives the message is the dispatcher's; these only need the receiver's position on the
// screen (originX, originY).
#pragma once

#include "toolkit/FXEvent.h"
#include "toolkit/FXEventSource.h"

// Motion: window and root positions, state, and whether the pointer has moved dragDelta or more
// from the last press. last_x and last_y are the dispatcher's to set once the message is sent.
void fxtranslatemotion(FXEvent& event, const FXRawEvent& raw, FXint originX, FXint originY, FXint dragDelta);
// Press: the button's bit, the click count (1 again after a move, a pause of clickSpeed or
// more, or another button), the click fields; a lone button clears moved.
void fxtranslatepress(FXEvent& event, const FXRawEvent& raw, FXint originX, FXint originY, FXuint clickSpeed);
// Release: the button's bit cleared; click fields and moved untouched.
void fxtranslaterelease(FXEvent& event, const FXRawEvent& raw, FXint originX, FXint originY);
// Key press or release: state (with MODIFIERTAPMASK when a modifier is released or pressed straight
// after a key press), the key symbol and the text it typed.
void fxtranslatekey(FXEvent& event, const FXRawEvent& raw);
// Created or configured: position in the parent (whose screen position is given) and size.
void fxtranslateconfigure(FXEvent& event, const FXRawEvent& raw, FXint parentX, FXint parentY);
// Exposure: the area relative to the window, marked synthetic.
void fxtranslateexpose(FXEvent& event, const FXRawEvent& raw);
// The message type of a raw event; 0 for codes that carry no message.
FXuint fxmessagetype(FXuint rawType);
