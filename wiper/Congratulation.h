// Congratulation: the wiper's finish dialog, shown after a run that did everything it was asked to.
// Beside its own button (which ends the wizard) it offers "view disks", which opens the disk viewer
// in its place. GUI thread only.
#pragma once

#include "widgets/FXQFinishDialog.h"

class Congratulation : public FXQFinishDialog {
    FXDECLARE(Congratulation)
public:
    enum { ID_VIEW_DISKS = 61 };

    explicit Congratulation(FXWindow* owner);

    FXWindow* getViewDisksButton() const { return viewDisksButton; }

    // Hides this dialog, runs the disk viewer modally, then accepts this dialog.
    long onCmdViewDisks(FXObject* sender, FXSelector sel, void* data);

protected:
    Congratulation() = default;

private:
    FXWindow* viewDisksButton = nullptr;
};
