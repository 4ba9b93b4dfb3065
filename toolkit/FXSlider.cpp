/*
 * Keeps an integer value inside a range together with the pixel position of the head that shows
 * it, and changes both on pointer, key, timer and command input. headPosOf and valueOfHead convert
 * between the two; setValue sets both silently, while changeValue also sends SEL_CHANGED and sets
 * FLAG_CHANGED. A press on the head starts a drag, and one beside it starts a repeating timer. The
 * release puts the head on the value's exact pixel and sends SEL_COMMAND if FLAG_CHANGED is set.
 */
#include "toolkit/FXSlider.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxtextquery.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

FXDEFMAP(FXSlider) FXSliderMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXSlider::onMotion),
    FXMAPFUNC(SEL_ENTER, 0, FXSlider::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXSlider::onLeave),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXSlider::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXSlider::onFocusOut),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXSlider::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXSlider::onLeftBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXSlider::onMiddleBtnPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXSlider::onMiddleBtnRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXSlider::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXSlider::onKeyRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXSlider::onUngrabbed),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXSlider::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXSlider::onQueryHelp),
    FXMAPFUNC(SEL_TIMEOUT, FXSlider::ID_AUTOINC, FXSlider::onAutoInc),
    FXMAPFUNC(SEL_TIMEOUT, FXSlider::ID_AUTODEC, FXSlider::onAutoDec),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXSlider::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXSlider::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETREALVALUE, FXSlider::onCmdSetRealValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXSlider::onCmdGetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETREALVALUE, FXSlider::onCmdGetRealValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTRANGE, FXSlider::onCmdSetIntRange),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTRANGE, FXSlider::onCmdGetIntRange),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETREALRANGE, FXSlider::onCmdSetRealRange),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETREALRANGE, FXSlider::onCmdGetRealRange),
};
FXIMPLEMENT(FXSlider, FXFrame, FXSliderMap, ARRAYNUMBER(FXSliderMap))

namespace {

constexpr FXint KEY_Home = 0xff50;
constexpr FXint KEY_Left = 0xff51;
constexpr FXint KEY_Up = 0xff52;
constexpr FXint KEY_Right = 0xff53;
constexpr FXint KEY_Down = 0xff54;
constexpr FXint KEY_End = 0xff57;
constexpr FXint KEY_KP_Home = 0xff95;
constexpr FXint KEY_KP_Left = 0xff96;
constexpr FXint KEY_KP_Up = 0xff97;
constexpr FXint KEY_KP_Right = 0xff98;
constexpr FXint KEY_KP_Down = 0xff99;
constexpr FXint KEY_KP_End = 0xff9c;

// A real number from a message, truncated toward zero; out of the integer range it is cut to
// the range (a cast would be undefined), and not-a-number is 0.
FXint truncated(double v) {
    // Not-a-number fails both comparisons below and would reach the cast, so it is sorted out
    // first.
    if (std::isnan(v)) return 0;
    // A double holds both limits exactly, so whatever passes the two tests fits after truncation:
    // -3.7 gives -3, and 2147483647.5 gives INT_MAX.
    if (v <= double(INT_MIN)) return INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return FXint(v);
}

const FXEvent* event_of(void* ptr) {
    return static_cast<const FXEvent*>(ptr);
}

} // namespace

FXSlider::FXSlider(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                   FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
    target = tgt;
    message = sel;
    // The head's length along the slider depends on the style; setSliderStyle applies the same
    // rule.
    headSize = (options & SLIDER_HEAD_INSIDE) ? 20 : 11;
    slotColor = getApp()->getBackColor();
}

FXSlider::~FXSlider() {
    stopTimer();
}

// Clearing the pointer lets every path that ends a press call this without checking first: a
// second call does nothing.
void FXSlider::stopTimer() {
    if (timer && getApp()) getApp()->removeTimeout(timer);
    timer = nullptr;
}

// ------------------------------------------------------------------------------------ geometry

