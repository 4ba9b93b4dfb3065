// The title buttons of a framed window (FXMDIChild): close, restore, maximise and minimise are
// push buttons, the window-menu button at the left is a menu button showing the window's icon and
// posting the window menu. All input (press, release, keys, tooltips, posting) is their base
// classes'; each adds its construction, its default size and its picture, classic and themed.
//
// The frame makes one of each as its own child with itself as target, so a click on a right-hand
// button sends SEL_COMMAND with ID_MDI_CLOSE, ID_MDI_RESTORE, ID_MDI_MAXIMIZE or ID_MDI_MINIMIZE
// to the frame. Their texts (tooltip and status-line help) come from the message catalogue.
#pragma once

#include "toolkit/FXButton.h"
#include "toolkit/FXMenuButton.h"

// The close button. With a theme that sizes title buttons it takes the theme's size, and the
// frame takes the close button's size for all four.
class FXMDIDeleteButton : public FXButton {
    FXDECLARE(FXMDIDeleteButton)
  public:
    FXMDIDeleteButton(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = FRAME_RAISED,
                      FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;

  protected:
    FXMDIDeleteButton() = default;
};

class FXMDIRestoreButton : public FXButton {
    FXDECLARE(FXMDIRestoreButton)
  public:
    FXMDIRestoreButton(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = FRAME_RAISED,
                       FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;

  protected:
    FXMDIRestoreButton() = default;
};

class FXMDIMaximizeButton : public FXButton {
    FXDECLARE(FXMDIMaximizeButton)
  public:
    FXMDIMaximizeButton(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = FRAME_RAISED,
                        FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;

  protected:
    FXMDIMaximizeButton() = default;
};

class FXMDIMinimizeButton : public FXButton {
    FXDECLARE(FXMDIMinimizeButton)
  public:
    FXMDIMinimizeButton(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = FRAME_RAISED,
                        FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;

  protected:
    FXMDIMinimizeButton() = default;
};

// The window-menu button: the window's icon (or a small window picture without one); its popup
// and icon are given by the frame afterwards (setMenu, setIcon).
class FXMDIWindowButton : public FXMenuButton {
    FXDECLARE(FXMDIWindowButton)
  public:
    FXMDIWindowButton(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0, FXint x = 0,
                      FXint y = 0, FXint w = 0, FXint h = 0);
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;

  protected:
    FXMDIWindowButton() = default;
};

// What a title button shows, for the theme's drawMDIButton.
enum : FXint {
    MDI_BUTTON_CLOSE = 0,
    MDI_BUTTON_MAXIMIZE = 1,
    MDI_BUTTON_MINIMIZE = 2,
    MDI_BUTTON_RESTORE = 3,
};
