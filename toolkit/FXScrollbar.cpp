/*
 * Connects a scroll-bar model to a real window. Button, motion and timer handlers first copy the
 * window's size and enabled state into the model, let it decide, then mirror its press state back
 * into the window flags. While deciding, the model calls back through the host methods here to
 * notify the target, repaint, grab the pointer or run the timer. Setters and value commands also
 * go through the model but send the target nothing. A single timer handle serves both the repeat
 * and the wheel.
 */
#include "toolkit/FXScrollbar.h"

#include <cstdint>

#include "toolkit/FXApp.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"

FXDEFMAP(FXScrollbar) FXScrollbarMap[] = {
    FXMAPFUNC(SEL_ENTER, 0, FXScrollbar::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXScrollbar::onLeave),
    FXMAPFUNC(SEL_MOTION, 0, FXScrollbar::onMotion),
    FXMAPFUNC(SEL_MOUSEWHEEL, 0, FXScrollbar::onMouseWheel),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXScrollbar::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXScrollbar::onLeftBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXScrollbar::onMiddleBtnPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXScrollbar::onMiddleBtnRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXScrollbar::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXScrollbar::onRightBtnRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXScrollbar::onUngrabbed),
    FXMAPFUNC(SEL_TIMEOUT, FXScrollbar::ID_WHEEL_STEP, FXScrollbar::onTimeout),
    FXMAPFUNC(SEL_TIMEOUT, FXScrollbar::ID_REPEAT_PIXEL_INC, FXScrollbar::onTimeout),
    FXMAPFUNC(SEL_TIMEOUT, FXScrollbar::ID_REPEAT_LINE_INC, FXScrollbar::onTimeout),
    FXMAPFUNC(SEL_TIMEOUT, FXScrollbar::ID_REPEAT_PAGE_INC, FXScrollbar::onTimeout),
    FXMAPFUNC(SEL_TIMEOUT, FXScrollbar::ID_REPEAT_PIXEL_DEC, FXScrollbar::onTimeout),
    FXMAPFUNC(SEL_TIMEOUT, FXScrollbar::ID_REPEAT_LINE_DEC, FXScrollbar::onTimeout),
    FXMAPFUNC(SEL_TIMEOUT, FXScrollbar::ID_REPEAT_PAGE_DEC, FXScrollbar::onTimeout),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXScrollbar::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXScrollbar::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXScrollbar::onCmdGetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTRANGE, FXScrollbar::onCmdSetIntRange),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTRANGE, FXScrollbar::onCmdGetIntRange),
};

FXIMPLEMENT(FXScrollbar, FXWindow, FXScrollbarMap, ARRAYNUMBER(FXScrollbarMap))

FXScrollbar::FXScrollbar() {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
}

