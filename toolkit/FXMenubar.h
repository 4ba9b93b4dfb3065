// FXMenubar: the row of menu titles at the top of a main window. It is a toolbar (layout, grip and
// floating come from there) that also runs the menus: it knows the current title, switches the
// open menu as the pointer or the arrow keys move across the titles, holds the pointer grab while
// a menu is up and the pointer is outside the bar and the open panes, and gives the keyboard a
// menu mode when Alt or F10 is released on its own.
#pragma once

#include "toolkit/FXToolbar.h"

class FXMenuTitle;

class FXMenubar : public FXToolbar {
    FXDECLARE(FXMenubar)
public:
    FXMenubar(FXComposite* p, FXToolbarShell* q, FXuint opts = LAYOUT_TOP | LAYOUT_LEFT | LAYOUT_FILL_X,
              FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 3, FXint pr = 3, FXint pt = 2,
              FXint pb = 2, FXint hs = 0, FXint vs = 0);
    FXMenubar(FXComposite* p, FXuint opts, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 3,
              FXint pr = 3, FXint pt = 2, FXint pb = 2, FXint hs = 0, FXint vs = 0);

    // The toolbar's create, then the five keys of menu mode among the nearest accelerators: Alt
    // with either Alt key, either Alt key alone, F10.
    void create() override;
    // Inside the bar, or inside the current title's open pane chain.
    FXbool contains(FXint parentx, FXint parenty) const override;

    // The title that holds the bar's attention; null when none.
    FXMenuTitle* getCurrent() const { return current.get(); }

    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onButtonPress(FXObject*, FXSelector, void*);
    long onButtonRelease(FXObject*, FXSelector, void*);
    long onFocusNext(FXObject*, FXSelector, void*);
    long onFocusPrev(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    long onCmdPost(FXObject*, FXSelector, void*);
    long onCmdUnpost(FXObject*, FXSelector, void*);

protected:
    FXMenubar();

private:
    // The current title, when it is active.
    FXMenuTitle* activeCurrent() const;
    // Takes the pointer grab when the pointer is outside the bar and the open panes.
    void checkGrab();
    // Grabs outside, lets go inside (parent coordinates).
    void grabOutside(FXint parentx, FXint parenty);
    // Offers the switch to the enabled children from `from` on, in the direction; TRUE when one
    // took it.
    FXbool offerSwitch(FXWindow* from, FXbool forward);

    FXLiveRef<FXMenuTitle> current;
    // The menus were closed by an Alt press; its release is taken without effect.
    FXbool altClosedMenus = FALSE;
};
