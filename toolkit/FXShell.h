// FXShell: the base of every top-level window (top windows, dialogs, popups, tooltips). A shell is
// a child of the root window with a graphics-layer window of its own, drawn with a drop shadow. It
// keeps a default widget (the button Return activates), holds the keyboard focus of its subtree
// and wraps Tab around at the ends, takes its geometry from the graphics layer's configure
// reports, asks for a GUI-update pass when its layout becomes dirty, and makes the top windows it
// owns follow it (hidden, shown, destroyed, raised, told) on request of its frame.
#pragma once

#include "toolkit/FXComposite.h"

class FXShell : public FXComposite {
    FXDECLARE(FXShell)
public:
    FXShell(FXApp* a, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    FXShell(FXWindow* owner, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);

    // Creates the window and the subtree, switches the shadow on, finds the default widget and
    // takes the default size where the width or height is 1 or less.
    void create() override;
    // Makes the shell the application's active window.
    void setFocus() override;
    // Empties the focus chain; an active owned shell hands the focus back to its owner's shell.
    void killFocus() override;
    // Marks the shell dirty and asks for a GUI-update pass; the mark climbs no further.
    void recalc() override;
    FXWindow* getDefaultWidget() const override { return defaultWidget; }
    // The innermost window of the focus chain when it has the focus, else null.
    FXWindow* getFocusWindow() const override;
    void setDefaultWidget(FXWindow* w) { defaultWidget = w; }

    // Actions of ID_OWNERSTATE on the top windows this shell owns.
    enum : FXuint {
        OWNER_HIDE = 0,
        OWNER_SHOW = 1,
        OWNER_DESTROY = 2,
        OWNER_RAISE = 3,
        OWNER_SELECTED = 4,
        OWNER_DESELECTED = 5,
    };

    long onConfigure(FXObject*, FXSelector, void*);
    // The composite's routing, then Return or keypad Enter to the default widget.
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    // Tab and Shift+Tab: as the composite's, wrapping round at the ends.
    long onFocusNext(FXObject*, FXSelector, void*);
    long onFocusPrev(FXObject*, FXSelector, void*);
    // data: the action code above.
    long onCmdOwnerState(FXObject*, FXSelector, void*);

protected:
    FXShell() = default;

    FXWindow* defaultWidget = nullptr;

private:
    long returnToDefault(FXObject* sender, FXSelector sel, void* data);
    long moveFocus(FXObject* sender, FXSelector sel, void* data, FXbool forward);
};