FXScrollbar::FXScrollbar(FXWindow* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXWindow(p, opts, x, y, w, h) {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
    hiliteColor = app->getHiliteColor();
    shadowColor = app->getShadowColor();
    borderColor = app->getBorderColor();
    backColor = app->getBaseColor();
    target = tgt;
    message = sel;
    model.setHorizontal(opts & SCROLLBAR_HORIZONTAL);
}

FXScrollbar::~FXScrollbar() {
    // A pending timeout has this bar as its receiver, so it must not outlive the bar.
    removeTimer();
}

// ---------------------------------------------------------------------------------------------
// The model's host

bool FXScrollbar::offerToTarget(FXuint type) {
    // currentEvent is set only for the length of a press or release, when the model makes this
    // offer. A non-zero answer makes the model skip the rest of its own handling.
    return target && target->handle(this, FXSEL(type, message), currentEvent) != 0;
}

void FXScrollbar::notifyTarget(FXuint type, FXlong position) {
    // The position travels in the pointer itself, not behind it: the receiver casts ptr back to an
    // integer and must not dereference it.
    if (target) target->handle(this, FXSEL(type, message), reinterpret_cast<void*>(intptr_t(position)));
}

void FXScrollbar::armTimer(FXuint id, FXint milliseconds) {
    // Overwrites the handle without cancelling anything, so an earlier timeout must be gone by
    // now: the model removes it on a press or a wheel turn, and onTimeout clears a spent one.
    if (app) timer = app->addTimeout(milliseconds, this, id);
}

void FXScrollbar::removeTimer() {
    if (app && timer) app->removeTimeout(timer);
    timer = nullptr;
}

bool FXScrollbar::timerPending() const {
    return app && timer && app->hasTimeout(timer);
}

void FXScrollbar::repaintSpan(FXint from, FXint to) {
    if (to <= from) return;
    // The span runs along the bar; the repaint covers the bar's full thickness.
    if (options & SCROLLBAR_HORIZONTAL) update(from, 0, to - from, height);
    else update(0, from, width, to - from);
}

FXint FXScrollbar::scrollDelay() const {
    return FXint(app->getScrollDelay());
}

FXint FXScrollbar::scrollSpeed() const {
    return FXint(app->getScrollSpeed());
}

FXint FXScrollbar::wheelLines() const {
    return app->getWheelLines();
}

void FXScrollbar::syncSize() {
    // The model keeps its own copies of the size and the enabled state, so this has to run before
    // calls that place the thumb or test where the pointer is.
    model.setEnabled(isEnabled());
    // Length goes first: a vertical bar 15 wide and 200 high is passed as 200, 15.
    if (options & SCROLLBAR_HORIZONTAL) model.setSize(width, height);
    else model.setSize(height, width);
}

void FXScrollbar::syncFlags() {
    flags &= ~(FLAG_PRESSED | FLAG_CHANGED);
    if (model.isPressed()) flags |= FLAG_PRESSED;
    if (model.hasChanged()) flags |= FLAG_CHANGED;
    // FLAG_UPDATE goes off when the model takes up a press and comes back when that press ends.
    if (model.takesUpdates()) flags |= FLAG_UPDATE;
    else flags &= ~FLAG_UPDATE;
}

// ---------------------------------------------------------------------------------------------
// Size, range and look

FXint FXScrollbar::getDefaultWidth() {
    FXint arrow = 15;
    if (app && app->getTheme()) app->getTheme()->getScrollArrowSize(arrow);
    // Room for two arrows plus 8 pixels, which equals the model's minimum thumb: 2 * 15 + 8 = 38
    // with the fallback arrow size.
    return (options & SCROLLBAR_HORIZONTAL) ? 2 * arrow + 8 : arrow;
}

FXint FXScrollbar::getDefaultHeight(FXint) {
    FXint arrow = 15;
    if (app && app->getTheme()) app->getTheme()->getScrollArrowSize(arrow);
    return (options & SCROLLBAR_HORIZONTAL) ? arrow : 2 * arrow + 8;
}

void FXScrollbar::layout() {
    syncSize();
    flags &= ~FLAG_DIRTY;
}

void FXScrollbar::hide() {
    // A hidden bar keeps no repeat running and no pressed look.
    if (grabbed()) ungrab();
    model.stop();
    syncFlags();
    FXWindow::hide();
}

void FXScrollbar::destroy() {
    // The repeat is stopped while the window still exists, before the base class destroys it.
    model.stop();
    syncFlags();
    FXWindow::destroy();
}

void FXScrollbar::setRange(FXint r) {
    // A new range can move the thumb at once, and its place is in pixels, so the model needs the
    // current size first.
    syncSize();
    model.setRange(r);
}

void FXScrollbar::setPage(FXint p) {
    syncSize();
    model.setPage(p);
}

void FXScrollbar::setLine(FXint l) {
    // The line step has no effect on the thumb, so no size is needed here.
    model.setLine(l);
}

void FXScrollbar::setPosition(FXint p) {
    syncSize();
    // The value is clamped to 0..range - page. The target is not told, so one that answers
    // SEL_CHANGED by setting the position does not set off another message.
    model.setPosition(p);
}

void FXScrollbar::setHiliteColor(FXColor clr) {
    hiliteColor = clr;
    update();
}

void FXScrollbar::setShadowColor(FXColor clr) {
    shadowColor = clr;
    update();
}

void FXScrollbar::setBorderColor(FXColor clr) {
    borderColor = clr;
    update();
}

void FXScrollbar::setScrollbarStyle(FXuint style) {
    // Only the orientation bit is taken from style; its other bits are ignored.
    FXuint opts = (options & ~SCROLLBAR_HORIZONTAL) | (style & SCROLLBAR_HORIZONTAL);
    if (opts == options) return;
    options = opts;
    model.setHorizontal(opts & SCROLLBAR_HORIZONTAL);
    // The default width and height trade places with the orientation, so the layout has to be
    // worked out again.
    recalc();
    update();
}

void FXScrollbar::save(FXStream& store) const {
    FXWindow::save(store);
    store << hiliteColor << shadowColor << borderColor;
    // load reads the values back in this same order.
    store << getRange() << getPage() << getLine() << getPosition();
}

void FXScrollbar::load(FXStream& store) {
    FXWindow::load(store);
    FXint range = 0, page = 0, line = 0, pos = 0;
    store >> hiliteColor >> shadowColor >> borderColor;
    store >> range >> page >> line >> pos;
    model.setHorizontal(options & SCROLLBAR_HORIZONTAL);
    // Loaded values pass through the setters, so a damaged stream cannot break the invariants.
    model.setRange(range);
    // Range goes before page and page before position, because each is clamped by the ones before
    // it: position 900 fits range 1000 with page 100, but set any earlier it could be cut to the
    // old limit.
    model.setPage(page);
    model.setLine(line);
    model.setPosition(pos);
}

// ---------------------------------------------------------------------------------------------
// Input

FXint FXScrollbar::along(const FXEvent* ev) const {
    return (options & SCROLLBAR_HORIZONTAL) ? ev->win_x : ev->win_y;
}

long FXScrollbar::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onEnter(sender, sel, ptr);
    if (isEnabled() && app->getTheme() && app->getTheme()->isThemed()) update();
    return 1;
}

