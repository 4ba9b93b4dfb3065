/*
 * Draws a draggable bar over a track and converts between values and pixels. layout turns begin,
 * end and total into barX and barWidth; dragTo goes the other way, from pointer to value, with the
 * trackStart and trackWidth that layout left. A press finds its part through hover and partAt and
 * stores grabOffset, motion then feeds dragTo, and release goes back to hovering. setBegin and
 * setEnd apply the length rules, while move_bar shifts both edges together. The edges are stored
 * before recalc, so the pixel fields lag behind the values until the next layout.
 */
#include "widgets/FXQFollowBox.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXPNGCursor.h"
#include "widgets/FXQDaPictures.h"

#include <algorithm>
#include <cstdint>

FXDEFMAP(FXQFollowBox)
FXQFollowBoxMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXQFollowBox::onMotion),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXQFollowBox::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXQFollowBox::onLeftBtnRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXQFollowBox::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXQFollowBox::onCmdGetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTRANGE, FXQFollowBox::onCmdSetIntRange),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTRANGE, FXQFollowBox::onCmdGetIntRange),
};

FXIMPLEMENT(FXQFollowBox, FXFrame, FXQFollowBoxMap, ARRAYNUMBER(FXQFollowBoxMap))

namespace {

const FXEvent* event_of(void* ptr) {
    return static_cast<const FXEvent*>(ptr);
}

// A range value from a 64-bit computation: below 0 is 0, beyond 32 bits the largest value.
FXuint to_range(std::int64_t v) {
    if (v < 0) return 0;
    if (v > std::int64_t(UINT32_MAX)) return UINT32_MAX;
    return FXuint(v);
}

} // namespace

FXQFollowBox::FXQFollowBox(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                           FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    target = tgt;
    message = sel;
    flags |= FLAG_SHOWN | FLAG_ENABLED;
    // A width of 0 stands for no handle: it drops out of the sums in layout, makes the hit range
    // in partAt empty and makes paint skip the drawing.
    beginHandle = (opts & FOLLOWBOX_BEGIN) ? 6 : 0;
    endHandle = (opts & FOLLOWBOX_END) ? 6 : 0;
    FXApp* a = getApp();
    trackColor = a->getBackColor();
    font = a->getNormalFont();
    const FXQPicture picture = followBoxMoveCursorPicture();
    moveCursor = new FXPNGCursor(a, picture.bytes, picture.bytes ? picture.size : 0, CURSOR_MOVE, 10, 10);
}

FXQFollowBox::~FXQFollowBox() {
    // The box owns this cursor, unlike those that hover borrows from the application, which must
    // not be deleted here.
    delete moveCursor;
}

void FXQFollowBox::create() {
    FXFrame::create();
    if (moveCursor) moveCursor->create();
}

void FXQFollowBox::destroy() {
    if (moveCursor) moveCursor->destroy();
    FXFrame::destroy();
}

FXint FXQFollowBox::getDefaultHeight(FXint) {
    return 40;
}

// ---- the range rules ----

FXbool FXQFollowBox::setBegin(FXuint v) {
    // Signed 64-bit values let the differences go below 0 where FXuint would wrap. With end 15000
    // and minLength 4000, asking for 12000 leaves a length of 3000, so the begin is pulled back to
    // 11000. With end 3000 the same rule gives -1000, which to_range turns into 0.
    std::int64_t b = v;
    const std::int64_t e = end;
    if (e - b < std::int64_t(minLength)) b = e - std::int64_t(minLength);
    if (e - b > std::int64_t(maxLength)) b = e - std::int64_t(maxLength);
    // An end closer to 0 than the shortest length leaves the bar at the start rather than wrapping.
    const FXuint nb = to_range(b);
    if (nb == begin) return FALSE;
    begin = nb;
    recalc();
    return TRUE;
}

FXbool FXQFollowBox::setEnd(FXuint v) {
    // The request is cut to the total first and the length rules follow, measured from a begin
    // that stays put. With begin 10000 and minLength 4000, asking for 12000 gives 14000.
    std::int64_t e = std::min(v, total);
    const std::int64_t b = begin;
    if (e - b < std::int64_t(minLength)) e = b + std::int64_t(minLength);
    if (e - b > std::int64_t(maxLength)) e = b + std::int64_t(maxLength);
    const FXuint ne = to_range(e);
    if (ne == end) return FALSE;
    end = ne;
    recalc();
    return TRUE;
}

