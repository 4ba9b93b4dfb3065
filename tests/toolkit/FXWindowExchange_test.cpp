// Windows exchanging data over the memory display: owning and losing the selection and the
// clipboard, data answered by an owner arriving as the requester's own copy, owners that are
// destroyed or deleted giving up what they owned, and drags crossing windows that take part.
#include "tests/toolkit/window_fixture.h"

#include "tests/toolkit/recorder.h"
#include "toolkit/fxutils.h"

#include <cstring>
#include <memory>

namespace {

// Type 7 is what fetch asks for, so a window that acquires with one_type can be asked by it.
// three_types leaves 7 out, which lets the tests tell the two offers apart.
const FXDragType one_type[] = {7};
const FXDragType three_types[] = {3, 4, 5};

// Three windows side by side in one shell, each with a recorder as its target. The recorders
// append to the one received list, so a test can compare the order of messages between windows and
// not just what each window got.
class WindowExchange : public WindowTree {
protected:
    void SetUp() override {
        WindowTree::SetUp();
        shell = new Box(app, nullptr, "shell", log, 10, 10, 300, 180);
        // The order matters: recorder() maps a, b and c to positions 0, 1 and 2 in recorders,
        // which are the positions these calls fill.
        a = add("a", 0);
        b = add("b", 100);
        c = add("c", 200);
        app->create();
        showAll(shell);
    }

    // A window 50 by 50 at (x, 0) in the shell, whose messages the recorder of the same name gets.
    TestWindow* add(const std::string& name, FXint x) {
        auto* window = new TestWindow(shell, name, log, x, 0, 50, 50);
        // Each recorder sits behind a unique_ptr because the windows keep its address as their
        // target; the vector may move its elements when it grows, but the recorders themselves
        // stay where they are.
        recorders.push_back(std::make_unique<Recorder>(name, received));
        window->setTarget(recorders.back().get());
        return window;
    }
    // A window that is neither a nor b gets c's recorder, so pass one of the three fixture
    // windows.
    Recorder& recorder(const FXWindow* w) { return *recorders[w == a ? 0 : w == b ? 1 : 2]; }
    // The window answers every request of the origin with the text's bytes in a new block.
    void answers(FXWindow* w, FXDNDOrigin origin, const std::string& text) {
        // Captured by value, as the lambda stays in the recorder after answers() has returned.
        // Setting it replaces whatever action the recorder had.
        recorder(w).action = [w, origin, text](FXObject*, FXSelector sel, void* data) {
            FXuint type = FXSELTYPE(sel);
            // Gained, lost and drag notifications reach the same recorder and must not be taken
            // for requests: their types fall out here before the data is read as an event.
            if (type != SEL_SELECTION_REQUEST && type != SEL_CLIPBOARD_REQUEST && type != SEL_DND_REQUEST)
                return;
            FXuchar* block = nullptr;
            ASSERT_TRUE(fxmemdup(&block, text.size(), text.data()));
            w->setDNDData(origin, static_cast<FXEvent*>(data)->target, block, FXuint(text.size()));
        };
    }
    std::string fetch(FXWindow* w, FXDNDOrigin origin) {
        FXuchar* data = nullptr;
        FXuint size = 0;
        if (!w->getDNDData(origin, 7, data, size)) return "<none>";
        std::string out(reinterpret_cast<char*>(data), size);
        fxfree(&data);
        return out;
    }
    // Swapping leaves received itself in place for the recorders to go on filling, and empty, so
    // that each comparison covers just the messages since the previous take.
    std::vector<Received> take() {
        std::vector<Received> out;
        out.swap(received);
        return out;
    }

