// FXQDaApp's questions to the user from the engine's thread: the I/O error question and the volume
// lock question, each with the progress dialog put aside while it is open.
#include "widgets/FXQDaApp.h"

#include "widgets/FXQDaPendingDialog.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqguicall.h"
#include "widgets/FXQProgressDialog.h"
#include "widgets/fxqtext.h"

#include "toolkit/FXRootWindow.h"
#include "toolkit/fxsecret.h"

FXuint volumeLockQuestionOptions(FXuint flags, FXint variant) {
    FXuint options = 0x00220000 | LOCK_ASK_REPEAT | LOCK_ASK_GIVE_UP;
    if (flags & 1) options |= LOCK_ASK_RELEASE;
    if (variant == 1) options |= LOCK_ASK_GO_ON;
    if (variant == 2) options |= LOCK_ASK_GO_ON_ALL;
    return options;
}

namespace {

// The disk layer's answer: go on without locking this volume, and do not ask about it again.
constexpr int VOLUME_GO_ON_THIS = 3;

} // namespace

int volumeLockHookAnswer(FXint dialogAnswer, int defaultAnswer) {
    switch (dialogAnswer) {
    case 1: return 5;
    case 2: return 6;
    case 3: return defaultAnswer;
    case 4: return 4;
    default: return 1;
    }
}

int volumeLockSentenceNumber(const FXWString& drive, FXint variant) {
    const FXint v = variant >= 0 && variant <= 2 ? variant : 0;
    const bool letter = drive.length() > 0 && drive[0] >= u'A' && drive[0] <= u'Y';
    static constexpr int volumes[] = {825, 827, 829};
    return letter ? 830 + v : volumes[v];
}

bool FXQDaApp::setQuestionsAside() {
    GuiScope gui(this);
    const bool shown = progressDialog && progressDialog->shown();
    if (shown) progressDialog->hide();
    // The run's cancel question belongs to the run's own dialog; the plain pending dialog has none.
    // The time the user takes to answer is no time the run worked.
    if (auto* dialog = dynamic_cast<FXQDaPendingDialog*>(pendingDialog)) {
        dialog->closeQuestion();
        dialog->pauseClock();
    }
    return shown;
}

void FXQDaApp::bringProgressBack(bool wasShown) {
    if (auto* dialog = dynamic_cast<FXQDaPendingDialog*>(pendingDialog)) dialog->resumeClock();
    if (!wasShown || !progressDialog) return;
    GuiScope gui(this);
    progressDialog->showPlaced(PLACEMENT_SCREEN);
    runWhileEvents();
}

int FXQDaApp::showEngineMessage(uint32_t diskId, int operation, uint64_t sector) {
    const bool progressShown = setQuestionsAside();
    const int answer = FXQFdiskApp::showEngineMessage(diskId, operation, sector);
    bringProgressBack(progressShown);
    return answer;
}

int FXQDaApp::askVolumeLock(uint32_t volumeId, const char16_t* description) {
    const bool progressShown = setQuestionsAside();
    // The disk layer names the volume itself; the engine is asked only when it does not.
    FXWString drive = description ? FXWString(description) : describePartition(volumeId, false);
    if (drive.length() > 0 && drive[drive.length() - 1] == u':') drive.truncate(drive.length() - 1);
    driveText = drive;
    const bool waited = suspendWaitCursor();
    const FXint variant = lockDialogVariant();
    const FXint answer = runVolumeLockQuestion(getDialogOwner(), volumeLockQuestionOptions(0, variant),
                                               fxqformat(volumeLockSentenceNumber(driveText, variant), {driveText}));
    resumeWaitCursor(waited);
    if (answer != 3 && progressShown) {
        bringProgressBack(true);
    } else {
        bringProgressBack(false); // the run's clock goes on; the progress dialog stays away
        GuiScope gui(this);
        closeProgress();
    }
    // "Go on" is for the volume asked about (the disk layer's 3: this volume goes on unlocked and is
    // not asked about again); only the button that says "every further volume" answers for all.
    return volumeLockHookAnswer(answer, variant == 1 ? VOLUME_GO_ON_THIS : volumeLockDefaultAnswer());
}

FXint FXQDaApp::runVolumeLockQuestion(FXWindow* owner, FXuint options, const FXWString& sentence) {
    const FXWString ownSentence = fxdeepcopy(sentence);
    return runOnGuiThread(this, owner, [&](FXWindow* shownOwner) {
        FXQDaLockDialog dialog(shownOwner ? shownOwner : static_cast<FXWindow*>(getRootWindow()), options,
                               ownSentence);
        dialog.setTarget(this);
        dialog.setSelector(1);
        return FXint(dialog.execute(PLACEMENT_SCREEN));
    });
}

FXint FXQDaApp::lockDialogVariant() {
    return 0;
}

int FXQDaApp::volumeLockDefaultAnswer() {
    return 4;
}
