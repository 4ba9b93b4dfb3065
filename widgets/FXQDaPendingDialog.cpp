#include "widgets/FXQDaPendingDialog.h"

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "disks/write_hold.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/FXTypedInput.h"
#include "toolkit/fxplacement.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqtext.h"

#include <chrono>

FXDEFMAP(FXQDaPendingDialog) FXQDaPendingDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, FXQDaPendingDialog::onCmdCancel),
    FXMAPFUNC(SEL_COMMAND, FXQDaPendingDialog::ID_QUESTION_ANSWER, FXQDaPendingDialog::onCmdQuestionAnswer),
    FXMAPFUNC(SEL_COMMAND, FXQDaPendingDialog::ID_START_CLOCK, FXQDaPendingDialog::onCmdStartClock),
    FXMAPFUNC(SEL_TIMEOUT, FXQDaPendingDialog::ID_CLOCK_TICK, FXQDaPendingDialog::onClockTick),
};
FXIMPLEMENT(FXQDaPendingDialog, FXQPendingDialog, FXQDaPendingDialogMap, ARRAYNUMBER(FXQDaPendingDialogMap))

namespace {

constexpr FXint TICK_MILLIS = 1000;

// The application's GUI lock for the length of a scope; nothing on the GUI thread.
class GuiLock {
public:
    explicit GuiLock(FXApp* app) : app_(dynamic_cast<FXQuorvelApp*>(app)) {
        if (app_) app_->lockGui();
    }
    ~GuiLock() {
        if (app_) app_->unlockGui();
    }
    GuiLock(const GuiLock&) = delete;
    GuiLock& operator=(const GuiLock&) = delete;

private:
    FXQuorvelApp* app_;
};

// The stop question, as it is before anything of the run reached a disk and after.
constexpr int TEXT_STOP_PARTLY_WRITTEN = 155;
constexpr int TEXT_STOP_NOTHING_WRITTEN = 1892;

// Whether the run may have changed any disk, as the disks' records have it: a write the device took
// or one still on its way. Asked once writes are held, so that no write is under way that the
// answer leaves out.
bool runMayHaveWritten() {
    for (stddisk* disk = nextDisk(nullptr); disk; disk = nextDisk(disk))
        if (disk->writeRecord().touched()) return true;
    return false;
}

} // namespace