FXint FXSlider::headLow() const {
    // The head's lowest position, at the left or top end; the 2 is a gap kept inside border and
    // padding.
    return border + (vertical() ? padtop : padleft) + 2;
}

FXint FXSlider::headTravel() const {
    // What is left for the head to move in: the inner length less the head and a 2 pixel gap at
    // either end. A width of 115 with border 2, no padding and a head of 11 gives 115 - 4 - 11 - 4
    // = 96. A slider that is too small gives a negative number, which callers must expect.
    if (vertical()) return height - 2 * border - padtop - padbottom - headSize - 4;
    return width - 2 * border - padleft - padright - headSize - 4;
}

FXint FXSlider::headPosOf(FXint v) const {
    const FXint lo = headLow();
    // Computed in 64 bits, because a range from INT_MIN to INT_MAX does not fit an FXint.
    const FXlong range = FXlong(rangeMax) - rangeMin;
    // A range of a single value has no scale: the head rests at the low end and the division by
    // zero is avoided.
    if (range <= 0) return lo;
    const FXlong travel = headTravel();
    // Vertical sliders measure from the maximum, which is at the top. With range 0..100, travel 96
    // and low end 4, the value 25 puts a horizontal head at 4 + 25 * 96 / 100 = 28 and a vertical
    // one at 4 + 75 * 96 / 100 = 76.
    const FXlong along = vertical() ? FXlong(rangeMax) - v : FXlong(v) - rangeMin;
    return lo + FXint(along * travel / range);
}

FXint FXSlider::valueOfHead(FXint p) const {
    const FXint lo = headLow();
    const FXint travel = headTravel();
    // Without travel there is nothing to divide by, and a negative travel would also give the
    // clamp below crossed bounds.
    if (travel <= 0) return rangeMin;
    p = std::clamp(p, lo, lo + travel);
    // The distance from the minimum's end, so that either end of the travel is exactly an end of
    // the range.
    const FXlong d = vertical() ? FXlong(lo) + travel - p : FXlong(p) - lo;
    const FXlong range = FXlong(rangeMax) - rangeMin;
    // Adding half the travel rounds to the nearest value. With range 0..100 and travel 96, a
    // distance of 23 gives (2300 + 48) / 96 = 24, where plain division would give 23.
    const FXlong v = rangeMin + (range * d + travel / 2) / travel;
    return FXint(std::clamp<FXlong>(v, rangeMin, rangeMax));
}

void FXSlider::updateHeadBand(FXint a, FXint b) {
    // One rectangle covers the old and the new head with a pixel to spare on both sides. Moving a
    // head of 11 from 28 to 40 repaints 25 pixels from 27 on.
    const FXint lo = std::min(a, b), hi = std::max(a, b);
    if (vertical())
        update(border, lo - 1, width - 2 * border, hi - lo + headSize + 2);
    else
        update(lo - 1, border, hi - lo + headSize + 2, height - 2 * border);
}

void FXSlider::moveHead(FXint p) {
    if (p == headPos) return;
    updateHeadBand(headPos, p);
    headPos = p;
}

// Changes the value without telling the target. Even for an unchanged value it recomputes the
// head, which layout, setRange and buttonReleased rely on.
void FXSlider::setValue(FXint v) {
    v = std::clamp(v, rangeMin, rangeMax);
    moveHead(headPosOf(v));
    pos = v;
}

FXbool FXSlider::changeValue(FXint v) {
    v = std::clamp(v, rangeMin, rangeMax);
    if (v == pos) return FALSE;
    setValue(v);
    // The value is already stored, so a target that asks the slider during this message gets the
    // new one. The message carries the value itself in the pointer, not an address.
    notify(SEL_CHANGED, reinterpret_cast<void*>(intptr_t(pos)));
    flags |= FLAG_CHANGED;
    return TRUE;
}

