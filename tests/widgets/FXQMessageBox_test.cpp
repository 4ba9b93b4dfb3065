// A message box asked from a worker thread: the GUI thread shows it in its own loop, a modal loop
// of another dialog included, and the worker gets the pressed button's bit back (ThreadSanitizer
// build too: build-tsan).
#include "tests/widgets/app_fixture.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXDialogBox.h"
#include "toolkit/FXRootWindow.h"
#include "widgets/FXQMessageBox.h"

#include <atomic>
#include <thread>

namespace {

class WorkerQuestion : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        app->create();
    }
    // Answers the first message box that shows with the button of that bit, from a timer of the
    // GUI thread that looks for it every millisecond.
    void answerWith(FXuint bit) {
        answerer.function = [this, bit] {
            FXQMessageBox* box = find<FXQMessageBox>(app->getRootWindow());
            if (!box || !app->isModalRunning(box)) {
                app->addTimeout(1, &answerer);
                return;
            }
            shownOnGuiThread = app->isGuiThread();
            caption = utf8(box->getTitle());
            box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + bit), nullptr);
        };
        app->addTimeout(1, &answerer);
    }
    FXCall answerer;
    bool shownOnGuiThread = false;
    std::string caption;
};

TEST_F(WorkerQuestion, TheGuiThreadShowsTheBoxAndTheWorkerGetsTheAnswer) {
    answerWith(MBOX_NO);
    FXuint done = 0;
    std::atomic<FXuint> answer{0};
    std::thread worker([&] {
        answer = FXQMessageBox::showFromAnyThread(app->getRootWindow(), MBOX_QUESTION, w("Wipe <b>disk 1</b>?"));
        app->lockGui();
        done = 1;
        app->unlockGui();
    });
    app->runUntil(done);
    worker.join();
    EXPECT_EQ(answer.load(), FXuint(MBOX_NO));
    EXPECT_TRUE(shownOnGuiThread);
    EXPECT_EQ(caption, "Question");
    EXPECT_EQ(find<FXQMessageBox>(app->getRootWindow()), nullptr) << "the box is gone once answered";
}

TEST_F(WorkerQuestion, AQuestionAskedWhileAnotherDialogRunsModallyIsStillAnswered) {
    auto* pending = new FXDialogBox(app->getRootWindow(), w("pending"), FXDialogBox::DIALOG_DECORATIONS, 0, 0, 200, 80);
    answerWith(MBOX_RETRY);
    std::atomic<FXuint> answer{0};
    FXCall finished([&] { pending->handle(nullptr, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr); });
    std::thread worker([&] {
        answer = FXQMessageBox::showFromAnyThread(pending, MBOX_ERROR, w("Read error"), FXWString(),
                                                  MBOX_ABORT | MBOX_RETRY | MBOX_IGNORE);
        // The worker ends the dialog the way a run's end does: through the GUI thread's loop.
        app->lockGui();
        app->addChore(&finished);
        app->unlockGui();
    });
    EXPECT_EQ(pending->execute(PLACEMENT_SCREEN), 1u);
    worker.join();
    EXPECT_EQ(answer.load(), FXuint(MBOX_RETRY));
    EXPECT_EQ(caption, "Error");
    delete pending;
}

TEST_F(WorkerQuestion, OnTheGuiThreadTheBoxRunsAtOnce) {
    answerWith(MBOX_OK);
    EXPECT_EQ(FXQMessageBox::showFromAnyThread(nullptr, MBOX_INFORMATION, w("Done.")), FXuint(MBOX_OK));
    EXPECT_TRUE(shownOnGuiThread);
    EXPECT_EQ(caption, "Information");
}

} // namespace
