/*
 * Turns mouse, key and hot key input into one kind of press, which can end in a click command or,
 * with ARROW_REPEAT, send commands while it is held. The input handlers meet in startPress and
 * endPress, which share FLAG_PRESSED (a press is under way), state (shown pressed), fired (the
 * repeat timer has run) and the timer. When the pointer leaves, state is cleared but FLAG_PRESSED
 * stays, so the press resumes on return. The release handlers send a command if endPress reports a
 * click, while hiding, destroying and a lost grab discard that answer.
 */
#include "toolkit/FXArrowButton.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXArrowButtonPictures.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"

namespace {
constexpr FXint KEY_space = 0x20;
constexpr FXint KEY_KP_Space = 0xFF80;

bool is_space(const void* ptr) {
    FXint code = static_cast<const FXEvent*>(ptr)->code;
    return code == KEY_space || code == KEY_KP_Space;
}
} // namespace

FXDEFMAP(FXArrowButton) FXArrowButtonMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXArrowButton::onUpdate),
    FXMAPFUNC(SEL_ENTER, 0, FXArrowButton::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXArrowButton::onLeave),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXArrowButton::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXArrowButton::onLeftBtnRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXArrowButton::onUngrabbed),
    FXMAPFUNC(SEL_TIMEOUT, FXArrowButton::ID_REPEAT, FXArrowButton::onRepeat),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXArrowButton::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXArrowButton::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXArrowButton::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXArrowButton::onHotKeyRelease),
};
FXIMPLEMENT(FXArrowButton, FXFrame, FXArrowButtonMap, ARRAYNUMBER(FXArrowButtonMap))

FXArrowButton::FXArrowButton(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                             FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    flags |= FLAG_ENABLED;
    target = tgt;
    message = sel;
    arrowColor = getApp()->getForeColor();
    arrowSize = 12;
}

FXArrowButton::~FXArrowButton() {
    // The timer was registered with this object as its target, so it has to be removed before the
    // object is gone.
    stopRepeat();
}

void FXArrowButton::stopRepeat() {
    if (timer && getApp()) getApp()->removeTimeout(timer);
    timer = nullptr;
}

FXbool FXArrowButton::isRepeating() const {
    return timer && getApp()->hasTimeout(timer);
}

void FXArrowButton::create() {
    // Counted before the base class creates the window, while id() is still null; a repeated
    // create therefore does not count the button twice.
    if (!id()) fxArrowButtonPictures().acquire();
    FXFrame::create();
}

void FXArrowButton::destroy() {
    if (grabbed()) ungrab();
    endPress();
    // The mirror of create: id() must be tested before the base class destroys the window, so that
    // a button that was never created gives back no count.
    if (id()) fxArrowButtonPictures().release();
    FXFrame::destroy();
}

void FXArrowButton::hide() {
    if (grabbed()) ungrab();
    endPress();
    FXFrame::hide();
}

FXint FXArrowButton::getDefaultWidth() {
    // The themed face is drawn from 15-pixel pictures whatever the arrow's size.
    if (themedPainting()) return 15;
    // With pads of 2, a border of 2 and the initial arrow size of 12 this gives 2 + 2 + 12 + 4 =
    // 20.
    return padleft + padright + arrowSize + 2 * border;
}

FXint FXArrowButton::getDefaultHeight(FXint) {
    return padtop + padbottom + arrowSize + 2 * border;
}

void FXArrowButton::enable() {
    if (flags & FLAG_ENABLED) return;
    FXFrame::enable();
    update();
}

void FXArrowButton::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    FXFrame::disable();
    update();
}

void FXArrowButton::setState(FXbool s) {
    // Any nonzero argument counts as 1, so setState(5) on a button already shown pressed changes
    // nothing and does not repaint.
    if (FXuchar(s != 0) == state) return;
    state = s != 0;
    update();
}

void FXArrowButton::setArrowStyle(FXuint style) {
    // ARROW_MASK covers the behaviour bits as well as the direction: passing ARROW_DOWN alone also
    // switches off ARROW_REPEAT, ARROW_AUTOGRAY, ARROW_AUTOHIDE and ARROW_TOOLBAR.
    FXuint opts = (options & ~ARROW_MASK) | (style & ARROW_MASK);
    if (opts == options) return;
    options = opts;
    update();
}

void FXArrowButton::setArrowSize(FXint size) {
    if (size == arrowSize) return;
    arrowSize = size;
    // The size enters the default width and height, so a new layout is asked for, where a change
    // of colour needs just a repaint.
    recalc();
}

void FXArrowButton::setArrowColor(FXColor clr) {
    if (clr == arrowColor) return;
    arrowColor = clr;
    update();
}

void FXArrowButton::setJustify(FXuint mode) {
    FXuint opts = (options & ~JUSTIFY_MASK) | (mode & JUSTIFY_MASK);
    if (opts == options) return;
    options = opts;
    update();
}