FXQDaPendingDialog::FXQDaPendingDialog(FXWindow* owner, const FXWString& caption, FXuint opts, FXint x, FXint y,
                                       FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXQPendingDialog(owner, caption, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

FXQDaPendingDialog::~FXQDaPendingDialog() {
    if (timer) getApp()->removeTimeout(timer);
    timer = nullptr;
    if (question) {
        closeQuestion();
        question->destroy();
        delete question;
        question = nullptr;
    }
}

void FXQDaPendingDialog::cancel() {
    // Only the engine's atomic flag is touched: the worker polls it between blocks.
    da_execute(DA_CANCEL, 1);
    if (auto* app = dynamic_cast<FXQDaApp*>(getApp())) app->refreshPendingDialog();
    FXQPendingDialog::cancel();
}

long FXQDaPendingDialog::onCmdCancel(FXObject*, FXSelector, void*) {
    FXButton* button = getCancelButton();
    if (!button || !button->isEnabled()) return 0;
    if (question && question->shown()) return 0;
    // The run waits before its next write while the question is open, so that what it says stays
    // true as long as it is shown. It says what the disks' records hold at this moment, the writes
    // already on their way counted: a question put aside and asked again after the run wrote its
    // first sector is made anew.
    hold_disk_writes();
    const int wording = runMayHaveWritten() ? TEXT_STOP_PARTLY_WRITTEN : TEXT_STOP_NOTHING_WRITTEN;
    if (question && wording != questionWording) {
        question->destroy();
        delete question;
        question = nullptr;
    }
    if (!question) {
        // No is the default: a stray Return, or two (one on the cancel button, one here), keeps
        // the run going; only a deliberate Yes stops it.
        questionWording = wording;
        question = createMessageBox(this, MBOX_QUESTION, fxqtext(wording), fxqtext(156),
                                    MBOX_YES | MBOX_NO | mboxDefault(1));
        question->create();
        question->setTarget(this);
        question->setSelector(ID_QUESTION_ANSWER);
    }
    question->showPlaced(PLACEMENT_OWNER);
    getApp()->beginModalSession(question);
    // No has the keys too, shown as the focus: Space answers it as Return does, before any key
    // moved the focus.
    question->focusDefaultButton();
    return 0;
}

long FXQDaPendingDialog::onCmdQuestionAnswer(FXObject*, FXSelector, void* data) {
    const FXuint answer = FXuint(reinterpret_cast<uintptr_t>(data));
    // A stop is in place before the held run goes on: it meets the stop at once. Where the question
    // said nothing was written, nothing is: the held write and any later one are turned down.
    if (answer == MBOX_YES) {
        cancel();
        if (questionWording == TEXT_STOP_NOTHING_WRITTEN) refuse_disk_writes();
    }
    if (question) {
        hideQuestion();
        question->destroy();
        delete question;
        question = nullptr;
    }
    setFocus();
    return 1;
}

void FXQDaPendingDialog::closeQuestion() {
    if (!hideQuestion()) return;
    // Closed without an answer: the keys the user typed for it would act on whatever shows next.
    questionWithdrawn = TRUE;
    fxdiscardtypedinput(getApp());
}

FXbool FXQDaPendingDialog::takeQuestionWithdrawn() {
    const FXbool withdrawn = questionWithdrawn;
    questionWithdrawn = FALSE;
    return withdrawn;
}

FXbool FXQDaPendingDialog::hideQuestion() {
    if (!question || !question->shown()) return FALSE;
    // The question's session is the innermost one while it is shown: nothing else is asked on top
    // of it without closing it first.
    getApp()->endModalSession(question);
    question->hide();
    // Closed, answered or put aside: the run goes on (or meets the stop it was given).
    release_disk_writes();
    return TRUE;
}

FXuint FXQDaPendingDialog::clockMillis() const {
    using namespace std::chrono;
    return FXuint(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

FXuint FXQDaPendingDialog::currentStepBarWork() const {
    const schedule_display_state& state = scheduleDisplayState();
    const std::vector<schedule_text_step>& steps = scheduleSteps();
    if (state.current < 1 || state.current > steps.size() || state.total_work == 0) return 0;
    // The overall bar holds the schedule's work scaled down to 32 bits: the step's share likewise.
    const unsigned __int128 share =
        static_cast<unsigned __int128>(steps[state.current - 1].work) * getOverallTotal() / state.total_work;
    return FXuint(share);
}

void FXQDaPendingDialog::startClock() {
    handle(this, FXSEL(SEL_COMMAND, ID_START_CLOCK), nullptr);
}

long FXQDaPendingDialog::onCmdStartClock(FXObject*, FXSelector, void*) {
    GuiLock lock(getApp());
    clockStart = clockMillis();
    pauseStart = 0;
    overallBase = getOverallProgress();
    if (timer) getApp()->removeTimeout(timer);
    timer = getApp()->addTimeout(TICK_MILLIS, this, ID_CLOCK_TICK);
    return 1;
}

long FXQDaPendingDialog::onClockTick(FXObject*, FXSelector, void*) {
    timer = nullptr;
    const FXuint elapsed = clockMillis() - clockStart;
    const FXuint stepTotal = getTotal();
    if (pauseStart == 0 && elapsed < stepTotal) {
        setProgress(elapsed);
        const uint64_t moved = uint64_t(elapsed) * currentStepBarWork() / stepTotal;
        setOverallProgress(FXuint(overallBase + moved));
    }
    timer = getApp()->addTimeout(TICK_MILLIS, this, ID_CLOCK_TICK);
    return 1;
}

void FXQDaPendingDialog::pauseClock() {
    GuiLock lock(getApp());
    if (pauseStart != 0) return;
    // 0 means "running": a pause that starts at the clock's zero is taken one millisecond later.
    pauseStart = clockMillis();
    if (pauseStart == 0) pauseStart = 1;
}

void FXQDaPendingDialog::stopClock() {
    GuiLock lock(getApp());
    if (timer) getApp()->removeTimeout(timer);
    timer = nullptr;
}

void FXQDaPendingDialog::resumeClock() {
    GuiLock lock(getApp());
    if (pauseStart == 0) return;
    const FXuint paused = clockMillis() - pauseStart;
    clockStart += paused;
    // The time-left estimate leaves the pause out too.
    startTime += FXlong(paused / 1000);
    pauseStart = 0;
}
