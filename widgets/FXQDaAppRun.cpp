// FXQDaApp's scheduled run: the engine's journal is carried out on a worker thread while the GUI
// thread shows the pending dialog and keeps the interface alive; afterwards the run is told as it
// went, never better.
#include "widgets/FXQDaApp.h"

#include "disks/computer.h"
#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "disks/write_hold.h"
#include "widgets/FXQDaPendingDialog.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQPendingDialog.h"
#include "widgets/fxqtext.h"
#include "wipe/wipe_run_words.h"

#include "toolkit/FXRootWindow.h"
#include "toolkit/FXTypedInput.h"

#include <algorithm>
#include <csignal>
#include <thread>

namespace {

// The pending dialog builds its cancel button with this option.
constexpr FXuint PENDING_CANCEL = 0x00100000;

icu::Formattable count(uint64_t n) {
    return icu::Formattable(int64_t(n));
}

} // namespace

FXQPendingDialog* FXQDaApp::createPendingDialog() {
    return new FXQPendingDialog(getRootWindow(), fxqtext(1391), 0x00220000, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4);
}

void FXQDaApp::commitOperations() {
    da_commit();
}

void FXQDaApp::carryRunCancel() {
    // The dialog lives from before the worker starts until after it is joined.
    if (pendingDialog && pendingDialog->isCancelled() && !da_query(DA_CANCEL)) da_execute(DA_CANCEL, 1);
}

int FXQDaApp::runScheduledOperations(bool flag) {
    resultCode_ = 0;
    lastMessageKind_ = 0;
    lastMessageText_.clear();
    wipe_run_records().clear();
    // The disks' records start afresh before the run's dialog can ask its stop question: what an
    // earlier run wrote is no write of this one. (The commit starts them again as it begins; nothing
    // is written in between.)
    beginIoRunOnAllDisks();
    if (!pendingDialog) {
        pendingDialog = createPendingDialog();
        if (!pendingDialog) {
            done = 1;
            runSummary_ = run_summary{};
            return 0;
        }
        pendingDialog->create();
        pendingDialog->setOperationText(fxqtext(flag ? 1033 : 1032));
        pendingDialog->showPlaced(PLACEMENT_SCREEN);
        beginModalSession(pendingDialog);
        if (!(pendingDialog->getOptions() & PENDING_CANCEL)) beginWaitCursor();
    }
    done = 1;
    pendingDialog->resetTiming();
    if (auto* dialog = dynamic_cast<FXQDaPendingDialog*>(pendingDialog)) dialog->takeQuestionWithdrawn();
    buildScheduleText(0, false);
    done = 0;
    // The worker inherits the mask in force when it is created: every signal stays with this thread.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    std::thread worker([this] {
        commitOperations();
        // done is polled by the GUI thread's loop: set under the GUI lock, whose release wakes it.
        lockGui();
        done = 1;
        unlockGui();
    });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    while (!done) {
        runUntil(done);
        // Something ended the dialog's modal session before the worker did: the loop must go on
        // (a question from the worker waits for it), so the session starts again.
        if (!done && !isModalRunning(pendingDialog)) {
            endModalSession(pendingDialog);
            beginModalSession(pendingDialog);
        }
    }
    worker.join();
    // What is written after the run is no part of it: a stop answered in it holds nothing more.
    allow_disk_writes();
    // A cancel question still open when the run ended has nothing left to stop. Once one closed
    // unanswered during the run, what is typed and not read yet goes nowhere either, up to what
    // shows next: the run's dialog may have ended before its loop read the keys meant for it.
    if (auto* dialog = dynamic_cast<FXQDaPendingDialog*>(pendingDialog)) {
        dialog->closeQuestion();
        if (dialog->takeQuestionWithdrawn()) fxdiscardtypedinput(this);
    }
    runReach_ = run_reach{};
    runReach_.step = scheduleDisplayState().current;
    runReach_.steps = scheduleSteps().size();
    if (const FXuint total = pendingDialog->getOverallTotal())
        runReach_.percent =
            FXuint(uint64_t(std::min(pendingDialog->getOverallProgress(), total)) * 100 / total);
    clearScheduleSteps();
    const bool withCancel = (pendingDialog->getOptions() & PENDING_CANCEL) != 0;
    if (!withCancel) endWaitCursor();
    // The result is what the worker did, not whether the user pressed stop: a stop confirmed once
    // the last step had ended leaves a finished run, and the summary says so.
    runSummary_ = summarize_run();
    // A run that ended without a message is not "all went well" when the summary says otherwise.
    if (resultCode_ == 0) {
        switch (runSummary_.result) {
        case run_result::cancelled: resultCode_ = RUN_CODE_CANCELLED; break;
        case run_result::failure: resultCode_ = RUN_CODE_FAILED; break;
        case run_result::incomplete: resultCode_ = RUN_CODE_INCOMPLETE; break;
        case run_result::success: break;
        }
    }
    endModalSession(pendingDialog);
    pendingDialog->destroy();
    delete pendingDialog;
    pendingDialog = nullptr;
    return resultCode_;
}

FXWString FXQDaApp::runOutcomeText(const run_summary& summary) {
    FXWString reason;
    if (summary.result == run_result::failure) {
        const int code = summary.message_code ? summary.message_code : resultCode_;
        const char* said = summary.message.empty() ? nullptr : summary.message.c_str();
        reason = code ? textForOperationCode(code, said) : FXWString();
        if (reason.isEmpty() && summary.last_error) reason = fxqformat(425, {count(summary.last_error)});
    }
    return runOutcomeWords(summary, {runReach_.step, runReach_.steps, runReach_.percent}, reason);
}

bool FXQDaApp::showRunOutcome(FXWindow* owner) {
    const FXWString text = runOutcomeText(runSummary_);
    if (text.isEmpty()) return true;
    const FXuint kind = runSummary_.result == run_result::cancelled ? MBOX_WARNING : MBOX_ERROR;
    FXQMessageBox::showFromAnyThread(owner ? owner : static_cast<FXWindow*>(getRootWindow()), kind, text, fxqtext(458));
    return false;
}