// Leaves the head where the pointer put it, unlike changeValue, which would pull it to the value's
// exact pixel. With a range of 0..3 over 96 pixels the head still glides while the value goes up
// in steps; buttonReleased aligns the two.
void FXSlider::changeValueFromHead(FXint p) {
    const FXint v = valueOfHead(p);
    if (v == pos) return;
    pos = v;
    notify(SEL_CHANGED, reinterpret_cast<void*>(intptr_t(pos)));
    flags |= FLAG_CHANGED;
}

void FXSlider::layout() {
    // The size may have changed, so the head's pixel is worked out again from the value.
    setValue(pos);
    FXFrame::layout();
}

FXint FXSlider::getDefaultWidth() {
    // Each side with ticks adds 4 pixels across the slider.
    const FXint ticks = ((options & SLIDER_TICKS_BEFORE) ? 4 : 0) + ((options & SLIDER_TICKS_AFTER) ? 4 : 0);
    // Along its direction the slider asks only for the head and its two gaps, which makes
    // headTravel exactly 0; a useful length has to come from the layout or the caller.
    if (!vertical()) return headSize + 4 + padleft + padright + 2 * border;
    FXint t;
    if (options & SLIDER_HEAD_INSIDE)
        t = headSize / 2 + 4;
    else if (options & (SLIDER_HEAD_UP | SLIDER_HEAD_DOWN))
        t = headSize / 2 + slotSize + 6;
    else
        t = slotSize + 6;
    return t + ticks + padleft + padright + 2 * border;
}

FXint FXSlider::getDefaultHeight(FXint) {
    const FXint ticks = ((options & SLIDER_TICKS_BEFORE) ? 4 : 0) + ((options & SLIDER_TICKS_AFTER) ? 4 : 0);
    // The same minimum along the slider as in getDefaultWidth, for the vertical case.
    if (vertical()) return headSize + 4 + padtop + padbottom + 2 * border;
    FXint t;
    if (options & SLIDER_HEAD_INSIDE)
        t = headSize / 2 + 4;
    else if (options & (SLIDER_HEAD_UP | SLIDER_HEAD_DOWN))
        t = headSize + slotSize + 6;
    else
        t = slotSize + 6;
    return t + ticks + padtop + padbottom + 2 * border;
}

// ------------------------------------------------------------------------------------ accessors

void FXSlider::enable() {
    if (flags & FLAG_ENABLED) return;
    FXFrame::enable();
    update();
}

void FXSlider::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    FXFrame::disable();
    update();
}

void FXSlider::setRange(FXint lo, FXint hi) {
    if (hi < lo) fxerror("%s::setRange: trying to set negative range.\n", getClassName());
    if (lo == rangeMin && hi == rangeMax) return;
    rangeMin = lo;
    rangeMax = hi;
    // Brings the value into the new range and moves the head, without a message: at value 80, a
    // new range of 0..50 leaves 50.
    setValue(pos);
}

void FXSlider::setTickDelta(FXint dist) {
    dist = std::max(dist, 0);
    if (dist == delta) return;
    delta = dist;
    // The distance shows only where ticks are drawn, so without them no new layout is asked for.
    if (options & (SLIDER_TICKS_BEFORE | SLIDER_TICKS_AFTER)) recalc();
}

void FXSlider::setHeadSize(FXint hs) {
    if (hs == headSize) return;
    headSize = hs;
    recalc();
    update();
}

void FXSlider::setSlotSize(FXint bs) {
    if (bs == slotSize) return;
    slotSize = bs;
    recalc();
    update();
}

void FXSlider::setSlotColor(FXColor clr) {
    if (clr == slotColor) return;
    slotColor = clr;
    update();
}

void FXSlider::setSliderStyle(FXuint style) {
    // Bits of style outside SLIDER_MASK are ignored, and the other options are kept.
    const FXuint opts = (style & SLIDER_MASK) | (options & ~SLIDER_MASK);
    if (opts == options) return;
    options = opts;
    // A size given earlier to setHeadSize is replaced by the default of the new style.
    headSize = (options & SLIDER_HEAD_INSIDE) ? 20 : 11;
    recalc();
    update();
}