void FXQFollowBox::setLengthRange(FXuint lo, FXuint hi) {
    if (lo == minLength && hi == maxLength) return;
    minLength = lo;
    maxLength = hi;
    // The test hi >= lo comes first because hi - lo is unsigned and would wrap to a huge total. A
    // range of 1000 to 30000 raises a total of 20000 to 29000.
    if (hi >= lo && total < hi - lo) total = hi - lo;
    // The begin is fitted against the old end, then the end against the begin just settled, so the
    // second call works with the result of the first.
    setBegin(begin);
    setEnd(end);
}

// Moving the bar sets both edges at once: going through setBegin and setEnd one after the other
// would let the length rules clip the first edge against the old other one and shorten the bar.
static FXbool move_bar(FXuint& begin, FXuint& end, FXuint total, FXuint v) {
    const FXuint len = end - begin;
    // The sum is taken in 64 bits so that a large v cannot wrap past the check. With a bar of
    // 10000 to 15000 and a total of 20000, v 18000 would end at 23000, so v becomes 15000 and the
    // bar ends at 20000. A bar longer than the total starts at 0.
    if (std::uint64_t(v) + len > total) v = total >= len ? total - len : 0;
    if (v == begin) return FALSE;
    begin = v;
    end = v + len;
    return TRUE;
}

void FXQFollowBox::setValue(FXuint v) {
    const bool b = (options & FOLLOWBOX_BEGIN) != 0, e = (options & FOLLOWBOX_END) != 0;
    const bool m = (options & FOLLOWBOX_MOVE) != 0;
    // A move takes precedence over a begin handle. An end handle combined with either of the
    // others matches neither branch, and the call then changes nothing.
    if ((b || m) && !e) {
        if (m) {
            if (move_bar(begin, end, total, v)) recalc();
        } else {
            setBegin(v);
        }
    } else if (e && !b && !m) {
        setEnd(v);
    }
}

// ---- geometry and painting ----

void FXQFollowBox::layout() {
    const FXint oldX = barX, oldW = barWidth;
    trackStart = border + leftCap + beginHandle;
    // The shortest bar width is taken out of the track, so a bar of length 0 still has pixels to
    // show. For width 200, border 2, caps of 10, both handles of 6 and a shortest bar of 10, full
    // is 166, trackWidth 154 and trackStart 18.
    const FXint full = width - 2 * border - leftCap - rightCap - getMinBarWidth();
    trackWidth = full - beginHandle - endHandle;
    // Guards the divisions; with a total of 0 the bar keeps its last place. In the example above,
    // begin 10000 of 20000 gives barX 18 + 77 = 95, and end 15000 gives 18 + 115 + 10 - 95 = 48
    // for barWidth.
    if (total > 0) {
        barX = FXint(trackStart + std::int64_t(begin) * trackWidth / total);
        barWidth = FXint(trackStart + std::int64_t(end) * trackWidth / total + getMinBarWidth() - barX);
    }
    if (oldX != barX || oldW != barWidth) {
        // Both the old and the new place are repainted, handles included, as the bar has to be
        // erased from one and drawn at the other.
        update(oldX - beginHandle, 0, oldW + beginHandle + endHandle, height);
        update(barX - beginHandle, 0, barWidth + beginHandle + endHandle, height);
    }
    flags &= ~FLAG_DIRTY;
}

void FXQFollowBox::drawBar(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    drawRaisedRectangle(dc, x, y, w, h);
    dc.setForeground(baseColor);
    dc.fillRectangle(x + 2, y + 2, w - 4, h - 4);
    dc.setForeground(0xff000000);
}

void FXQFollowBox::drawLeftCap(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    drawRaisedRectangle(dc, x, y, w, h);
    dc.setForeground(baseColor);
    dc.fillRectangle(x + 2, y + 2, w - 4, h - 4);
}

void FXQFollowBox::drawRightCap(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    // Goes through the virtual left cap, so a class that overrides drawLeftCap changes this cap
    // and the default handles too.
    drawLeftCap(dc, x, y, w, h);
}

