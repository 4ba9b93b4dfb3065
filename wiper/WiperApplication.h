// WiperApplication: the wiper's application object, the last of the chain FXApp, FXQuorvelApp,
// FXQFdiskApp, FXQDaApp. It owns the program's first window and the application's tooltip, and
// reports engine failures to the user.
#pragma once

#include "widgets/FXQDaApp.h"
#include "wipe/w_container.h"

class FXDialogBox;
class FXWiperWizard;
class FXTooltip;

class WiperApplication : public FXQDaApp {
public:
    WiperApplication(const FXWString& name, const FXWString& vendor);
    ~WiperApplication() override;

    // The engine and the disk scan (FXQDaApp::create), then the first window, then the algorithm
    // file.
    void create() override;
    // The first window goes, then the engine (FXQDaApp::destroy).
    void destroy() override;

    // The run's pending dialog: with a cancel button that reaches the engine, its banner panel in
    // the wiper's colour.
    FXQPendingDialog* createPendingDialog() override;

    // Shows an error box for an engine failure (code and 8-bit text) unless the first window is in
    // the middle of a page, and keeps the code as the last error.
    virtual void reportError(uint64_t unused, int code, const char* text);

    // The window the program runs modally (null before create and after destroy).
    FXDialogBox* firstWindow() const;
    FXWiperWizard* getWizard() const { return wizard; }
    int lastError() const { return lastError_; }
    void setTooltip(FXTooltip* t) { tooltip = t; }

private:
    // The algorithms of the algorithm file; the wizard offers them.
    WContainer algorithms;
    FXWiperWizard* wizard = nullptr;
    FXTooltip* tooltip = nullptr;
    int lastError_ = 0;
};
