// FXScrollbar: the scroll-bar control (a decrement arrow, a trough with the thumb, an increment
// arrow), and FXScrollCorner, the square between the two bars of a scroll area.
//
// The bar's behaviour lives in FXScrollbarModel; the window forwards its input there and is the
// model's host: it tells the target, runs the repeat timers on the application's clock, repaints
// and grabs. The bar reports SEL_CHANGED while the user acts and SEL_COMMAND when an action that
// changed the position ends.
#pragma once

#include "toolkit/FXScrollbarModel.h"
#include "toolkit/FXTimerQueue.h"
#include "toolkit/FXWindow.h"

enum : FXuint {
    SCROLLBAR_VERTICAL = 0,
    SCROLLBAR_HORIZONTAL = 0x20000,
};

class FXScrollbar : public FXWindow, private FXScrollbarHost {
    FXDECLARE(FXScrollbar)
  public:
    enum {
        ID_WHEEL_STEP = SCROLL_ID_WHEEL_STEP,
        ID_REPEAT_LINE_INC = SCROLL_ID_REPEAT_LINE_INC,
        ID_REPEAT_LINE_DEC = SCROLL_ID_REPEAT_LINE_DEC,
        ID_REPEAT_PAGE_INC = SCROLL_ID_REPEAT_PAGE_INC,
        ID_REPEAT_PAGE_DEC = SCROLL_ID_REPEAT_PAGE_DEC,
        ID_REPEAT_PIXEL_INC = SCROLL_ID_REPEAT_PIXEL_INC,
        ID_REPEAT_PIXEL_DEC = SCROLL_ID_REPEAT_PIXEL_DEC,
        ID_LAST_SCROLLBAR,
    };

    FXScrollbar(FXWindow* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = SCROLLBAR_VERTICAL,
                FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    // Removes a pending timer.
    ~FXScrollbar() override;

    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // Places the thumb for the current size.
    void layout() override;
    void hide() override;
    void destroy() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    void setRange(FXint r);
    void setPage(FXint p);
    void setLine(FXint l);
    void setPosition(FXint p);
    // The toolkit's bars keep their values within 32 bits (FXScrollbarLong has 64-bit ones).
    FXint getRange() const { return FXint(model.getRange()); }
    FXint getPage() const { return FXint(model.getPage()); }
    FXint getLine() const { return FXint(model.getLine()); }
    FXint getPosition() const { return FXint(model.getPosition()); }
    FXint getThumbSize() const { return model.getThumbSize(); }
    FXint getThumbPos() const { return model.getThumbPos(); }
    FXuchar getMode() const { return model.getMode(); }

    void setHiliteColor(FXColor clr);
    void setShadowColor(FXColor clr);
    void setBorderColor(FXColor clr);
    FXColor getHiliteColor() const { return hiliteColor; }
    FXColor getShadowColor() const { return shadowColor; }
    FXColor getBorderColor() const { return borderColor; }
    FXuint getScrollbarStyle() const { return options & SCROLLBAR_HORIZONTAL; }
    void setScrollbarStyle(FXuint style);

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onMouseWheel(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMiddleBtnPress(FXObject*, FXSelector, void*);
    long onMiddleBtnRelease(FXObject*, FXSelector, void*);
    long onRightBtnPress(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onTimeout(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdSetIntRange(FXObject*, FXSelector, void*);
    long onCmdGetIntRange(FXObject*, FXSelector, void*);

  protected:
    FXScrollbar();

    // Gives the model the bar's current length and thickness.
    void syncSize();
    FXScrollbarModel model{*this};

  private:
    // FXScrollbarHost
    bool offerToTarget(FXuint type) override;
    // SEL_CHANGED / SEL_COMMAND with the position as the data word; a subclass may pass it otherwise.
    void notifyTarget(FXuint type, FXlong position) override;
    void armTimer(FXuint id, FXint milliseconds) override;
    void removeTimer() override;
    bool timerPending() const override;
    void repaintSpan(FXint from, FXint to) override;
    void grabPointer() override { grab(); }
    void releasePointer() override { ungrab(); }
    FXint scrollDelay() const override;
    FXint scrollSpeed() const override;
    FXint wheelLines() const override;

    // Mirrors the model's press state into the window flags.
    void syncFlags();
    long press(int button, void* ptr);
    long release(int button, void* ptr);
    FXint along(const FXEvent* ev) const;

    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
    FXColor borderColor = 0;
    FXTimer timer;
    void* currentEvent = nullptr;
};

class FXScrollCorner : public FXWindow {
    FXDECLARE(FXScrollCorner)
  public:
    explicit FXScrollCorner(FXWindow* p);
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // The corner stays as it is.
    void enable() override {}
    void disable() override {}

  protected:
    FXScrollCorner();
};
