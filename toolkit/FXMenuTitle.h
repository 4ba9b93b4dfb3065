// FXMenuTitle: one title of a menu bar ("&File"), which drops its menu pane down below itself.
// The bar (its parent) decides which title is current; the title opens and closes its pane with
// the bar as the pane's grab owner, so that every close request of the pane ends at the bar.
// While the bar is in menu mode the current title holds the keyboard grab: arrows move to the
// neighbouring titles, Down, Up or Return open the pane, Escape and F10 leave, and a plain letter
// acts as Alt+letter, the hot key of a title.
#pragma once

#include "toolkit/FXMenuCaption.h"

class FXDC;
class FXPopup;

class FXMenuTitle : public FXMenuCaption {
    FXDECLARE(FXMenuTitle)
public:
    // With MENU_OWNSPANE the title destroys and deletes the pane with itself.
    FXMenuTitle(FXComposite* p, const FXWString& text, FXIcon* ic = nullptr, FXPopup* pup = nullptr,
                FXuint opts = 0);
    ~FXMenuTitle() override;

    // The caption, then the pane.
    void create() override;
    void detach() override;
    void destroy() override;
    // The text, the icon and a margin of 12 (5 more between icon and text).
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // The theme first; else a raised box while active.
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // Inside the title, or (in the bar's coordinates) inside its open pane chain.
    FXbool contains(FXint parentx, FXint parenty) const override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    void setMenu(FXPopup* pup);
    FXPopup* getMenu() const;
    // The pane is open.
    FXbool menuShown() const;

    // Shared with the theme's drawing: where the text starts, its baseline, and the text with the
    // hot-key letter underlined in the DC's foreground.
    FXint captionX() const;
    FXint captionBaseline() const;
    void drawCaption(FXDC& dc, FXint x, FXint y) const;

    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onIgnoredButton(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    long onActivate(FXObject*, FXSelector, void*);
    long onDeactivate(FXObject*, FXSelector, void*);
    long onFocusNext(FXObject*, FXSelector, void*);
    long onCmdPost(FXObject*, FXSelector, void*);
    long onCmdUnpost(FXObject*, FXSelector, void*);

protected:
    FXMenuTitle() = default;
    FXLiveRef<FXPopup> pane;

private:
    FXWindow* bar() const { return getParent(); }
    // The target's chance to take a button or key first.
    FXbool targetTakes(FXuint type, void* data);
    // A key for the shell's accelerator table, as Alt+key unless Control is held (the press
    // only for a printable text).
    long keyToAccelerators(FXObject* sender, FXSelector sel, FXEvent* event, FXbool press);
    void deactivatePaneEntry() const;
};
