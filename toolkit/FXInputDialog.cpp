/*
 * Builds the prompt's widgets, runs them as a modal dialog and decides whether an answer may close
 * it. The static operations put a dialog on the stack, seed its field, call execute and read the
 * field back once acceptance is reported. OK and the field both send ID_ACCEPT, which onCmdAccept
 * checks through acceptable before the base class may end the dialog; ID_CANCEL is left to the
 * base class. Limits must be set before execute, since each attempt to accept is tested against
 * them.
 */
#include "toolkit/FXInputDialog.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXSeparator.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxwsyscalls.h"

#include <algorithm>
#include <string>

FXDEFMAP(FXInputDialog) FXInputDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_ACCEPT, FXInputDialog::onCmdAccept),
};

FXIMPLEMENT(FXInputDialog, FXDialogBox, FXInputDialogMap, ARRAYNUMBER(FXInputDialogMap))

namespace {

constexpr FXuint DIALOG_FRAME = 0x220000;       // title and border
constexpr FXuint BUTTON_ROW = 0x10401;          // bottom, fill x, uniform width
constexpr FXuint OK_BUTTON = 0xC006024;         // initial, default, raised, thick, right, centre y
constexpr FXuint CANCEL_BUTTON = 0x6024;        // raised, thick, right, centre y
constexpr FXuint SEPARATOR = 0x8401;            // bottom, fill x, groove
constexpr FXuint UPPER_ROW = 0x420;             // fill x, centre y
constexpr FXuint ICON_LABEL = 0x100C00;         // icon before text, fill x and y
constexpr FXuint PROMPT_LABEL = 0x108400;       // icon before text, left, fill x
constexpr FXuint FIELD = 0x8005400;             // enter only, sunken, thick, fill x
constexpr FXint KEY_RETURN = 0xff0d;
constexpr FXint KEY_KP_ENTER = 0xff8d;
constexpr FXuint KIND_MASK = INPUTDIALOG_INTEGER | INPUTDIALOG_REAL | INPUTDIALOG_PASSWORD;

// One kind wins when several bits are set: integer before real before password. INPUTDIALOG_STRING
// is zero, so a plain text matches no branch and keeps FIELD as it is.
FXuint fieldOptions(FXuint opts) {
    FXuint field = FIELD;
    if (opts & INPUTDIALOG_INTEGER)
        field |= TEXTFIELD_INTEGER | JUSTIFY_RIGHT;
    else if (opts & INPUTDIALOG_REAL)
        field |= TEXTFIELD_REAL | JUSTIFY_RIGHT;
    else if (opts & INPUTDIALOG_PASSWORD)
        field |= TEXTFIELD_PASSWORD;
    return field;
}

} // namespace

