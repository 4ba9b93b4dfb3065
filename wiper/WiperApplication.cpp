#include "wiper/WiperApplication.h"

#include "disks/engine/da.h"
#include "files/file_object.h"
#include "files/resource.h"
#include "toolkit/FXDialogBox.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQDaPendingDialog.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqtext.h"

#include <memory>

WiperApplication::WiperApplication(const FXWString& name, const FXWString& vendor)
    : FXQDaApp(name, vendor, "WIPER") {}

WiperApplication::~WiperApplication() = default;

void WiperApplication::create() {
    FXQDaApp::create();
    // STAND-IN: the wipe wizard takes this place; until then the first window says what the scan
    // found, so the start-up can be seen and tested.
    wizard = new FXDialogBox(this, fxqtext(1124), FXDialogBox::DIALOG_DECORATIONS, 0, 0, 320, 120);
    auto* frame = new FXVerticalFrame(wizard, LAYOUT_FILL_X | LAYOUT_FILL_Y);
    new FXLabel(frame, fxqtext(1124));
    FXWString disks;
    disks.format(L"%llu", static_cast<unsigned long long>(da_query(DA_COMPUTER_ID) ? da_query(DA_DISK_COUNT) : 0));
    new FXLabel(frame, disks);
    wizard->create();
    // The algorithm file: read by the wizard's algorithm pages once they exist; a missing file is
    // not an error.
    std::unique_ptr<si_file> algorithms(open_resource("algoritm.ini"));
}

void WiperApplication::destroy() {
    if (wizard) {
        wizard->destroy();
        delete wizard;
        wizard = nullptr;
    }
    FXQDaApp::destroy();
}

FXQPendingDialog* WiperApplication::createPendingDialog() {
    auto* dialog = new FXQDaPendingDialog(getRootWindow(), fxqtext(1391), 0x00B20000, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4);
    dialog->setPanelBackColor(0xFFCC6633);
    return dialog;
}

void WiperApplication::reportError(uint64_t, int code, const char* text) {
    // The first window has no pages yet, so every report is shown.
    endWaitCursor(TRUE);
    runWhileEvents();
    const FXWString message = fxqformat(158, {icu::Formattable(int32_t(code)), icu::Formattable(text ? text : "")});
    FXQMessageBox::showFromAnyThread(wizard, MBOX_INFORMATION, message, fxqtext(159));
    runWhileEvents();
    lastError_ = code;
}
