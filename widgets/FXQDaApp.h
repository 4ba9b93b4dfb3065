// FXQDaApp: the application class that connects the disk-administration engine to the user
// interface. When the application is created it installs the engine's hooks, starts the engine and
// scans the disks under the wait cursor, then tells the user when no disk can be used; destroy
// shuts the engine down.
//
// The engine reports through its hooks on the thread that runs it: the worker thread of a
// scheduled run, or the GUI thread. Progress goes to the run's pending dialog (its setters lock
// for themselves) or, outside a run, to a small progress dialog; coded messages are kept as the
// run's result; the user operations the journal names (the queued wipes) are carried out; I/O
// errors and volumes that cannot be locked are put to the user. Every other reach into the toolkit
// from a worker holds the GUI lock, and events are processed from a worker only under it.
#pragma once

#include "widgets/FXQDaLockDialog.h"
#include "widgets/FXQFdiskApp.h"

#include "disks/engine/hooks.h"
#include "wipe/wipe_hooks.h"
#include "wipe/wipe_run_report.h"

#include <string>

class FXQPendingDialog;
class FXQSimpleProgressDialog;

// The catalogue number of the text for an engine operation code; 0 for code 0 (an empty text) and
// -1 for codes without one of their own.
int operationCodeTextNumber(int code);
// The catalogue number of the text for a computer's status; 0 for status 0 (an empty text).
int computerStatusTextNumber(uint64_t status);

// Result codes of a scheduled run beside the engine's message codes: the user cancelled and the
// engine reported nothing; the run ended without a message but sectors were skipped or left
// unverified; the run failed without a message (a lock the user gave up, a step the engine
// refused).
constexpr int RUN_CODE_CANCELLED = 34;
constexpr int RUN_CODE_INCOMPLETE = 35;
constexpr int RUN_CODE_FAILED = 36;

// The options of the question: the base set, the release button with bit 0 of the flags, one of
// the go-on buttons by variant (1 or 2; 0 none).
FXuint volumeLockQuestionOptions(FXuint flags, FXint variant);
// The disk layer's answer for the question's answer: 1 retry (5), 2 release and retry (6), 3 the
// go-on answer given (the caller picks it by which go-on button was offered), 4 itself; anything
// else (give up, closed) 1.
int volumeLockHookAnswer(FXint dialogAnswer, int defaultAnswer);
// The catalogue number of the question's sentence about the drive: a drive letter A to Y reads
// "drive", anything else "volume"; the variant picks one of three.
int volumeLockSentenceNumber(const FXWString& drive, FXint variant);

class FXQDaApp : public FXQFdiskApp {
    FXDECLARE(FXQDaApp)
public:
    explicit FXQDaApp(const FXWString& name = FXWString(), const FXWString& vendor = FXWString(),
                      const char* unused = nullptr);
    // Closes the progress dialog if one is open.
    ~FXQDaApp() override;

    // The windows and hooks (FXQuorvelApp::create), then the engine's start and the disk scan.
    void create() override;
    // The windows and hooks go, then the engine is shut down.
    void destroy() override;

    void installHooks() override;
    void removeHooks() override;
    // The seven engine hooks alone (the disk layer's stay): a window that runs engine work of its
    // own, such as the sector editor, takes them away so that its work does not reach the run's
    // progress handling, and puts them back afterwards.
    void installEngineHooks();
    void removeEngineHooks();

    // ------------------------------------------------------------ questions (any engine thread)
    // The I/O error question with the progress dialog hidden and the run's cancel question closed.
    int showEngineMessage(uint32_t diskId, int operation, uint64_t sector) override;
    // Asks what to do about a volume that cannot be locked; answers the disk layer's code.
    int askVolumeLock(uint32_t volumeId, const char16_t* description) override;
    // Which go-on button the lock question offers: 0 none, 1 "go on", 2 "go on for all".
    virtual FXint lockDialogVariant();
    // What the "go on for every further volume" answer means to the disk layer: 4, force this and
    // every further volume. The plain "go on" button answers for the volume asked about only.
    virtual int volumeLockDefaultAnswer();

