// FXQFinishDialog: the closing dialog of a finished task. The banner and the product's mark on the
// left, a congratulation picture and a mark-up text on the right, and an accept button (execute
// answers 1 for it, 0 for Escape and the close box). Derived dialogs add their buttons to the
// button frame and their colours to the image panel.
#pragma once

#include "toolkit/FXDialogBox.h"

class FXHorizontalFrame;
class FXIcon;
class FXVerticalFrame;

class FXQFinishDialog : public FXDialogBox {
    FXDECLARE(FXQFinishDialog)
public:
    // banner: the picture at the top of the left panel; null shows the application's "banner.png".
    FXQFinishDialog(FXWindow* owner, const FXWString& caption, const FXWString& markup, FXIcon* banner = nullptr);

    // Keys typed before the dialog is there (a Return as the task ends) were meant for what was
    // there then: they are taken and dropped first, so that only a key typed at the dialog answers it.
    FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;

    // Back colour of the image panel and its pictures.
    void setPanelBackColor(FXColor color);

    FXHorizontalFrame* getButtonFrame() const { return buttonFrame; }
    FXVerticalFrame* getImagePanel() const { return imagePanel; }

protected:
    FXQFinishDialog() = default;

    FXHorizontalFrame* buttonFrame = nullptr;
    FXVerticalFrame* imagePanel = nullptr;
};
