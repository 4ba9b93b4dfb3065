// FXPicker: a push button for pointing at any place on the screen. A first click arms it (it
// grabs the pointer, shows the crosshair and stays pressed); the next click anywhere disarms it
// and sends the target SEL_COMMAND with that click's screen position. While armed every pointer
// movement is sent as SEL_CHANGED. The position is a pointer to two FXshort, x then y, in root
// coordinates, valid during the call only.
#pragma once

#include "toolkit/FXButton.h"

class FXPicker : public FXButton {
    FXDECLARE(FXPicker)
public:
    FXPicker(FXComposite* p, const FXWString& text, FXIcon* ic = nullptr, FXObject* tgt = nullptr, FXSelector sel = 0,
             FXuint opts = BUTTON_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
             FXint pl = DEFAULT_LABEL_PAD, FXint pr = DEFAULT_LABEL_PAD, FXint pt = DEFAULT_LABEL_PAD, FXint pb = DEFAULT_LABEL_PAD);

    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);

protected:
    FXPicker() = default;
};
