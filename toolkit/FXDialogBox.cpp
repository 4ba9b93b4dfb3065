/*
 * Runs a dialog modally and ends it through the accept and cancel commands. execute waits in the
 * application's modal loop until a command handler stops that loop with a result, which execute
 * then returns. Escape and an unclaimed close request are both sent on as the cancel command, so
 * there is one place that decides what cancelling does. Keys go to the top window's handling
 * first, then to the Escape test, and last to the accelerator table.
 */
#include "toolkit/FXDialogBox.h"

#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"

FXDEFMAP(FXDialogBox) FXDialogBoxMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, FXDialogBox::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXDialogBox::onKeyRelease),
    FXMAPFUNC(SEL_CLOSE, 0, FXDialogBox::onClose),
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, FXDialogBox::onCmdCancel),
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_ACCEPT, FXDialogBox::onCmdAccept),
};
FXIMPLEMENT(FXDialogBox, FXTopWindow, FXDialogBoxMap, ARRAYNUMBER(FXDialogBoxMap))

namespace {

constexpr FXuint KEY_Escape = 0xFF1B;
constexpr FXuint CONTROL_MASK = 0x4;
constexpr FXuint ALT_MASK = 0x8;

} // namespace

FXDialogBox::FXDialogBox(FXApp* a, const FXWString& name, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                         FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXTopWindow(a, name, nullptr, nullptr, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

FXDialogBox::FXDialogBox(FXWindow* owner, const FXWString& name, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                         FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXTopWindow(owner, name, nullptr, nullptr, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

FXuint FXDialogBox::execute(FXuint placement) {
    create();
    showPlaced(placement);
    const FXuint result = FXuint(getApp()->runModalFor(this));
    destroy();
    return result;
}

long FXDialogBox::onCmdAccept(FXObject*, FXSelector, void*) {
    getApp()->stopModal(this, RESULT_ACCEPTED);
    hide();
    return 1;
}

long FXDialogBox::onCmdCancel(FXObject*, FXSelector, void*) {
    getApp()->stopModal(this, RESULT_CANCELLED);
    hide();
    return 1;
}

long FXDialogBox::onClose(FXObject*, FXSelector, void*) {
    // The target is asked first: a non-zero answer means it has dealt with the request, and this
    // handler then cancels nothing. Without a target, or on 0, closing counts as cancel.
    if (target && target->handle(this, FXSEL(SEL_CLOSE, message), nullptr)) return 1;
    handle(this, FXSEL(SEL_COMMAND, ID_CANCEL), nullptr);
    return 1;
}

long FXDialogBox::offerToAccelerators(FXObject* sender, FXSelector sel, FXEvent* event, FXbool press) {
    FXWindow* shell = getShell();
    FXAccelTable* table = shell ? shell->getAccelTable() : nullptr;
    if (!table || !event) return 0;
    // A plain printable key stands for Alt plus the key, so that mnemonics work without Alt.
    const FXbool printable = !event->text.isEmpty() && event->text.charAt(0) > 32;
    // The event is changed in place. Pressing o with state 0 is offered with state 0x8, while
    // Ctrl+O keeps its state and code. A press of space (32) or of a key without text is offered
    // unchanged; a release without Control is converted whatever its text.
    if (!(event->state & CONTROL_MASK) && (!press || printable)) {
        event->code = FXint(FXuint(event->code) & 0x7FFFFFFFu);
        event->state |= ALT_MASK;
    }
    return table->handle(sender, sel, event) ? 1 : 0;
}

long FXDialogBox::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    // A key the base class uses, Escape included, gets no further, so it neither cancels nor
    // triggers an accelerator.
    if (FXTopWindow::onKeyPress(sender, sel, data)) return 1;
    FXEvent* event = static_cast<FXEvent*>(data);
    if (event && FXuint(event->code) == KEY_Escape) {
        handle(this, FXSEL(SEL_COMMAND, ID_CANCEL), nullptr);
        return 1;
    }
    return offerToAccelerators(sender, sel, event, TRUE);
}

long FXDialogBox::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    if (FXTopWindow::onKeyRelease(sender, sel, data)) return 1;
    FXEvent* event = static_cast<FXEvent*>(data);
    // The release of the key that cancelled.
    if (event && FXuint(event->code) == KEY_Escape) return 1;
    return offerToAccelerators(sender, sel, event, FALSE);
}
