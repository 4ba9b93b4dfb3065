// FXScrollWindow: scrolls one ordinary child window (a form, a panel of controls) inside a scroll
// area. The child is moved as a whole, and the content size is the child's default size.
#pragma once

#include "toolkit/FXScrollArea.h"

class FXScrollWindow : public FXScrollArea {
    FXDECLARE(FXScrollWindow)
  public:
    // The content window is made afterwards with the scroll window as its parent.
    FXScrollWindow(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);

    // The first child after the bars and the corner; null without one.
    FXWindow* contentWindow() const;

    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;
    void moveContents(FXint x, FXint y) override;
    void layout() override;

    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onFocusSelf(FXObject*, FXSelector, void*);

  protected:
    FXScrollWindow();
};
