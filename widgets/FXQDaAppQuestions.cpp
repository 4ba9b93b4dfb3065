// FXQDaApp's questions to the user from the engine's thread: the I/O error question and the volume
// lock question, each with the progress dialog put aside while it is open.
#include "widgets/FXQDaApp.h"

#include "widgets/FXQMessageBox.h"
#include "widgets/FXQProgressDialog.h"
#include "widgets/fxqtext.h"

#include "toolkit/FXRootWindow.h"

FXuint volumeLockQuestionOptions(FXuint flags, FXint variant) {
    FXuint options = 0x00220000 | LOCK_ASK_REPEAT | LOCK_ASK_GIVE_UP;
    if (flags & 1) options |= LOCK_ASK_RELEASE;
    if (variant == 1) options |= LOCK_ASK_GO_ON;
    if (variant == 2) options |= LOCK_ASK_GO_ON_ALL;
    return options;
}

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
    // The run's cancel question belongs to the run's own dialog; the plain pending dialog has none.
    const bool shown = progressDialog && progressDialog->shown();
    if (shown) progressDialog->hide();
    return shown;
}

void FXQDaApp::bringProgressBack(bool wasShown) {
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
        GuiScope gui(this);
        closeProgress();
    }
    return volumeLockHookAnswer(answer, volumeLockDefaultAnswer());
}

FXint FXQDaApp::runVolumeLockQuestion(FXWindow* owner, FXuint options, const FXWString& sentence) {
    // STAND-IN: the volume lock dialog (its own window with pictured buttons) replaces this box.
    // Each selected button carries its own caption; the order is the dialog's.
    struct Choice {
        FXuint option;
        int caption;
        FXint answer;
    };
    static constexpr Choice choices[] = {
        {LOCK_ASK_REPEAT, 821, 1}, {LOCK_ASK_RELEASE, 818, 2}, {LOCK_ASK_GO_ON, 820, 3},
        {LOCK_ASK_GO_ON_ALL, 819, 3}, {LOCK_ASK_GIVE_UP, 817, 0},
    };
    static constexpr FXuint labelBits[] = {MBOX_LABEL_0, MBOX_LABEL_1, MBOX_LABEL_2, MBOX_LABEL_3};
    FXWString labels;
    FXuint buttons = 0;
    FXint answers[4] = {0, 0, 0, 0};
    int used = 0;
    for (const Choice& c : choices) {
        if (!(options & c.option) || used == 4) continue;
        if (used) labels += FXWString(u"\t");
        labels += fxqtext(c.caption);
        buttons |= labelBits[used];
        answers[used++] = c.answer;
    }
    FXWString text = fxqtext(822);
    if (sentence.length()) text += FXWString(u"\n\n") + sentence;
    FXWindow* shownOwner = owner;
    if (!shownOwner) {
        GuiScope gui(this);
        shownOwner = getRootWindow();
    }
    // Without any button the box offers only its own way out, which gives up.
    if (!buttons) buttons = MBOX_CANCEL;
    const FXuint pressed = FXQMessageBox::showFromAnyThread(shownOwner, MBOX_WARNING, text, fxqtext(824), buttons, labels);
    for (int i = 0; i < used; ++i)
        if (pressed == labelBits[i]) return answers[i];
    return 0;
}

FXint FXQDaApp::lockDialogVariant() {
    return 0;
}

int FXQDaApp::volumeLockDefaultAnswer() {
    return 4;
}
