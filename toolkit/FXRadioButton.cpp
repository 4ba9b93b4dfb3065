/*
 * Keeps one radio button's part in a group where setting one clears the rest. When the value
 * changes, valueChanged asks the parent to clear the others, and each sibling the parent answers
 * to runs onUncheckRadio on itself. onFocusSelf adds a second way to be set: arriving by arrow
 * key. The buttons hold no list of each other, so exclusion depends on the parent passing the
 * message on.
 */
#include "toolkit/FXRadioButton.h"

#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXEvent.h"

#include <cstdint>

namespace {

// The keys that move the focus by direction.
bool is_arrow_key(FXuint code) {
    // The keypad arrows have codes of their own, so both sets are listed to make them behave
    // alike.
    return code == KEY_Left || code == KEY_Up || code == KEY_Right || code == KEY_Down ||
           code == KEY_KP_Left || code == KEY_KP_Up || code == KEY_KP_Right || code == KEY_KP_Down;
}

} // namespace

// Of the handlers named here, this class declares onUncheckRadio and onFocusSelf; the others are
// inherited.
FXDEFMAP(FXRadioButton)
FXRadioButtonMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXRadioButton::onUpdate),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXRadioButton::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXRadioButton::onFocusOut),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXRadioButton::onUngrabbed),
    FXMAPFUNC(SEL_ENTER, 0, FXRadioButton::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXRadioButton::onLeave),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXRadioButton::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXRadioButton::onLeftBtnRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXRadioButton::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXRadioButton::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXRadioButton::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXRadioButton::onHotKeyRelease),
    FXMAPFUNC(SEL_UNCHECK_RADIO, 0, FXRadioButton::onUncheckRadio),
    FXMAPFUNC(SEL_FOCUS_SELF, 0, FXRadioButton::onFocusSelf),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_CHECK, FXRadioButton::onCheck),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNCHECK, FXRadioButton::onUncheck),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNKNOWN, FXRadioButton::onUnknown),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXRadioButton::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXRadioButton::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXRadioButton::onCmdGetIntValue),
};
FXIMPLEMENT(FXRadioButton, FXLabel, FXRadioButtonMap, ARRAYNUMBER(FXRadioButtonMap))

FXRadioButton::FXRadioButton(FXComposite* p, const FXWString& text, FXObject* tgt, FXSelector sel, FXuint opts,
                             FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXBoxButton(p, text, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {}

FXbool FXRadioButton::isActivationKey(FXint code) const {
    return code == 0xFF0D;  // Return
}

void FXRadioButton::valueChanged() {
    if (parent) parent->handle(this, FXSEL(SEL_UNCHECK_OTHER, 0), nullptr);
}

void FXRadioButton::setRadioButtonStyle(FXuint style) {
    // Bits outside RADIOBUTTON_MASK survive from options and are ignored in style. With AUTOHIDE
    // set, a style of 0x800000 leaves AUTOGRAY alone set.
    const FXuint opts = (options & ~RADIOBUTTON_MASK) | (style & RADIOBUTTON_MASK);
    if (opts == options) return;
    options = opts;
    update();
}

long FXRadioButton::onUncheckRadio(FXObject*, FXSelector, void*) {
    // A button that is already clear stays silent, so the target hears of a real change once.
    if (check == 0) return 0;
    // Cleared before the target is told, so a handler that asks for the state finds the new one.
    // The result says whether the target handled the message, not whether the check changed.
    check = 0;
    update();
    if (!target) return 0;
    return target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(intptr_t(0))) ? 1 : 0;
}

long FXRadioButton::onFocusSelf(FXObject* sender, FXSelector sel, void* ptr) {
    if (!FXWindow::onFocusSelf(sender, sel, ptr)) return 0;
    const auto* event = static_cast<const FXEvent*>(ptr);
    // The event may be null, and its code is compared with the arrow keys for a key press alone.
    // Focus arriving by Tab therefore leaves the check as it was, and a button already set is not
    // chosen again.
    if (event && event->type == SEL_KEYPRESS && is_arrow_key(FXuint(event->code)) && check != 1)
        chooseWithoutPress();
    return 1;
}

void FXRadioButton::paint(FXDCWindow& dc, const FXRectangle& r) {
    paintBox(dc, r);
}
