// FXQProgressDialog: a small dialog with one line of text and a progress bar, shown while the GUI
// thread works through a long task; it takes no lock, being driven from the thread that holds the
// GUI lock. FXQSimpleProgressDialog grabs the pointer while it is shown and ignores the keyboard,
// so nothing else can be clicked and Escape does not close it.
#pragma once

#include "toolkit/FXDialogBox.h"

class FXLabel;
class FXProgressBar;

// No progress bar, only the text line.
constexpr FXuint PROGRESSDIALOG_NOBAR = 0x10000000;

class FXQProgressDialog : public FXDialogBox {
    FXDECLARE(FXQProgressDialog)
public:
    enum { ID_PROGRESS = 62, ID_TEXT = 63, ID_LAST };

    FXQProgressDialog(FXWindow* owner, const FXWString& caption, FXuint opts = 0x220000, FXint x = 0, FXint y = 0,
                      FXint w = 250, FXint h = 0);

    // Nothing without a bar; a value above the total leaves the bar full.
    void setProgress(FXint value);
    // Nothing without a label.
    void setText(const FXWString& text);

    FXLabel* getLabel() const { return label; }
    FXProgressBar* getProgressBar() const { return progressBar; }

    long onCmdProgress(FXObject* sender, FXSelector sel, void* data);
    long onCmdText(FXObject* sender, FXSelector sel, void* data);

protected:
    FXQProgressDialog() = default;

    FXLabel* label = nullptr;
    FXProgressBar* progressBar = nullptr;
};

class FXQSimpleProgressDialog : public FXQProgressDialog {
    FXDECLARE(FXQSimpleProgressDialog)
public:
    FXQSimpleProgressDialog(FXWindow* owner, const FXWString& caption, FXuint opts = 0x220000, FXint x = 0,
                            FXint y = 0, FXint w = 250, FXint h = 0);

    // Shown (show comes here too), it holds the pointer grab; hidden, it gives it back.
    void showPlaced(FXuint placement) override;
    void hide() override;

    long onKeyPress(FXObject* sender, FXSelector sel, void* data);

protected:
    FXQSimpleProgressDialog() = default;
};