void FXSlider::save(FXStream& store) const {
    FXFrame::save(store);
    // The order of the fields is the stored format, and load must read them in the same order. The
    // head's pixel is not stored, since layout derives it from the value.
    store << rangeMin << rangeMax << pos << incr << delta << slotColor << headSize << slotSize << help << tip;
}

void FXSlider::load(FXStream& store) {
    FXFrame::load(store);
    store >> rangeMin >> rangeMax >> pos >> incr >> delta >> slotColor >> headSize >> slotSize >> help >> tip;
}

// ------------------------------------------------------------------------------------ pointer

void FXSlider::updateHead() {
    // The head's band: across the slider at the head.
    if (vertical())
        update(border, headPos, width - 2 * border, headSize);
    else
        update(headPos, border, headSize, height - 2 * border);
}

// Pointer and focus changes repaint just the head's band; the base handler then does its own part
// and gives the result.
long FXSlider::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    updateHead();
    return FXFrame::onEnter(sender, sel, ptr);
}

long FXSlider::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    updateHead();
    return FXFrame::onLeave(sender, sel, ptr);
}

long FXSlider::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    updateHead();
    return FXFrame::onFocusIn(sender, sel, ptr);
}

long FXSlider::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    updateHead();
    return FXFrame::onFocusOut(sender, sel, ptr);
}

long FXSlider::onMotion(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled() || !(flags & FLAG_PRESSED)) return 0;
    const FXEvent* ev = event_of(ptr);
    const FXint lo = headLow();
    // Subtracting dragPoint keeps the grabbed spot of the head under the pointer: pressed at 33
    // with the head at 28, the offset is 5, and a pointer at 45 puts the head at 40. The lower
    // bound is applied last, so a negative travel leaves the head at the low end.
    const FXint p = std::max(lo, std::min((vertical() ? ev->win_y : ev->win_x) - dragPoint, lo + headTravel()));
    moveHead(p);
    changeValueFromHead(p);
    return 1;
}

long FXSlider::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    // The focus is asked for before the enabled test, so a disabled slider sends this request too.
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), nullptr);
    if (!isEnabled()) return 0;
    grab();
    stopTimer();
    // A target that takes the press suppresses drag and stepping, but the grab stays until the
    // release.
    if (notify(SEL_LEFTBUTTONPRESS, ptr)) return 1;
    const FXEvent* ev = event_of(ptr);
    const FXint at = vertical() ? ev->win_y : ev->win_x;
    FXlong v = pos;
    // On the head the press starts a drag and leaves v at the current value, so the changeValue
    // below does nothing.
    if (at >= headPos && at <= headPos + headSize) {
        flags |= FLAG_PRESSED;
        dragPoint = at - headPos;
    } else {
        // Before the head along the slider is toward the minimum horizontally and toward the
        // maximum vertically (whose maximum is at the top).
        const FXbool up = vertical() ? at < headPos : at > headPos + headSize;
        // The first step is made by this press itself; the timer waits the longer scroll delay,
        // and onAutoInc or onAutoDec repeat at the scroll speed.
        timer = getApp()->addTimeout(FXint(getApp()->getScrollDelay()), this, up ? ID_AUTOINC : ID_AUTODEC);
        // The step is taken in 64 bits and clamped afterwards, so a value near the limits of FXint
        // cannot overflow.
        v = up ? v + incr : v - incr;
    }
    changeValue(FXint(std::clamp<FXlong>(v, rangeMin, rangeMax)));
    // The flag stays off while the button is held; buttonReleased or onUngrabbed turns it on
    // again.
    flags &= ~FLAG_UPDATE;
    return 1;
}

