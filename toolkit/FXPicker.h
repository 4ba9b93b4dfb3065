// FXPicker: a push button for pointing at any place on the screen. A first click arms it (it
// grabs the pointer, shows the crosshair and stays pressed); the next click anywhere disarms it
// and sends the target SEL_COMMAND with that click's screen position. While armed every pointer
// movement is sent as SEL_CHANGED. The position is a pointer to two FXshort, x then y, in root
// coordinates, valid during the call only.
//
// Pressed by key (Space, Return, keypad Enter or Space, or its mnemonic) it acts as a click where
// the pointer stands: the first arms it, the next picks the pointer's place. It never sends a
// command without a position, as a plain button's key press would.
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
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);

protected:
    FXPicker() = default;

private:
    // A press at the root position: arms, or disarms and reports the position.
    void pressAt(FXint rootX, FXint rootY);
    // A press where the pointer stands (the keys' press).
    void pressAtPointer();
};
