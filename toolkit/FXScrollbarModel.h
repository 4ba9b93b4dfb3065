// What a scroll bar does, apart from being a window: its range, page, line and position, the thumb
// they give for the bar's size, and its answers to presses, motions, releases, timers and the
// wheel. The window (FXScrollbar) forwards its events here and lends the model a host through which
// it tells its target, arms timers, repaints and grabs; tests drive the model with a host of their
// own and a fake clock.
#pragma once

#include "toolkit/fxdefs.h"

// The pressed part, one at a time (the theme draws the pressed look from it).
enum : FXuchar {
    SCROLL_MODE_NONE = 0,
    SCROLL_MODE_INC_ARROW = 1,
    SCROLL_MODE_DEC_ARROW = 2,
    SCROLL_MODE_PAGE_INC = 4,
    SCROLL_MODE_PAGE_DEC = 8,
    SCROLL_MODE_DRAG = 16,
    SCROLL_MODE_FINE_DRAG = 32,
};

// Timer ids of the bar's repeats and of the wheel animation.
enum : FXuint {
    SCROLL_ID_WHEEL_STEP = 56,
    SCROLL_ID_REPEAT_LINE_INC = 57,
    SCROLL_ID_REPEAT_LINE_DEC = 58,
    SCROLL_ID_REPEAT_PAGE_INC = 59,
    SCROLL_ID_REPEAT_PAGE_DEC = 60,
    SCROLL_ID_REPEAT_PIXEL_INC = 61,
    SCROLL_ID_REPEAT_PIXEL_DEC = 62,
};

// The part of the bar under coordinate c along it.
enum class FXScrollPart { DecArrow, TroughBefore, Thumb, TroughAfter, IncArrow };

struct FXScrollThumb {
    FXint size;
    FXint pos;
};

// Range, page, line and position are 64-bit: the toolkit's bars keep them within 32 bits, the sector
// editor's bar (FXScrollbarLong) scrolls over more rows than 32 bits can count.
//
// The thumb of a bar of the given length and thickness. The arithmetic is done in 64 bits, and the
// thumb never leaves the trough: a trough shorter than the 8-pixel minimum gets a thumb as long as
// the trough, and a bar too short for any trough gets an empty thumb at the trough's start.
FXScrollThumb fxScrollThumb(FXint length, FXint thickness, FXlong range, FXlong page, FXlong pos);

// Position for a thumb start: truncated (middle-button jump) or rounded (drag).
FXlong fxScrollPositionForThumb(FXint length, FXint thickness, FXint thumbSize, FXint thumbPos,
                                FXlong range, FXlong page, bool rounded);

FXScrollPart fxScrollHit(FXint length, FXint thickness, FXScrollThumb thumb, FXint c);

// What the model asks of the window that holds it.
class FXScrollbarHost {
  public:
    virtual ~FXScrollbarHost() = default;
    // Offers a button press or release selector type to the target; true when the target took it.
    virtual bool offerToTarget(FXuint type) = 0;
    // SEL_CHANGED or SEL_COMMAND with the new position.
    virtual void notifyTarget(FXuint type, FXlong position) = 0;
    virtual void armTimer(FXuint id, FXint milliseconds) = 0;
    virtual void removeTimer() = 0;
    virtual bool timerPending() const = 0;
    // Repaints the span [from, to) along the bar over its whole thickness.
    virtual void repaintSpan(FXint from, FXint to) = 0;
    virtual void grabPointer() = 0;
    virtual void releasePointer() = 0;
    virtual FXint scrollDelay() const = 0;
    virtual FXint scrollSpeed() const = 0;
    virtual FXint wheelLines() const = 0;
};

class FXScrollbarModel {
  public:
    explicit FXScrollbarModel(FXScrollbarHost& host, bool horizontal = false) : host_(host), horizontal_(horizontal) {}

    void setHorizontal(bool horizontal) { horizontal_ = horizontal; }
    bool isHorizontal() const { return horizontal_; }
    // The bar's length along its axis and its thickness across; recomputes the thumb.
    void setSize(FXint length, FXint thickness);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // With Alt held the wheel steps by one unit instead of one line (the sector editor's bar).
    void setAltWheelStepsByUnit(bool unit) { altWheelByUnit_ = unit; }
    bool isEnabled() const { return enabled_; }

    void setRange(FXlong r);
    void setPage(FXlong p);
    void setLine(FXlong l);
    void setPosition(FXlong p);
    FXlong getRange() const { return range_; }
    FXlong getPage() const { return page_; }
    FXlong getLine() const { return line_; }
    FXlong getPosition() const { return pos_; }
    FXint getThumbSize() const { return thumb_.size; }
    FXint getThumbPos() const { return thumb_.pos; }
    FXuchar getMode() const { return mode_; }
    FXlong getDragPoint() const { return dragPoint_; }
    FXlong getWheelStep() const { return wheelStep_; }
    bool isPressed() const { return pressed_; }
    bool hasChanged() const { return changed_; }
    // False while a press runs, so that the GUI update does not move the bar under the user.
    bool takesUpdates() const { return takesUpdates_; }

    // Buttons: 1 left, 2 middle, 3 right. c is the pointer along the bar; state the modifier mask.
    long press(int button, FXint c, FXuint state);
    long motion(FXint c, FXint previous, FXuint state);
    long release(int button);
    // The grab was taken away: no timer, no pressed part, no message to the target.
    long ungrabbed();
    // The bar is hidden or destroyed: the same clean-up as a lost grab.
    void stop() { ungrabbed(); }
    long timeout(FXuint id);
    long wheel(FXint code, FXuint state, bool buttonsHeld);

  private:
    void placeThumb(FXScrollThumb t);
    void moveThumbTo(FXint t);
    long moveTo(FXlong p);
    // Clears the press: no mode, no drag, the thumb at the position.
    void endPress();
    FXlong maxPos() const { return range_ - page_; }
    FXlong clampPos(FXlong p) const;
    void repaintAll() { host_.repaintSpan(0, length_); }

    FXScrollbarHost& host_;
    bool horizontal_;
    bool enabled_ = true;
    bool altWheelByUnit_ = false;
    FXint length_ = 0;
    FXint thickness_ = 0;
    FXlong range_ = 100;
    FXlong page_ = 1;
    FXlong line_ = 1;
    FXlong pos_ = 0;
    FXScrollThumb thumb_{8, 15};
    FXlong dragPoint_ = 0;
    FXlong wheelStep_ = 0;
    FXuchar mode_ = SCROLL_MODE_NONE;
    bool pressed_ = false;
    bool changed_ = false;
    bool takesUpdates_ = true;
};
