/*
 * Runs an integer entry made of a text field and two arrow buttons, with the value held in pos
 * between rangeMin and rangeMax. Arrow keys and buttons go through increment or decrement to
 * setValue, which clamps, shows and stores the number, and then tell reports it as SEL_COMMAND.
 * Typing goes the other way: onChgEntry takes the text into pos and reports SEL_CHANGED, leaving
 * the text alone until onCmdEntry rewrites it. Setting a value or range from the program does not
 * call tell.
 */
#include "toolkit/FXSpinner.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXArrowButton.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxlayout.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <cstdint>
#include <string>

// The ID_INCREMENT, ID_DECREMENT and ID_ENTRY rows serve the children, which the constructor gives
// this spinner as target. The ID_SETVALUE to ID_GETINTRANGE rows let other objects set and read
// the spinner by message.
FXDEFMAP(FXSpinner) FXSpinnerMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, FXSpinner::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXSpinner::onKeyRelease),
    FXMAPFUNC(SEL_UPDATE, FXSpinner::ID_INCREMENT, FXSpinner::onUpdIncrement),
    FXMAPFUNC(SEL_COMMAND, FXSpinner::ID_INCREMENT, FXSpinner::onCmdIncrement),
    FXMAPFUNC(SEL_UPDATE, FXSpinner::ID_DECREMENT, FXSpinner::onUpdDecrement),
    FXMAPFUNC(SEL_COMMAND, FXSpinner::ID_DECREMENT, FXSpinner::onCmdDecrement),
    FXMAPFUNC(SEL_COMMAND, FXSpinner::ID_ENTRY, FXSpinner::onCmdEntry),
    FXMAPFUNC(SEL_CHANGED, FXSpinner::ID_ENTRY, FXSpinner::onChgEntry),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXSpinner::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXSpinner::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXSpinner::onCmdGetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTRANGE, FXSpinner::onCmdSetIntRange),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTRANGE, FXSpinner::onCmdGetIntRange),
};

FXIMPLEMENT(FXSpinner, FXPacker, FXSpinnerMap, ARRAYNUMBER(FXSpinnerMap))

namespace {

// X11 key symbols. The keypad arrows have codes of their own, so both pairs have to be tested.
constexpr FXint KEY_UP = 0xff52;
constexpr FXint KEY_DOWN = 0xff54;
constexpr FXint KEY_KP_UP = 0xff97;
constexpr FXint KEY_KP_DOWN = 0xff99;

bool is_step_key(const void* ptr) {
    FXint code = static_cast<const FXEvent*>(ptr)->code;
    return code == KEY_UP || code == KEY_KP_UP || code == KEY_DOWN || code == KEY_KP_DOWN;
}

// The remainder of a division by a positive divisor, never negative.
FXlong positive_mod(FXlong value, FXlong divisor) {
    // The % operator takes the sign of the dividend, so -7 % 101 is -7; adding the divisor gives
    // 94.
    FXlong r = value % divisor;
    return r < 0 ? r + divisor : r;
}

} // namespace

// Makes no children; load fills in the three pointers.
FXSpinner::FXSpinner() {
    flags |= FLAG_ENABLED | FLAG_SHOWN;
}

