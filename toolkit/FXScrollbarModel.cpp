#include "toolkit/FXScrollbarModel.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr FXint kMinThumb = 8;

// The thumb start for a position, given the thumb's length (the arithmetic of every thumb
// placement: range × travel can pass 32 bits, so it runs in 64).
FXint thumbStart(FXint thickness, FXint travel, FXint thumbSize, FXint range, FXint page, FXint pos) {
    if (page >= range || travel <= thumbSize) return thickness;
    FXlong free = FXlong(travel) - thumbSize;
    return thickness + FXint(FXlong(pos) * free / (FXlong(range) - page));
}

FXint along(FXint v, FXint lo, FXint hi) {
    return std::max(lo, std::min(v, hi));
}

}  // namespace

FXScrollThumb fxScrollThumb(FXint length, FXint thickness, FXint range, FXint page, FXint pos) {
    FXint travel = length - 2 * thickness;
    if (travel <= 0 || range < 1) return {0, thickness};
    FXint size = FXint(FXlong(travel) * page / range);
    if (size < kMinThumb) size = kMinThumb;
    // A trough shorter than the minimum thumb holds a thumb as long as itself.
    size = std::min(size, travel);
    return {size, thumbStart(thickness, travel, size, range, page, pos)};
}

FXint fxScrollPositionForThumb(FXint length, FXint thickness, FXint thumbSize, FXint thumbPos,
                               FXint range, FXint page, bool rounded) {
    FXlong travel = FXlong(length) - 2 * FXlong(thickness) - thumbSize;
    if (travel < 1) return 0;
    FXlong numerator = (FXlong(thumbPos) - thickness) * (FXlong(range) - page);
    if (rounded) numerator += travel / 2;
    FXlong p = numerator / travel;
    return FXint(std::max<FXlong>(0, std::min<FXlong>(p, FXlong(range) - page)));
}

FXScrollPart fxScrollHit(FXint length, FXint thickness, FXScrollThumb thumb, FXint c) {
    if (c < thickness) return FXScrollPart::DecArrow;
    if (c >= length - thickness) return FXScrollPart::IncArrow;
    if (c < thumb.pos) return FXScrollPart::TroughBefore;
    if (c < thumb.pos + thumb.size) return FXScrollPart::Thumb;
    return FXScrollPart::TroughAfter;
}

void FXScrollbarModel::setSize(FXint length, FXint thickness) {
    length_ = length;
    thickness_ = thickness;
    setPosition(pos_);
}

void FXScrollbarModel::setRange(FXint r) {
    if (r < 1) r = 1;
    if (r == range_) return;
    range_ = r;
    setPage(page_);
}

void FXScrollbarModel::setPage(FXint p) {
    p = along(p, 1, range_);
    if (p == page_) {
        // The range may have shrunk under an unchanged page: the position must still fit.
        if (pos_ > maxPos()) setPosition(pos_);
        return;
    }
    page_ = p;
    setPosition(pos_);
}

void FXScrollbarModel::setLine(FXint l) {
    line_ = std::max(1, l);
}

FXint FXScrollbarModel::clampPos(FXint p) const {
    return along(p, 0, maxPos());
}

void FXScrollbarModel::setPosition(FXint p) {
    pos_ = clampPos(p);
    placeThumb(fxScrollThumb(length_, thickness_, range_, page_, pos_));
}

void FXScrollbarModel::placeThumb(FXScrollThumb t) {
    FXScrollThumb old = thumb_;
    thumb_ = t;
    if (old.pos != t.pos || old.pos + old.size != t.pos + t.size)
        host_.repaintSpan(std::min(old.pos, t.pos), std::max(old.pos + old.size, t.pos + t.size));
}

void FXScrollbarModel::moveThumbTo(FXint t) {
    t = along(t, thickness_, length_ - thickness_ - thumb_.size);
    if (t != thumb_.pos) placeThumb({thumb_.size, t});
}

// Ends a user action that computed a new position: tell the target while the user acts.
long FXScrollbarModel::moveTo(FXint p) {
    p = clampPos(p);
    if (p == pos_) return 1;
    setPosition(p);
    host_.notifyTarget(SEL_CHANGED, pos_);
    changed_ = true;
    return 1;
}

