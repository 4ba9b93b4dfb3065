// FXPopup: the frameless top-level window behind every drop-down and pop-up (menu panes, the
// window menu of the desktop frames, the list of a combo box). It lays its shown children out in
// one column (or one row), draws a simple frame, and stays open by pointer and keyboard grabs, not
// by a modal loop: the application's ordinary loop runs while it is up.
//
// A popup is opened either on its own (it then takes the keyboard grab and the pointer grab
// itself) or for a grab owner (a menu button, a menu title, a cascade entry), which then holds the
// grabs and decides when the whole chain of open popups closes: every close request inside the
// chain goes to the grab owner as SEL_COMMAND ID_UNPOST, the popup only reports to it.
//
// The pointer grab is held only while the pointer is outside the open popups, so the entries under
// the pointer get ordinary enter, motion and button events. A popup that loses the grab to another
// window closes.
#pragma once

#include "toolkit/FXPacker.h"
#include "toolkit/FXShell.h"
#include "toolkit/fxframedraw.h"

// A window flag: the window is a popup (for the top windows' activation logic).
constexpr FXuint FLAG_POPUPWINDOW = 0x400000;

// Popup options (besides the frame styles of fxframedraw.h and PACK_UNIFORM_HEIGHT, which makes
// every child of a column as high as the highest, and PACK_UNIFORM_WIDTH for a row).
constexpr FXuint POPUP_VERTICAL = 0;
constexpr FXuint POPUP_HORIZONTAL = 0x20000;
constexpr FXuint POPUP_ROWLAYOUT = 0x20000; // children side by side, left to right
constexpr FXuint POPUP_AUTOSIZE = 0x40000;  // popup always takes the default size
constexpr FXuint POPUP_SHRINKWRAP = POPUP_AUTOSIZE;

class FXPopup : public FXShell {
    FXDECLARE(FXPopup)
public:
    FXPopup(FXWindow* owner, FXuint opts = POPUP_VERTICAL | FRAME_RAISED | FRAME_THICK, FXint x = 0,
            FXint y = 0, FXint w = 0, FXint h = 0);
    // Closes the popup first when it is open (its grab owner is told), so that no grab, loop or
    // owner keeps naming it.
    ~FXPopup() override;

    // Destroying an open popup closes it first.
    void destroy() override;
    FXbool doesOverrideRedirect() const override { return TRUE; }
    // One column (or row) of the shown children, each filling the cross direction.
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // A popup never takes the keyboard focus as a window: it grabs the keyboard instead.
    FXbool canFocus() const override { return FALSE; }
    // A click in a popup does not make it the active window: the keys it needs come through its
    // grab, and the window that opened it stays active.
    void setFocus() override {}
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // Input reaches a popup while a dialog runs modally.
    FXbool isModalExempt() const override { return TRUE; }
    // Hiding an open popup closes it as a close request would (its grab owner is told, so it lets
    // go of its grabs; a popup with its own grabs releases them).
    void hide() override;

    // Opens the popup at root coordinates for the grab owner (null: the popup runs its own
    // grabs). A width or height of 1 or less, or POPUP_AUTOSIZE, takes the default size; the
    // popup is pushed back onto the screen, never flipped.
    virtual void popup(FXWindow* grabto, FXint x, FXint y, FXint w = 0, FXint h = 0);
    virtual void popdown();

    // The window whose grab state counts for this popup: the grab owner, else the popup itself.
    FXWindow* getGrabOwner();

    void setBaseColor(FXColor clr);
    void setHiliteColor(FXColor clr);
    void setShadowColor(FXColor clr);
    void setBorderColor(FXColor clr);
    FXColor getBaseColor() const { return baseColor; }
    FXColor getHiliteColor() const { return hiliteColor; }
    FXColor getShadowColor() const { return shadowColor; }
    FXColor getBorderColor() const { return borderColor; }
    void setFrameStyle(FXuint style);
    FXuint getFrameStyle() const { return options & FRAME_MASK; }
    FXint getBorderWidth() const { return border; }
    void setOrientation(FXuint orient);
    FXuint getOrientation() const { return options & POPUP_HORIZONTAL; }
    void setShrinkWrap(FXbool flag);
    FXbool getShrinkWrap() const { return (options & POPUP_AUTOSIZE) != 0; }

    // Closes an open popup whose owner (or grab owner) went away or out of sight.
    long onUpdate(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onMap(FXObject*, FXSelector, void*);
    // Arrow-key navigation among the entries that accept activation; wraps round. 0 when no
    // entry accepts.
    long onFocusNext(FXObject*, FXSelector, void*);
    long onFocusPrev(FXObject*, FXSelector, void*);
    // A press that reaches the popup (outside it through the grab, or on its frame) closes it and
    // is passed on to the window under the pointer.
    long onButtonPress(FXObject*, FXSelector, void*);
    long onButtonRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onCmdUnpost(FXObject*, FXSelector, void*);
    long onCmdChoice(FXObject*, FXSelector, void*);

protected:
    // Class factories, before load.
    FXPopup();
    // Sends SEL_COMMAND ID_UNPOST with the data to the popup itself.
    void unpost(void* data);

    FXLiveRef<FXWindow> grabOwner;
    // The owner, read only while it exists: an owner deleted before its popup is not touched.
    FXLiveRef<FXWindow> ownerRef;
    FXColor baseColor = 0;
    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
    FXColor borderColor = 0;
    FXint border = 0;

private:
    // Closes an open popup that is being destroyed or deleted.
    void closeForGood();
    // The owner, its shell and the grab owner exist and are in sight.
    FXbool anchorVisible() const;
    // Another popup of the chain that `grabto` owns is open (this one opens as its submenu).
    FXbool chainOpen(FXWindow* grabto) const;
    // Moves the active mark to the next (forward) or previous entry that accepts it.
    long moveActive(FXbool forward, void* data);
    void layoutColumn();
    void layoutRow();
};
