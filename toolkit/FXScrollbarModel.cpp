/*
 * Turns presses, motion, wheel turns and timer ticks into a scroll position and a thumb, reaching
 * the screen and the target only through its host. The free functions convert between positions
 * and thumb pixels; the class keeps its values consistent by passing a change of range on to the
 * page and of page on to the position. A press picks a mode, motion or ticks then report
 * SEL_CHANGED, and a release may close with SEL_COMMAND. The wheel works apart from this, setting
 * a goal that timeouts glide towards. dragPoint_ serves both, as grip offset or as wheel goal.
 */
#include "toolkit/FXScrollbarModel.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr FXint kMinThumb = 8;

// The thumb start for a position, given the thumb's length (the arithmetic of every thumb
// placement: range × travel can pass 32 bits, so it runs in 64).
FXint thumbStart(FXint thickness, FXint travel, FXint thumbSize, FXlong range, FXlong page, FXlong pos) {
    // With the whole content visible the thumb sits at the start; returning here also keeps range
    // - page from being a zero divisor.
    if (page >= range || travel <= thumbSize) return thickness;
    FXlong free = FXlong(travel) - thumbSize;
    // pos x free can pass 64 bits on a 64-bit range.
    return thickness + FXint(__int128(pos) * free / (range - page));
}

template <class T>
T along(T v, T lo, T hi) {
    // When hi is below lo, as on a bar too short for its arrows, lo wins; std::clamp would be
    // undefined there.
    return std::max(lo, std::min(v, hi));
}

}  // namespace

// For length 200, thickness 15, range 1000 and page 100 the travel is 170 and the thumb 17 long;
// position 450 puts it at 15 + 450 * 153 / 900 = 91.
FXScrollThumb fxScrollThumb(FXint length, FXint thickness, FXlong range, FXlong page, FXlong pos) {
    FXint travel = length - 2 * thickness;
    if (travel <= 0 || range < 1) return {0, thickness};
    // page <= range, so the size stays within the travel.
    FXint size = FXint(FXlong(travel) * std::min(page, range) / range);
    if (size < kMinThumb) size = kMinThumb;
    // A trough shorter than the minimum thumb holds a thumb as long as itself.
    size = std::min(size, travel);
    return {size, thumbStart(thickness, travel, size, range, page, pos)};
}

// The inverse of the placement, but not an exact one: with length 200, thickness 15, range 1000
// and page 100, a thumb of 17 at 91 gives 447, not the 450 it was placed for, since one pixel
// spans about six positions.
FXlong fxScrollPositionForThumb(FXint length, FXint thickness, FXint thumbSize, FXint thumbPos,
                                FXlong range, FXlong page, bool rounded) {
    FXlong travel = FXlong(length) - 2 * FXlong(thickness) - thumbSize;
    // The thumb has no room to move, so its place can only mean the start.
    if (travel < 1) return 0;
    // (thumb offset) x (range - page) can pass 64 bits on a 64-bit range.
    __int128 numerator = __int128(FXlong(thumbPos) - thickness) * (range - page);
    if (rounded) numerator += travel / 2;
    __int128 p = numerator / travel;
    return FXlong(std::max<__int128>(0, std::min<__int128>(p, range - page)));
}

FXScrollPart fxScrollHit(FXint length, FXint thickness, FXScrollThumb thumb, FXint c) {
    // The arrows are tested first, so they win on a bar too short to have a trough.
    if (c < thickness) return FXScrollPart::DecArrow;
    if (c >= length - thickness) return FXScrollPart::IncArrow;
    if (c < thumb.pos) return FXScrollPart::TroughBefore;
    if (c < thumb.pos + thumb.size) return FXScrollPart::Thumb;
    return FXScrollPart::TroughAfter;
}

void FXScrollbarModel::setSize(FXint length, FXint thickness) {
    length_ = length;
    thickness_ = thickness;
    // Setting the same position again recomputes the thumb for the new size.
    setPosition(pos_);
}

