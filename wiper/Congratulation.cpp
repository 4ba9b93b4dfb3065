/*
 * Adds a second button beside the finish dialog's own and, when it is pressed, puts a modal disk
 * viewer in the dialog's place before ending the dialog as accepted.
 */
#include "wiper/Congratulation.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/fxplacement.h"
#include "widgets/fxqtext.h"
#include "wiper/DAViewer.h"

FXDEFMAP(Congratulation) CongratulationMap[] = {
    FXMAPFUNC(SEL_COMMAND, Congratulation::ID_VIEW_DISKS, Congratulation::onCmdViewDisks),
};
FXIMPLEMENT(Congratulation, FXQFinishDialog, CongratulationMap, ARRAYNUMBER(CongratulationMap))

namespace {

constexpr FXColor PANEL_COLOR = 0xFFCC6633;

} // namespace

Congratulation::Congratulation(FXWindow* owner) : FXQFinishDialog(owner, fxqtext(190), fxqtext(188)) {
    viewDisksButton = new FXButton(getButtonFrame(), fxqtext(86), nullptr, this, ID_VIEW_DISKS, 0x106000, 0, 0, 0, 0,
                                   25, 25, 2, 2);
    setPanelBackColor(PANEL_COLOR);
}

long Congratulation::onCmdViewDisks(FXObject*, FXSelector, void*) {
    hide();
    {
        // The viewer hangs on this dialog's owner, as the dialog itself is hidden by now; the
        // block destroys it before the accept below.
        DAViewer viewer(getOwner());
        viewer.setPanelBackColor(PANEL_COLOR);
        viewer.execute(PLACEMENT_SCREEN);
    }
    handle(this, FXSEL(SEL_COMMAND, ID_ACCEPT), nullptr);
    return 1;
}