// The paddings go to the text field, while the packer itself gets none.
FXSpinner::FXSpinner(FXComposite* p, FXint cols, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y,
                     FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXPacker(p, opts, x, y, w, h, 0, 0, 0, 0, 0, 0) {
    flags |= FLAG_ENABLED | FLAG_SHOWN;
    target = tgt;
    message = sel;
    textField = new FXTextField(this, cols, this, ID_ENTRY, TEXTFIELD_INTEGER | JUSTIFY_RIGHT, 0, 0, 0, 0, pl, pr,
                                pt, pb);
    upButton = new FXArrowButton(this, this, ID_INCREMENT, ARROW_UP | ARROW_REPEAT | FRAME_RAISED | FRAME_THICK);
    downButton = new FXArrowButton(this, this, ID_DECREMENT, ARROW_DOWN | ARROW_REPEAT | FRAME_RAISED | FRAME_THICK);
    // An option opens its end to the integer limit; otherwise the range is 0 to 100. The starting
    // text 0 lies inside every combination of the two.
    rangeMin = (opts & SPIN_NOMIN) ? INT32_MIN : 0;
    rangeMax = (opts & SPIN_NOMAX) ? INT32_MAX : 100;
    textField->setText(FXWString(u"0"));
}

// ---------------------------------------------------------------------------------------------
// Value, range and steps

void FXSpinner::showValue(FXint value, FXbool plainDigits) {
    FXWString plain(std::to_string(value).c_str());
    // The formatted text is tried first; if the field refuses it, the bare digits are set instead.
    if (plainDigits || !textField->setText(FXWStringVal(value))) textField->setText(plain);
}

void FXSpinner::tell(FXuint type) {
    // The value travels in the pointer itself, not behind it, so a receiver casts it back as
    // onCmdSetValue does.
    if (target) target->handle(this, FXSEL(type, message), reinterpret_cast<void*>(intptr_t(pos)));
}

void FXSpinner::setValue(FXint value) {
    // std::clamp needs its bounds in order, which setRange and load see to.
    value = std::clamp(value, rangeMin, rangeMax);
    if (value == pos) return;
    showValue(value, (options & SPIN_PLAIN_DIGITS) != 0);
    pos = value;
}

FXbool FXSpinner::setRange(FXint lo, FXint hi) {
    if (hi < lo) {
        fxwarning("%s::setRange: trying to set negative range.\n", getClassName());
        return FALSE;
    }
    if (lo != rangeMin || hi != rangeMax) {
        rangeMin = lo;
        rangeMax = hi;
        // Brings the value into the new range: 50 becomes 10, in the text too, when the range
        // shrinks to 0 to 10.
        setValue(pos);
    }
    return TRUE;
}

FXbool FXSpinner::setIncrement(FXint inc) {
    // Stepping relies on an increment of at least 1; load enforces the same.
    if (inc < 1) {
        fxwarning("%s::setIncrement: negative or zero increment specified.\n", getClassName());
        return FALSE;
    }
    incr = inc;
    return TRUE;
}

void FXSpinner::increment() {
    if (rangeMin >= rangeMax) return;
    if (options & SPIN_CYCLIC) {
        // The count of values in the range, in 64 bits because a full integer range holds 2^32 of
        // them.
        const FXlong span = FXlong(rangeMax) - rangeMin + 1;
        // Wraps past the end by the distance left over: in 0 to 100, 95 plus 10 gives 105 mod 101
        // = 4.
        setValue(FXint(rangeMin + positive_mod(FXlong(pos) - rangeMin + incr, span)));
    } else {
        // Added in 64 bits, so a value near the largest FXint stops at the maximum instead of
        // overflowing.
        setValue(FXint(std::min<FXlong>(FXlong(pos) + incr, rangeMax)));
    }
}

void FXSpinner::decrement() {
    if (rangeMin >= rangeMax) return;
    if (options & SPIN_CYCLIC) {
        const FXlong span = FXlong(rangeMax) - rangeMin + 1;
        // Wraps below the minimum: in 0 to 100, 3 less 10 gives -7, which positive_mod turns into
        // 94.
        setValue(FXint(rangeMin + positive_mod(FXlong(pos) - rangeMin - incr, span)));
    } else {
        setValue(FXint(std::max<FXlong>(FXlong(pos) - incr, rangeMin)));
    }
}

// ---------------------------------------------------------------------------------------------
// Settings

void FXSpinner::setCyclic(FXbool cyclic) {
    // No new layout is needed, since only stepping changes; the arrows follow at their next
    // SEL_UPDATE.
    if (cyclic)
        options |= SPIN_CYCLIC;
    else
        options &= ~SPIN_CYCLIC;
}

void FXSpinner::setTextVisible(FXbool shown) {
    FXuint opts = shown ? (options & ~SPIN_NOTEXT) : (options | SPIN_NOTEXT);
    if (opts == options) return;
    options = opts;
    // The default width counts the text field only while it is shown, so the layout has to be
    // redone.
    recalc();
}

void FXSpinner::setSpinnerStyle(FXuint style) {
    FXuint opts = (options & ~SPIN_MASK) | (style & SPIN_MASK);
    if (opts == options) return;
    // The options only widen the range, so pos stays valid without a clamp. Clearing them later
    // leaves the limits as they are.
    if (style & SPIN_NOMIN) rangeMin = INT32_MIN;
    if (style & SPIN_NOMAX) rangeMax = INT32_MAX;
    options = opts;
    recalc();
}

// Font, help, tip and the editable state are kept by the text field, so these calls need it to
// exist: after the default constructor, only once load has run.
void FXSpinner::setFont(FXFont* fnt) {
    textField->setFont(fnt);
}
FXFont* FXSpinner::getFont() const {
    return textField->getFont();
}
void FXSpinner::setHelpText(const FXWString& text) {
    textField->setHelpText(text);
}
const FXWString& FXSpinner::getHelpText() const {
    return textField->getHelpText();
}
void FXSpinner::setTipText(const FXWString& text) {
    textField->setTipText(text);
}
const FXWString& FXSpinner::getTipText() const {
    return textField->getTipText();
}
// Concerns the text field alone; arrow keys and buttons still step the value, as they test only
// isEnabled.
void FXSpinner::setEditable(FXbool edit) {
    textField->setEditable(edit);
}
FXbool FXSpinner::isEditable() const {
    return textField->isEditable();
}

// ---------------------------------------------------------------------------------------------
// Window operations

FXint FXSpinner::getDefaultWidth() {
    FXlong w = BUTTON_WIDTH + 2 * FXlong(border);
    if (!(options & SPIN_NOTEXT)) w += textField->getDefaultWidth();
    return fxlayoutclamp(w);
}

FXint FXSpinner::getDefaultHeight(FXint) {
    // The text field sets the height even when it is hidden.
    return fxlayoutclamp(FXlong(textField->getDefaultHeight(0)) + 2 * FXlong(border));
}

void FXSpinner::layout() {
    // Both buttons get the same height and an odd pixel stays between them: height 25 with border
    // 2 gives h = 21 and half = 10, so the buttons cover rows 2 to 11 and 13 to 22.
    const FXint b = border, h = height - 2 * b, half = h / 2;
    if (options & SPIN_NOTEXT) {
        upButton->position(b, b, width - 2 * b, half);
        downButton->position(b, height - half - b, width - 2 * b, half);
    } else {
        const FXint tw = width - 2 * b - BUTTON_WIDTH;
        textField->position(b, b, tw, h);
        upButton->position(b + tw, b, BUTTON_WIDTH, half);
        downButton->position(b + tw, height - half - b, BUTTON_WIDTH, half);
    }
    flags &= ~FLAG_DIRTY;
}

void FXSpinner::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = app->getTheme();
    if (theme && theme->drawComboBorder(dc, this)) return;
    FXPacker::paint(dc, r);
}

