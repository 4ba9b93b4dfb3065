// FXSlider: a horizontal or vertical control for an integer value in a range. The head runs beside a
// sunken slot (or inside a sunken bar) and is dragged with the left button, jumped under the pointer
// with the middle one, paged towards a click beside it (repeating while the button is held) and
// stepped with the arrow keys; Home and End go to the two ends. While the value moves the target
// gets SEL_CHANGED; when a button is released after a change, SEL_COMMAND with the final value.
//
// The head's pixel position and the value map onto each other both ways without lag, so dragging
// the head to either end of its travel gives exactly the end of the range. A vertical slider has
// its maximum at the top; its Up key raises the value and moves the head up.
//
// Where the bodies live:
//   FXSlider.cpp        construction, geometry, value, accessors, messages, persistence
//   FXSliderPaint.cpp   the classic painting, the head and the tick marks (which the theme uses too)
#pragma once

#include "toolkit/FXFrame.h"
#include "toolkit/FXTimerQueue.h"

// Slider styles (under SLIDER_MASK).
enum : FXuint {
    SLIDER_HORIZONTAL = 0,
    SLIDER_VERTICAL = 0x8000,      // the value grows upwards
    SLIDER_HEAD_UP = 0x10000,      // pointed head: up (left when vertical)
    SLIDER_HEAD_DOWN = 0x20000,    // pointed head: down (right when vertical)
    SLIDER_HEAD_INSIDE = 0x40000,  // the head runs inside a sunken bar
    SLIDER_TICKS_BEFORE = 0x80000, // a row of tick marks above (left when vertical)
    SLIDER_TICKS_AFTER = 0x100000, // below (right when vertical)
    SLIDER_NORMAL = SLIDER_HORIZONTAL,
    SLIDER_MASK = 0x1f8000,
};

class FXSlider : public FXFrame {
    FXDECLARE(FXSlider)
public:
    enum {
        ID_AUTOINC = FXFrame::ID_LAST,
        ID_AUTODEC,
        ID_LAST,
    };

    FXSlider(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = SLIDER_NORMAL, FXint x = 0,
             FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 0, FXint pr = 0, FXint pt = 0, FXint pb = 0);
    // Removes the repeat timer.
    ~FXSlider() override;

    void save(FXStream& store) const override;
    void load(FXStream& store) override;
    // Places the head for the value.
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXbool canFocus() const override { return TRUE; }
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void enable() override;
    void disable() override;

    // hi below lo is a programming error.
    void setRange(FXint lo, FXint hi);
    void getRange(FXint& lo, FXint& hi) const {
        lo = rangeMin;
        hi = rangeMax;
    }
    FXint getMinimum() const { return rangeMin; }
    FXint getMaximum() const { return rangeMax; }
    // Clamped to the range; the head is placed for it. Nothing is sent.
    void setValue(FXint v);
    FXint getValue() const { return pos; }
    void setIncrement(FXint inc) { incr = inc; }
    FXint getIncrement() const { return incr; }
    // Spacing of the tick marks in value units; 0 uses the increment.
    void setTickDelta(FXint dist);
    FXint getTickDelta() const { return delta; }
    void setHeadSize(FXint hs);
    FXint getHeadSize() const { return headSize; }
    void setSlotSize(FXint bs);
    FXint getSlotSize() const { return slotSize; }
    void setSlotColor(FXColor clr);
    FXColor getSlotColor() const { return slotColor; }
    // A change resets the head size to the style's (20 inside a bar, else 11).
    void setSliderStyle(FXuint style);
    FXuint getSliderStyle() const { return options & SLIDER_MASK; }
    void setHelpText(const FXWString& text) { help = text; }
    const FXWString& getHelpText() const { return help; }
    void setTipText(const FXWString& text) { tip = text; }
    const FXWString& getTipText() const { return tip; }

    // ------------------------------------------------------------------ geometry
    // The head's near edge (x, or y when vertical).
    FXint getHeadPos() const { return headPos; }
    // The head's lowest position and its travel, for the current size.
    FXint headLow() const;
    FXint headTravel() const;
    // Where the head stands for value v (v in the range).
    FXint headPosOf(FXint v) const;
    // The value the head stands for at position p (clamped to the travel and the range).
    FXint valueOfHead(FXint p) const;
    FXbool isRepeating() const { return bool(timer); }

    // ------------------------------------------------------------------ drawing, also the theme's
    void drawSliderHead(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawHorzTicks(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    // The rectangle inside border and paddings less the tick rows (x, y, w, h).
    FXRectangle contentRect() const;
    // The classic drawing of slot (or bar) and head, without the frame, into the content.
    void drawSlotAndHead(FXDC& dc, const FXRectangle& content);
    // The tick rows the options ask for, beside the content of a horizontal slider.
    void drawTickRows(FXDC& dc, const FXRectangle& content);

    // ------------------------------------------------------------------ message handlers
    long onMotion(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMiddleBtnPress(FXObject*, FXSelector, void*);
    long onMiddleBtnRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);
    long onAutoInc(FXObject*, FXSelector, void*);
    long onAutoDec(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdSetRealValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetRealValue(FXObject*, FXSelector, void*);
    long onCmdSetIntRange(FXObject*, FXSelector, void*);
    long onCmdGetIntRange(FXObject*, FXSelector, void*);
    long onCmdSetRealRange(FXObject*, FXSelector, void*);
    long onCmdGetRealRange(FXObject*, FXSelector, void*);

protected:
    FXSlider() = default;
    FXbool vertical() const { return (options & SLIDER_VERTICAL) != 0; }
    // Repaints the head's band (its look follows the pointer and the focus).
    void updateHead();
    // Repaints the band covering the head at both positions.
    void updateHeadBand(FXint a, FXint b);
    // Moves the head to p (repainting when it moved) without touching the value.
    void moveHead(FXint p);
    // A new value from the user: clamped; when it differs, stored, the head placed, SEL_CHANGED
    // sent and FLAG_CHANGED set. TRUE when it changed.
    FXbool changeValue(FXint v);
    // A new value from a head position (drag or jump): the head stays where it is.
    void changeValueFromHead(FXint p);
    // The press or release of the left or middle button ended: the common end.
    long buttonReleased(FXuint type, void* ptr);
    void stopTimer();

    FXint rangeMin = 0;
    FXint rangeMax = 100;
    FXint pos = 50;
    FXint incr = 1;
    FXint delta = 0;
    FXint headPos = 0;
    FXint headSize = 11;
    FXint slotSize = 5;
    FXColor slotColor = 0;
    FXTimer timer = nullptr;
    FXint dragPoint = 0;
    FXWString help;
    FXWString tip;
};