FXInputDialog::FXInputDialog(FXWindow* owner, const FXWString& caption, const FXWString& label, FXIcon* icon,
                             FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXDialogBox(owner, caption, (opts & ~KIND_MASK) | DIALOG_FRAME, x, y, w, h, 10, 10, 10, 10, 10, 10) {
    auto* buttons = new FXHorizontalFrame(this, BUTTON_ROW, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    new FXButton(buttons, FXWString(u"&OK"), nullptr, this, ID_ACCEPT, OK_BUTTON, 0, 0, 0, 0, 20, 20, 2, 2);
    new FXButton(buttons, FXWString(u"&Cancel"), nullptr, this, ID_CANCEL, CANCEL_BUTTON, 0, 0, 0, 0, 20, 20, 2, 2);
    new FXHorizontalSeparator(this, SEPARATOR, 0, 0, 0, 0, 1, 1, 0, 0);
    auto* upper = new FXHorizontalFrame(this, UPPER_ROW, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10);
    new FXLabel(upper, FXWString(), icon, ICON_LABEL, 0, 0, 0, 0, 2, 2, 2, 2);
    auto* column = new FXVerticalFrame(upper, UPPER_ROW, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    new FXLabel(column, label, nullptr, PROMPT_LABEL, 0, 0, 0, 0, 2, 2, 2, 2);
    // The field follows the prompt label in the column, so a hot key in the prompt finds it as the
    // label's next sibling; making it earlier would break that. Its target and message are those
    // of OK, so Enter goes through the same check.
    input = new FXTextField(column, 20, this, ID_ACCEPT, fieldOptions(opts), 0, 0, 0, 0, 8, 8, 4, 4);
    // The kind of answer is kept apart: its bits would mean decorations to the top window.
    kind = opts & KIND_MASK;
}

FXWString FXInputDialog::getText() const {
    return input->getText();
}

void FXInputDialog::setText(const FXWString& text) {
    input->setText(text);
}

void FXInputDialog::setLimits(FXdouble lowest, FXdouble highest) {
    lowerLimit = lowest;
    upperLimit = highest;
}

FXuint FXInputDialog::execute(FXuint placement) {
    create();
    input->setFocus();
    input->selectAll();
    showPlaced(placement);
    const FXuint result = FXuint(getApp()->runModalFor(this));
    // Only the window goes here; the object and its field live on, so that callers can still read
    // the answer with getText.
    destroy();
    return result;
}

FXbool FXInputDialog::acceptable() const {
    const FXWString text = input->getText();
    const FXbool ranged = lowerLimit <= upperLimit;
    if (kind & INPUTDIALOG_INTEGER) {
        FXint value = 0;
        // Empty text, or text that does not begin with a number, converts nothing and is refused
        // whatever the range.
        if (fxwsscanf(text.text(), L"%d", &value) != 1) return FALSE;
        // Both ends belong to the range: with limits 1 and 10, 10 passes and 11 does not. The
        // default limits 1 and 0 make ranged false, so any number read passes.
        return !ranged || (value >= lowerLimit && value <= upperLimit);
    }
    if (kind & INPUTDIALOG_REAL) {
        FXdouble value = 0;
        if (fxwsscanf(text.text(), L"%lf", &value) != 1) return FALSE;
        return !ranged || (value >= lowerLimit && value <= upperLimit);
    }
    return TRUE;
}

long FXInputDialog::onCmdAccept(FXObject* sender, FXSelector sel, void* ptr) {
    // Return in the field reaches the default OK button as well (its press accepts through the
    // field, its release through the button): one keystroke is one answer, and one beep.
    const FXEvent& event = getApp()->getEvent();
    const FXbool returnKey = (event.type == SEL_KEYPRESS || event.type == SEL_KEYRELEASE) &&
                             (event.code == KEY_RETURN || event.code == KEY_KP_ENTER);
    // A refused Return comes through twice: the press sets answeredReturn and beeps, then the
    // release lands here, clears the flag and stops. A release with no answered press before it
    // goes on to the check.
    if (returnKey && event.type == SEL_KEYRELEASE && answeredReturn) {
        answeredReturn = FALSE;
        return 1;
    }
    // Any other trigger, such as a mouse click on OK, clears the flag, so a stale press cannot
    // swallow a later release.
    answeredReturn = returnKey && event.type == SEL_KEYPRESS;
    if (acceptable()) return FXDialogBox::onCmdAccept(sender, sel, ptr);
    input->setFocus();
    input->selectAll();
    getApp()->beep();
    return 1;
}

FXbool FXInputDialog::getString(FXWString& result, FXWindow* owner, const FXWString& caption,
                                const FXWString& label, FXIcon* icon) {
    FXInputDialog dialog(owner, caption, label, icon, INPUTDIALOG_STRING);
    dialog.setText(result);
    if (!dialog.execute(PLACEMENT_CURSOR)) return FALSE;
    result = dialog.getText();
    return TRUE;
}

FXbool FXInputDialog::getInteger(FXint& result, FXWindow* owner, const FXWString& caption, const FXWString& label,
                                 FXIcon* icon, FXint lowest, FXint highest) {
    FXInputDialog dialog(owner, caption, label, icon, INPUTDIALOG_INTEGER);
    dialog.setLimits(lowest, highest);
    // std::clamp needs its bounds in order, so reversed limits, which mean no range, must skip it.
    // A result of 50 with limits 1 to 10 starts the field at 10.
    const FXint start = lowest <= highest ? std::clamp(result, lowest, highest) : result;
    FXWString shown = FXWStringVal(start);
    // A locale's grouped digits ("12,345") are no text an integer field takes: plain digits then.
    if (!dialog.getField()->acceptsText(shown.getBuffer(), shown.length()))
        shown = FXWString(std::to_string(start).c_str(), "UTF-8");
    dialog.setText(shown);
    if (!dialog.execute(PLACEMENT_CURSOR)) return FALSE;
    result = FXIntVal(dialog.getText(), 10);
    return TRUE;
}

FXbool FXInputDialog::getReal(FXdouble& result, FXWindow* owner, const FXWString& caption, const FXWString& label,
                              FXIcon* icon, FXdouble lowest, FXdouble highest) {
    FXInputDialog dialog(owner, caption, label, icon, INPUTDIALOG_REAL);
    dialog.setLimits(lowest, highest);
    dialog.setText(FXWStringVal(lowest <= highest ? std::clamp(result, lowest, highest) : result, 10, 2));
    if (!dialog.execute(PLACEMENT_CURSOR)) return FALSE;
    // The answer is read from the text even if the user changed nothing, so result takes the value
    // as it was shown, not the double passed in.
    result = FXDoubleVal(dialog.getText());
    return TRUE;
}