void FXSpinner::enable() {
    // The children are switched together with the spinner, and only when its state really changes.
    if (flags & FLAG_ENABLED) return;
    FXPacker::enable();
    textField->enable();
    upButton->enable();
    downButton->enable();
}

void FXSpinner::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    FXPacker::disable();
    textField->disable();
    upButton->disable();
    downButton->disable();
}

void FXSpinner::save(FXStream& store) const {
    // load reads in exactly this order, so a change here needs the same change there.
    FXPacker::save(store);
    store.saveObject(textField);
    store.saveObject(upButton);
    store.saveObject(downButton);
    store << rangeMin << rangeMax << incr << pos;
}

void FXSpinner::load(FXStream& store) {
    FXPacker::load(store);
    store.loadObject(textField);
    store.loadObject(upButton);
    store.loadObject(downButton);
    store >> rangeMin >> rangeMax >> incr >> pos;
    // A damaged stream must not leave a range the stepping cannot use.
    if (rangeMax < rangeMin) std::swap(rangeMin, rangeMax);
    incr = std::max(incr, 1);
    // Must follow the swap above, as std::clamp is undefined for reversed bounds.
    pos = std::clamp(pos, rangeMin, rangeMax);
}

// ---------------------------------------------------------------------------------------------
// Messages

long FXSpinner::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
    if (!isEnabled()) return 0;
    // The target sees the key first and can keep it from both stepping and the text field by
    // returning nonzero.
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), ptr)) return 1;
    FXint code = static_cast<FXEvent*>(ptr)->code;
    if (code == KEY_UP || code == KEY_KP_UP) {
        increment();
        // Sent even when the value already stood at its limit and did not move.
        tell(SEL_COMMAND);
        return 1;
    }
    if (code == KEY_DOWN || code == KEY_KP_DOWN) {
        decrement();
        tell(SEL_COMMAND);
        return 1;
    }
    // Other keys go on to the text field, with the original sender and selector.
    return textField->handle(sender, sel, ptr);
}

