#include "widgets/FXQDaPendingDialog.h"

#include "disks/engine/da.h"
#include "toolkit/FXButton.h"
#include "widgets/FXQDaApp.h"

FXDEFMAP(FXQDaPendingDialog) FXQDaPendingDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, FXQDaPendingDialog::onCmdCancel),
};
FXIMPLEMENT(FXQDaPendingDialog, FXQPendingDialog, FXQDaPendingDialogMap, ARRAYNUMBER(FXQDaPendingDialogMap))

FXQDaPendingDialog::FXQDaPendingDialog(FXWindow* owner, const FXWString& caption, FXuint opts, FXint x, FXint y,
                                       FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXQPendingDialog(owner, caption, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

void FXQDaPendingDialog::cancel() {
    // Only the engine's atomic flag is touched: the worker polls it between blocks.
    da_execute(DA_CANCEL, 1);
    if (auto* app = dynamic_cast<FXQDaApp*>(getApp())) app->refreshPendingDialog();
    FXQPendingDialog::cancel();
}

long FXQDaPendingDialog::onCmdCancel(FXObject*, FXSelector, void*) {
    FXButton* button = getCancelButton();
    if (!button || !button->isEnabled()) return 1;
    cancel();
    return 1;
}