void FXScrollbarModel::setRange(FXlong r) {
    if (r < 1) r = 1;
    if (r == range_) return;
    range_ = r;
    // The page may now exceed the range, and the position the new maximum; setPage clamps both
    // again.
    setPage(page_);
}

void FXScrollbarModel::setPage(FXlong p) {
    p = along<FXlong>(p, 1, range_);
    if (p == page_) {
        // The range may have shrunk under an unchanged page: the position must still fit.
        if (pos_ > maxPos()) setPosition(pos_);
        return;
    }
    page_ = p;
    setPosition(pos_);
}

void FXScrollbarModel::setLine(FXlong l) {
    // At least 1, so that a line step still moves the position.
    line_ = std::max<FXlong>(1, l);
}

FXlong FXScrollbarModel::clampPos(FXlong p) const {
    return along<FXlong>(p, 0, maxPos());
}

void FXScrollbarModel::setPosition(FXlong p) {
    pos_ = clampPos(p);
    placeThumb(fxScrollThumb(length_, thickness_, range_, page_, pos_));
}

void FXScrollbarModel::placeThumb(FXScrollThumb t) {
    FXScrollThumb old = thumb_;
    thumb_ = t;
    // A single repaint spans the old and the new thumb, and an unchanged thumb causes none.
    if (old.pos != t.pos || old.pos + old.size != t.pos + t.size)
        host_.repaintSpan(std::min(old.pos, t.pos), std::max(old.pos + old.size, t.pos + t.size));
}

// Moves only the pixels; pos_ is left for the caller to derive from where the thumb ended up.
void FXScrollbarModel::moveThumbTo(FXint t) {
    t = along<FXint>(t, thickness_, length_ - thickness_ - thumb_.size);
    if (t != thumb_.pos) placeThumb({thumb_.size, t});
}

// Ends a user action that computed a new position: tell the target while the user acts.
long FXScrollbarModel::moveTo(FXlong p) {
    p = clampPos(p);
    // Still 1: a press that cannot move anything, such as one on an arrow at the end of the range,
    // counts as handled.
    if (p == pos_) return 1;
    setPosition(p);
    host_.notifyTarget(SEL_CHANGED, pos_);
    changed_ = true;
    return 1;
}

