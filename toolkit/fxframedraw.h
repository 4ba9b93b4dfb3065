// The border styles of every bordered window (frames, packers, group boxes and the controls built
// on them): seven looks chosen by the options bits under FRAME_MASK, each drawn as one-pixel bars
// filled in a fixed order, a later bar painting over an earlier one where they meet, which gives
// the corners their colours.
#pragma once

#include "toolkit/fxdefs.h"

class FXDC;

// Frame styles (options under FRAME_MASK).
constexpr FXuint FRAME_SUNKEN = 0x1000;
constexpr FXuint FRAME_RAISED = 0x2000;
constexpr FXuint FRAME_LINE = 0x3000;
constexpr FXuint FRAME_THICK = 0x4000; // alone: a groove; with sunken or raised: the double frames
constexpr FXuint FRAME_RIDGE = 0x7000;
constexpr FXuint FRAME_MASK = 0x7000;

struct FXFrameColors {
    FXColor base;   // the inner light line of the double frames
    FXColor hilite; // light edges
    FXColor shadow; // dark edges
    FXColor border; // the darkest line of the double frames, and the line frame
};

// The border width a style gives: 2 with FRAME_THICK, else 1 with any other style, else 0.
FXint fxframeborder(FXuint style);

// The style of options & FRAME_MASK into the rectangle; no style draws nothing.
void fxdrawframe(FXDC& dc, FXuint style, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h);
void fxdrawborderrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h);
void fxdrawsunkenrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h);
void fxdrawraisedrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h);
// The outer light lines reach one pixel past the rectangle; the window's clip takes it off.
void fxdrawgrooverectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h);
void fxdrawridgerectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h);
void fxdrawdoublesunkenrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h);
void fxdrawdoubleraisedrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h);
// An outline in the border colour with its four corners cut by cut pixels.
void fxdrawcutcornerrectangle(FXDC& dc, const FXFrameColors& c, FXint x, FXint y, FXint w, FXint h, FXint cut);
