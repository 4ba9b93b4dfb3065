// The disk layer's questions put by the application: the I/O error question asked from a worker
// thread is shown by the GUI thread, and each answer reaches the disk layer as the answer its label
// names; the engine's code tables.
#include "tests/widgets/app_fixture.h"

#include "disks/disk_hooks.h"
#include "files/catalogue.h"
#include "toolkit/FXRootWindow.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqtext.h"

#include <atomic>
#include <thread>

namespace {

// The order of calls matters: answerWith only arms a timer, and askFromWorker comes back only with
// an answer, so the answer has to be armed before the question is asked.
class IoErrorQuestion : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        useApp<FXQFdiskApp>();
    }
    // Closes the first message box that shows with this message, from the GUI thread.
    void answerWith(FXSelector message) {
        // The box does not exist yet when this is armed, so the function puts itself back on the
        // timer until a box is found and its modal loop is running. A box that is created but not
        // yet modal counts as not ready.
        answerer.function = [this, message] {
            FXQMessageBox* box = find<FXQMessageBox>(app->getRootWindow());
            if (!box || !app->isModalRunning(box)) {
                app->addTimeout(1, &answerer);
                return;
            }
            // What the test wants to know is read before the message is sent, because handling it
            // closes the box.
            shownOnGuiThread = app->isGuiThread();
            shown = true;
            shownTitle = utf8(box->getTitle());
            box->handle(nullptr, message, nullptr);
        };
        app->addTimeout(1, &answerer);
    }
    // The disk layer's call from a worker, as sector I/O makes it during a run.
    int askFromWorker(int operation, uint64_t sector) {
        return onWorker([=] { return call_io_error_hook(0, operation, sector); });
    }
    // A member rather than a local of answerWith: the application holds its address until the
    // timeout fires, long after answerWith has returned.
    FXCall answerer;
    bool shownOnGuiThread = false;
    bool shown = false;
    std::string shownTitle;
};

// The button's MBOX_ value itself is added to 61, not its bit position: a value of 4 gives the
// message id 65.
FXSelector button(FXuint bit) {
    return FXSEL(SEL_COMMAND, 61 + bit);
}

TEST_F(IoErrorQuestion, EachAnswerReachesTheDiskLayerAsItsLabelSays) {
    // The last row presses no button: closing the box through the dialog's cancel message must
    // count as Abort, not as leave to go on.
    const struct {
        const char* what;
        FXSelector message;
        int expected;
    } cases[] = {
        {"Abort", button(MBOX_ABORT), IO_ABORT},
        {"Retry", button(MBOX_RETRY), IO_RETRY},
        {"Ignore", button(MBOX_IGNORE), IO_IGNORE},
        {"Ignore all", button(MBOX_IGNORE_ALL), IO_IGNORE_ALL},
        {"closed", FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), IO_ABORT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags outlive a row, so without this reset a row that showed no box would pass on
        // the values of the row before.
        shown = shownOnGuiThread = false;
        answerWith(c.message);
        // The sector number is above 4294967295, so it needs more than 32 bits on its way to the
        // question.
        EXPECT_EQ(askFromWorker(DISK_READ, 123456789012ull), c.expected);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(shownOnGuiThread);
        EXPECT_EQ(find<FXQMessageBox>(app->getRootWindow()), nullptr);
    }
}

// Operation 6 has pattern number 0 in PatternByOperation below; the box must appear all the same
// and its answer come back.
TEST_F(IoErrorQuestion, AnOperationWithoutAPatternStillAsks) {
    answerWith(button(MBOX_IGNORE));
    EXPECT_EQ(askFromWorker(6, 1), IO_IGNORE);
    EXPECT_TRUE(shown);
}

TEST_F(IoErrorQuestion, IsTitledAsTheErrorItReports) {
    answerWith(button(MBOX_ABORT));
    EXPECT_EQ(askFromWorker(DISK_WRITE, 7), IO_ABORT);
    EXPECT_EQ(shownTitle, utf8(fxqtext(926)));
    // Also fails if both numbers gave the same text, as with two empty ones, where the check above
    // would pass without proving anything.
    EXPECT_NE(shownTitle, utf8(fxqtext(924)));
}

// Asked directly on this thread with no answer armed: the hook has to return by itself instead of
// waiting for a box.
TEST_F(IoErrorQuestion, WithoutTheApplicationTheDiskLayerAborts) {
    app->destroy();
    EXPECT_EQ(call_io_error_hook(0, DISK_WRITE, 5), IO_ABORT);
}