long FXSpinner::onKeyRelease(FXObject* sender, FXSelector sel, void* ptr) {
    if (!isEnabled()) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
    // The press of a step key never reached the text field, so its release is kept from it too.
    if (is_step_key(ptr)) return 1;
    return textField->handle(sender, sel, ptr);
}

long FXSpinner::onUpdIncrement(FXObject* sender, FXSelector, void*) {
    // A cyclic spinner can step on from its last value; otherwise the up arrow goes dead at the
    // maximum.
    FXbool can = isEnabled() && (isCyclic() || pos < rangeMax);
    sender->handle(this, FXSEL(SEL_COMMAND, can ? ID_ENABLE : ID_DISABLE), nullptr);
    return 1;
}

long FXSpinner::onCmdIncrement(FXObject*, FXSelector, void*) {
    if (!isEnabled()) return 0;
    increment();
    tell(SEL_COMMAND);
    return 1;
}

long FXSpinner::onUpdDecrement(FXObject* sender, FXSelector, void*) {
    FXbool can = isEnabled() && (isCyclic() || rangeMin < pos);
    sender->handle(this, FXSEL(SEL_COMMAND, can ? ID_ENABLE : ID_DISABLE), nullptr);
    return 1;
}

long FXSpinner::onCmdDecrement(FXObject*, FXSelector, void*) {
    if (!isEnabled()) return 0;
    decrement();
    tell(SEL_COMMAND);
    return 1;
}

long FXSpinner::onCmdEntry(FXObject*, FXSelector, void*) {
    // Typing 250 in a range of 0 to 100 leaves pos at 100 with 250 still on show; this puts 100 in
    // the field. setValue would not do, as it returns early when the value is unchanged.
    showValue(pos, FALSE);
    tell(SEL_COMMAND);
    return 1;
}

long FXSpinner::onChgEntry(FXObject*, FXSelector, void* ptr) {
    auto* text = static_cast<const UChar*>(ptr);
    // An emptied field keeps the last value, which comes back into the text when the entry is
    // completed.
    if (!text || !text[0]) return 1;
    FXint value = std::clamp(FXIntVal(FXWString(text)), rangeMin, rangeMax);
    // The text is not rewritten here, so a number can pass through values out of range: with 10 to
    // 100, typing 50 first gives 5, held as 10, and then 50.
    if (value != pos) {
        pos = value;
        tell(SEL_CHANGED);
    }
    return 1;
}

long FXSpinner::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    setValue(FXint(reinterpret_cast<intptr_t>(ptr)));
    return 1;
}

long FXSpinner::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    // Here ptr points to the number, unlike in onCmdSetValue, where it carries the number itself.
    if (ptr) setValue(*static_cast<FXint*>(ptr));
    return 1;
}

long FXSpinner::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXint*>(ptr) = pos;
    return 1;
}

long FXSpinner::onCmdSetIntRange(FXObject*, FXSelector, void* ptr) {
    // ptr points to two FXint, the minimum first. A reversed pair is refused by setRange with a
    // warning, yet the message still counts as handled.
    if (ptr) setRange(static_cast<FXint*>(ptr)[0], static_cast<FXint*>(ptr)[1]);
    return 1;
}

long FXSpinner::onCmdGetIntRange(FXObject*, FXSelector, void* ptr) {
    if (ptr) getRange(static_cast<FXint*>(ptr)[0], static_cast<FXint*>(ptr)[1]);
    return 1;
}
