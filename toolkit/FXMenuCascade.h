// FXMenuCascade: the menu entry that opens a submenu (a menu pane) to the right of itself, a menu
// pause after the pointer comes to rest on it, at once on a click, Return, Right or its hot key;
// the submenu closes when the entry is deactivated, and Left closes it leaving the entry active.
// Every submenu of a chain is opened with the grab owner of the first pane, so that one window
// keeps the grabs and closes the whole chain. With MENU_OWNSPANE the cascade destroys and deletes
// its submenu with itself.
#pragma once

#include "toolkit/FXMenuCaption.h"
#include "toolkit/FXTimerQueue.h"

class FXPopup;

class FXMenuCascade : public FXMenuCaption {
    FXDECLARE(FXMenuCascade)
public:
    FXMenuCascade(FXComposite* p, const FXWString& text, FXIcon* ic = nullptr, FXPopup* pup = nullptr,
                  FXuint opts = 0);
    ~FXMenuCascade() override;

    // The caption, then the submenu.
    void create() override;
    void detach() override;
    // The submenu's window goes only with MENU_OWNSPANE.
    void destroy() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // The point (in the parent pane's coordinates) lies in the entry or in its open submenu chain.
    FXbool contains(FXint parentx, FXint parenty) const override;

    // The submenu; null when there is none or it was deleted.
    FXPopup* getMenu() const;

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    enum {
        ID_CASCADETIMER = FXWindow::ID_LAST,
        ID_LAST,
    };

    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onActivate(FXObject*, FXSelector, void*);
    long onDeactivate(FXObject*, FXSelector, void*);
    long onCascadeTimer(FXObject*, FXSelector, void*);
    long onButtonPress(FXObject*, FXSelector, void*);
    long onButtonRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    long onCmdPost(FXObject*, FXSelector, void*);
    long onCmdUnpost(FXObject*, FXSelector, void*);

protected:
    FXMenuCascade() = default;
    void stopTimer();

    // A submenu deleted elsewhere reads as none.
    FXLiveRef<FXPopup> pane;
    FXTimer timer;
};
