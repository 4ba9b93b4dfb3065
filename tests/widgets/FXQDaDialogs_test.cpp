// The disk-administration dialogs of a run: the volume lock question (its buttons by option bit,
// each answer, the width, the text's command) and the pending dialog's confirmed cancel and clock.
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/modal_answer.h"

#include "disks/engine/da.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/fxplacement.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQDaLockDialog.h"
#include "widgets/FXQDaPendingDialog.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"

#include <memory>
#include <regex>
#include <vector>

namespace {

// The engine started without a scan.
class QuietApp : public FXQDaApp {
public:
    using FXQDaApp::FXQDaApp;
    uint32_t engineInitFlags() override { return 0x200; }
};

class DaDialogs : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        useApp<QuietApp>();
    }
    void TearDown() override {
        da_execute(DA_CANCEL, 0);
        WidgetApp::TearDown();
    }
};

// The buttons of a window in the order shown.
std::vector<FXButton*> buttonsOf(FXWindow* root) {
    std::vector<FXButton*> found;
    std::function<void(FXWindow*)> walk = [&](FXWindow* w) {
        if (auto* b = dynamic_cast<FXButton*>(w)) found.push_back(b);
        for (FXWindow* c = w->getFirst(); c; c = c->getNext()) walk(c);
    };
    walk(root);
    return found;
}

// ----------------------------------------------------------------------------- lock question

