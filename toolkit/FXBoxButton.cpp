/*
 * Turns mouse, key, hot key and target messages into changes of one small value and reports them.
 * A press goes through startPress, which keeps the old value in oldcheck and puts the coming one
 * in check; onLeave and onEnter switch check between the two while FLAG_PRESSED is set.
 * finishPress closes the press and sends SEL_COMMAND only when check and oldcheck differ, so both
 * fields must be set before it runs. The set messages go through setCheck instead, which repaints
 * but tells the target nothing.
 */
#include "toolkit/FXBoxButton.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"

#include <cstdint>

namespace {
constexpr FXint KEY_space = 0x20;
constexpr FXint KEY_KP_Space = 0xFF80;

// The value travels in the pointer itself and is not an address, so a receiver must not
// dereference it; onCmdSetValue reads a value back the same way.
void* as_data(FXuchar value) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}
} // namespace

FXBoxButton::FXBoxButton(FXComposite* p, const FXWString& text, FXObject* tgt, FXSelector sel, FXuint opts, FXint x,
                         FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXLabel(p, text, nullptr, opts, x, y, w, h, pl, pr, pt, pb) {
    target = tgt;
    message = sel;
    boxColor = getApp()->getBackColor();
}

FXint FXBoxButton::boxSize(FXbool checkKind) {
    FXint size = 13;
    FXTheme* theme = getApp()->getTheme();
    if (theme && theme->getCheckBoxSize(size, checkKind)) return size;
    // A literal 13 and not size, so that whatever a declining theme left in size is not used.
    return 13;
}

FXint FXBoxButton::getIndicatorWidth() {
    return boxSize(isCheckBox());
}

FXint FXBoxButton::getIconWidth() {
    return boxSize(isCheckBox());
}

FXint FXBoxButton::getIconHeight() {
    return boxSize(isCheckBox());
}

void FXBoxButton::save(FXStream& store) const {
    FXLabel::save(store);
    // Written after the label's part, in the order load reads it. check is not stored.
    store << boxColor;
}

void FXBoxButton::load(FXStream& store) {
    FXLabel::load(store);
    store >> boxColor;
}

void FXBoxButton::setCheck(FXuint value) {
    // Only the low byte counts: 0x102 becomes 2 and 0x100 becomes 0. The comparison comes after
    // the cut, so 0x102 on a button that holds 2 repaints nothing.
    const FXuchar v = FXuchar(value & 0xFF);
    if (v == check) return;
    check = v;
    update();
}

void FXBoxButton::setBoxColor(FXColor clr) {
    if (clr == boxColor) return;
    boxColor = clr;
    update();
}

void FXBoxButton::repaintBox() {
    // Under either theme: the box must never show a value the button does not hold.
    if (isCheckBox())
        update(iconRect.x, iconRect.y, iconRect.w, iconRect.h);
    else
        update();
}

FXbool FXBoxButton::isActivationKey(FXint) const {
    return FALSE;
}

FXbool FXBoxButton::isSpace(const void* ptr) const {
    const FXint code = static_cast<const FXEvent*>(ptr)->code;
    return code == KEY_space || code == KEY_KP_Space || isActivationKey(code);
}

void FXBoxButton::startPress() {
    // Saved first, because pressedValue may work from check and the next line overwrites it.
    oldcheck = check;
    check = pressedValue();
    flags |= FLAG_PRESSED;
    flags &= ~FLAG_UPDATE;
    repaintBox();
}

void FXBoxButton::finishPress() {
    flags |= FLAG_UPDATE;
    flags &= ~FLAG_PRESSED;
    repaintBox();
    // A pointer that left the button put check back to oldcheck, so a release outside sends
    // nothing. The flags are already settled here, so valueChanged and then the target see a
    // finished press.
    if (check != oldcheck) {
        valueChanged();
        if (target) target->handle(this, FXSEL(SEL_COMMAND, message), as_data(check));
    }
}

void FXBoxButton::chooseWithoutPress() {
    // A press in progress still needs its oldcheck, so the choice is dropped then.
    if (!isEnabled() || (flags & FLAG_PRESSED)) return;
    oldcheck = check;
    check = pressedValue();
    finishPress();
}

// ------------------------------------------------------------------------------------ messages

long FXBoxButton::onUpdate(FXObject* sender, FXSelector sel, void* ptr) {
    if (!FXLabel::onUpdate(sender, sel, ptr)) {
        // Bit 0x1000000 hides, 0x800000 greys, for both kinds of button.
        if ((options & 0x1000000) && shown()) {
            hide();
            recalc();
        }
        if (options & 0x800000) disable();
    }
    return 1;
}

long FXBoxButton::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onFocusIn(sender, sel, ptr);
    update(border, border, width - 2 * border, height - 2 * border);
    return 1;
}

