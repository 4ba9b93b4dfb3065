// FXColorDialog: a dialog box holding one colour selector. Its Accept button ends the modal run
// with 1, Cancel (also Escape and the close box) with 0. While it runs, every change and every
// completed choice of the selector reaches the dialog's target (SEL_CHANGED, SEL_COMMAND with the
// dialog's message id and the colour word as data), so an owner can follow the choice live.
#pragma once

#include "toolkit/FXDialogBox.h"

class FXColorSelector;

class FXColorDialog : public FXDialogBox {
    FXDECLARE(FXColorDialog)
public:
    enum {
        ID_SELECTOR_PANEL = FXDialogBox::ID_LAST,
        ID_LAST,
    };

    FXColorDialog(FXWindow* owner, const FXWString& name, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0,
                  FXint h = 0);
    ~FXColorDialog() override;

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    void setRGBA(FXColor clr);
    FXColor getRGBA() const;
    void setOpaqueOnly(FXbool forced);
    FXbool isOpaqueOnly() const;
    FXColorSelector* getSelector() const { return panel; }

    long onChgPanel(FXObject*, FXSelector, void*);
    long onCmdPanel(FXObject*, FXSelector, void*);

protected:
    FXColorDialog() = default;

    FXColorSelector* panel = nullptr;
};