    // Declared first so that they outlive the windows, which the application deletes last.
    std::vector<Received> received;
    std::vector<std::unique_ptr<Recorder>> recorders;
    Box* shell = nullptr;
    TestWindow* a = nullptr;
    TestWindow* b = nullptr;
    TestWindow* c = nullptr;
};

using Log = std::vector<Received>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Ownership

TEST_F(WindowExchange, AcquiringTellsTheOldOwnerFirstEvenWhenItIsTheSameWindow) {
    ASSERT_TRUE(a->acquireSelection(one_type, 1));
    EXPECT_EQ(take(), (Log{{"a", SEL_SELECTION_GAINED, 0}}));
    ASSERT_TRUE(a->acquireSelection(one_type, 1));
    EXPECT_EQ(take(), (Log{{"a", SEL_SELECTION_LOST, 0}, {"a", SEL_SELECTION_GAINED, 0}}));
    ASSERT_TRUE(b->acquireSelection(one_type, 1));
    EXPECT_EQ(take(), (Log{{"a", SEL_SELECTION_LOST, 0}, {"b", SEL_SELECTION_GAINED, 0}}));
    EXPECT_FALSE(a->hasSelection());
    EXPECT_TRUE(b->hasSelection());
    // The clipboard is a separate exchange with its own messages.
    ASSERT_TRUE(a->acquireClipboard(three_types, 3));
    EXPECT_EQ(take(), (Log{{"a", SEL_CLIPBOARD_GAINED, 0}}));
    EXPECT_TRUE(a->hasClipboard());
    EXPECT_TRUE(b->hasSelection());
}

TEST_F(WindowExchange, WindowsThatAreNotCreatedOrDoNotOwnChangeNothing) {
    auto* fresh = new TestWindow(shell, "fresh", log, 0, 60, 10, 10);
    ASSERT_TRUE(a->acquireSelection(one_type, 1));
    // Drops the gain just recorded, so that the empty log below proves the refused calls sent
    // nothing to a or b.
    take();
    EXPECT_FALSE(fresh->acquireSelection(one_type, 1));
    EXPECT_FALSE(fresh->acquireClipboard(one_type, 1));
    EXPECT_TRUE(a->hasSelection());
    EXPECT_FALSE(b->releaseSelection());
    EXPECT_FALSE(b->releaseClipboard());
    EXPECT_EQ(take(), Log{});
    EXPECT_TRUE(a->releaseSelection());
    EXPECT_EQ(take(), (Log{{"a", SEL_SELECTION_LOST, 0}}));
    EXPECT_FALSE(a->hasSelection());
    EXPECT_FALSE(a->releaseSelection());
}

TEST_F(WindowExchange, EachOriginReportsItsOwnTypes) {
    a->acquireClipboard(three_types, 3);
    b->acquireSelection(one_type, 1);
    FXDragType* types = nullptr;
    FXuint count = 0;
    ASSERT_TRUE(c->inquireDNDTypes(FROM_CLIPBOARD, types, count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::vector<FXDragType>(types, types + count), (std::vector<FXDragType>{3, 4, 5}));
    fxfree(&types);
    // No drag is running, so the inquiry fails. count still holds 3 from the clipboard here, and
    // must come back as 0.
    EXPECT_FALSE(c->inquireDNDTypes(FROM_DRAGNDROP, types, count));
    EXPECT_EQ(types, nullptr);
    EXPECT_EQ(count, 0u);
    struct Case {
        FXDNDOrigin origin;
        FXDragType type;
        bool offered;
    };
    // The two lists are asked for each other's types: 7 is offered by the selection but not by the
    // clipboard, and 3 by the clipboard but not by the selection.
    for (const Case& k :
         {Case{FROM_CLIPBOARD, 4, true}, Case{FROM_CLIPBOARD, 7, false}, Case{FROM_SELECTION, 7, true},
          Case{FROM_SELECTION, 3, false}, Case{FROM_DRAGNDROP, 7, false}})
        EXPECT_EQ(c->offeredDNDType(k.origin, k.type), k.offered) << k.origin << " " << k.type;
    a->releaseClipboard();
    EXPECT_FALSE(c->offeredDNDType(FROM_CLIPBOARD, 4));
}

// ---------------------------------------------------------------------------------------------
// Data

TEST_F(WindowExchange, TheRequesterGetsItsOwnCopyOfTheOwnersAnswer) {
    answers(a, FROM_SELECTION, "selected");
    answers(b, FROM_CLIPBOARD, "copied");
    a->acquireSelection(one_type, 1);
    b->acquireClipboard(one_type, 1);
    take();
    EXPECT_EQ(fetch(c, FROM_SELECTION), "selected");
    EXPECT_EQ(fetch(c, FROM_CLIPBOARD), "copied");
    // The owner was asked with the application as sender and the wanted type in the event.
    EXPECT_EQ(take(), (Log{{"a", SEL_SELECTION_REQUEST, 0}, {"b", SEL_CLIPBOARD_REQUEST, 0}}));
    EXPECT_EQ(recorder(a).last_sender, a) << "the window forwards with itself as sender";
    EXPECT_EQ(app->getEvent().target, 7u);
    // Two requests give two separate blocks.
    FXuchar *first = nullptr, *second = nullptr;
    FXuint size = 0;
    ASSERT_TRUE(c->getDNDData(FROM_SELECTION, 7, first, size));
    ASSERT_TRUE(c->getDNDData(FROM_SELECTION, 7, second, size));
    EXPECT_NE(first, second);
    first[0] = 'X';
    EXPECT_EQ(std::memcmp(second, "selected", 8), 0);
    fxfree(&first);
    fxfree(&second);
}

TEST_F(WindowExchange, WideTextArrivesWithItsTerminatingZero) {
    recorder(a).action = [this](FXObject*, FXSelector sel, void* data) {
        if (FXSELTYPE(sel) == SEL_CLIPBOARD_REQUEST)
            a->setDNDData(FROM_CLIPBOARD, static_cast<FXEvent*>(data)->target, FXWString(u"hello"));
    };
    a->acquireClipboard(one_type, 1);
    FXWString text(u"unchanged");
    ASSERT_TRUE(b->getDNDData(FROM_CLIPBOARD, 7, text));
    // Five letters and the zero make 6; this stops the test before charAt(5) reads the last of
    // them.
    ASSERT_EQ(text.length(), 6);
    EXPECT_EQ(text.tempSubString(0, 5), FXWString(u"hello"));
    EXPECT_EQ(text.charAt(5), 0);
    // Nothing comes from an exchange without an owner, and the text stays as it was.
    text = FXWString(u"unchanged");
    EXPECT_FALSE(b->getDNDData(FROM_SELECTION, 7, text));
    EXPECT_EQ(text, FXWString(u"unchanged"));
}

TEST_F(WindowExchange, AnOwnerThatDoesNotAnswerGivesNothing) {
    // The recorder of a has no action here, so the request arrives but no data is set: owning the
    // selection is not enough for a fetch to succeed.
    a->acquireSelection(one_type, 1);
    EXPECT_EQ(fetch(b, FROM_SELECTION), "<none>");
}

// ---------------------------------------------------------------------------------------------
// Owners going away

TEST_F(WindowExchange, ADestroyedOwnerIsToldItLostBothAndIsAskedNothingMore) {
    answers(a, FROM_SELECTION, "selected");
    a->acquireSelection(one_type, 1);
    a->acquireClipboard(one_type, 1);
    take();
    a->destroy();
    EXPECT_EQ(take(), (Log{{"a", SEL_SELECTION_LOST, 0}, {"a", SEL_CLIPBOARD_LOST, 0}}));
    EXPECT_FALSE(a->hasSelection());
    EXPECT_FALSE(a->hasClipboard());
    EXPECT_EQ(fetch(b, FROM_SELECTION), "<none>");
    EXPECT_EQ(fetch(b, FROM_CLIPBOARD), "<none>");
    EXPECT_EQ(take(), Log{});
    // Created again, it can own them again.
    a->create();
    EXPECT_TRUE(a->acquireSelection(one_type, 1));
    EXPECT_EQ(fetch(b, FROM_SELECTION), "selected");
}

TEST_F(WindowExchange, ADeletedOwnerIsForgottenWithoutAMessage) {
    a->acquireSelection(one_type, 1);
    b->acquireClipboard(one_type, 1);
    take();
    delete a;
    delete b;
    a = b = nullptr;
    EXPECT_EQ(take(), Log{});
    EXPECT_EQ(fetch(c, FROM_SELECTION), "<none>");
    EXPECT_EQ(fetch(c, FROM_CLIPBOARD), "<none>");
    EXPECT_FALSE(c->offeredDNDType(FROM_SELECTION, 7));
    // The next owner is not told about the one that went.
    c->acquireSelection(one_type, 1);
    EXPECT_EQ(take(), (Log{{"c", SEL_SELECTION_GAINED, 0}}));
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

// Screen points over the windows: the shell sits at (10, 10), a, b and c at x 0, 100 and 200 in it.
constexpr FXint OVER_B_X = 120, OVER_C_X = 220, OVER_Y = 30;

TEST_F(WindowExchange, ADragCrossesWindowsAndDropsWhereItWasAccepted) {
    answers(a, FROM_DRAGNDROP, "dragged");
    std::string dropped;
    // b is left without an action and so never accepts; c accepts on each motion and fetches on
    // the drop.
    recorder(c).action = [&](FXObject*, FXSelector sel, void* data) {
        if (FXSELTYPE(sel) == SEL_DND_MOTION) {
            auto* motion = static_cast<FXEvent*>(data);
            // c starts at 10 + 200 = 210 across and 10 down on the screen, so the point (220, 30)
            // must arrive as (10, 20).
            EXPECT_EQ(motion->win_x, motion->root_x - 210);
            EXPECT_EQ(motion->win_y, motion->root_y - 10);
            c->acceptDrop(DRAG_ACCEPT);
            c->setDragRectangle(0, 0, 25, 25, TRUE);
        }
        // Fetched while the drop is being handled: once endDrag has returned, the drag offers its
        // type no more.
        if (FXSELTYPE(sel) == SEL_DND_DROP) dropped = fetch(c, FROM_DRAGNDROP);
    };
    ASSERT_TRUE(a->beginDrag(one_type, 1));
    EXPECT_TRUE(a->isDragging());
    EXPECT_FALSE(a->beginDrag(three_types, 3)) << "one drag at a time";
    EXPECT_TRUE(b->offeredDNDType(FROM_DRAGNDROP, 7));
    EXPECT_FALSE(b->handleDrag(OVER_B_X, OVER_Y, DRAG_COPY)) << "only the source drags";

    ASSERT_TRUE(a->handleDrag(OVER_B_X, OVER_Y, DRAG_MOVE));
    EXPECT_EQ(take(), (Log{{"b", SEL_DND_ENTER, 0}, {"b", SEL_DND_MOTION, 0}}));
    EXPECT_TRUE(b->isDropTarget());
    EXPECT_EQ(b->didAccept(), DRAG_REJECT);
    ASSERT_TRUE(a->handleDrag(OVER_C_X, OVER_Y, DRAG_MOVE));
    EXPECT_EQ(take(), (Log{{"b", SEL_DND_LEAVE, 0}, {"c", SEL_DND_ENTER, 0}, {"c", SEL_DND_MOTION, 0}}));
    EXPECT_EQ(c->didAccept(), DRAG_MOVE) << "accepting takes the action the source proposed";
    EXPECT_EQ(c->inquireDNDAction(), DRAG_MOVE);
    // Inside the rectangle c asked for, (210, 10) to (234, 34) on the screen, nothing more is
    // reported; just outside it, motion is.
    ASSERT_TRUE(a->handleDrag(210, 10, DRAG_MOVE));
    ASSERT_TRUE(a->handleDrag(234, 34, DRAG_MOVE));
    EXPECT_EQ(take(), Log{});
    ASSERT_TRUE(a->handleDrag(235, 34, DRAG_MOVE));
    EXPECT_EQ(take(), (Log{{"c", SEL_DND_MOTION, 0}}));

    a->endDrag(TRUE);
    // endDrag sends the drop, and c's action asks for the data from within it, so the request to a
    // comes second. No leave follows the drop.
    EXPECT_EQ(take(), (Log{{"c", SEL_DND_DROP, 0}, {"a", SEL_DND_REQUEST, 0}}));
    EXPECT_EQ(dropped, "dragged");
    EXPECT_FALSE(a->isDragging());
    EXPECT_FALSE(c->isDropTarget());
    EXPECT_FALSE(b->offeredDNDType(FROM_DRAGNDROP, 7));
}

TEST_F(WindowExchange, EndingOverATargetThatNeverAcceptedOnlyLeavesIt) {
    a->beginDrag(one_type, 1);
    a->handleDrag(OVER_B_X, OVER_Y, DRAG_COPY);
    take();
    // TRUE asks for a drop, but b never called acceptDrop, so it gets a leave in its place.
    a->endDrag(TRUE);
    EXPECT_EQ(take(), (Log{{"b", SEL_DND_LEAVE, 0}}));
    EXPECT_FALSE(a->isDragging());
}

TEST_F(WindowExchange, ATargetDestroyedDuringADragIsToldNothingMore) {
    a->beginDrag(one_type, 1);
    a->handleDrag(OVER_B_X, OVER_Y, DRAG_COPY);
    take();
    b->destroy();
    EXPECT_FALSE(b->isDropTarget());
    // b has given up being the target, so crossing to c sends no leave to b.
    a->handleDrag(OVER_C_X, OVER_Y, DRAG_COPY);
    EXPECT_EQ(take(), (Log{{"c", SEL_DND_ENTER, 0}, {"c", SEL_DND_MOTION, 0}}));
    a->endDrag(TRUE);
    EXPECT_EQ(take(), (Log{{"c", SEL_DND_LEAVE, 0}}));
}

TEST_F(WindowExchange, ASourceDestroyedDuringADragEndsItWithoutADrop) {
    a->beginDrag(one_type, 1);
    a->handleDrag(OVER_B_X, OVER_Y, DRAG_COPY);
    // b accepts, so that the leave below shows the source's destruction ending the drag and not a
    // missing acceptance.
    b->acceptDrop(DRAG_COPY);
    take();
    a->destroy();
    EXPECT_EQ(take(), (Log{{"b", SEL_DND_LEAVE, 0}}));
    EXPECT_FALSE(a->isDragging());
    EXPECT_FALSE(c->offeredDNDType(FROM_DRAGNDROP, 7));
}

using WindowExchangeDeathTest = WindowExchange;

// EXPECT_DEATH runs its statement in a child process, so the windows of this process are unharmed
// and the checks can follow one another. The text is a pattern searched for in what the child
// wrote to its error output.
TEST_F(WindowExchangeDeathTest, MisuseIsFatal) {
    auto* fresh = new TestWindow(shell, "fresh", log, 0, 60, 10, 10);
    EXPECT_DEATH(a->acquireSelection(nullptr, 1),
                 "FXWindow::acquireSelection: should have at least one type");
    EXPECT_DEATH(a->acquireClipboard(one_type, 0), "acquireClipboard: should have at least one type");
    EXPECT_DEATH(a->beginDrag(one_type, 0), "beginDrag: should have at least one type to drag");
    EXPECT_DEATH(fresh->setDNDData(FROM_SELECTION, 7, FXWString(u"x")),
                 "setDNDData: window has not yet been created");
    EXPECT_DEATH(fresh->beginDrag(one_type, 1), "beginDrag: window has not yet been created");
    EXPECT_DEATH(fresh->setDragRectangle(0, 0, 1, 1, TRUE),
                 "setDragRectangle: window has not yet been created");
    // Begun in this process, because handleDrag is to fail over the action and not for want of a
    // drag. DRAG_ACCEPT is what a target answers with, not something a source may propose.
    a->beginDrag(one_type, 1);
    EXPECT_DEATH(a->handleDrag(OVER_B_X, OVER_Y, DRAG_ACCEPT), "handleDrag: illegal drag action");
    a->endDrag(FALSE);
}
