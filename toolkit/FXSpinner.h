// FXSpinner: an integer entry, a text field for typing the value and two small arrow buttons that
// step it up and down within a range, optionally wrapping round at the ends. It tells its target
// SEL_CHANGED with the value while typing changes it, and SEL_COMMAND after each step, arrow key
// and confirmed entry.
//
// Soundness beyond the classic behaviour: a range given the wrong way round or an increment below
// 1 is refused with a warning (the spinner keeps what it had) instead of ending the program;
// stepping is computed in 64 bits, so neither the sum nor the cyclic span can overflow (a cyclic
// spinner over the whole integer range works) and nothing divides by zero; the shown text is one
// the field's integer filter accepts.
#pragma once

#include "toolkit/FXPacker.h"

class FXArrowButton;
class FXFont;
class FXTextField;

// Spinner styles.
enum : FXuint {
    SPIN_NORMAL = 0,
    SPIN_CYCLIC = 0x20000,
    SPIN_NOTEXT = 0x40000,
    SPIN_NOMAX = 0x80000,
    SPIN_NOMIN = 0x100000,
    SPIN_PLAIN_DIGITS = 0x200000,
    SPIN_MASK = 0x1e0000,
};

class FXSpinner : public FXPacker {
    FXDECLARE(FXSpinner)
public:
    enum {
        ID_INCREMENT = FXPacker::ID_LAST,
        ID_DECREMENT,
        ID_ENTRY,
        ID_LAST,
    };
    // The width of the arrow buttons' column.
    static constexpr FXint BUTTON_WIDTH = 14;

    // The paddings go to the text field.
    FXSpinner(FXComposite* p, FXint cols, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = SPIN_NORMAL,
              FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD,
              FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);

    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void enable() override;
    void disable() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Clamped to the range; when it differs from the value the field shows it. No notification.
    virtual void setValue(FXint value);
    FXint getValue() const { return pos; }
    // FALSE (and a warning, nothing changed) when hi < lo.
    FXbool setRange(FXint lo, FXint hi);
    void getRange(FXint& lo, FXint& hi) const {
        lo = rangeMin;
        hi = rangeMax;
    }
    // FALSE (and a warning, nothing changed) below 1.
    FXbool setIncrement(FXint inc);
    FXint getIncrement() const { return incr; }
    // One step up or down; no notification.
    void increment();
    void decrement();
    void setCyclic(FXbool cyclic);
    FXbool isCyclic() const { return (options & SPIN_CYCLIC) != 0; }
    void setTextVisible(FXbool shown);
    FXbool isTextVisible() const { return (options & SPIN_NOTEXT) == 0; }
    void setSpinnerStyle(FXuint style);
    FXuint getSpinnerStyle() const { return options & SPIN_MASK; }
    void setFont(FXFont* fnt);
    FXFont* getFont() const;
    void setHelpText(const FXWString& text);
    const FXWString& getHelpText() const;
    void setTipText(const FXWString& text);
    const FXWString& getTipText() const;
    void setEditable(FXbool edit = TRUE);
    FXbool isEditable() const;
    FXTextField* getTextField() const { return textField; }
    FXArrowButton* getUpButton() const { return upButton; }
    FXArrowButton* getDownButton() const { return downButton; }

    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onUpdIncrement(FXObject*, FXSelector, void*);
    long onCmdIncrement(FXObject*, FXSelector, void*);
    long onUpdDecrement(FXObject*, FXSelector, void*);
    long onCmdDecrement(FXObject*, FXSelector, void*);
    long onCmdEntry(FXObject*, FXSelector, void*);
    long onChgEntry(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdSetIntRange(FXObject*, FXSelector, void*);
    long onCmdGetIntRange(FXObject*, FXSelector, void*);

protected:
    FXSpinner();
    // The value as the field shows it: plain digits or the locale's form, whichever of the two the
    // field's integer filter accepts.
    void showValue(FXint value, FXbool plainDigits);
    // The value to the target.
    void tell(FXuint type);

    FXTextField* textField = nullptr;
    FXArrowButton* upButton = nullptr;
    FXArrowButton* downButton = nullptr;
    FXint rangeMin = 0;
    FXint rangeMax = 100;
    FXint incr = 1;
    FXint pos = 0;
};
