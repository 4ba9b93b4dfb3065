/*
 * Runs the push button from the messages it gets to the command it sends. A mouse or key press
 * sets STATE_DOWN and FLAG_PRESSED and turns FLAG_UPDATE off; the release reverses this and sends
 * SEL_COMMAND if the state was still down. onLeave and onEnter move the state between up and down
 * during a held press, and none of these steps touches STATE_ENGAGED. The hot key skips the cycle
 * and sends at once. create and destroy keep the shared count of created buttons that decides how
 * long the face pictures live.
 */
#include "toolkit/FXButton.h"

#include <cstdint>

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"

// The handlers are not virtual, so a message reaches one only through its entry here. The hot key
// arrives as the same key messages as the keyboard and differs only by ID_HOTKEY.
FXDEFMAP(FXButton) FXButtonMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXButton::onUpdate),
    FXMAPFUNC(SEL_ENTER, 0, FXButton::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXButton::onLeave),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXButton::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXButton::onFocusOut),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXButton::onUngrabbed),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXButton::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXButton::onLeftBtnRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXButton::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXButton::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXButton::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXButton::onHotKeyRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_CHECK, FXButton::onCheck),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNCHECK, FXButton::onUncheck),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXButton::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXButton::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXButton::onCmdGetIntValue),
};

FXIMPLEMENT(FXButton, FXLabel, FXButtonMap, ARRAYNUMBER(FXButtonMap))

namespace {

constexpr FXuint KEY_space = 0x20;
constexpr FXuint KEY_KP_Space = 0xFF80;
// setDefault's third answer: only the shell's current default widget is repainted.
constexpr FXbool REPAINT_DEFAULT = 2;

}  // namespace

FXButton::FXButton() {
    // The options are not known yet, so unlike the other constructor this one leaves the initial
    // and default settings alone.
    flags |= FLAG_DOUBLEBUFFER | FLAG_ENTER;
}

FXButton::FXButton(FXComposite* p, const FXWString& text, FXIcon* ic, FXObject* tgt, FXSelector sel, FXuint opts,
                   FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXLabel(p, text, ic, opts, x, y, w, h, pl, pr, pt, pb) {
    target = tgt;
    message = sel;
    flags |= FLAG_DOUBLEBUFFER | FLAG_ENTER;
    // BUTTON_INITIAL is added first so that the test below covers both options. The shell itself
    // is told in create.
    if (options & BUTTON_DEFAULT) options |= BUTTON_INITIAL;
    if (options & BUTTON_INITIAL) {
        setInitial(TRUE);
        flags |= FLAG_DEFAULT;
    }
}

// ---------------------------------------------------------------------------------------------
// Focus and the default button

FXbool FXButton::canFocus() const {
    return !(options & BUTTON_TOOLBAR);
}

void FXButton::setFocus() {
    FXLabel::setFocus();
    if (options & BUTTON_DEFAULT) setDefault(TRUE);
    update();
}

void FXButton::killFocus() {
    FXLabel::killFocus();
    if (options & BUTTON_DEFAULT) setDefault(REPAINT_DEFAULT);
    update();
}

void FXButton::create() {
    instances()++;
    FXLabel::create();
    if (options & BUTTON_DEFAULT) {
        // getShell gives a plain window; one that is not an FXShell is passed over.
        if (FXShell* shell = dynamic_cast<FXShell*>(getShell())) shell->setDefaultWidget(this);
    }
}

void FXButton::destroy() {
    // Only a created button was counted.
    if (id()) releaseInstance();
    // Goes last, since the id tested above belongs to the window that this call gives up.
    FXLabel::destroy();
}

FXButton::~FXButton() {
    // The window's own destructor does not come back here through destroy.
    if (id()) releaseInstance();
    // Return in the shell must not reach a deleted button.
    FXWindow* shell = getShell();
    if (shell && shell != this && shell->getDefaultWidget() == this)
        if (FXShell* s = dynamic_cast<FXShell*>(shell)) s->setDefaultWidget(nullptr);
}

// ---------------------------------------------------------------------------------------------
// State

void FXButton::setState(FXuint s) {
    if (s == state) return;
    state = FXuchar(s);
    update();
}

void FXButton::setButtonStyle(FXuint style) {
    // BUTTON_INITIAL lies outside the mask: a style of 0x8800000 sets only 0x800000, and the label
    // and frame bits stay as they were. A new BUTTON_DEFAULT is not passed to the shell here;
    // setFocus and killFocus act on it later.
    FXuint changed = (options & ~BUTTON_MASK) | (style & BUTTON_MASK);
    if (changed == options) return;
    options = changed;
    update();
}

// The theme's look changes under the pointer and with the focus; the classic one only for
// toolbar buttons.
FXbool FXButton::hoverRepaints() const {
    FXTheme* theme = getApp() ? getApp()->getTheme() : nullptr;
    return (theme && theme->isThemed()) || (options & BUTTON_TOOLBAR);
}

// ---------------------------------------------------------------------------------------------
// Messages

long FXButton::onUpdate(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXLabel::onUpdate(sender, sel, ptr)) return 1;
    // Reached only when FXLabel::onUpdate returned 0. A button already hidden is skipped, so
    // recalc does not run at each update.
    if ((options & BUTTON_AUTOHIDE) && shown()) {
        hide();
        recalc();
    }
    if (options & BUTTON_AUTOGRAY) disable();
    return 1;
}

