// The pending dialog: the time-left estimate on a clock of the test's own, the panels and the phase
// line, the cancel button and Escape, and a worker thread that drives it while the loop runs and
// sees the cancel pressed in the dialog (ThreadSanitizer build too: build-tsan).
#include "tests/widgets/app_fixture.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXSwitcher.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQPendingDialog.h"
#include "widgets/FXQTextView.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The pending dialog on a clock the test sets (seconds); its cancel button cancels, as the
// program's own pending dialog does after its question.
class TestPending : public FXQPendingDialog {
    FXDECLARE(TestPending)
public:
    TestPending(FXWindow* owner, FXuint opts) : FXQPendingDialog(owner, FXWString(u"Pending"), opts) {}
    FXlong currentTime() const override { return clock.load(); }
    long onCmdCancel(FXObject*, FXSelector, void*) {
        cancel();
        return 1;
    }
    static std::atomic<FXlong> clock;

protected:
    TestPending() = default;
};
std::atomic<FXlong> TestPending::clock{1000};

FXDEFMAP(TestPending) TestPendingMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, TestPending::onCmdCancel),
};
FXIMPLEMENT(TestPending, FXQPendingDialog, TestPendingMap, ARRAYNUMBER(TestPendingMap))

constexpr FXuint WITH_CANCEL = 0xb20000;
constexpr FXuint WITHOUT_CANCEL = 0x220000;

class PendingDialog : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        app->create();
        TestPending::clock = 1000;
    }
    std::unique_ptr<TestPending> make(FXuint opts = WITH_CANCEL) {
        auto dialog = std::make_unique<TestPending>(app->getRootWindow(), opts);
        dialog->create();
        return dialog;
    }
    static std::string timeLeft(FXQPendingDialog& d) { return utf8(d.getTimeLabel()->getText()); }
};

TEST_F(PendingDialog, TheTimeLeftFollowsTheOverallProgress) {
    struct Step {
        FXlong at; // seconds after resetTiming
        FXuint value;
        const char* shown;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"half done after 20 s", {{20, 50, "Time left: 20 s"}}},
        {"a quarter after 4000 s", {{4000, 25, "Time left: 3 h 20 min"}}},
        {"minutes and seconds", {{100, 50, "Time left: 1 min 40 s"}}},
        {"more than a day", {{100000, 50, "Time left: more than a day"}}},
        {"unknown before two seconds", {{1, 50, "Time left: estimating..."}, {2, 50, "Time left: 2 s"}}},
        {"no estimate at 0 or at the total", {{30, 0, "Time left: estimating..."}, {30, 100, "Time left: estimating..."},
                                              {30, 400, "Time left: estimating..."}}},
        {"a fall is shown at once", {{20, 50, "Time left: 20 s"}, {21, 80, "Time left: 5 s"}}},
        {"a rise waits ten seconds", {{20, 50, "Time left: 20 s"}, {25, 50, "Time left: 20 s"},
                                      {30, 50, "Time left: 20 s"}, {31, 50, "Time left: 31 s"}}},
    };
    for (const Case& c : cases) {
        auto dialog = make();
        dialog->setOverallTotal(100);
        TestPending::clock = 1000;
        dialog->resetTiming();
        for (const Step& s : c.steps) {
            TestPending::clock = 1000 + s.at;
            dialog->setOverallProgress(s.value);
            EXPECT_EQ(timeLeft(*dialog), s.shown) << c.what << " at " << s.at;
            EXPECT_EQ(dialog->getOverallProgress(), std::min(s.value, 100u)) << c.what << ": the bar clamps";
        }
    }
}

TEST_F(PendingDialog, AClockBeforeTheStartGivesNoEstimateAndNeverANegativeOne) {
    auto dialog = make();
    dialog->setOverallTotal(100);
    dialog->resetTiming();
    // The clock reads earlier than the start (a start moved past a pause, a clock set back).
    TestPending::clock = 900;
    dialog->setOverallProgress(50);
    EXPECT_EQ(timeLeft(*dialog), "Time left: estimating...");
    TestPending::clock = 1020;
    dialog->setOverallProgress(50);
    EXPECT_EQ(timeLeft(*dialog), "Time left: 20 s") << "the estimate comes once time has passed";
}

