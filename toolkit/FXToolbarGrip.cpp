/*
 * Draws a handle of one or two shaded bars and turns left-button presses and pointer motion into a
 * begin, move and end sequence of drag messages. A press arms the drag, the first motion marked as
 * moved tries to start it, and the release ends it; two bits in the window's flags carry this
 * state between the handlers. The same bits hold the highlight still while a press or drag is
 * under way. Painting reads the highlight bit, the bar count and the window's proportions to
 * choose what to draw.
 */
#include "toolkit/FXToolbarGrip.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"

FXDEFMAP(FXToolbarGrip) FXToolbarGripMap[] = {
    FXMAPFUNC(SEL_ENTER, 0, FXToolbarGrip::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXToolbarGrip::onLeave),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXToolbarGrip::onLeftBtnPress),
    FXMAPFUNC(SEL_MOTION, 0, FXToolbarGrip::onMotion),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXToolbarGrip::onLeftBtnRelease),
};
FXIMPLEMENT(FXToolbarGrip, FXWindow, FXToolbarGripMap, ARRAYNUMBER(FXToolbarGripMap))

FXToolbarGrip::FXToolbarGrip(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                             FXint h)
    : FXWindow(p, opts, x, y, w, h) {
    flags |= FLAG_SHOWN;
    // A fixed grip never gets the enabled flag here, and the enter, leave, press and release
    // handlers all test it, so such a grip neither lights up nor arms a drag.
    if (!(opts & TOOLBARGRIP_FIXED)) flags |= FLAG_ENABLED;
    target = tgt;
    message = sel;
    FXApp* a = getApp();
    backColor = a->getBaseColor();
    hiliteColor = a->getHiliteColor();
    shadowColor = a->getShadowColor();
    // A fixed grip looks pressed in.
    if (opts & TOOLBARGRIP_FIXED) std::swap(hiliteColor, shadowColor);
}

FXint FXToolbarGrip::getDefaultWidth() {
    return isDoubleBar() ? 7 : 3;
}

FXint FXToolbarGrip::getDefaultHeight(FXint) {
    return isDoubleBar() ? 7 : 3;
}

// A bar is three pixels thick: a light edge, a middle line and a dark edge. The middle is coloured
// only while the grip is active and stops one pixel short of both ends: a lying bar 20 wide fills
// x 1 to 18.
void FXToolbarGrip::drawBar(FXDCWindow& dc, FXbool lying, FXint at) {
    FXint w = width, h = height;
    if (lying) {
        dc.setForeground(hiliteColor);
        dc.fillRectangle(0, at, 1, 2);
        dc.fillRectangle(0, at, w - 1, 1);
        dc.setForeground(shadowColor);
        dc.fillRectangle(w - 1, at, 1, 3);
        dc.fillRectangle(0, at + 2, w - 1, 1);
        if (flags & FLAG_ACTIVE) {
            dc.setForeground(activeColor);
            dc.fillRectangle(1, at + 1, w - 2, 1);
        }
    } else {
        dc.setForeground(hiliteColor);
        dc.fillRectangle(at, 0, 2, 1);
        dc.fillRectangle(at, 0, 1, h - 1);
        dc.setForeground(shadowColor);
        dc.fillRectangle(at, h - 1, 3, 1);
        dc.fillRectangle(at + 2, 0, 1, h - 1);
        if (flags & FLAG_ACTIVE) {
            dc.setForeground(activeColor);
            dc.fillRectangle(at + 1, 1, 1, h - 2);
        }
    }
}

void FXToolbarGrip::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    // The longer side decides the direction, and a square grip counts as standing.
    FXbool lying = height < width;
    drawBar(dc, lying, 0);
    // The first bar covers pixels 0 to 2 and the second 4 to 6, which leaves a one-pixel gap and
    // gives the default size of 7.
    if (isDoubleBar()) drawBar(dc, lying, 4);
}

void FXToolbarGrip::setColor(FXColor& field, FXColor c) {
    if (field == c) return;
    field = c;
    update();
}

void FXToolbarGrip::setDoubleBar(FXbool dbl) {
    FXuint opts = dbl ? (options | TOOLBARGRIP_DOUBLE) : (options & ~TOOLBARGRIP_DOUBLE);
    if (opts == options) return;
    options = opts;
    // The default size changes between 3 and 7 with the bar count, so a repaint alone would not be
    // enough.
    recalc();
}

void FXToolbarGrip::setHiliteColor(FXColor c) {
    setColor(hiliteColor, c);
}
void FXToolbarGrip::setShadowColor(FXColor c) {
    setColor(shadowColor, c);
}
void FXToolbarGrip::setActiveColor(FXColor c) {
    setColor(activeColor, c);
}

// --------------------------------------------------------------------------------------- input

long FXToolbarGrip::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onEnter(sender, sel, ptr);
    // While a button press is armed or dragging, crossing the grip's edge leaves the highlight as
    // it was.
    if (isEnabled() && !(flags & (FLAG_DRAG_ARMED | FLAG_DRAGGING))) {
        flags |= FLAG_ACTIVE;
        update();
    }
    return 1;
}

long FXToolbarGrip::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onLeave(sender, sel, ptr);
    if (isEnabled() && !(flags & (FLAG_DRAG_ARMED | FLAG_DRAGGING))) {
        flags &= ~FLAG_ACTIVE;
        update();
    }
    return 1;
}

long FXToolbarGrip::onLeftBtnPress(FXObject*, FXSelector, void*) {
    if (!isEnabled()) return 1;
    // The grab keeps motion and release coming here when the pointer leaves this narrow window.
    // FLAG_UPDATE stays off until the release sets it again.
    grab();
    flags &= ~FLAG_UPDATE;
    flags |= FLAG_DRAG_ARMED;
    return 1;
}

long FXToolbarGrip::onMotion(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (flags & FLAG_DRAGGING) {
        handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    if ((flags & FLAG_DRAG_ARMED) && event && event->moved) {
        // The motion that starts the drag sends only SEL_BEGINDRAG; SEL_DRAGGED begins with the
        // next one. If nobody handles the begin message, the grip is disarmed all the same, and a
        // new press is needed to try again.
        if (handle(this, FXSEL(SEL_BEGINDRAG, 0), ptr)) flags |= FLAG_DRAGGING;
        flags &= ~FLAG_DRAG_ARMED;
        return 1;
    }
    return 0;
}

long FXToolbarGrip::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 1;
    // The end message goes out before the grab and the drag flags are dropped, and only if a drag
    // really began, so a plain click sends none.
    if (flags & FLAG_DRAGGING) handle(this, FXSEL(SEL_ENDDRAG, 0), ptr);
    ungrab();
    flags &= ~(FLAG_DRAG_ARMED | FLAG_DRAGGING);
    flags |= FLAG_UPDATE;
    return 1;
}

// ------------------------------------------------------------------------------- persistence

void FXToolbarGrip::save(FXStream& store) const {
    FXWindow::save(store);
    store << activeColor << hiliteColor << shadowColor;
}

void FXToolbarGrip::load(FXStream& store) {
    FXWindow::load(store);
    store >> activeColor >> hiliteColor >> shadowColor;
}