long FXScrollbarModel::press(int button, FXint c, FXuint state) {
    if (!enabled_) return 0;
    static constexpr FXuint kPress[] = {0, SEL_LEFTBUTTONPRESS, SEL_MIDDLEBUTTONPRESS, SEL_RIGHTBUTTONPRESS};
    host_.grabPointer();
    host_.removeTimer();
    if (host_.offerToTarget(kPress[button])) return 1;
    takesUpdates_ = false;
    FXint target = pos_;  // unchanged for the thumb
    if (button == 2) {
        mode_ = SCROLL_MODE_DRAG;
        pressed_ = true;
        dragPoint_ = thumb_.size / 2;
        moveThumbTo(c - thumb_.size / 2);
        // The thumb stays where the pointer put it; only the position follows.
        FXint p = fxScrollPositionForThumb(length_, thickness_, thumb_.size, thumb_.pos, range_, page_, false);
        repaintAll();
        if (p != pos_) {
            pos_ = p;
            host_.notifyTarget(SEL_CHANGED, pos_);
            changed_ = true;
        }
        return 1;
    } else {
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
        if (timer) host_.armTimer(timer, host_.scrollDelay());
    }
    repaintAll();
    return moveTo(target);
}

long FXScrollbarModel::motion(FXint c, FXint previous, FXuint state) {
    if (!enabled_ || !pressed_) return 0;
    if (state & (SHIFTMASK | CONTROLMASK | ALTMASK)) mode_ = SCROLL_MODE_FINE_DRAG;
    FXint p;
    if (mode_ == SCROLL_MODE_DRAG) {
        moveThumbTo(c - dragPoint_);
        p = fxScrollPositionForThumb(length_, thickness_, thumb_.size, thumb_.pos, range_, page_, true);
    } else if (mode_ == SCROLL_MODE_FINE_DRAG) {
        p = clampPos(FXint(std::max<FXlong>(INT32_MIN, std::min<FXlong>(INT32_MAX, FXlong(pos_) + c - previous))));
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
    dragPoint_ = 0;
    mode_ = SCROLL_MODE_NONE;
    pressed_ = false;
    changed_ = false;
    takesUpdates_ = true;
    // The thumb snaps to the position.
    setPosition(pos_);
}

long FXScrollbarModel::timeout(FXuint id) {
    FXint step = 0;
    bool inc = false;
    switch (id) {
    case SCROLL_ID_WHEEL_STEP: {
        FXint p = pos_ + wheelStep_;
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
    FXlong p = inc ? FXlong(pos_) + step : FXlong(pos_) - step;
    if (inc) {
        if (p < maxPos()) host_.armTimer(id, host_.scrollSpeed());
        else p = maxPos();
    } else {
        if (p < 1) p = 0;
        else host_.armTimer(id, host_.scrollSpeed());
    }
    if (p == pos_) return 0;
    setPosition(FXint(p));
    host_.notifyTarget(SEL_CHANGED, pos_);
    changed_ = true;
    return 1;
}

long FXScrollbarModel::wheel(FXint code, FXuint state, bool buttonsHeld) {
    if (!enabled_) return 0;
    host_.removeTimer();
    if (buttonsHeld) return 0;
    FXlong step;
    if (state & ALTMASK) step = line_;
    else if (state & CONTROLMASK) step = page_;
    else step = std::min<FXlong>(page_, FXlong(line_) * host_.wheelLines());
    if (dragPoint_ == 0) dragPoint_ = pos_;
    FXlong target = FXlong(dragPoint_) - step * code / 120;
    dragPoint_ = FXint(std::max<FXlong>(0, std::min<FXlong>(target, maxPos())));
    if (dragPoint_ == pos_) return 1;
    wheelStep_ = dragPoint_ - pos_;
    if (std::abs(wheelStep_) > 16) wheelStep_ /= 16;
    host_.armTimer(SCROLL_ID_WHEEL_STEP, 5);
    return 1;
}
