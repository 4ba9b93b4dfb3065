// FXArrowButton: a small frame with a triangular arrow pointing up, down, left or right, used where
// a value is stepped (the spinner's buttons) or a search goes forward or back. A click sends
// SEL_COMMAND (data 1) to the target; with ARROW_REPEAT a held button sends it again and again,
// first after the application's scroll delay, then at its scroll speed, while the pointer is over
// it. The repeat timer never outlives the press: a release, a lost grab, hiding and destroying the
// button all remove it. Classic look: a bevel and a filled triangle; themed look: class-wide
// face and arrow pictures in four states.
#pragma once

#include "toolkit/FXFrame.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXTimerQueue.h"

// Arrow styles (the justify bits of FXLabel.h place the classic arrow).
enum : FXuint {
    ARROW_NONE = 0,
    ARROW_UP = 0x80000,
    ARROW_DOWN = 0x100000,
    ARROW_LEFT = 0x200000,
    ARROW_RIGHT = 0x400000,
    ARROW_REPEAT = 0x800000,
    ARROW_AUTOGRAY = 0x1000000,
    ARROW_AUTOHIDE = 0x2000000,
    ARROW_TOOLBAR = 0x4000000,
    ARROW_NORMAL = FRAME_RAISED | FRAME_THICK | ARROW_UP,
    ARROW_MASK = 0x7F80000,
};

class FXArrowButton : public FXFrame {
    FXDECLARE(FXArrowButton)
public:
    enum {
        ID_REPEAT = FXFrame::ID_LAST,
        ID_LAST,
    };

    FXArrowButton(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = ARROW_NORMAL,
                  FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD,
                  FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);
    // Removes a pending repeat timer.
    ~FXArrowButton() override;

    FXbool canFocus() const override { return TRUE; }
    // Counts the instance (the themed pictures live while any button is created).
    void create() override;
    // Stops a repeat, uncounts the instance and frees the pictures with the last one.
    void destroy() override;
    // A hidden button can no longer be released by the user: the press ends without a command.
    void hide() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;
    void enable() override;
    void disable() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // 1 while shown pressed.
    void setState(FXbool s);
    FXbool getState() const { return state; }
    void setArrowStyle(FXuint style);
    FXuint getArrowStyle() const { return options & ARROW_MASK; }
    void setArrowSize(FXint size);
    FXint getArrowSize() const { return arrowSize; }
    void setArrowColor(FXColor clr);
    FXColor getArrowColor() const { return arrowColor; }
    void setJustify(FXuint mode);
    FXuint getJustify() const { return options & JUSTIFY_MASK; }
    // A repeat timer is waiting.
    FXbool isRepeating() const;

    long onUpdate(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onRepeat(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);

protected:
    FXArrowButton() = default;

    FXColor arrowColor = 0;
    FXint arrowSize = 0;
    FXTimer timer;
    FXuchar state = 0;
    FXuchar fired = 0;

private:
    // The press as a click, a key or the hot key starts it, and its end.
    void startPress();
    // Clears the press, the repeat and the shown state; answers whether it counted as a click.
    FXbool endPress();
    void stopRepeat();
};
