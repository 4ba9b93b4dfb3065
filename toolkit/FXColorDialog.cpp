/*
 * Wraps a colour selector in a dialog and stands between it and the dialog's target. The
 * selector's messages arrive under ID_SELECTOR_PANEL and are sent on with the dialog as sender and
 * its own message id, while colour and opacity calls go directly to the panel. The panel must
 * therefore exist, built or loaded, before those calls are made.
 */
#include "toolkit/FXColorDialog.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXColorSelector.h"
#include "toolkit/FXStream.h"

static_assert(FXColorDialog::ID_SELECTOR_PANEL == 61);

FXDEFMAP(FXColorDialog) FXColorDialogMap[] = {
    FXMAPFUNC(SEL_CHANGED, FXColorDialog::ID_SELECTOR_PANEL, FXColorDialog::onChgPanel),
    FXMAPFUNC(SEL_COMMAND, FXColorDialog::ID_SELECTOR_PANEL, FXColorDialog::onCmdPanel),
};
FXIMPLEMENT(FXColorDialog, FXDialogBox, FXColorDialogMap, ARRAYNUMBER(FXColorDialogMap))
FXLOADABLE(FXColorDialog)

namespace {
// Title, border and the two border lines of a resizable frame.
constexpr FXuint COLOR_DIALOG_DECORATIONS = 0x620000;
} // namespace

FXColorDialog::FXColorDialog(FXWindow* owner, const FXWString& name, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXDialogBox(owner, name, opts | COLOR_DIALOG_DECORATIONS, x, y, w, h, 0, 0, 0, 0, 4, 4) {
    panel = new FXColorSelector(this, this, ID_SELECTOR_PANEL, LAYOUT_FILL);
    // The selector creates both buttons without a target, so they do nothing until they are bound
    // to the dialog here.
    panel->getAcceptButton()->setTarget(this);
    panel->getAcceptButton()->setSelector(FXDialogBox::ID_ACCEPT);
    panel->getCancelButton()->setTarget(this);
    panel->getCancelButton()->setSelector(FXDialogBox::ID_CANCEL);
}

// Clears the pointer without deleting the panel, which was created as a child window of this
// dialog.
FXColorDialog::~FXColorDialog() {
    panel = nullptr;
}

void FXColorDialog::save(FXStream& store) const {
    FXDialogBox::save(store);
    store.saveObject(panel);
}

// Reads in the order save writes: the base class, then the panel.
void FXColorDialog::load(FXStream& store) {
    FXDialogBox::load(store);
    store.loadObject(panel);
}

void FXColorDialog::setRGBA(FXColor clr) {
    panel->setRGBA(clr);
}

FXColor FXColorDialog::getRGBA() const {
    return panel->getRGBA();
}

void FXColorDialog::setOpaqueOnly(FXbool forced) {
    panel->setOpaqueOnly(forced);
}

FXbool FXColorDialog::isOpaqueOnly() const {
    return panel->isOpaqueOnly();
}

// ptr is passed on untouched, and the message counts as handled even when there is no target.
long FXColorDialog::onChgPanel(FXObject*, FXSelector, void* ptr) {
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), ptr);
    return 1;
}

long FXColorDialog::onCmdPanel(FXObject*, FXSelector, void* ptr) {
    if (target) target->handle(this, FXSEL(SEL_COMMAND, message), ptr);
    return 1;
}
