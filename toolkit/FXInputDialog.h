// FXInputDialog: the toolkit's one-line prompt. A modal dialog with an optional icon, a prompt, a
// text field and OK and Cancel; the static operations ask for a text, an integer in a range or a
// real number in a range. OK (or Enter in the field) is refused with a beep, the field's text
// selected, while an integer or real answer cannot be read or lies outside the range.
#pragma once

#include "toolkit/FXDialogBox.h"

class FXIcon;
class FXTextField;

// Options (beside the top window's decorations).
enum : FXuint {
    INPUTDIALOG_STRING = 0,
    INPUTDIALOG_INTEGER = 0x01000000,
    INPUTDIALOG_REAL = 0x02000000,
    INPUTDIALOG_PASSWORD = 0x04000000,
};

class FXInputDialog : public FXDialogBox {
    FXDECLARE(FXInputDialog)
public:
    FXInputDialog(FXWindow* owner, const FXWString& caption, const FXWString& label, FXIcon* icon = nullptr,
                  FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);

    FXWString getText() const;
    void setText(const FXWString& text);
    // The range an integer or real answer must lie in; none while lowest > highest (the default).
    void setLimits(FXdouble lowest, FXdouble highest);
    FXdouble getLowerLimit() const { return lowerLimit; }
    FXdouble getUpperLimit() const { return upperLimit; }
    FXTextField* getField() const { return input; }

    // Creates the dialog, gives the field the focus with its text selected, shows it by the
    // placement and runs it modally: 1 accepted, 0 cancelled.
    FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;

    // Each runs a dialog of its own; TRUE and the answer in result when accepted, else FALSE
    // with result as it was.
    static FXbool getString(FXWString& result, FXWindow* owner, const FXWString& caption, const FXWString& label,
                            FXIcon* icon = nullptr);
    // The field starts with result clamped into lowest..highest.
    static FXbool getInteger(FXint& result, FXWindow* owner, const FXWString& caption, const FXWString& label,
                             FXIcon* icon, FXint lowest, FXint highest);
    static FXbool getReal(FXdouble& result, FXWindow* owner, const FXWString& caption, const FXWString& label,
                          FXIcon* icon, FXdouble lowest, FXdouble highest);

    long onCmdAccept(FXObject*, FXSelector, void*);

protected:
    FXInputDialog() = default;

private:
    // Whether the field's text is an answer the options accept.
    FXbool acceptable() const;

    FXTextField* input = nullptr;
    FXuint kind = INPUTDIALOG_STRING;
    // The press of Return was answered; its release (through the default button) is the same.
    FXbool answeredReturn = FALSE;
    FXdouble lowerLimit = 1.0;
    FXdouble upperLimit = 0.0;
};