long FXScrollbarModel::press(int button, FXint c, FXuint state) {
    if (!enabled_) return 0;
    static constexpr FXuint kPress[] = {0, SEL_LEFTBUTTONPRESS, SEL_MIDDLEBUTTONPRESS, SEL_RIGHTBUTTONPRESS};
    // The grab and the timer removal come before the offer, so they hold even when the target
    // claims the press; the mode is then left untouched.
    host_.grabPointer();
    host_.removeTimer();
    if (host_.offerToTarget(kPress[button])) return 1;
    takesUpdates_ = false;
    FXlong target = pos_;  // unchanged for the thumb
    if (button == 2) {
        mode_ = SCROLL_MODE_DRAG;
        pressed_ = true;
        // The thumb jumps to centre itself on the pointer, and half its length as the grip offset
        // keeps it centred during later motion.
        dragPoint_ = thumb_.size / 2;
        moveThumbTo(c - thumb_.size / 2);
        // The thumb stays where the pointer put it; only the position follows.
        FXlong p = fxScrollPositionForThumb(length_, thickness_, thumb_.size, thumb_.pos, range_, page_, false);
        repaintAll();
        if (p != pos_) {
            pos_ = p;
            host_.notifyTarget(SEL_CHANGED, pos_);
            changed_ = true;
        }
        return 1;
    } else {
        // The right button takes the finer step: one unit instead of a line on the arrows, a line
        // instead of a page in the trough.
        bool right = button == 3;
        FXuint timer = 0;
        switch (fxScrollHit(length_, thickness_, thumb_, c)) {
        case FXScrollPart::DecArrow:
            mode_ = SCROLL_MODE_DEC_ARROW;
            timer = right ? SCROLL_ID_REPEAT_PIXEL_DEC : SCROLL_ID_REPEAT_LINE_DEC;
            target = pos_ - (right ? 1 : line_);
            break;
        case FXScrollPart::TroughBefore:
            mode_ = SCROLL_MODE_PAGE_DEC;
            timer = right ? SCROLL_ID_REPEAT_LINE_DEC : SCROLL_ID_REPEAT_PAGE_DEC;
            target = pos_ - (right ? line_ : page_);
            break;
        case FXScrollPart::Thumb:
            mode_ = SCROLL_MODE_DRAG;
            if (right || (!horizontal_ && (state & (SHIFTMASK | CONTROLMASK | ALTMASK))))
                mode_ = SCROLL_MODE_FINE_DRAG;
            pressed_ = true;
            // Remembers where the thumb was gripped so that it does not jump: a thumb at 91
            // pressed at 96 keeps an offset of 5.
            if (!right) dragPoint_ = c - thumb_.pos;
            break;
        case FXScrollPart::TroughAfter:
            mode_ = SCROLL_MODE_PAGE_INC;
            timer = right ? SCROLL_ID_REPEAT_LINE_INC : SCROLL_ID_REPEAT_PAGE_INC;
            target = pos_ + (right ? line_ : page_);
            break;
        case FXScrollPart::IncArrow:
            mode_ = SCROLL_MODE_INC_ARROW;
            timer = right ? SCROLL_ID_REPEAT_PIXEL_INC : SCROLL_ID_REPEAT_LINE_INC;
            target = pos_ + (right ? 1 : line_);
            break;
        }
        // The thumb has no repeat, so timer is still 0 there. The first repeat waits scrollDelay,
        // later ones scrollSpeed.
        if (timer) host_.armTimer(timer, host_.scrollDelay());
    }
    repaintAll();
    return moveTo(target);
}

long FXScrollbarModel::motion(FXint c, FXint previous, FXuint state) {
    if (!enabled_ || !pressed_) return 0;
    // A modifier key during a drag switches to fine mode, which then lasts until the press ends.
    if (state & (SHIFTMASK | CONTROLMASK | ALTMASK)) mode_ = SCROLL_MODE_FINE_DRAG;
    FXlong p;
    if (mode_ == SCROLL_MODE_DRAG) {
        moveThumbTo(c - dragPoint_);
        p = fxScrollPositionForThumb(length_, thickness_, thumb_.size, thumb_.pos, range_, page_, true);
    } else if (mode_ == SCROLL_MODE_FINE_DRAG) {
        // Fine mode moves one unit per pixel, however large the range is.
        p = clampPos(pos_ + (FXlong(c) - previous));
        // The thumb shows the position before this motion; it catches up with the next one.
        placeThumb(fxScrollThumb(length_, thickness_, range_, page_, pos_));
    } else {
        return 0;
    }
    if (p == pos_) return 0;
    pos_ = p;
    host_.notifyTarget(SEL_CHANGED, pos_);
    changed_ = true;
    return 1;
}

long FXScrollbarModel::release(int button) {
    if (!enabled_) return 0;
    static constexpr FXuint kRelease[] = {0, SEL_LEFTBUTTONRELEASE, SEL_MIDDLEBUTTONRELEASE, SEL_RIGHTBUTTONRELEASE};
    // Read before endPress clears it, as it decides whether SEL_COMMAND is due.
    bool wasChanged = changed_;
    host_.releasePointer();
    endPress();
    repaintAll();
    host_.removeTimer();
    if (host_.offerToTarget(kRelease[button])) return 1;
    if (wasChanged) host_.notifyTarget(SEL_COMMAND, pos_);
    return 1;
}

