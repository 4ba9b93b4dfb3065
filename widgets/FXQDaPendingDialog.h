// FXQDaPendingDialog: the pending dialog of a scheduled run of the engine. Its cancel reaches the
// engine: the engine's cancel flag is set (the running step stops at its next check), the
// application brings the dialog up to date, and the dialog counts as cancelled.
//
// STAND-IN in part: the confirmation question before the cancel, the elapsed-time clock and the
// pause of the bars are a later part of the program; here the cancel acts at once.
#pragma once

#include "widgets/FXQPendingDialog.h"

class FXQDaPendingDialog : public FXQPendingDialog {
    FXDECLARE(FXQDaPendingDialog)
public:
    FXQDaPendingDialog(FXWindow* owner, const FXWString& caption, FXuint opts = 0x220000, FXint x = 0, FXint y = 0,
                       FXint w = 0, FXint h = 0, FXint pl = 10, FXint pr = 10, FXint pt = 10, FXint pb = 10,
                       FXint hs = 4, FXint vs = 4);

    // The engine's cancel, the application's refresh, then the dialog's own cancelled mark.
    void cancel() override;

    // The cancel button: nothing while it is disabled (the run is past the point of stopping).
    long onCmdCancel(FXObject* sender, FXSelector sel, void* data);

protected:
    FXQDaPendingDialog() = default;
};
