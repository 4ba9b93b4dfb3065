// FXCheckButton: a label with a check box in front of it, holding unchecked, checked or unknown.
// A click, the space bar or the hot key toggles it (unknown becomes unchecked) and sends the new
// value (0 or 1) to the target with SEL_COMMAND.
#pragma once

#include "toolkit/FXBoxButton.h"

enum : FXuint {
    CHECKBUTTON_AUTOGRAY = 0x800000, // disabled when no target answers its GUI update
    CHECKBUTTON_AUTOHIDE = 0x1000000, // hidden when no target answers its GUI update
    CHECKBUTTON_NORMAL = JUSTIFY_NORMAL | ICON_BEFORE_TEXT,
    CHECKBUTTON_MASK = CHECKBUTTON_AUTOGRAY | CHECKBUTTON_AUTOHIDE,
};

class FXCheckButton : public FXBoxButton {
    FXDECLARE(FXCheckButton)
public:
    FXCheckButton(FXComposite* p, const FXWString& text, FXObject* tgt = nullptr, FXSelector sel = 0,
                  FXuint opts = CHECKBUTTON_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
                  FXint pl = DEFAULT_LABEL_PAD, FXint pr = DEFAULT_LABEL_PAD, FXint pt = DEFAULT_LABEL_PAD,
                  FXint pb = DEFAULT_LABEL_PAD);

    // Asks the theme for a radio box's width, as the layout of its text has always been.
    FXint getIndicatorWidth() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    void setCheckButtonStyle(FXuint style);
    FXuint getCheckButtonStyle() const { return options & CHECKBUTTON_MASK; }

protected:
    FXCheckButton() = default;
    FXuchar pressedValue() const override { return check == 0 ? 1 : 0; }
    FXbool isCheckBox() const override { return TRUE; }
};