void FXQFollowBox::drawHandle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    drawLeftCap(dc, x, y, w, h);
    const FXint m = x + w / 2;
    dc.setForeground(shadowColor);
    dc.drawLine(m - 1, y + 3, m - 1, h - 4);
    dc.setForeground(hiliteColor);
    dc.drawLine(m, y + 3, m, h - 4);
}

void FXQFollowBox::drawTrack(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    // The pattern is anchored at trackStart, not at x, so that the pieces on both sides of the bar
    // stay in step while the bar moves.
    dc.setStipple(STIPPLE_GRAY, trackStart, y);
    dc.setForeground(trackColor);
    dc.setBackground(shadowColor);
    dc.setFillStyle(FILL_OPAQUESTIPPLED);
    dc.fillRectangle(x, y, w, h);
    // paint goes on with the same device context, and the parts drawn after the track need solid
    // fills.
    dc.setFillStyle(FILL_SOLID);
}

void FXQFollowBox::paint(FXDCWindow& dc, const FXRectangle&) {
    drawFrame(dc, 0, 0, width, height);
    const FXint y = border, h = height - 2 * border;
    drawLeftCap(dc, border, y, leftCap, h);
    if (begin != 0) drawTrack(dc, trackStart - beginHandle, y, barX - trackStart, h);
    if (beginHandle) drawHandle(dc, barX - beginHandle, y, beginHandle, h);
    drawBar(dc, barX, y, barWidth, h);
    if (endHandle) drawHandle(dc, barX + barWidth, y, endHandle, h);
    if (end != total) {
        const FXint from = barX + barWidth + endHandle;
        drawTrack(dc, from, y, width - border - rightCap - from, h);
    }
    drawRightCap(dc, width - border - rightCap, y, rightCap, h);
}

FXint FXQFollowBox::partAt(FXint x, FXint y) const {
    if (x <= border || x > width - border || y <= border || height < 2 * border) return PART_NONE;
    const FXint xp = x - border;
    if (xp <= leftCap) return PART_LEFTCAP;
    if (xp >= width - 2 * border - rightCap) return PART_RIGHTCAP;
    // The ranges are half open: pixel barX belongs to the bar and not to the begin handle, so
    // neighbouring parts do not overlap.
    if (barX - beginHandle <= xp && xp < barX) return PART_BEGIN;
    if (barX + barWidth <= xp && xp < barX + barWidth + endHandle) return PART_END;
    if (barX <= xp && xp < barX + barWidth) return PART_BAR;
    return PART_NONE;
}

// ---- mouse ----

void FXQFollowBox::hover(FXint x, FXint y) {
    FXApp* a = getApp();
    // Cleared first, so a part whose option is off cannot start a drag: onLeftBtnPress gives up on
    // PART_NONE.
    dragPart = PART_NONE;
    switch (partAt(x, y)) {
    case PART_BEGIN:
        if (options & FOLLOWBOX_BEGIN) {
            setDefaultCursor(a->getDefaultCursor(DEF_DRAGH_CURSOR));
            setDragCursor(a->getDefaultCursor(DEF_DRAGH_CURSOR));
            dragPart = PART_BEGIN;
        }
        break;
    case PART_END:
        if (options & FOLLOWBOX_END) {
            setDefaultCursor(a->getDefaultCursor(DEF_DRAGH_CURSOR));
            setDragCursor(a->getDefaultCursor(DEF_DRAGH_CURSOR));
            dragPart = PART_END;
        }
        break;
    case PART_BAR:
        if (options & FOLLOWBOX_MOVE) {
            setDefaultCursor(moveCursor);
            setDragCursor(a->getDefaultCursor(DEF_MOVE_CURSOR));
            dragPart = PART_BAR;
        }
        break;
    default:
        setDefaultCursor(a->getDefaultCursor(DEF_ARROW_CURSOR));
        setDragCursor(a->getDefaultCursor(DEF_ARROW_CURSOR));
        break;
    }
    flags &= ~FLAG_UPDATE;
}

