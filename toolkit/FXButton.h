// FXButton: the push button. A label that the user presses with the left mouse button, the space
// bar, Return (keypad Enter and keypad space too) or its hot key, and that then sends SEL_COMMAND
// with the data 1 to its target. Its state is up, down (while pressed) or engaged (held in, set by
// ID_CHECK and left by ID_UNCHECK); an engaged button stays engaged through a click and sends
// nothing on release. The target is offered the raw press and release first and takes the click
// over when it answers them. A default button is the one Return activates in its shell; a toolbar
// button is flat until the pointer is over it and never takes the focus.
//
// Where the bodies live:
//   FXButton.cpp        construction, focus and default rules, the message map
//   FXButtonPaint.cpp   the classic and the themed look, and the class-wide face pictures
#pragma once

#include "toolkit/FXLabel.h"

class FXImage;

// Button options (besides the label's and the frame's).
enum : FXuint {
    BUTTON_AUTOGRAY = 0x800000,  // disabled when no target answers its GUI update
    BUTTON_AUTOHIDE = 0x1000000, // hidden when no target answers its GUI update
    BUTTON_TOOLBAR = 0x2000000,  // flat; bevelled only under the pointer or pressed; no focus
    BUTTON_DEFAULT = 0x4000000,  // default button of its shell while focused (implies INITIAL)
    BUTTON_INITIAL = 0x8000000,  // the shell's initial widget and default from construction
    BUTTON_MASK = 0x7800000,     // what setButtonStyle changes
    BUTTON_NORMAL = FRAME_RAISED | FRAME_THICK | JUSTIFY_NORMAL | ICON_BEFORE_TEXT,
};

// Button states.
enum : FXuint {
    STATE_UP = 0,
    STATE_DOWN = 1,
    STATE_ENGAGED = 2,
    STATE_UNCHECKED = STATE_UP,
    STATE_CHECKED = STATE_ENGAGED,
};

class FXButton : public FXLabel {
    FXDECLARE(FXButton)
public:
    FXButton(FXComposite* p, const FXWString& text, FXIcon* ic = nullptr, FXObject* tgt = nullptr,
             FXSelector sel = 0, FXuint opts = BUTTON_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0,
             FXint h = 0, FXint pl = DEFAULT_LABEL_PAD, FXint pr = DEFAULT_LABEL_PAD, FXint pt = DEFAULT_LABEL_PAD,
             FXint pb = DEFAULT_LABEL_PAD);
    // A created button still counts as one; the shell forgets it as its default widget.
    ~FXButton() override;

    FXbool canFocus() const override;
    void setFocus() override;
    void killFocus() override;
    // Counts the button; with BUTTON_DEFAULT it becomes its shell's default widget.
    void create() override;
    // The last button destroyed frees the class-wide face pictures.
    void destroy() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;

    // STATE_UP, STATE_DOWN or STATE_ENGAGED; repaints when it changes.
    void setState(FXuint s);
    FXuint getState() const { return state; }
    // Only the bits of BUTTON_MASK are taken.
    void setButtonStyle(FXuint style);
    FXuint getButtonStyle() const { return options & BUTTON_MASK; }

    long onUpdate(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    long onCheck(FXObject*, FXSelector, void*);
    long onUncheck(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);

    // The class-wide face pictures: made on the first themed paint, freed when the last created
    // button is destroyed. For tests.
    static FXImage* faceImage();
    static FXImage* toolbarFaceImage();
    static FXint instanceCount();

protected:
    // Class factories, before load.
    FXButton();
    // Icon and text as buttons draw them, over either look.
    void drawContents(FXDCWindow& dc, const FXRectangle& r);
    // Space, Return, keypad Enter or keypad space without Control or Alt.
    static FXbool isActivationKey(const FXEvent* ev);
    // Under the image theme (and for toolbar buttons) the look follows the pointer.
    FXbool hoverRepaints() const;

    FXuchar state = STATE_UP;

private:
    static FXint& instances();
    // One created button fewer; the last one frees the face pictures.
    static void releaseInstance();
};