    // ------------------------------------------------------------ progress (any engine thread)
    // A long disk-layer step (catalogue text 828) and the start of an engine step (text 14): the
    // pending dialog's step bar during a run, else the progress dialog while position < total,
    // which closes at the total.
    void processEngineEvents(uint32_t partitionId, uint64_t position, uint64_t total) override;
    virtual void operationStarted(uint32_t partitionId, uint8_t flag, uint64_t step, uint64_t steps);
    // The end of an engine step (its DA code; DA_COMMIT_FINISHED for the whole run): the run's
    // schedule moves on.
    virtual void operationFinished(uint32_t code);
    // A coded message of the engine: the progress dialog closes; kind, code and text are kept.
    virtual void setOperationInfo(uint32_t partitionId, uint8_t kind, uint8_t code, const char* text);
    // Progress inside the current step of a run: the bars, and the phase line naming the pass.
    virtual void operationProgress(uint64_t position, uint64_t total);
    // A wipe of the run begins a pass (write passes and checks counted apart): the phase line
    // names it from now until the step ends.
    virtual void operationPass(int number, int count, bool verify);
    // The phase line for the pass under way; empty outside a wipe's pass.
    FXWString passPhaseText() const;

    // ------------------------------------------------------------ user operations (engine thread)
    // Carries out the registered operation the journal record names; false when there is none.
    virtual bool executeUserOperation(uint64_t serial, uint64_t currentValue, uint64_t* id);
    // Deletes the operation whose handle a freed record held.
    virtual void deleteUserOperation(uint64_t handle);
    // Stores the operation's amount of work; leaves `work` alone when there is no such operation.
    virtual void userOperationAmount(uint64_t serial, uint64_t* currentValue, uint64_t* newValue, uint64_t* id,
                                     uint64_t* work);

    // ------------------------------------------------------------ texts
    virtual FXWString textForOperationCode(int code, const char* text);
    virtual FXWString textForComputerStatus(uint64_t status);
    // The partition's drive letter ("C", or "C:" with the colon flag); empty without one.
    virtual FXWString describePartition(uint32_t partitionId, bool colon);

    // ------------------------------------------------------------ scheduled run (GUI thread)
    // Carries the engine's journal out on a worker thread (started with every signal blocked) while
    // the pending dialog shows the schedule, and answers the run's result code: 0 when everything
    // was done, the code of the last coded message, RUN_CODE_CANCELLED, RUN_CODE_INCOMPLETE or
    // RUN_CODE_FAILED. The flag picks the dialog's first text (1033 instead of 1032).
    virtual int runScheduledOperations(bool flag = false);
    // What the last run did, with its counts (the honest account behind the code).
    const run_summary& lastRunSummary() const { return runSummary_; }
    // How far the last run came: the step under way when it ended (1-based; 0 when none had begun),
    // of how many, and the share of the run's work done, in percent, as the overall bar showed it.
    struct run_reach {
        uint64_t step = 0, steps = 0;
        FXuint percent = 0;
    };
    const run_reach& lastRunReach() const { return runReach_; }
    // Tells the user how the last run ended unless everything was done: failure, cancel and "done,
    // but sectors skipped or unverified" each in words of their own. Answers whether the run was a
    // plain success (nothing shown).
    virtual bool showRunOutcome(FXWindow* owner);
    // The text showRunOutcome shows for a summary; empty for a plain success.
    FXWString runOutcomeText(const run_summary& summary);
    // A new, unshown pending dialog for a run (the caller owns it); null runs nothing.
    virtual FXQPendingDialog* createPendingDialog();
    // The engine's commit; called on the worker thread.
    virtual void commitOperations();
    // On the worker, from the engine's hooks: a cancel the user confirmed while the run was still
    // starting (the commit's start clears the flag, so that an earlier run's cancel does not carry
    // into this one) is this run's, and goes to the engine again.
    void carryRunCancel();
    // Brings the pending dialog up to date with the engine's cancel state: once a stop is
    // confirmed, the dialog says the wipes are stopping, its bars stay where the work is and its
    // cancel button is off until the run ends.
    virtual void refreshPendingDialog();
    // The expected length of the current step in ms; 0: the bars move by progress only.
    virtual FXuint expectedStepMillis();
    // Whether a file-system kind may be offered (every one here).
    virtual bool isFsKindAllowed(int kind);