long FXQFollowBox::dragTo(FXint x) {
    // A box too narrow to have a track cannot map pixels to values.
    if (trackWidth <= 0) return 0;
    const FXint p = std::max(0, x - grabOffset);
    // Reverses the mapping of layout. With a total of 20000 and a trackWidth of 154, p 87 gives
    // 11298; one pixel is worth about 130 here, so a drag cannot reach every value.
    const FXuint v = to_range(std::int64_t(p) * total / trackWidth);
    FXbool changed = FALSE;
    switch (dragPart) {
    case PART_BEGIN: {
        // Stops the begin at the shortest length before the end; the test keeps the unsigned
        // subtraction from wrapping when the end is below minLength.
        const FXuint w = std::min<FXuint>(v, end >= minLength ? end - minLength : 0);
        if (w == begin || !setBegin(w)) return 0;
        // Puts the end through the rules against the new begin. With end 3000 and minLength 4000
        // the begin goes to 0 and the end is then pushed to 4000.
        setEnd(end);
        changed = TRUE;
        break;
    }
    case PART_END: {
        const FXuint w = std::min(v, total);
        if (w == end) return 0;
        changed = setEnd(w);
        break;
    }
    case PART_BAR:
        changed = move_bar(begin, end, total, v);
        if (changed) recalc();
        break;
    default:
        return 0;
    }
    // Motion that maps to the same value stops here, so the target hears about real changes and
    // not about each pointer event.
    if (!changed) return 0;
    flags |= FLAG_CHANGED;
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), nullptr);
    return 1;
}

long FXQFollowBox::onMotion(FXObject*, FXSelector, void* ptr) {
    const FXEvent* ev = event_of(ptr);
    if (flags & FLAG_PRESSED) return dragTo(ev->win_x);
    if (isEnabled()) hover(ev->win_x, ev->win_y);
    return 0;
}

long FXQFollowBox::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    // The target sees the press first; when it handles it, no drag starts.
    if (notify(SEL_LEFTBUTTONPRESS, ptr)) return 1;
    const FXEvent* ev = event_of(ptr);
    // The part under the press decides, also when no motion came before it.
    hover(ev->win_x, ev->win_y);
    switch (dragPart) {
    case PART_END:
        // Measured from the bar's value end (its pixel end less the shortest bar width), so a press
        // that does not move leaves the end where it is.
        grabOffset = trackStart + ev->win_x - (barX + barWidth - getMinBarWidth());
        break;
    case PART_BEGIN:
    case PART_BAR:
        // Keeps the grabbed point under the pointer: with trackStart 18 and barX 95, a press at
        // 100 stores 23, and dragTo at 110 gets p 87, ten pixels beyond the bar's starting 77.
        grabOffset = trackStart + ev->win_x - barX;
        break;
    default:
        return 0;
    }
    // With the pointer grabbed, motion and the release keep coming when it leaves the box.
    grab();
    flags |= FLAG_PRESSED;
    flags &= ~FLAG_UPDATE;
    return 0;
}

long FXQFollowBox::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    if (notify(SEL_LEFTBUTTONRELEASE, ptr)) return 1;
    // Must be cleared before the onMotion call below, which would otherwise take one more drag
    // step instead of refreshing the cursor and the hovered part.
    flags &= ~FLAG_PRESSED;
    flags |= FLAG_UPDATE;
    dragPart = PART_NONE;
    onMotion(this, FXSEL(SEL_MOTION, 0), ptr);
    return 0;
}

// ---- commands ----

long FXQFollowBox::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) setValue(FXuint(*static_cast<const FXint*>(ptr)));
    return 1;
}

long FXQFollowBox::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXint*>(ptr) = FXint((options & (FOLLOWBOX_BEGIN | FOLLOWBOX_MOVE)) ? begin : end);
    return 1;
}

long FXQFollowBox::onCmdSetIntRange(FXObject*, FXSelector, void* ptr) {
    if (ptr) {
        const FXint* r = static_cast<const FXint*>(ptr);
        setLengthRange(FXuint(r[0]), FXuint(r[1]));
    }
    return 1;
}

long FXQFollowBox::onCmdGetIntRange(FXObject*, FXSelector, void* ptr) {
    if (ptr) {
        FXint* r = static_cast<FXint*>(ptr);
        r[0] = FXint(minLength);
        r[1] = FXint(maxLength);
    }
    return 1;
}