long FXSlider::buttonReleased(FXuint type, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    stopTimer();
    // After a drag the head may stand between two values; this moves it to the exact pixel of the
    // current one.
    setValue(pos);
    // Read before the flags are cleared, as the command below depends on it. The flags are reset
    // before any message goes out, so the target finds the slider at rest.
    const FXbool changed = (flags & FLAG_CHANGED) != 0;
    flags &= ~(FLAG_PRESSED | FLAG_CHANGED);
    flags |= FLAG_UPDATE;
    // A target that handles the button message itself gets no SEL_COMMAND.
    if (notify(type, ptr)) return 1;
    if (changed) notify(SEL_COMMAND, reinterpret_cast<void*>(intptr_t(pos)));
    return 1;
}

long FXSlider::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    return buttonReleased(SEL_LEFTBUTTONRELEASE, ptr);
}

long FXSlider::onMiddleBtnPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    grab();
    if (notify(SEL_MIDDLEBUTTONPRESS, ptr)) return 1;
    const FXEvent* ev = event_of(ptr);
    // The head is centred on the pointer wherever the press falls, so there is no stepping and no
    // timer. FLAG_PRESSED then lets onMotion continue the drag from this offset.
    dragPoint = headSize / 2;
    const FXint lo = headLow();
    const FXint p = std::max(lo, std::min((vertical() ? ev->win_y : ev->win_x) - dragPoint, lo + headTravel()));
    moveHead(p);
    changeValue(valueOfHead(p));
    flags &= ~FLAG_UPDATE;
    flags |= FLAG_PRESSED;
    return 1;
}

long FXSlider::onMiddleBtnRelease(FXObject*, FXSelector, void* ptr) {
    return buttonReleased(SEL_MIDDLEBUTTONRELEASE, ptr);
}

// Losing the grab ends the press without a SEL_COMMAND; the value reached so far stays.
long FXSlider::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onUngrabbed(sender, sel, ptr);
    stopTimer();
    flags &= ~(FLAG_PRESSED | FLAG_CHANGED);
    flags |= FLAG_UPDATE;
    return 1;
}

long FXSlider::onAutoInc(FXObject*, FXSelector, void*) {
    // The timer that fired is spent.
    timer = nullptr;
    FXint v = rangeMax;
    // Another timer is set only while a full step ends below the maximum. With maximum 100, step
    // 30 and value 50 the first call gives 80 and goes on; the next would reach 110, so it gives
    // 100 and stops. The timer is stored before changeValue sends its message, so that stopTimer
    // finds it if the press ends there.
    if (FXlong(pos) + incr < rangeMax) {
        timer = getApp()->addTimeout(FXint(getApp()->getScrollSpeed()), this, ID_AUTOINC);
        v = pos + incr;
    }
    return changeValue(v) ? 1 : 0;
}

long FXSlider::onAutoDec(FXObject*, FXSelector, void*) {
    timer = nullptr;
    FXint v = rangeMin;
    // The mirror of onAutoInc: with minimum 0, step 30 and value 50 the calls give 20, then 0
    // without a new timer.
    if (FXlong(pos) - incr > rangeMin) {
        timer = getApp()->addTimeout(FXint(getApp()->getScrollSpeed()), this, ID_AUTODEC);
        v = pos - incr;
    }
    return changeValue(v) ? 1 : 0;
}

// ------------------------------------------------------------------------------------ keys

namespace {
// The value a key asks for, or FALSE for a key the slider does not take. The keys across the
// slider's direction are not its own.
FXbool key_value(FXint code, FXbool vertical, FXint pos, FXint incr, FXint lo, FXint hi, FXlong& v) {
    // The result may lie outside the range, as only the caller clamps it; v is 64 bits wide so
    // that the step itself cannot overflow.
    switch (code) {
        case KEY_Left:
        case KEY_KP_Left:
            if (vertical) return FALSE;
            v = FXlong(pos) - incr;
            return TRUE;
        case KEY_Right:
        case KEY_KP_Right:
            if (vertical) return FALSE;
            v = FXlong(pos) + incr;
            return TRUE;
        // The maximum is at the top: Up raises the value and moves the head up.
        case KEY_Up:
        case KEY_KP_Up:
            if (!vertical) return FALSE;
            v = FXlong(pos) + incr;
            return TRUE;
        case KEY_Down:
        case KEY_KP_Down:
            if (!vertical) return FALSE;
            v = FXlong(pos) - incr;
            return TRUE;
        // Home and End go by value and not by place: on a vertical slider Home moves the head to
        // the bottom, where the minimum is.
        case KEY_Home:
        case KEY_KP_Home:
            v = lo;
            return TRUE;
        case KEY_End:
        case KEY_KP_End:
            v = hi;
            return TRUE;
        default:
            return FALSE;
    }
}
} // namespace

