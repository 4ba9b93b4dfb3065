// The key symbols the text editor's tests press, as the X keyboard sends them (written out here
// rather than taken from the toolkit, so that a wrong number there shows).
#pragma once

#include "toolkit/fxtypes.h"

constexpr FXint BACKSPACE = 0xff08, TAB = 0xff09, RETURN = 0xff0d, ESCAPE = 0xff1b, DEL = 0xff1c,
                HOME = 0xff50, LEFT = 0xff51, UP = 0xff52, RIGHT = 0xff53, DOWN = 0xff54, END = 0xff57,
                KP_LEFT = 0xff96;
