// FXQDaApp's progress: the engine's reports go to the run's pending dialog while a run shows one,
// otherwise to a small progress dialog that lives from the first report below the total to the
// report that reaches it (or a coded message).
#include "widgets/FXQDaApp.h"

#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "widgets/FXQDaPendingDialog.h"
#include "widgets/FXQProgressDialog.h"
#include "widgets/fxqtext.h"

#include "toolkit/FXRootWindow.h"

namespace {

// The phase line during a wipe's pass ({0} its number among the passes of its kind, {1} how many
// there are): write passes and checks are counted apart.
constexpr int WRITE_PASS_TEXT = 1845, CHECK_PASS_TEXT = 1846;

// The end code of the engine's step that applies the partition layout: the bars wait for the next
// report without a notice.
constexpr uint32_t APPLY_STEP_END = 79;

// The pending dialog's bars count in 32 bits; sector counts may not fit, so both numbers lose the
// same low bits until the total does.
void toBar(uint64_t position, uint64_t total, FXuint& barPosition, FXuint& barTotal) {
    while (total > 0xFFFFFFFFull) {
        position >>= 1;
        total >>= 1;
    }
    barPosition = FXuint(position > total ? total : position);
    barTotal = FXuint(total);
}

// The share position / total in percent; a product that 64 bits cannot hold is computed wider.
FXuint percentOf(uint64_t position, uint64_t total) {
    if (total == 0) return 0;
    return FXuint(static_cast<unsigned __int128>(position) * 100 / total);
}

} // namespace

void FXQDaApp::processEngineEvents(uint32_t partitionId, uint64_t position, uint64_t total) {
    reportStep(828, partitionId, position, total);
}

void FXQDaApp::operationStarted(uint32_t partitionId, uint8_t, uint64_t step, uint64_t steps) {
    carryRunCancel();
    passCount = 0;
    reportStep(14, partitionId, step, steps);
}

void FXQDaApp::reportStep(int pattern, uint32_t partitionId, uint64_t position, uint64_t total) {
    if (da_query(DA_CANCEL)) return;
    const FXWString text = fxqformat(pattern, {describePartition(partitionId, true)});
    // The worker asks whether the dialog is shown under the GUI lock: the GUI thread changes the
    // window's flags while it lays the dialog out.
    GuiScope gui(this);
    if (pendingDialog && pendingDialog->shown()) {
        FXuint barPosition = 0, barTotal = 0;
        toBar(position, total, barPosition, barTotal);
        pendingDialog->setPhaseText(text);
        pendingDialog->setTotal(barTotal);
        pendingDialog->setProgress(barPosition);
        if (done) processPendingEvents();
        return;
    }
    if (position < total) {
        showProgress(text, percentOf(position, total));
    } else if (progressDialog) {
        progressDialog->setProgress(100);
        runWhileEvents();
        closeProgress();
    }
}

void FXQDaApp::showProgress(const FXWString& text, FXuint percent) {
    if (!progressDialog) {
        FXWindow* owner = getDialogOwner();
        progressDialog = new FXQSimpleProgressDialog(owner ? owner : static_cast<FXWindow*>(getRootWindow()),
                                                     fxqtext(161), 0x00220000, 0, 0, 250);
        progressDialog->create();
        // Input goes to the progress dialog only, as long as it is up.
        beginModalSession(progressDialog);
    }
    progressDialog->setText(text);
    progressDialog->setProgress(FXint(percent));
    progressDialog->showPlaced(PLACEMENT_SCREEN);
    runWhileEvents();
}

void FXQDaApp::closeProgress() {
    if (!progressDialog) return;
    progressDialog->hide();
    endModalSession(progressDialog);
    progressDialog->destroy();
    delete progressDialog;
    progressDialog = nullptr;
}

