// FXQDaPendingDialog: the pending dialog of a scheduled run of the engine. Its cancel button asks
// first: only "yes" to the question sets the engine's cancel flag (the running step stops at its
// next check), brings the dialog up to date and marks the run cancelled. "No", Escape or the
// question's close box leave the run alone.
//
// The clock: when the application knows how long a step should take, the step bar and the overall
// bar move by elapsed time, once a second, until the step ends. Pausing the clock (while the user
// answers a question about the run) leaves the pause out of both the bars and the time-left
// estimate.
//
// GUI thread, except startClock, pauseClock, resumeClock, stopClock and closeQuestion, which a worker may
// call: they take the GUI lock themselves (closeQuestion expects the caller to hold it).
#pragma once

#include "widgets/FXQPendingDialog.h"
#include "toolkit/FXTimerQueue.h"

class FXQMessageBox;

class FXQDaPendingDialog : public FXQPendingDialog {
    FXDECLARE(FXQDaPendingDialog)
public:
    enum { ID_QUESTION_ANSWER = 69, ID_CLOCK_TICK = 70, ID_START_CLOCK = 71 };

    FXQDaPendingDialog(FXWindow* owner, const FXWString& caption, FXuint opts = 0x220000, FXint x = 0, FXint y = 0,
                       FXint w = 0, FXint h = 0, FXint pl = 10, FXint pr = 10, FXint pt = 10, FXint pb = 10,
                       FXint hs = 4, FXint vs = 4);
    // Removes the clock's timer and the question, if any.
    ~FXQDaPendingDialog() override;

    // The engine's cancel, the application's refresh, then the dialog's own cancelled mark.
    void cancel() override;

    // Hides the open cancel question and ends its modal session (the run is about to ask the user
    // something else, or it has ended); what was typed for it goes nowhere (see
    // toolkit/FXTypedInput.h). The caller holds the GUI lock.
    void closeQuestion();
    // Whether closeQuestion closed a question since the last call.
    FXbool takeQuestionWithdrawn();
    // The clock starts now, from the overall bar's current position.
    void startClock();
    void pauseClock();
    void resumeClock();
    // The clock stops for good: the bars no longer move by time (the run is being stopped).
    void stopClock();

    // The open cancel question (null when none) and the clock's state, for the tests.
    FXQMessageBox* getQuestion() const { return question; }
    bool clockRunning() const { return bool(timer); }
    bool clockPaused() const { return pauseStart != 0; }

    // The cancel button (and Escape): the question, once; nothing while the button is disabled.
    long onCmdCancel(FXObject* sender, FXSelector sel, void* data);
    long onCmdQuestionAnswer(FXObject* sender, FXSelector sel, void* data);
    long onCmdStartClock(FXObject* sender, FXSelector sel, void* data);
    long onClockTick(FXObject* sender, FXSelector sel, void* data);

protected:
    FXQDaPendingDialog() = default;
    // Milliseconds on a clock that never goes back (wrapping at 32 bits; only differences count).
    virtual FXuint clockMillis() const;
    // The current schedule step's share of the overall bar, in the bar's units.
    virtual FXuint currentStepBarWork() const;

private:
    // Hides the question and ends its session; FALSE when none was shown.
    FXbool hideQuestion();
    FXQMessageBox* question = nullptr;
    FXbool questionWithdrawn = FALSE;
    FXuint clockStart = 0;
    FXuint pauseStart = 0; // 0 while the clock runs
    FXuint overallBase = 0;
    FXTimer timer = nullptr;
    // The catalogue text the question was made with: whether the run had written anything when it
    // was asked.
    int questionWording = 0;
};
