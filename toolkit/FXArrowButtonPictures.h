// The arrow buttons' themed pictures, shared by every arrow button of the process: per direction a
// face strip (15 pixels wide, four pictures 16 high: normal, under the pointer, pressed,
// disabled) and an arrow strip (four pictures of the glyph in the same states). A pair is made on
// the first themed paint that needs it; all are freed when the last created button is destroyed.
#pragma once

#include "toolkit/fxdefs.h"

class FXApp;
class FXImage;

enum FXArrowDirection { ARROW_DIR_DOWN, ARROW_DIR_UP, ARROW_DIR_LEFT, ARROW_DIR_RIGHT };

class FXArrowButtonPictures {
public:
    // Counting the created buttons.
    void acquire() { ++count_; }
    void release();
    FXint count() const { return count_; }
    // The direction's pictures, made on first use (created at once).
    FXImage* face(FXApp* app, FXArrowDirection d);
    FXImage* arrow(FXApp* app, FXArrowDirection d);
    // Height of one picture of the strip.
    static FXint faceHeight() { return 16; }
    static FXint arrowHeight(FXArrowDirection d) { return d == ARROW_DIR_LEFT || d == ARROW_DIR_RIGHT ? 7 : 6; }

private:
    void make(FXApp* app, FXArrowDirection d);
    FXint count_ = 0;
    FXImage* faces_[4] = {};
    FXImage* arrows_[4] = {};
};

FXArrowButtonPictures& fxArrowButtonPictures();