TEST_F(DaDialogs, TheLockQuestionOffersTheButtonsItsOptionsAskForEachWithItsAnswer) {
    constexpr FXuint DECOR = 0x00220000; // title and border, no close box
    const struct {
        const char* what;
        FXuint options;
        std::vector<int> captions; // in the order shown
        std::vector<FXint> answers;
    } cases[] = {
        // The application's question: its decorations include the give-up bit.
        {"the application's usual question", 0x10320000, {821, 817}, {1, 0}},
        {"every button but one go-on", DECOR | LOCK_ASK_REPEAT | LOCK_ASK_RELEASE | LOCK_ASK_GO_ON | LOCK_ASK_GIVE_UP,
         {821, 818, 820, 817}, {1, 2, 3, 0}},
        {"both go-on buttons", DECOR | LOCK_ASK_GO_ON | LOCK_ASK_GO_ON_ALL, {820, 819}, {3, 3}},
        {"no button", DECOR, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t pressed = 0; pressed <= c.captions.size(); ++pressed) {
            // pressed == captions.size(): the dialog's close (Escape, the close box).
            FXQDaLockDialog dialog(app->getRootWindow(), c.options, w("The volume E is in use."));
            std::vector<std::string> captions;
            ModalAnswer<FXQDaLockDialog> answer(app.get(), [&](FXQDaLockDialog* d) {
                const std::vector<FXButton*> buttons = buttonsOf(d);
                for (FXButton* b : buttons) captions.push_back(utf8(b->getText()));
                if (pressed < buttons.size())
                    d->handle(buttons[pressed], FXSEL(SEL_COMMAND, buttons[pressed]->getSelector()), nullptr);
                else
                    d->handle(d, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
                return true;
            });
            const FXint result = FXint(dialog.execute(PLACEMENT_SCREEN));
            ASSERT_EQ(answer.answered(), 1);
            ASSERT_EQ(captions.size(), c.captions.size());
            for (size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(captions[i], utf8(fxqtext(c.captions[i])));
            EXPECT_EQ(result, pressed < c.answers.size() ? c.answers[pressed] : 0) << "button " << pressed;
        }
    }
}

TEST_F(DaDialogs, TheLockQuestionNamesTheVolumeAndStaysNarrow) {
    FXWString sentence;
    for (int i = 0; i < 30; ++i) sentence += fxqformat(830, {w("E")}) + w(" ");
    FXQDaLockDialog dialog(app->getRootWindow(), volumeLockQuestionOptions(1, 2), sentence);
    dialog.create();
    EXPECT_LE(dialog.getDefaultWidth(), 400);
    EXPECT_GT(dialog.getDefaultWidth(), 0);
    const std::string text = utf8(dialog.getTextView()->getText());
    // The view keeps the text without its mark-up.
    const std::string explanation = std::regex_replace(utf8(fxqtext(822)), std::regex("<[^>]*>"), "");
    EXPECT_NE(text.find(explanation), std::string::npos) << text;
    EXPECT_NE(text.find(utf8(fxqformat(830, {w("E")}))), std::string::npos) << "the volume the answer is for";
    // The button for every further volume says so in its caption; the plain one speaks of one.
    auto* all = dynamic_cast<FXButton*>(dialog.buttonFor(LOCK_ASK_GO_ON_ALL));
    ASSERT_NE(all, nullptr);
    EXPECT_NE(utf8(all->getText()).find("further"), std::string::npos) << utf8(all->getText());
    EXPECT_EQ(dialog.buttonFor(LOCK_ASK_GO_ON), nullptr);
    EXPECT_NE(utf8(fxqtext(820)).find("this volume"), std::string::npos);
    // A command of the text (an activated link) reaches the dialog's target with the dialog's id.
    FXSelector got = 0;
    struct Recorder : FXObject {
        FXSelector* got;
        long handle(FXObject*, FXSelector sel, void*) override { return *got = sel, 7; }
    } recorder;
    recorder.got = &got;
    EXPECT_EQ(dialog.handle(dialog.getTextView(), FXSEL(SEL_COMMAND, FXQDaLockDialog::ID_LOCK_TEXT), nullptr), 0);
    dialog.setTarget(&recorder);
    dialog.setSelector(1);
    EXPECT_EQ(dialog.handle(dialog.getTextView(), FXSEL(SEL_COMMAND, FXQDaLockDialog::ID_LOCK_TEXT), nullptr), 7);
    EXPECT_EQ(got, FXSEL(SEL_COMMAND, 1));
    dialog.destroy();
}

// ----------------------------------------------------------------------------- pending dialog

// A pending dialog on a clock of the test's own, whose current step is a fixed share of the bar.
class TestPending : public FXQDaPendingDialog {
public:
    TestPending(FXApp* app, FXuint opts) : FXQDaPendingDialog(app->getRootWindow(), w("run"), opts) {}
    FXuint now = 5000;
    FXuint stepWork = 0;
    FXlong startSeconds() const { return startTime.load(); }

protected:
    FXuint clockMillis() const override { return now; }
    FXuint currentStepBarWork() const override { return stepWork; }
};

constexpr FXuint WITH_CANCEL = 0x00B20000;

class PendingDialog : public DaDialogs {
protected:
    void SetUp() override {
        DaDialogs::SetUp();
        dialog = std::make_unique<TestPending>(app.get(), WITH_CANCEL);
        dialog->create();
        dialog->showPlaced(PLACEMENT_SCREEN);
        // As during a run: input goes only to the dialog.
        app->beginModalSession(dialog.get());
    }
    void TearDown() override {
        if (dialog) {
            dialog->closeQuestion();
            app->endModalSession(dialog.get());
            dialog->destroy();
            dialog.reset();
        }
        DaDialogs::TearDown();
    }
    void pressCancel() { dialog->handle(dialog->getCancelButton(), FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr); }
    std::unique_ptr<TestPending> dialog;
};

TEST_F(PendingDialog, CancelAsksOnceAndOnlyYesStopsTheEngine) {
    const struct {
        const char* what;
        FXuint button; // the question's button, or its close
        bool cancels;
    } cases[] = {
        {"no", MBOX_NO, false},
        {"the question closed", MBOX_CANCEL, false},
        {"yes", MBOX_YES, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pressCancel();
        FXQMessageBox* question = dialog->getQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->shown());
        EXPECT_EQ(app->getModalWindow(), question) << "the question takes the input";
        EXPECT_EQ(utf8(question->getTitle()), utf8(fxqtext(156)));
        pressCancel();
        EXPECT_EQ(dialog->getQuestion(), question) << "a second press opens no second question";
        EXPECT_FALSE(dialog->isCancelled());
        EXPECT_EQ(da_query(DA_CANCEL), 0u) << "nothing stops before the answer";
        const FXSelector id = c.button == MBOX_CANCEL ? FXSelector(FXDialogBox::ID_CANCEL) : FXSelector(61 + c.button);
        question->handle(question, FXSEL(SEL_COMMAND, id), nullptr);
        EXPECT_EQ(dialog->getQuestion(), nullptr);
        EXPECT_EQ(app->getModalWindow(), dialog.get());
        EXPECT_EQ(bool(dialog->isCancelled()), c.cancels);
        EXPECT_EQ(da_query(DA_CANCEL), c.cancels ? 1u : 0u);
    }
}

TEST_F(PendingDialog, ADisabledCancelAsksNothing) {
    dialog->setCancelEnabled(FALSE);
    pressCancel();
    EXPECT_EQ(dialog->getQuestion(), nullptr);
    EXPECT_EQ(app->getModalWindow(), dialog.get());
}

TEST_F(PendingDialog, AClosedQuestionComesBackOnTheNextPress) {
    pressCancel();
    FXQMessageBox* question = dialog->getQuestion();
    ASSERT_NE(question, nullptr);
    // The run asks the user something else: the question steps aside with its session.
    dialog->closeQuestion();
    EXPECT_FALSE(question->shown());
    EXPECT_EQ(app->getModalWindow(), dialog.get());
    pressCancel();
    EXPECT_EQ(dialog->getQuestion(), question);
    EXPECT_TRUE(question->shown());
    EXPECT_EQ(app->getModalWindow(), question);
    question->handle(question, FXSEL(SEL_COMMAND, 61 + MBOX_NO), nullptr);
    EXPECT_FALSE(dialog->isCancelled());
}

TEST_F(PendingDialog, StrayReturnsOnTheStopQuestionKeepTheRunGoing) {
    pressCancel();
    FXQMessageBox* question = dialog->getQuestion();
    ASSERT_NE(question, nullptr);
    // The answer that stops the run is never the one Return gives.
    const std::vector<FXButton*> buttons = buttonsOf(question);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(utf8(buttons[0]->getText()), "Yes");
    EXPECT_FALSE(buttons[0]->isDefault()) << "Yes is not the default";
    EXPECT_TRUE(buttons[1]->isDefault()) << "No is";
    EXPECT_NE(question->getFocusWindow(), buttons[0]) << "Yes does not have the focus either";
    strokeKeyOn(question, KEY_Return);
    EXPECT_EQ(dialog->getQuestion(), nullptr) << "Return answered the question";
    EXPECT_FALSE(dialog->isCancelled());
    EXPECT_EQ(da_query(DA_CANCEL), 0u);
    EXPECT_EQ(app->getModalWindow(), dialog.get());
    // A second question answered by Return again: still nothing stops.
    pressCancel();
    ASSERT_NE(dialog->getQuestion(), nullptr);
    strokeKeyOn(dialog->getQuestion(), KEY_Return);
    EXPECT_FALSE(dialog->isCancelled());
    EXPECT_EQ(da_query(DA_CANCEL), 0u);
}

TEST_F(PendingDialog, TheClockMovesTheBarsByTimeAndLeavesPausesOut) {
    auto tick = [&] { dialog->handle(dialog.get(), FXSEL(SEL_TIMEOUT, FXQDaPendingDialog::ID_CLOCK_TICK), nullptr); };
    dialog->setOverallTotal(100000);
    dialog->setOverallProgress(1000);
    dialog->setTotal(10000); // the step should take ten seconds
    dialog->setProgress(0);
    dialog->stepWork = 20000;
    EXPECT_FALSE(dialog->clockRunning());
    dialog->startClock();
    EXPECT_TRUE(dialog->clockRunning());
    const FXlong startSeconds = dialog->startSeconds();
    dialog->now += 2500;
    tick();
    EXPECT_EQ(dialog->getProgress(), 2500u);
    EXPECT_EQ(dialog->getOverallProgress(), 1000u + 2500u * 20000u / 10000u);
    EXPECT_TRUE(dialog->clockRunning()) << "the next tick is due";
    // Four seconds of pause change nothing, and afterwards count for nothing.
    dialog->pauseClock();
    EXPECT_TRUE(dialog->clockPaused());
    dialog->now += 4000;
    tick();
    EXPECT_EQ(dialog->getProgress(), 2500u);
    dialog->resumeClock();
    EXPECT_FALSE(dialog->clockPaused());
    EXPECT_EQ(dialog->startSeconds(), startSeconds + 4) << "the time-left estimate leaves the pause out";
    dialog->now += 1000;
    tick();
    EXPECT_EQ(dialog->getProgress(), 3500u);
    EXPECT_EQ(dialog->getOverallProgress(), 1000u + 3500u * 2u);
    // Past the step's expected length the bars wait for the step's real end.
    dialog->now += 10000;
    tick();
    EXPECT_EQ(dialog->getProgress(), 3500u);
    // A clock whose milliseconds wrap around 32 bits goes on counting.
    dialog->now = 0xFFFFFF00u;
    dialog->startClock();
    dialog->now = 0x00000100u;
    tick();
    EXPECT_EQ(dialog->getProgress(), 0x200u);
}

} // namespace
