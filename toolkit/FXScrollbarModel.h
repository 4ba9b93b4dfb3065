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

// The thumb of a bar of the given length and thickness. The arithmetic is done in 64 bits, and the
// thumb never leaves the trough: a trough shorter than the 8-pixel minimum gets a thumb as long as
// the trough, and a bar too short for any trough gets an empty thumb at the trough's start.
FXScrollThumb fxScrollThumb(FXint length, FXint thickness, FXint range, FXint page, FXint pos);

// Position for a thumb start: truncated (middle-button jump) or rounded (drag).
FXint fxScrollPositionForThumb(FXint length, FXint thickness, FXint thumbSize, FXint thumbPos,
                               FXint range, FXint page, bool rounded);

FXScrollPart fxScrollHit(FXint length, FXint thickness, FXScrollThumb thumb, FXint c);

// What the model asks of the window that holds it.
class FXScrollbarHost {
  public:
    virtual ~FXScrollbarHost() = default;
    // Offers a button press or release selector type to the target; true when the target took it.
    virtual bool offerToTarget(FXuint type) = 0;
    // SEL_CHANGED or SEL_COMMAND with the new position.
    virtual void notifyTarget(FXuint type, FXint position) = 0;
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
    bool isEnabled() const { return enabled_; }

    void setRange(FXint r);
    void setPage(FXint p);
    void setLine(FXint l);
    void setPosition(FXint p);
    FXint getRange() const { return range_; }
    FXint getPage() const { return page_; }
    FXint getLine() const { return line_; }
    FXint getPosition() const { return pos_; }
    FXint getThumbSize() const { return thumb_.size; }
    FXint getThumbPos() const { return thumb_.pos; }
    FXuchar getMode() const { return mode_; }
    FXint getDragPoint() const { return dragPoint_; }
    FXint getWheelStep() const { return wheelStep_; }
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
    long moveTo(FXint p);
    // Clears the press: no mode, no drag, the thumb at the position.
    void endPress();
    FXint maxPos() const { return range_ - page_; }
    FXint clampPos(FXint p) const;
    void repaintAll() { host_.repaintSpan(0, length_); }

    FXScrollbarHost& host_;
    bool horizontal_;
    bool enabled_ = true;
    FXint length_ = 0;
    FXint thickness_ = 0;
    FXint range_ = 100;
    FXint page_ = 1;
    FXint line_ = 1;
    FXint pos_ = 0;
    FXScrollThumb thumb_{8, 15};
    FXint dragPoint_ = 0;
    FXint wheelStep_ = 0;
    FXuchar mode_ = SCROLL_MODE_NONE;
    bool pressed_ = false;
    bool changed_ = false;
    bool takesUpdates_ = true;
};