void FXArrowButton::save(FXStream& store) const {
    FXFrame::save(store);
    store << arrowColor << arrowSize;
}

void FXArrowButton::load(FXStream& store) {
    FXFrame::load(store);
    // The fields must be read in the order in which save writes them, after those of the base
    // class.
    store >> arrowColor >> arrowSize;
}

// ------------------------------------------------------------------------------------ messages

long FXArrowButton::onUpdate(FXObject* sender, FXSelector sel, void* ptr) {
    // A zero answer from the base class means that the update went unhandled; the button then
    // hides or greys itself as its options ask. The hide also ends a press in progress.
    if (!FXFrame::onUpdate(sender, sel, ptr)) {
        if ((options & ARROW_AUTOHIDE) && shown()) {
            hide();
            recalc();
        }
        if (options & ARROW_AUTOGRAY) disable();
    }
    return 1;
}

long FXArrowButton::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onEnter(sender, sel, ptr);
    if (isEnabled()) {
        // The press was begun earlier and is still held, so the button looks pressed again and a
        // release here can count as a click.
        if (flags & FLAG_PRESSED) state = 1;
        update();
    }
    return 1;
}

long FXArrowButton::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onLeave(sender, sel, ptr);
    if (isEnabled()) {
        // With state at 0 a release outside gives no click, and onRepeat keeps its timer going but
        // sends no command.
        if (flags & FLAG_PRESSED) state = 0;
        update();
    }
    return 1;
}

void FXArrowButton::startPress() {
    if (options & ARROW_REPEAT) {
        // An earlier timer is removed first, so that one press never has two of them running.
        stopRepeat();
        timer = getApp()->addTimeout(FXint(getApp()->getScrollDelay()), this, ID_REPEAT);
    }
    state = 1;
    fired = 0;
    flags |= FLAG_PRESSED;
    // Kept clear for the length of the press; endPress sets it again.
    flags &= ~FLAG_UPDATE;
    update();
}

FXbool FXArrowButton::endPress() {
    // Must be worked out before the fields are cleared. Released over the button before the first
    // repeat, fired is 0 and state 1: a click. After a repeat fired is 1, and with the pointer
    // away state is 0: no click either way.
    const FXbool click = !fired && state;
    stopRepeat();
    // Spares a repaint when no press was shown or under way, as when an idle button is hidden.
    const FXbool wasShown = state || (flags & FLAG_PRESSED);
    state = 0;
    fired = 0;
    flags |= FLAG_UPDATE;
    flags &= ~FLAG_PRESSED;
    if (wasShown) update();
    return click;
}

long FXArrowButton::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled() || (flags & FLAG_PRESSED)) return 0;
    grab();
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONPRESS, message), ptr)) return 1;
    startPress();
    return 1;
}

long FXArrowButton::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled() || !(flags & FLAG_PRESSED)) return 0;
    ungrab();
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONRELEASE, message), ptr)) return 1;
    // endPress runs before the command is sent, so the target is called with the repeat stopped
    // and the button already at rest.
    if (endPress() && target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(1));
    return 1;
}

long FXArrowButton::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onUngrabbed(sender, sel, ptr);
    // The answer is ignored on purpose of the rule that a lost grab is not a release: no command
    // follows.
    endPress();
    return 1;
}

long FXArrowButton::onRepeat(FXObject*, FXSelector, void*) {
    // The timer that fired is spent; a press that has ended meanwhile takes no new one.
    timer = nullptr;
    if (!(flags & FLAG_PRESSED)) return 1;
    // The next timer is set before the target is called. If the command makes the button end its
    // press, by hiding it for example, endPress finds this timer and removes it.
    timer = getApp()->addTimeout(FXint(getApp()->getScrollSpeed()), this, ID_REPEAT);
    if (state && target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(1));
    // Set even when the pointer was away and no command went out, so a later release over the
    // button adds no click to a press that has begun repeating.
    fired = 1;
    return 1;
}

long FXArrowButton::onKeyPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    // A held key that repeats finds FLAG_PRESSED set and does not start the press again.
    if (!isEnabled() || (flags & FLAG_PRESSED)) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), ptr)) return 1;
    // The target has been offered the key first; keys other than the two spaces are answered with
    // 0, as not handled.
    if (!is_space(ptr)) return 0;
    startPress();
    return 1;
}

long FXArrowButton::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled() || !(flags & FLAG_PRESSED)) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
    if (!is_space(ptr)) return 0;
    if (endPress() && target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(1));
    return 1;
}

// Unlike the mouse and key handlers, the hot key pair does not offer the event to the target
// first, and answers 1 even when the button is disabled.
long FXArrowButton::onHotKeyPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (isEnabled() && !(flags & FLAG_PRESSED)) startPress();
    return 1;
}

long FXArrowButton::onHotKeyRelease(FXObject*, FXSelector, void*) {
    if (isEnabled() && (flags & FLAG_PRESSED)) {
        if (endPress() && target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(1));
    }
    return 1;
}