TEST_F(PendingDialog, PanelsAndThePhaseLine) {
    auto dialog = make();
    EXPECT_EQ(dialog->getSwitcher()->getCurrent(), 0);
    EXPECT_EQ(utf8(dialog->getPhaseLabel()->getText()), "Working...");
    dialog->showSecondNotice();
    dialog->setPhaseText(w("Verifying pass 2"));
    EXPECT_EQ(dialog->getSwitcher()->getCurrent(), 2);
    EXPECT_EQ(utf8(dialog->getPhaseLabel()->getText()), "Verifying pass 2");
    dialog->showFirstNotice();
    EXPECT_EQ(dialog->getSwitcher()->getCurrent(), 1);
    EXPECT_EQ(utf8(dialog->getPhaseLabel()->getText()), "Working...");
    dialog->setPhaseText(w("Writing"));
    dialog->showProgressBar();
    EXPECT_EQ(dialog->getSwitcher()->getCurrent(), 0);
    EXPECT_EQ(utf8(dialog->getPhaseLabel()->getText()), "Working...");
    dialog->setTotal(40);
    dialog->setProgress(55);
    EXPECT_EQ(dialog->getTotal(), 40u);
    EXPECT_EQ(dialog->getProgress(), 40u) << "the bar clamps";
    dialog->setOperationText(w("Wiping <b>disk 1</b>"));
    EXPECT_EQ(utf8(dialog->getOperationText()->getText()), "Wiping disk 1");
}

TEST_F(PendingDialog, TheCancelButtonAndEscapeComeWithTheCloseBoxOnly) {
    for (FXuint opts : {WITH_CANCEL, WITHOUT_CANCEL}) {
        const bool closable = opts == WITH_CANCEL;
        // The base dialog ignores a cancel; only a derived one acts on it.
        FXQPendingDialog base(app->getRootWindow(), w("base"), opts);
        EXPECT_EQ(base.getCancelButton() != nullptr, closable);
        base.setCancelEnabled(FALSE);
        if (closable) {
            EXPECT_FALSE(base.getCancelButton()->isEnabled());
        }
        base.create();
        FXEvent escape;
        escape.code = 0xFF1B;
        EXPECT_EQ(base.handle(&base, FXSEL(SEL_KEYPRESS, 0), &escape), closable ? 1 : 0);
        EXPECT_FALSE(base.isCancelled());
        EXPECT_EQ(base.getDefaultWidth(), 120 + 370) << "the banner's width and the content's";
        base.setPanelBackColor(FXRGB(1, 2, 3));
        EXPECT_EQ(base.getBannerPanel()->getBackColor(), FXRGB(1, 2, 3));
        EXPECT_EQ(base.getBannerPanel()->getFirst()->getBackColor(), FXRGB(1, 2, 3));
    }
}

// The worker reports texts, phases and progress as a run does, handing over texts it frees at
// once, until the user cancels in the dialog; the GUI thread runs its loop and paints meanwhile.
TEST_F(PendingDialog, AWorkerDrivesTheDialogUntilTheUserCancels) {
    auto dialog = make();
    dialog->show();
    std::atomic<int> steps{0};
    FXuint done = 0;
    std::thread worker([&] {
        dialog->setOverallTotal(1000);
        dialog->setTotal(100);
        for (int i = 1; !dialog->isCancelled() && i < 100000; ++i) {
            auto text = std::make_unique<FXWString>(w("Wiping <b>disk " + std::to_string(i) + "</b>"));
            dialog->setOperationText(*text);
            text.reset();
            auto phase = std::make_unique<FXWString>(w("pass " + std::to_string(i)));
            dialog->setPhaseText(*phase);
            phase.reset();
            if (i % 3 == 0) dialog->showFirstNotice();
            if (i % 3 == 1) dialog->showProgressBar();
            dialog->setProgress(FXuint(i % 100));
            dialog->setOverallProgress(FXuint(i % 1000));
            steps = i;
        }
        app->lockGui();
        done = 1;
        app->unlockGui();
    });
    // The user cancels once the run is well under way.
    FXCall press;
    press.function = [&] {
        if (steps.load() < 20) {
            app->addTimeout(1, &press);
            return;
        }
        dialog->handle(dialog->getCancelButton(), FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
    };
    app->addTimeout(1, &press);
    app->runUntil(done);
    worker.join();
    EXPECT_TRUE(dialog->isCancelled());
    const int last = steps.load();
    EXPECT_GE(last, 20);
    EXPECT_LT(last, 100000) << "the worker saw the cancel";
    EXPECT_EQ(utf8(dialog->getOperationText()->getText()), "Wiping disk " + std::to_string(last));
    // A panel change after the phase text puts the phase line back to its first text.
    EXPECT_EQ(utf8(dialog->getPhaseLabel()->getText()), last % 3 != 2 ? "Working..." : "pass " + std::to_string(last));
    EXPECT_EQ(dialog->getOverallProgress(), FXuint(last % 1000));
}

} // namespace
