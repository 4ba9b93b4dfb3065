// FXRadioButton: a label with a round radio box. A click, the space bar, Return or the hot key sets
// it; when that changes its value it first asks its parent to clear the others (SEL_UNCHECK_OTHER,
// which a group box answers by sending SEL_UNCHECK_RADIO to its other children), then tells its
// target. A click on a set radio button changes and sends nothing.
//
// An arrow key that moves the keyboard focus onto a radio button sets it as well, as a click
// would: the choice follows the focus. Return sets the focused radio button and also reaches the
// shell's default button, so a choice the focus rested on without it would be taken in place of
// the one shown; with the check following the arrows, what is shown checked is what Return takes.
#pragma once

#include "toolkit/FXBoxButton.h"

enum : FXuint {
    RADIOBUTTON_AUTOGRAY = 0x800000,
    RADIOBUTTON_AUTOHIDE = 0x1000000,
    RADIOBUTTON_NORMAL = JUSTIFY_NORMAL | ICON_BEFORE_TEXT,
    RADIOBUTTON_MASK = RADIOBUTTON_AUTOGRAY | RADIOBUTTON_AUTOHIDE,
};

class FXRadioButton : public FXBoxButton {
    FXDECLARE(FXRadioButton)
public:
    FXRadioButton(FXComposite* p, const FXWString& text, FXObject* tgt = nullptr, FXSelector sel = 0,
                  FXuint opts = RADIOBUTTON_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
                  FXint pl = DEFAULT_LABEL_PAD, FXint pr = DEFAULT_LABEL_PAD, FXint pt = DEFAULT_LABEL_PAD,
                  FXint pb = DEFAULT_LABEL_PAD);

    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    void setRadioButtonStyle(FXuint style);
    FXuint getRadioButtonStyle() const { return options & RADIOBUTTON_MASK; }

    // Another radio button of the group was set: clears this one and tells the target (data 0).
    long onUncheckRadio(FXObject*, FXSelector, void*);
    // Takes the focus; an arrow key that brought it here sets the button.
    long onFocusSelf(FXObject*, FXSelector, void*);

protected:
    FXRadioButton() = default;
    FXuchar pressedValue() const override { return 1; }
    FXbool isActivationKey(FXint code) const override;
    void valueChanged() override;
    FXbool isCheckBox() const override { return FALSE; }
};
