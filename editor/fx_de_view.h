// fx_de_view: the base of the hex view. A 64-bit scroll area tied to its window's switcher through
// the control mixin: it handles keys, the mouse, pointer grabs, and the auto-scroll while a block is
// dragged past the edges; what the keys and the pointer do is left to the cursor operations that
// the derived view implements.
#pragma once

#include "editor/FXScrollAreaLong.h"
#include "editor/de_control.h"

struct FXEvent;
class de_switcher;

class fx_de_view : public FXScrollAreaLong, public de_control {
    FXDECLARE_ABSTRACT(fx_de_view)
public:
    // Timer ids of the auto-scroll and the chore that repeats it.
    enum : FXuint { ID_SCROLL_UP = 57, ID_SCROLL_DOWN = 58, ID_SCROLL_CHORE = 13 };

    fx_de_view(FXComposite* parent, de_switcher& switcher);
    ~fx_de_view() override;

    FXbool canFocus() const override { return TRUE; }
    void layout() override;

    // The position at content coordinates (x, y); onCaption tells a sector's caption row.
    virtual void hitTest(de_cursor& position, bool& onCaption, FXint x, FXlong y) = 0;
    // The content coordinates of a position's cell.
    virtual void cellPosition(FXint& x, FXlong& y, const de_cursor& position) = 0;
    virtual void moveToPointer(const FXEvent& event) = 0;
    virtual void lineDown() = 0;
    virtual void lineUp() = 0;
    virtual void stepRightKey() = 0;
    virtual void stepLeftKey() = 0;
    virtual void switchColumn() = 0;
    virtual void backspace() = 0;
    virtual void sectorEnd() = 0;
    virtual void sectorStart() = 0;
    virtual void pageDown() = 0;
    virtual void rangeEnd() = 0;
    virtual void pageUp() = 0;
    virtual void rangeStart() = 0;
    // A typed byte (32..255 in the chosen encoding).
    virtual void typeChar(uint8_t c) = 0;

    // de_control
    void refresh() override { update(); }
    void ungrab() override;
    FXWindow* window() override { return this; }

    de_switcher& switcher() { return switcher_; }

    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onScrollUp(FXObject*, FXSelector, void*);
    long onScrollDown(FXObject*, FXSelector, void*);
    long onScrollChore(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onFocusSelf(FXObject*, FXSelector, void*);

protected:
    long keyPress(const FXEvent& event);
    // One line of the auto-scroll while a block is dragged past an edge.
    void autoScroll(bool up);
    // The viewport's height less the horizontal bar when it shows.
    FXint visibleRowsHeight() const;

    de_switcher& switcher_;
    bool initialLayoutPending = true;
};
