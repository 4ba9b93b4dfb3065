/*
 * Builds the wizard and the algorithm list behind it, and shows engine errors over it. create()
 * brings up the base, fills the list, then hands its address to the wizard; destroy() takes the
 * wizard down before the base. Between the two, wizard is both what firstWindow() returns and the
 * owner passed to error boxes.
 */
#include "wiper/WiperApplication.h"

#include "disks/engine/da.h"
#include "files/file_object.h"
#include "files/resource.h"
#include "toolkit/FXDialogBox.h"
#include "toolkit/FXRootWindow.h"
#include "widgets/FXQDaPendingDialog.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqtext.h"
#include "wiper/FXWiperWizard.h"
#include "wiper/wiper_algorithms.h"

#include <memory>

WiperApplication::WiperApplication(const FXWString& name, const FXWString& vendor)
    : FXQDaApp(name, vendor, "WIPER") {}

WiperApplication::~WiperApplication() = default;

void WiperApplication::create() {
    FXQDaApp::create();
    // The algorithm file first: the wizard's algorithm page offers what it holds, and says what
    // was missing or left out.
    const FXWString notes = loadAlgorithmList("algoritm.ini", algorithms);
    wizard = new FXWiperWizard(this, &algorithms, notes);
    wizard->create();
}

void WiperApplication::destroy() {
    // Null when create() never ran or destroy() already has, so the wizard cannot be deleted
    // twice.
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
    endWaitCursor(TRUE);
    runWhileEvents();
    // A null text goes in as an empty string.
    const FXWString message = fxqformat(158, {icu::Formattable(int32_t(code)), icu::Formattable(text ? text : "")});
    FXQMessageBox::showFromAnyThread(wizard, MBOX_ERROR, message, fxqtext(159));
    runWhileEvents();
    // Stored last: handlers run by the calls above still read the previous code from lastError().
    lastError_ = code;
}

FXDialogBox* WiperApplication::firstWindow() const {
    return wizard;
}
