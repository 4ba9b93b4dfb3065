// FXBoxButton: what check buttons and radio buttons share: a label whose icon place holds a box
// (the size the theme reports, 13 x 13 by default) and a three-state value (0 unchecked, 1
// checked, 2 unknown) that a click, the space bar or the hot key changes and sends to the target.
// During a press the box shows the value the release would give while the pointer is over the
// button, and the old value while it is not; a lost grab restores the old value.
//
// The two classes differ only in what a press makes of the value (a check button toggles, a
// radio button sets), the keys that count and what a change tells others; they say so through the
// hooks below. Each is registered with FXLabel as its base class.
#pragma once

#include "toolkit/FXLabel.h"

class FXBoxButton : public FXLabel {
public:
    FXbool canFocus() const override { return TRUE; }
    FXint getIndicatorWidth() override;
    FXint getIconWidth() override;
    FXint getIconHeight() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // The low 8 bits of the value.
    void setCheck(FXuint value);
    FXuchar getCheck() const { return check; }
    void setBoxColor(FXColor clr);
    FXColor getBoxColor() const { return boxColor; }

    long onUpdate(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    long onCheck(FXObject*, FXSelector, void*);
    long onUncheck(FXObject*, FXSelector, void*);
    long onUnknown(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);

protected:
    FXBoxButton() = default;
    FXBoxButton(FXComposite* p, const FXWString& text, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y,
                FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb);

    // ------------------------------------------------------------------ what the classes decide
    // The value a press shows.
    virtual FXuchar pressedValue() const = 0;
    // The key (besides space and keypad space) that works the button.
    virtual FXbool isActivationKey(FXint code) const;
    // A press or release changed the value: told before the target hears the new value.
    virtual void valueChanged() {}
    // The theme's kind of box: TRUE a check box, FALSE a radio box.
    virtual FXbool isCheckBox() const = 0;

    // The user chose the button by other means than a press (a radio button that an arrow key
    // gave the focus): it takes the value a press gives, and tells the change as a release does.
    void chooseWithoutPress();
    // The value shown may have changed: repaints the box.
    void repaintBox();
    // The box's size from the theme (kind TRUE a check box), 13 without one.
    FXint boxSize(FXbool checkKind);
    // Paints the whole button: the theme's look, else the classic box, the text and the frame.
    void paintBox(FXDCWindow& dc, const FXRectangle& r);
    void drawCheckBox(FXDCWindow& dc);
    void drawRadioBox(FXDCWindow& dc);

    FXuchar check = 0;
    FXuchar oldcheck = 0;
    FXColor boxColor = 0;

private:
    void startPress();
    // Ends the press; tells the change when the value differs from the one before it.
    void finishPress();
    FXbool isSpace(const void* ptr) const;
};