// Whatever is not Retry, Ignore or Ignore all ends as Abort, including 0 for no button and OK,
// which this question does not offer.
TEST(IoErrorAnswers, ButtonsMapToAnswers) {
    const struct {
        FXuint button;
        int answer;
    } cases[] = {{MBOX_ABORT, IO_ABORT}, {MBOX_RETRY, IO_RETRY},   {MBOX_IGNORE, IO_IGNORE},
                 {MBOX_IGNORE_ALL, IO_IGNORE_ALL}, {MBOX_CANCEL, IO_ABORT}, {0, IO_ABORT}, {MBOX_OK, IO_ABORT}};
    for (const auto& c : cases) EXPECT_EQ(ioErrorAnswerForButton(c.button), c.answer) << c.button;
}

TEST(IoErrorAnswers, PatternByOperation) {
    const int cases[][2] = {{DISK_READ, 421}, {DISK_WRITE, 424}, {DISK_VERIFY, 423}, {DISK_FLUSH, 422}, {6, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(ioErrorPatternNumber(c[0]), c[1]) << c[0];
}

TEST(EngineTexts, OperationCodesAndComputerStatus) {
    // Code 0 gives 0 and a code without a text gives -1, so a caller can tell the two apart; 1, 12
    // and 34 lie right beside known codes.
    const int codes[][2] = {{0, 0}, {2, 1243}, {11, 1223}, {14, 1222}, {27, 1220}, {33, 1246}, {1, -1}, {12, -1}, {34, -1}, {255, -1}};
    for (const auto& c : codes) EXPECT_EQ(operationCodeTextNumber(c[0]), c[1]) << c[0];
    // The largest 64-bit value gives 186 just as 4 does, so a high status must not be cut down to
    // a smaller type before it is looked up.
    const uint64_t status[][2] = {{0, 0}, {1, 419}, {2, 418}, {3, 416}, {4, 186}, {~0ull, 186}};
    for (const auto& c : status) EXPECT_EQ(computerStatusTextNumber(c[0]), int(c[1])) << c[0];
}

TEST(EngineTexts, OperationTextsAreShownAsWritten) {
    // These texts are shown as they stand, never formatted: a doubled apostrophe would show twice.
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    // The range runs past 33, the highest code with a text in the table above; codes answering 0
    // or -1 are skipped, having no text to check.
    for (int code = 0; code < 64; ++code) {
        const int number = operationCodeTextNumber(code);
        if (number <= 0) continue;
        const std::string text = utf8(fxqtext(number));
        EXPECT_FALSE(text.empty()) << number;
        EXPECT_EQ(text.find("''"), std::string::npos) << number << ": " << text;
    }
}

} // namespace

namespace {

// The engine started without a scan: nothing of the machine is looked at.
class UnscannedDaApp : public FXQDaApp {
public:
    using FXQDaApp::FXQDaApp;
    uint32_t engineInitFlags() override { return 0x200; }
};

class ScheduledRun : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        useApp<UnscannedDaApp>();
    }
    // The cast is unchecked and holds because SetUp installed an UnscannedDaApp, which derives
    // from FXQDaApp.
    FXQDaApp* daApp() { return static_cast<FXQDaApp*>(app.get()); }
};

TEST_F(ScheduledRun, AnEmptyJournalRunsOnTheWorkerAndSucceeds) {
    EXPECT_EQ(daApp()->runScheduledOperations(), 0);
    const run_summary summary = daApp()->lastRunSummary();
    EXPECT_EQ(summary.result, run_result::success);
    EXPECT_EQ(summary.skipped.total(), 0u);
    // The run used a worker, yet the calling thread must still count as the GUI thread afterwards.
    EXPECT_TRUE(app->isGuiThread());
}

TEST_F(ScheduledRun, TheEngineMessageHookKeepsTheLastMessage) {
    // Kind 1 and code 27 differ, so handing them on in swapped order would fail the checks below.
    da_invoke_message(0, 0, 1, 27, "bad FAT", 4);
    EXPECT_EQ(daApp()->lastResultCode(), 27);
    EXPECT_EQ(daApp()->lastMessageKind(), 1);
    EXPECT_EQ(daApp()->lastMessageText(), "bad FAT");
}

} // namespace