void FXQDaApp::operationFinished(uint32_t code) {
    passCount = 0;
    if (!pendingDialog) return;
    carryRunCancel();
    FXQPendingDialog* dialog = pendingDialog;
    if (code == DA_COMMIT_FINISHED) {
        // The run is ending: nothing is left to stop, so a stop question still open goes, and the
        // cancel button is off.
        {
            GuiScope gui(this);
            if (auto* daDialog = dynamic_cast<FXQDaPendingDialog*>(dialog)) daDialog->closeQuestion();
        }
        dialog->setCancelEnabled(FALSE);
        dialog->endTiming();
        if (da_run_stopped()) {
            // A stopped run is not done: it says it stops, and its bars stay where the wipe stopped.
            dialog->setOperationText(fxqtext(1488));
            return;
        }
        // Finished, whether or not a stop was confirmed after its last step ended.
        dialog->showProgressBar();
        dialog->setTotal(1);
        dialog->setProgress(0);
        const uint64_t work = scheduleDisplayState().total_work;
        FXuint barWork = 0, barTotal = 0;
        toBar(work, work, barWork, barTotal);
        dialog->setOperationText(fxqtext(1039));
        dialog->setOverallTotal(barTotal);
        dialog->setOverallProgress(barWork);
        return;
    }
    nextScheduleStep();
    // Once a stop is confirmed the dialog keeps saying so, with its bars where the work stopped.
    if (stopConfirmed()) return;
    const schedule_display_state& state = scheduleDisplayState();
    const std::vector<schedule_text_step>& steps = scheduleSteps();
    FXWString stepText;
    if (state.current >= 1 && state.current <= steps.size()) stepText = steps[state.current - 1].text;
    FXuint barDone = 0, barTotal = 0;
    toBar(state.work_done, state.total_work, barDone, barTotal);
    dialog->setOperationText(stepText);
    dialog->setOverallTotal(barTotal);
    dialog->setOverallProgress(barDone);
    if (code == APPLY_STEP_END)
        refreshPendingDialog();
    else
        dialog->showFirstNotice();
}

void FXQDaApp::operationProgress(uint64_t position, uint64_t total) {
    if (!pendingDialog || total == 0) return;
    carryRunCancel();
    const schedule_display_state& state = scheduleDisplayState();
    const std::vector<schedule_text_step>& steps = scheduleSteps();
    const uint64_t stepWork = state.current >= 1 && state.current <= steps.size() ? steps[state.current - 1].work : 0;
    const uint64_t overall =
        state.work_done + uint64_t(static_cast<unsigned __int128>(position > total ? total : position) * stepWork / total);
    FXuint barPosition = 0, barTotal = 0, overallPosition = 0, overallTotal = 0;
    toBar(position, total, barPosition, barTotal);
    toBar(overall, state.total_work, overallPosition, overallTotal);
    // Under one hold of the GUI lock: the phase line never shows the bar's plain text between the
    // two calls.
    GuiScope gui(this);
    pendingDialog->showProgressBar();
    if (passCount > 0) pendingDialog->setPhaseText(passPhaseText());
    pendingDialog->setTotal(barTotal);
    pendingDialog->setProgress(barPosition);
    pendingDialog->setOverallProgress(overallPosition);
}

void FXQDaApp::operationPass(int number, int count, bool verify) {
    passNumber = number;
    passCount = count;
    passVerify = verify;
    GuiScope gui(this);
    if (pendingDialog && pendingDialog->shown() && count > 0) pendingDialog->setPhaseText(passPhaseText());
}

FXWString FXQDaApp::passPhaseText() const {
    if (passCount <= 0) return FXWString();
    return fxqformat(passVerify ? CHECK_PASS_TEXT : WRITE_PASS_TEXT,
                     {icu::Formattable(int32_t(passNumber)), icu::Formattable(int32_t(passCount))});
}

bool FXQDaApp::stopConfirmed() const {
    return da_query(DA_CANCEL) || (pendingDialog && pendingDialog->isCancelled());
}

void FXQDaApp::refreshPendingDialog() {
    // Also the worker's, when a step ends: the shown flag is read under the GUI lock.
    GuiScope gui(this);
    if (!pendingDialog || !pendingDialog->shown()) return;
    pendingDialog->showProgressBar();
    if (stopConfirmed()) {
        // From the confirmed stop to the run's end: the words say so at once, the bars stay where
        // the work is (the progress reports still move them while the running step winds down),
        // and there is nothing left to cancel.
        pendingDialog->setOperationText(fxqtext(1488));
        if (auto* dialog = dynamic_cast<FXQDaPendingDialog*>(pendingDialog)) dialog->stopClock();
        pendingDialog->setCancelEnabled(FALSE);
        return;
    }
    if (const FXuint millis = expectedStepMillis()) {
        // A step whose length is known moves the bars by time.
        pendingDialog->setTotal(millis);
        pendingDialog->setProgress(0);
        if (auto* dialog = dynamic_cast<FXQDaPendingDialog*>(pendingDialog)) dialog->startClock();
    }
    pendingDialog->setCancelEnabled(FALSE);
}

FXuint FXQDaApp::expectedStepMillis() {
    return 0;
}