long FXScrollbar::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onLeave(sender, sel, ptr);
    if (isEnabled() && app->getTheme() && app->getTheme()->isThemed()) update();
    return 1;
}

// The button number, 1 left, 2 middle or 3 right, indexes the model's message tables.
long FXScrollbar::press(int button, void* ptr) {
    syncSize();
    currentEvent = ptr;
    long handled = model.press(button, along(static_cast<FXEvent*>(ptr)), static_cast<FXEvent*>(ptr)->state);
    // The pointer is dropped together with the event, so no later offer can hand on a stale one.
    currentEvent = nullptr;
    syncFlags();
    return handled;
}

long FXScrollbar::release(int button, void* ptr) {
    syncSize();
    currentEvent = ptr;
    long handled = model.release(button);
    currentEvent = nullptr;
    syncFlags();
    return handled;
}

long FXScrollbar::onMotion(FXObject*, FXSelector, void* ptr) {
    const FXEvent* ev = static_cast<FXEvent*>(ptr);
    syncSize();
    // Fine dragging works from the movement since the last event, so the previous coordinate goes
    // along with the new one.
    FXint previous = (options & SCROLLBAR_HORIZONTAL) ? ev->last_x : ev->last_y;
    long handled = model.motion(along(ev), previous, ev->state);
    syncFlags();
    return handled;
}

long FXScrollbar::onMouseWheel(FXObject*, FXSelector, void* ptr) {
    const FXEvent* ev = static_cast<FXEvent*>(ptr);
    syncSize();
    // This only sets the goal; the scrolling itself happens in later timeouts.
    return model.wheel(ev->code, ev->state, (ev->state & BUTTONMASKS) != 0);
}

long FXScrollbar::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    return press(1, ptr);
}
long FXScrollbar::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    return release(1, ptr);
}
long FXScrollbar::onMiddleBtnPress(FXObject*, FXSelector, void* ptr) {
    return press(2, ptr);
}
long FXScrollbar::onMiddleBtnRelease(FXObject*, FXSelector, void* ptr) {
    return release(2, ptr);
}
long FXScrollbar::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
    return press(3, ptr);
}
long FXScrollbar::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
    return release(3, ptr);
}

long FXScrollbar::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onUngrabbed(sender, sel, ptr);
    // Covers a grab that ends without a button release: the model cancels the repeat and sends no
    // SEL_COMMAND.
    model.ungrabbed();
    syncFlags();
    return 1;
}

long FXScrollbar::onTimeout(FXObject*, FXSelector sel, void*) {
    // The timer that fired is spent; the model arms a new one when the repeat goes on.
    timer = nullptr;
    syncSize();
    // The selector's id tells the model which step to repeat, or that a wheel glide is under way.
    long moved = model.timeout(FXSELID(sel));
    syncFlags();
    return moved;
}

// ---------------------------------------------------------------------------------------------
// Value commands

long FXScrollbar::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    // Here the value is the pointer itself; onCmdSetIntValue gets the address of an FXint instead.
    setPosition(FXint(reinterpret_cast<intptr_t>(ptr)));
    return 1;
}

long FXScrollbar::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    setPosition(*static_cast<FXint*>(ptr));
    return 1;
}

long FXScrollbar::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    *static_cast<FXint*>(ptr) = getPosition();
    return 1;
}

long FXScrollbar::onCmdSetIntRange(FXObject*, FXSelector, void* ptr) {
    // ptr is a low and high pair. The low end is ignored because positions start at 0, so {10, 50}
    // sets the range to 50.
    setRange(static_cast<FXint*>(ptr)[1]);
    return 1;
}

long FXScrollbar::onCmdGetIntRange(FXObject*, FXSelector, void* ptr) {
    // The low end is reported as 0, so a pair read here can be handed back to onCmdSetIntRange
    // unchanged.
    static_cast<FXint*>(ptr)[0] = 0;
    static_cast<FXint*>(ptr)[1] = getRange();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The corner

FXIMPLEMENT(FXScrollCorner, FXWindow, nullptr, 0)

FXScrollCorner::FXScrollCorner() {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
}

FXScrollCorner::FXScrollCorner(FXWindow* p) : FXWindow(p) {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
    backColor = app->getBaseColor();
}