long FXButton::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onEnter(sender, sel, ptr);
    if (isEnabled()) {
        // FLAG_PRESSED outlasts the pointer's absence, so coming back puts the button down again
        // and the release counts.
        if ((flags & FLAG_PRESSED) && state != STATE_ENGAGED) setState(STATE_DOWN);
        if (hoverRepaints()) update();
    }
    return 1;
}

long FXButton::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onLeave(sender, sel, ptr);
    if (isEnabled()) {
        // The press is only suspended: FLAG_PRESSED stays, but a release now finds STATE_UP and
        // sends no command.
        if ((flags & FLAG_PRESSED) && state != STATE_ENGAGED) setState(STATE_UP);
        if (hoverRepaints()) update();
    }
    return 1;
}

long FXButton::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onFocusIn(sender, sel, ptr);
    FXTheme* theme = getApp()->getTheme();
    if (theme && theme->isThemed()) update();
    return 1;
}

long FXButton::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onFocusOut(sender, sel, ptr);
    FXTheme* theme = getApp()->getTheme();
    if (theme && theme->isThemed()) update();
    return 1;
}

long FXButton::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onUngrabbed(sender, sel, ptr);
    // No command goes out, as a lost grab cancels the press.
    if (state != STATE_ENGAGED) setState(STATE_UP);
    flags &= ~FLAG_PRESSED;
    flags |= FLAG_UPDATE;
    return 1;
}

long FXButton::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    flags &= ~FLAG_TIP;
    // A second press, say by mouse while the space bar is held, is refused before the grab.
    if (!isEnabled() || (flags & FLAG_PRESSED)) return 0;
    grab();
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONPRESS, message), ptr)) return 1;
    if (state != STATE_ENGAGED) setState(STATE_DOWN);
    flags |= FLAG_PRESSED;
    flags &= ~FLAG_UPDATE;
    return 1;
}

long FXButton::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    // Read before anything else, because setState below raises the button. An engaged button gives
    // FALSE here, which is why its click sends nothing.
    const FXbool wasDown = state == STATE_DOWN;
    if (!isEnabled() || !(flags & FLAG_PRESSED)) return 0;
    ungrab();
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONRELEASE, message), ptr)) return 1;
    flags |= FLAG_UPDATE;
    flags &= ~FLAG_PRESSED;
    if (state != STATE_ENGAGED) setState(STATE_UP);
    // The command goes last, when flags and state are settled, and nothing of the button is used
    // after it.
    if (wasDown && target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(intptr_t(1)));
    return 1;
}

FXbool FXButton::isActivationKey(const FXEvent* ev) {
    // A null event counts as no key, so the key handlers pass their pointer on without a test.
    if (!ev || (ev->state & (CONTROLMASK | ALTMASK))) return FALSE;
    const FXuint code = FXuint(ev->code);
    return code == KEY_space || code == KEY_Return || code == KEY_KP_Enter || code == KEY_KP_Space;
}

long FXButton::onKeyPress(FXObject*, FXSelector, void* ptr) {
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled() || !isActivationKey(ev)) return 0;
    // A held key repeats its press. The repeats are answered with 1 but neither offered to the
    // target nor acted on.
    if (flags & FLAG_PRESSED) return 1;
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), ptr)) return 1;
    if (state != STATE_ENGAGED) setState(STATE_DOWN);
    flags |= FLAG_PRESSED;
    flags &= ~FLAG_UPDATE;
    return 1;
}

long FXButton::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    const FXbool wasDown = state == STATE_DOWN;
    if (!isEnabled() || !isActivationKey(ev)) return 0;
    if (!(flags & FLAG_PRESSED)) return 1;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
    flags |= FLAG_UPDATE;
    flags &= ~FLAG_PRESSED;
    if (state != STATE_ENGAGED) setState(STATE_UP);
    if (wasDown && target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(intptr_t(1)));
    return 1;
}

long FXButton::onHotKeyPress(FXObject*, FXSelector, void*) {
    flags &= ~FLAG_TIP;
    // The command goes out on the press and without a change of state, so an engaged button sends
    // it too. FLAG_PRESSED is not set, and the release of the hot key sends no second one.
    if (isEnabled() && !(flags & FLAG_PRESSED) && target)
        target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(intptr_t(1)));
    return 1;
}

long FXButton::onHotKeyRelease(FXObject*, FXSelector, void*) {
    // Ends a press that the mouse or keyboard began, without a command.
    if (isEnabled() && (flags & FLAG_PRESSED)) {
        if (state != STATE_ENGAGED) setState(STATE_UP);
        flags &= ~FLAG_PRESSED;
        flags |= FLAG_UPDATE;
    }
    return 1;
}

long FXButton::onCheck(FXObject*, FXSelector, void*) {
    setState(STATE_ENGAGED);
    return 1;
}

long FXButton::onUncheck(FXObject*, FXSelector, void*) {
    setState(STATE_UP);
    return 1;
}

long FXButton::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    // ptr is the number itself: 0 up, 1 down, 2 engaged. A sender that wants the button held in
    // has to give 2, since 1 shows it down without FLAG_PRESSED.
    setState(FXuint(reinterpret_cast<intptr_t>(ptr)));
    return 1;
}

long FXButton::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    // ptr is an address here, so null changes nothing.
    if (ptr) setState(FXuint(*static_cast<const FXint*>(ptr)));
    return 1;
}

long FXButton::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXint*>(ptr) = state;
    return 1;
}