    // ------------------------------------------------------------ scan
    // Flags handed to da_init; bit 0x200 starts the engine without scanning.
    virtual uint32_t engineInitFlags();
    // Starts the engine and, unless the flags say otherwise, scans the disks under the wait cursor
    // and checks what it found.
    virtual void scanDisks();
    // Whether a usable disk was found; otherwise closes the computer and tells the user why.
    virtual bool checkAfterScan();
    // Selects the local computer, opening it when none is current; whether a usable disk is there.
    bool openLocalComputer();
    // The owner of the application's dialogs: the key window when shown, else the pending dialog
    // when shown; null means the root window.
    FXWindow* getDialogOwner();

    uint8_t lastMessageKind() const { return lastMessageKind_; }
    int lastResultCode() const { return resultCode_; }
    const std::string& lastMessageText() const { return lastMessageText_; }
    // The drive named in the last volume lock question.
    const FXWString& lastLockedDrive() const { return driveText; }
    FXQPendingDialog* getPendingDialog() const { return pendingDialog; }
    FXQSimpleProgressDialog* getProgressDialog() const { return progressDialog; }

    // The widget-dump command (id 1) does nothing here; the lock question's commands end here too.
    long onCmdIgnore(FXObject* sender, FXSelector sel, void* data);

protected:
    // Runs the volume lock dialog with the options and the sentence that names the volume, on the
    // GUI thread (any thread may call it); its answer 0-3.
    virtual FXint runVolumeLockQuestion(FXWindow* owner, FXuint options, const FXWString& sentence);

private:
    // Whether the user confirmed a stop of the run (the engine's flag, or the dialog's mark while the
    // run was starting and the flag not yet carried over).
    bool stopConfirmed() const;
    // The shared steps of processEngineEvents and operationStarted.
    void reportStep(int pattern, uint32_t partitionId, uint64_t position, uint64_t total);
    void showProgress(const FXWString& text, FXuint percent);
    void closeProgress();
    // Hides the progress dialog (answers whether it was shown) and closes the run's cancel question.
    bool setQuestionsAside();
    void bringProgressBack(bool wasShown);

    FXQPendingDialog* pendingDialog = nullptr;
    FXQSimpleProgressDialog* progressDialog = nullptr;
    FXWString driveText;
    uint8_t lastMessageKind_ = 0;
    int resultCode_ = 0;
    std::string lastMessageText_;
    run_summary runSummary_;
    run_reach runReach_;
    // 1 while no worker runs the engine: only then may progress reports process events. Guarded by
    // the GUI lock: the worker sets it under the lock at its end, and the GUI thread, which holds
    // the lock except while it waits for input, reads it in its loop; 0 is written before the
    // worker starts and 1 again only after the join.
    FXuint done = 1;
    da_operation_start_hook_fn prevStartHook = nullptr;
    da_operation_end_hook_fn prevEndHook = nullptr;
    da_message_hook_fn prevMessageHook = nullptr;
    da_progress_hook_fn prevProgressHook = nullptr;
    da_run_user_operation_hook_fn prevRunHook = nullptr;
    da_delete_user_operation_hook_fn prevDeleteHook = nullptr;
    da_user_operation_work_hook_fn prevWorkHook = nullptr;
    wipe_pass_hook_fn prevPassHook = nullptr;
    // The pass under way (0 passes: none). Written and read on the thread that runs the engine.
    int passNumber = 0, passCount = 0;
    bool passVerify = false;
    bool engineStarted = false;
};