long FXSlider::onKeyPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    if (notify(SEL_KEYPRESS, ptr)) return 1;
    FXlong v = 0;
    if (!key_value(event_of(ptr)->code, vertical(), pos, incr, rangeMin, rangeMax, v)) return 0;
    // A key that changes nothing, such as Right at the maximum, gives 0 and so counts as not
    // handled.
    return changeValue(FXint(std::clamp<FXlong>(v, rangeMin, rangeMax))) ? 1 : 0;
}

long FXSlider::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    if (notify(SEL_KEYRELEASE, ptr)) return 1;
    FXlong v = 0;
    // Only the answer whether the key belongs to the slider matters here; the value is dropped. A
    // release is therefore claimed even when its press changed nothing.
    return key_value(event_of(ptr)->code, vertical(), pos, incr, rangeMin, rangeMax, v) ? 1 : 0;
}

// ------------------------------------------------------------------------------------ messages

long FXSlider::onQueryTip(FXObject* sender, FXSelector, void*) {
    return fxanswertextquery(this, sender, tip, (flags & FLAG_TIP) != 0);
}

long FXSlider::onQueryHelp(FXObject* sender, FXSelector, void*) {
    return fxanswertextquery(this, sender, help, (flags & FLAG_HELP) != 0);
}

long FXSlider::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    // The number travels in the pointer itself, whereas the integer and real variants below are
    // given an address.
    const FXint v = FXint(reinterpret_cast<intptr_t>(ptr));
    // The command setters go through setValue, which clamps and sends no SEL_CHANGED. An equal
    // value is skipped, which also keeps a head in mid-drag from jumping to the value's pixel.
    if (v != pos) setValue(v);
    return 1;
}

long FXSlider::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    const FXint v = *static_cast<const FXint*>(ptr);
    if (v != pos) setValue(v);
    return 1;
}

long FXSlider::onCmdSetRealValue(FXObject*, FXSelector, void* ptr) {
    // The fraction is dropped before the comparison, so 7.9 leaves a slider at 7 untouched.
    const FXint v = truncated(*static_cast<const double*>(ptr));
    if (v != pos) setValue(v);
    return 1;
}

long FXSlider::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    *static_cast<FXint*>(ptr) = pos;
    return 1;
}

long FXSlider::onCmdGetRealValue(FXObject*, FXSelector, void* ptr) {
    *static_cast<double*>(ptr) = pos;
    return 1;
}

long FXSlider::onCmdSetIntRange(FXObject*, FXSelector, void* ptr) {
    // Range messages point to two numbers, the minimum first.
    const FXint* r = static_cast<const FXint*>(ptr);
    setRange(r[0], r[1]);
    return 1;
}

long FXSlider::onCmdGetIntRange(FXObject*, FXSelector, void* ptr) {
    FXint* r = static_cast<FXint*>(ptr);
    r[0] = rangeMin;
    r[1] = rangeMax;
    return 1;
}

long FXSlider::onCmdSetRealRange(FXObject*, FXSelector, void* ptr) {
    const double* r = static_cast<const double*>(ptr);
    // Both ends are truncated toward zero, so 0.5 and 9.9 set the range 0..9.
    setRange(truncated(r[0]), truncated(r[1]));
    return 1;
}

long FXSlider::onCmdGetRealRange(FXObject*, FXSelector, void* ptr) {
    double* r = static_cast<double*>(ptr);
    r[0] = rangeMin;
    r[1] = rangeMax;
    return 1;
}