long FXBoxButton::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onFocusOut(sender, sel, ptr);
    update(border, border, width - 2 * border, height - 2 * border);
    return 1;
}

long FXBoxButton::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onUngrabbed(sender, sel, ptr);
    check = oldcheck;
    flags &= ~FLAG_PRESSED;
    flags |= FLAG_UPDATE;
    repaintBox();
    return 1;
}

long FXBoxButton::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onEnter(sender, sel, ptr);
    if (isEnabled() && (flags & FLAG_PRESSED)) {
        // Back over the button: the box shows what the release would give.
        const FXuchar shown = check;
        // The old value goes back first because pressedValue works from check. A toggling button
        // that was unchecked and shows 1 would otherwise turn back to 0; this way 0 gives 1 again
        // and, as nothing changed, no repaint follows.
        check = oldcheck;
        check = pressedValue();
        if (shown != check) repaintBox();
    }
    return 1;
}

long FXBoxButton::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onLeave(sender, sel, ptr);
    if (isEnabled() && (flags & FLAG_PRESSED)) {
        if (check != oldcheck) repaintBox();
        check = oldcheck;
    }
    return 1;
}

long FXBoxButton::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled() || (flags & FLAG_PRESSED)) return 0;
    // The grab brings the release here even when the pointer has left the button.
    grab();
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONPRESS, message), ptr)) return 1;
    startPress();
    return 1;
}

long FXBoxButton::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled() || !(flags & FLAG_PRESSED)) return 0;
    ungrab();
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONRELEASE, message), ptr)) return 1;
    finishPress();
    return 1;
}

long FXBoxButton::onKeyPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    const FXuint state = static_cast<const FXEvent*>(ptr)->state;
    // A held key repeats its press; FLAG_PRESSED drops the repeats, so oldcheck keeps the value
    // from before the first one.
    if (!isEnabled() || (flags & FLAG_PRESSED) || (state & (CONTROLMASK | ALTMASK))) return 0;
    // The target is offered each key that gets this far, not just those that work the button;
    // isSpace sorts them afterwards.
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), ptr)) return 1;
    if (!isSpace(ptr)) return 0;
    startPress();
    return 1;
}

long FXBoxButton::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    const FXuint state = static_cast<const FXEvent*>(ptr)->state;
    if (!isEnabled() || !(flags & FLAG_PRESSED) || (state & (CONTROLMASK | ALTMASK))) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
    if (!isSpace(ptr)) return 0;
    finishPress();
    return 1;
}

long FXBoxButton::onHotKeyPress(FXObject*, FXSelector, void* ptr) {
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    flags &= ~FLAG_TIP;
    if (isEnabled() && !(flags & FLAG_PRESSED)) startPress();
    return 1;
}

long FXBoxButton::onHotKeyRelease(FXObject*, FXSelector, void*) {
    flags &= ~FLAG_TIP;
    if (isEnabled() && (flags & FLAG_PRESSED)) finishPress();
    return 1;
}

long FXBoxButton::onCheck(FXObject*, FXSelector, void*) {
    setCheck(1);
    return 1;
}

long FXBoxButton::onUncheck(FXObject*, FXSelector, void*) {
    setCheck(0);
    return 1;
}

long FXBoxButton::onUnknown(FXObject*, FXSelector, void*) {
    setCheck(2);
    return 1;
}

long FXBoxButton::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    // ptr is the number itself, so null means 0 and unchecks the button.
    setCheck(FXuint(reinterpret_cast<intptr_t>(ptr)));
    return 1;
}

long FXBoxButton::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    // Here ptr is the address of an FXint, so null has to be skipped.
    if (ptr) setCheck(FXuint(*static_cast<FXint*>(ptr)) & 0xFF);
    return 1;
}

long FXBoxButton::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    // In the middle of a press this is the value shown, not the one from before it.
    if (ptr) *static_cast<FXint*>(ptr) = check;
    return 1;
}
