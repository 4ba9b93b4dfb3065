/*
 * Provides a text line with an optional bar for long work done on the GUI thread, and a variant
 * that holds the pointer while it is visible. setProgress and setText call the command handlers
 * directly, and the same handlers also serve messages sent to the dialog, so both routes share
 * their checks. The variant takes the pointer grab after showing and returns it before hiding.
 */
#include "widgets/FXQProgressDialog.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/fxframedraw.h"

#include <algorithm>

FXDEFMAP(FXQProgressDialog) FXQProgressDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXQProgressDialog::ID_PROGRESS, FXQProgressDialog::onCmdProgress),
    FXMAPFUNC(SEL_COMMAND, FXQProgressDialog::ID_TEXT, FXQProgressDialog::onCmdText),
};
FXIMPLEMENT(FXQProgressDialog, FXDialogBox, FXQProgressDialogMap, ARRAYNUMBER(FXQProgressDialogMap))

FXDEFMAP(FXQSimpleProgressDialog) FXQSimpleProgressDialogMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, FXQSimpleProgressDialog::onKeyPress),
};
FXIMPLEMENT(FXQSimpleProgressDialog, FXQProgressDialog, FXQSimpleProgressDialogMap,
            ARRAYNUMBER(FXQSimpleProgressDialogMap))

namespace {

constexpr FXSelector BAR_ID = 61;

} // namespace

FXQProgressDialog::FXQProgressDialog(FXWindow* owner, const FXWString& caption, FXuint opts, FXint x, FXint y,
                                     FXint w, FXint h)
    : FXDialogBox(owner, caption, opts, x, y, w, h, 10, 10, 10, 10, 4, 4) {
    label = new FXLabel(this, FXWString(u" "), nullptr, JUSTIFY_LEFT | LAYOUT_FILL_X, 0, 0, 0, 0, 2, 2, 2, 2);
    if (!(opts & PROGRESSDIALOG_NOBAR))
        progressBar = new FXProgressBar(this, nullptr, BAR_ID, FRAME_SUNKEN | LAYOUT_FILL_X | LAYOUT_FIX_HEIGHT, 0, 0,
                                        0, 20, 2, 2, 2, 2);
}

void FXQProgressDialog::setProgress(FXint value) {
    // A direct call, not a dispatch through handle, so a derived class that maps ID_PROGRESS to
    // another handler is reached by messages but not by this setter.
    if (progressBar) onCmdProgress(this, FXSEL(SEL_COMMAND, ID_PROGRESS), &value);
}

void FXQProgressDialog::setText(const FXWString& text) {
    // Message data is an untyped, non-const pointer; the cast is harmless because onCmdText only
    // reads the string.
    if (label) onCmdText(this, FXSEL(SEL_COMMAND, ID_TEXT), const_cast<FXWString*>(&text));
}

long FXQProgressDialog::onCmdProgress(FXObject*, FXSelector, void* data) {
    // The bar is missing under PROGRESSDIALOG_NOBAR; the message then counts as unhandled.
    if (!progressBar || !data) return 0;
    // The bar takes its value unsigned: a negative one would fill it.
    FXint value = std::max(0, *static_cast<const FXint*>(data));
    return progressBar->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &value);
}

long FXQProgressDialog::onCmdText(FXObject*, FXSelector, void* data) {
    if (label && data) label->setText(*static_cast<const FXWString*>(data));
    return 0;
}

FXQSimpleProgressDialog::FXQSimpleProgressDialog(FXWindow* owner, const FXWString& caption, FXuint opts, FXint x,
                                                 FXint y, FXint w, FXint h)
    : FXQProgressDialog(owner, caption, opts, x, y, w, h) {}

void FXQSimpleProgressDialog::showPlaced(FXuint placement) {
    FXQProgressDialog::showPlaced(placement);
    // The grab comes after showing because a window system can refuse a grab for a window that is
    // not yet visible. The test avoids a second grab when the dialog is shown again.
    if (getApp()->getMouseGrabWindow() != this) grab();
}

void FXQSimpleProgressDialog::hide() {
    // Releases only a grab this dialog holds, so hiding it leaves another window's grab alone.
    if (getApp()->getMouseGrabWindow() == this) ungrab();
    FXQProgressDialog::hide();
}

long FXQSimpleProgressDialog::onKeyPress(FXObject*, FXSelector, void*) {
    return 0;
}
