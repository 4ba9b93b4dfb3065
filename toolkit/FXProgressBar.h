// FXProgressBar: how far a task has got, as a bar filling left to right or bottom to top, or a
// dial filling clockwise, optionally with the percentage as text. The image theme draws
// horizontal bars itself and repaints only the blocks a change affects.
//
// Every value given is kept (cut to the total), whatever the theme repaints, so that a later read
// or repaint shows the true amount. A total of 0 means nothing to show: the bar is drawn empty,
// and no amount is ever divided by it.
#pragma once

#include "toolkit/FXFrame.h"
#include "toolkit/FXPacker.h"

class FXFont;

enum : FXuint {
    PROGRESSBAR_HORIZONTAL = 0,
    PROGRESSBAR_VERTICAL = 0x8000,
    PROGRESSBAR_PERCENTAGE = 0x10000,
    PROGRESSBAR_DIAL = 0x20000,
    PROGRESSBAR_NORMAL = FRAME_SUNKEN | FRAME_THICK,
    PROGRESSBAR_MASK = 0x38000,
};

class FXProgressBar : public FXFrame {
    FXDECLARE(FXProgressBar)
public:
    FXProgressBar(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = PROGRESSBAR_NORMAL,
                  FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD,
                  FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);
    ~FXProgressBar() override;

    void create() override;
    void detach() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Cut to the total; the theme may repaint only what changed, the value is kept either way.
    void setProgress(FXuint value);
    FXuint getProgress() const { return progress; }
    // Adds, cut to the total; nothing for 0.
    void increment(FXuint amount);
    // Cuts the progress to the new total.
    void setTotal(FXuint value);
    FXuint getTotal() const { return total; }
    // Below 1 is a programming error.
    void setBarSize(FXint size);
    FXint getBarSize() const { return barsize; }
    // Null is a programming error.
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setBarColor(FXColor clr);
    FXColor getBarColor() const { return barColor; }
    void setBarBGColor(FXColor clr);
    FXColor getBarBGColor() const { return barBGColor; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textNumColor; }
    void setTextAltColor(FXColor clr);
    FXColor getTextAltColor() const { return textAltColor; }
    void showNumber();
    void hideNumber();
    void setBarStyle(FXuint style);
    FXuint getBarStyle() const { return options & PROGRESSBAR_MASK; }
    FXint getRangeLow() const { return rangeLow; }
    FXint getRangeHigh() const { return rangeHigh; }

    // The theme's update stores the value through this.
    void storeProgress(FXuint value) { progress = value; }
    // The filled length of a bar of that length, and the percentage; 0 for a total of 0.
    FXlong filledLength(FXlong length) const;
    FXint percentage() const;

    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdSetIntRange(FXObject*, FXSelector, void*);

protected:
    FXProgressBar() = default;
    // Repaints the inside of the border.
    void updateInside();
    void drawHorizontal(FXDCWindow& dc);
    void drawVertical(FXDCWindow& dc);
    void drawDial(FXDCWindow& dc);

    FXuint progress = 0;
    FXint rangeLow = 0;
    FXint rangeHigh = 0;
    FXuint total = 0;
    FXint barsize = 0;
    FXFont* font = nullptr;
    FXColor barBGColor = 0;
    FXColor barColor = 0;
    FXColor textNumColor = 0;
    FXColor textAltColor = 0;
};