long FXScrollbarModel::ungrabbed() {
    host_.removeTimer();
    bool hadPressedLook = mode_ != SCROLL_MODE_NONE;
    // Leave no pressed part on the screen: the bar repaints without the pressed look.
    endPress();
    if (hadPressedLook) repaintAll();
    return 1;
}

void FXScrollbarModel::endPress() {
    // Zero also tells wheel that no goal is pending, so the next turn starts from the position.
    dragPoint_ = 0;
    mode_ = SCROLL_MODE_NONE;
    pressed_ = false;
    changed_ = false;
    takesUpdates_ = true;
    // The thumb snaps to the position.
    setPosition(pos_);
}

long FXScrollbarModel::timeout(FXuint id) {
    FXlong step = 0;
    bool inc = false;
    switch (id) {
    case SCROLL_ID_WHEEL_STEP: {
        FXlong p = pos_ + wheelStep_;
        // The test follows the direction of travel, so a step that would pass the goal lands
        // exactly on it below.
        bool reached = wheelStep_ >= 0 ? p >= dragPoint_ : p <= dragPoint_;
        if (!reached) {
            setPosition(p);
            host_.notifyTarget(SEL_CHANGED, pos_);
            host_.armTimer(SCROLL_ID_WHEEL_STEP, 5);
        } else {
            setPosition(dragPoint_);
            host_.notifyTarget(SEL_COMMAND, pos_);
            dragPoint_ = 0;
        }
        return 1;
    }
    case SCROLL_ID_REPEAT_PIXEL_INC: step = 1, inc = true; break;
    case SCROLL_ID_REPEAT_LINE_INC: step = line_, inc = true; break;
    case SCROLL_ID_REPEAT_PAGE_INC: step = page_, inc = true; break;
    case SCROLL_ID_REPEAT_PIXEL_DEC: step = 1; break;
    case SCROLL_ID_REPEAT_LINE_DEC: step = line_; break;
    case SCROLL_ID_REPEAT_PAGE_DEC: step = page_; break;
    default: return 0;
    }
    FXlong p = inc ? pos_ + step : pos_ - step;
    if (inc) {
        // Repeats only while short of the end: with a maximum of 900, a page step of 100 from 850
        // is cut to 900 and no new timer is armed.
        if (p < maxPos()) host_.armTimer(id, host_.scrollSpeed());
        else p = maxPos();
    } else {
        if (p < 1) p = 0;
        else host_.armTimer(id, host_.scrollSpeed());
    }
    if (p == pos_) return 0;
    setPosition(p);
    host_.notifyTarget(SEL_CHANGED, pos_);
    changed_ = true;
    return 1;
}

long FXScrollbarModel::wheel(FXint code, FXuint state, bool buttonsHeld) {
    if (!enabled_) return 0;
    host_.removeTimer();
    if (buttonsHeld) return 0;
    FXlong step;
    if (state & ALTMASK) step = altWheelByUnit_ ? 1 : line_;
    else if (state & CONTROLMASK) step = page_;
    else step = std::min<FXlong>(page_, line_ * host_.wheelLines());
    // A turn during a glide adds to the non-zero goal still pending instead of starting from the
    // position reached so far.
    if (dragPoint_ == 0) dragPoint_ = pos_;
    // 120 is one full notch, and a positive code scrolls back: from 450 with a step of 30, code
    // 120 gives 420 and code 60 gives 435.
    FXlong target = dragPoint_ - step * code / 120;
    dragPoint_ = std::max<FXlong>(0, std::min<FXlong>(target, maxPos()));
    if (dragPoint_ == pos_) return 1;
    wheelStep_ = dragPoint_ - pos_;
    // Distances up to 16 are covered in one tick, longer ones in 16 or more: -10 is done at once,
    // while -30 becomes -1 per tick and takes 30.
    if (wheelStep_ > 16 || wheelStep_ < -16) wheelStep_ /= 16;
    host_.armTimer(SCROLL_ID_WHEEL_STEP, 5);
    return 1;
}
