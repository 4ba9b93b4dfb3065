// Selection, clipboard and drag data inside the process: ownership messages, requests, copies on
// the way in and out, owners that go away, and the drag's crossings and drop.
#include "tests/toolkit/recorder.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXExchange.h"
#include "toolkit/fxutils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct ExchangeFixture : ::testing::Test {
    std::vector<Received> log;
    FXObject application;
    FXEvent event;
    // Takes the address of application and a reference to event, so both must be declared above
    // it: members are built in the order of declaration.
    FXExchange exchange{&application, event};
    const FXDragType one_type[1] = {7};
    const FXDragType three_types[3] = {3, 4, 5};

    // An owner that answers every request with its current text.
    std::unique_ptr<Recorder> owner(const char* name, FXDNDOrigin origin, std::string* answer) {
        auto r = std::make_unique<Recorder>(name, log);
        // The answer is held by pointer, so a test can change its string between requests and the
        // next request sends the new text. The string has to outlive the owner's last request.
        r->action = [this, origin, answer](FXObject*, FXSelector sel, void*) {
            FXuint type = FXSELTYPE(sel);
            if (type == SEL_SELECTION_REQUEST || type == SEL_CLIPBOARD_REQUEST || type == SEL_DND_REQUEST) {
                // The owner's buffer lives only during its answer.
                std::vector<char> buffer(answer->begin(), answer->end());
                // Runs inside getData: the request message is sent, the owner calls setData from
                // its handler, and getData picks up the bytes once the handler returns.
                exchange.setData(origin, buffer.data(), FXuint(buffer.size()));
                // Spoils the buffer after handing it over. An exchange that kept the pointer
                // instead of copying would deliver X's.
                std::fill(buffer.begin(), buffer.end(), 'X');
            }
        };
        return r;
    }
    std::string fetch(FXDNDOrigin origin, FXDragType type) {
        FXuchar* data = nullptr;
        FXuint size = 0;
        if (!exchange.getData(origin, type, data, size)) return "<none>";
        // Built from the pointer and the size because the block need not end in a zero. The block
        // belongs to the caller and is freed once copied.
        std::string text(reinterpret_cast<char*>(data), size);
        fxfree(&data);
        return text;
    }
};

} // namespace

TEST_F(ExchangeFixture, TheOwnerAcquiringAgainIsToldItLostThenGained) {
    std::string text = "abc";
    auto a = owner("a", FROM_SELECTION, &text);
    EXPECT_TRUE(exchange.acquire(FROM_SELECTION, a.get(), one_type, 1));
    EXPECT_TRUE(exchange.acquire(FROM_SELECTION, a.get(), one_type, 1));
    EXPECT_EQ(log, (std::vector<Received>{{"a", SEL_SELECTION_GAINED, 0},
                                          {"a", SEL_SELECTION_LOST, 0},
                                          {"a", SEL_SELECTION_GAINED, 0}}));
    // The last message was the gain, which comes with the new owner itself as sender. A loss to
    // another owner comes from the application, as the next test checks.
    EXPECT_EQ(a->last_sender, a.get());
}

TEST_F(ExchangeFixture, AnotherOwnerTakesItOverAndReleaseByANonOwnerSendsNothing) {
    std::string text;
    auto a = owner("a", FROM_CLIPBOARD, &text), b = owner("b", FROM_CLIPBOARD, &text);
    exchange.acquire(FROM_CLIPBOARD, a.get(), one_type, 1);
    exchange.acquire(FROM_CLIPBOARD, b.get(), three_types, 3);
    EXPECT_EQ(exchange.ownerOf(FROM_CLIPBOARD), b.get());
    EXPECT_EQ(a->last_sender, &application);
    log.clear();
    // a lost the clipboard to b, so its late release must be refused and must not disturb b. Only
    // b's own release sends a loss and leaves the clipboard without an owner.
    EXPECT_FALSE(exchange.release(FROM_CLIPBOARD, a.get()));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(exchange.release(FROM_CLIPBOARD, b.get()));
    EXPECT_EQ(log, (std::vector<Received>{{"b", SEL_CLIPBOARD_LOST, 0}}));
    EXPECT_EQ(exchange.ownerOf(FROM_CLIPBOARD), nullptr);
    EXPECT_EQ(fetch(FROM_CLIPBOARD, 3), "<none>");
}

TEST_F(ExchangeFixture, ALostHandlerThatTakesItBackKeepsIt) {
    std::string text;
    auto a = owner("a", FROM_SELECTION, &text), b = owner("b", FROM_SELECTION, &text);
    exchange.acquire(FROM_SELECTION, a.get(), one_type, 1);
    // Takes the selection back from inside b's acquire, so the calls nest. Only the loss is
    // answered: acquiring on the gain as well would cause another loss and gain, and so on without
    // end.
    a->action = [&](FXObject*, FXSelector sel, void*) {
        if (FXSELTYPE(sel) == SEL_SELECTION_LOST) exchange.acquire(FROM_SELECTION, a.get(), one_type, 1);
    };
    // TRUE does not mean that b is still the owner when the call returns. The handler's nested
    // acquire has the last word, so a and its type 7 remain and b's types are gone.
    EXPECT_TRUE(exchange.acquire(FROM_SELECTION, b.get(), three_types, 3));
    EXPECT_EQ(exchange.ownerOf(FROM_SELECTION), a.get());
    EXPECT_TRUE(exchange.offered(FROM_SELECTION, 7));
    EXPECT_FALSE(exchange.offered(FROM_SELECTION, 3));
}

TEST_F(ExchangeFixture, EachExchangeReportsItsOwnTypes) {
    std::string text;
    auto a = owner("a", FROM_CLIPBOARD, &text), b = owner("b", FROM_SELECTION, &text);
    exchange.acquire(FROM_CLIPBOARD, a.get(), three_types, 3);
    exchange.acquire(FROM_SELECTION, b.get(), one_type, 1);
    FXDragType* types = nullptr;
    FXuint count = 0;
    ASSERT_TRUE(exchange.inquireTypes(FROM_CLIPBOARD, types, count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::vector<FXDragType>(types, types + 3), (std::vector<FXDragType>{3, 4, 5}));
    // The list is a block of its own that the caller must free.
    fxfree(&types);
    // count still holds 3 from the call before, so the 0 below shows that a failed inquiry resets
    // its results instead of leaving old ones.
    EXPECT_FALSE(exchange.inquireTypes(FROM_DRAGNDROP, types, count));
    EXPECT_EQ(types, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(exchange.offered(FROM_CLIPBOARD, 7));
    EXPECT_FALSE(exchange.offered(FROM_DRAGNDROP, 3));
}

TEST_F(ExchangeFixture, DataIsCopiedOnTheWayInAndOut) {
    std::string text = "clip";
    auto a = owner("a", FROM_CLIPBOARD, &text);
    exchange.acquire(FROM_CLIPBOARD, a.get(), three_types, 3);
    EXPECT_EQ(fetch(FROM_CLIPBOARD, 4), "clip");
    // The handler learns what is wanted from the shared event record: the kind of request is in
    // type, the wanted data type in target.
    EXPECT_EQ(event.type, FXuint(SEL_CLIPBOARD_REQUEST));
    EXPECT_EQ(event.target, 4u);
    // Each request gets its own block: changing one leaves the owner and the next request alone.
    FXuchar* first = nullptr;
    FXuint size = 0;
    ASSERT_TRUE(exchange.getData(FROM_CLIPBOARD, 4, first, size));
    std::memset(first, 'Z', size);
    text = "next";
    EXPECT_EQ(fetch(FROM_CLIPBOARD, 4), "next");
    fxfree(&first);
    // Data given when nobody asked is not kept for the next request.
    exchange.setData(FROM_CLIPBOARD, "stale", 5);
    // With no action the owner stays silent on the next request. If the bytes set just before had
    // been kept, they would come out as that request's answer.
    a->action = nullptr;
    EXPECT_EQ(fetch(FROM_CLIPBOARD, 4), "<none>");
}

TEST_F(ExchangeFixture, AWideTextArrivesWithItsTerminatingZero) {
    auto a = std::make_unique<Recorder>("a", log);
    a->action = [&](FXObject*, FXSelector sel, void*) {
        if (FXSELTYPE(sel) == SEL_SELECTION_REQUEST) exchange.setText(FROM_SELECTION, FXWString(u"hello"));
    };
    exchange.acquire(FROM_SELECTION, a.get(), one_type, 1);
    FXWString text(u"unchanged");
    ASSERT_TRUE(exchange.getText(FROM_SELECTION, 7, text));
    // "hello" is 5 units and the terminating zero is sent along, which makes 6. Comparing with the
    // plain text therefore means cutting the result to 5 units first.
    EXPECT_EQ(text.length(), 6);
    EXPECT_EQ(text.charAt(5), 0);
    EXPECT_EQ(text.tempSubString(0, 5), FXWString(u"hello"));
    exchange.release(FROM_SELECTION, a.get());
    FXWString kept(u"kept");
    // A failed request must leave the caller's string as it was.
    EXPECT_FALSE(exchange.getText(FROM_SELECTION, 7, kept));
    EXPECT_EQ(kept, FXWString(u"kept"));
}

TEST_F(ExchangeFixture, AnOwnerThatGoesAwayGivesUpWhatItOwned) {
    std::string text = "gone";
    auto a = owner("a", FROM_SELECTION, &text);
    exchange.acquire(FROM_SELECTION, a.get(), one_type, 1);
    exchange.acquire(FROM_CLIPBOARD, a.get(), three_types, 3);
    exchange.beginDrag(a.get(), one_type, 1);
    // Has to come before the object is destroyed, because the exchange would otherwise still hold
    // a pointer to it. One call gives up the selection, the clipboard and the running drag
    // together.
    exchange.forget(a.get());
    a.reset();
    EXPECT_EQ(exchange.ownerOf(FROM_SELECTION), nullptr);
    EXPECT_EQ(exchange.ownerOf(FROM_CLIPBOARD), nullptr);
    EXPECT_EQ(exchange.ownerOf(FROM_DRAGNDROP), nullptr);
    EXPECT_EQ(fetch(FROM_SELECTION, 7), "<none>");
    EXPECT_FALSE(exchange.offered(FROM_CLIPBOARD, 3));
    // A new owner is not told about the one that went.
    auto b = owner("b", FROM_SELECTION, &text);
    // Drops the messages from a's time as owner, so the comparison sees only what the new acquire
    // sends. A loss sent to a would go to a deleted object.
    log.clear();
    exchange.acquire(FROM_SELECTION, b.get(), one_type, 1);
    EXPECT_EQ(log, (std::vector<Received>{{"b", SEL_SELECTION_GAINED, 0}}));
}

TEST_F(ExchangeFixture, AnOwnerDeletedByItsOwnLostHandlerIsNotMadeOwner) {
    std::string text;
    auto holder = owner("holder", FROM_SELECTION, &text);
    // A plain pointer, because the handler below deletes the object; a smart pointer would delete
    // it a second time.
    auto* doomed = new Recorder("doomed", log);
    exchange.acquire(FROM_SELECTION, holder.get(), one_type, 1);
    // Runs while doomed is acquiring, when holder is told of its loss. It is set after holder's
    // own acquire, so that earlier gain message does not trigger the deletion.
    holder->action = [&](FXObject*, FXSelector, void*) {
        exchange.forget(doomed);
        delete doomed;
    };
    // The new owner is gone before the call finishes, so acquire returns FALSE and nobody owns the
    // selection: holder has already lost it. From here on doomed must not be used.
    EXPECT_FALSE(exchange.acquire(FROM_SELECTION, doomed, one_type, 1));
    EXPECT_EQ(exchange.ownerOf(FROM_SELECTION), nullptr);
}

TEST_F(ExchangeFixture, ADragCrossesTargetsReportsMotionOutsideTheirRectangleAndDropsOnlyWhenAccepted) {
    std::string text = "dragged";
    auto source = owner("source", FROM_DRAGNDROP, &text);
    auto first = std::make_unique<Recorder>("first", log), second = std::make_unique<Recorder>("second", log);
    int site_a = 0, site_b = 0;
    // The address of site_a only serves to tell one site from another; the last two numbers are
    // the target's origin in root coordinates.
    FXDropSite over_first{&site_a, first.get(), 100, 100};
    FXDropSite over_second{&site_b, second.get(), 300, 0};
    std::string dropped;
    second->action = [&](FXObject*, FXSelector sel, void* data) {
        if (FXSELTYPE(sel) == SEL_DND_MOTION) {
            auto* motion = static_cast<FXEvent*>(data);
            EXPECT_EQ(motion->win_x, motion->root_x - 300);
            exchange.acceptDrop(DRAG_ACCEPT);
            // The rectangle is in root coordinates and covers x from 300 up to 350. Moving to 320
            // stays inside and sends nothing, while 360 is outside and brings a second motion
            // message.
            exchange.setDragRectangle(300, 0, 50, 50);
        }
        // The data must be fetched while the drop is being handled, since the drag has no owner
        // once endDrag returns. This is why the source's request comes after the drop in the log.
        if (FXSELTYPE(sel) == SEL_DND_DROP) dropped = fetch(FROM_DRAGNDROP, 7);
    };
    ASSERT_TRUE(exchange.beginDrag(source.get(), one_type, 1));
    // A second drag is refused while one is running, and the first one's type list stays in force.
    EXPECT_FALSE(exchange.beginDrag(source.get(), three_types, 3));
    EXPECT_TRUE(exchange.offered(FROM_DRAGNDROP, 7));
    exchange.handleDrag(source.get(), nullptr, 110, 110, DRAG_MOVE, over_first);
    exchange.handleDrag(source.get(), nullptr, 310, 10, DRAG_MOVE, over_second);
    exchange.handleDrag(source.get(), nullptr, 320, 20, DRAG_MOVE, over_second); // inside: quiet
    exchange.handleDrag(source.get(), nullptr, 360, 20, DRAG_MOVE, over_second); // outside
    // The target only said DRAG_ACCEPT, so the action reported is the one the source proposed,
    // DRAG_MOVE.
    EXPECT_EQ(exchange.acceptedAction(), DRAG_MOVE);
    EXPECT_EQ(exchange.getDropWindow(), second.get());
    exchange.endDrag(source.get(), nullptr, TRUE);
    EXPECT_EQ(log, (std::vector<Received>{{"first", SEL_DND_ENTER, 0},
                                          {"first", SEL_DND_MOTION, 0},
                                          {"first", SEL_DND_LEAVE, 0},
                                          {"second", SEL_DND_ENTER, 0},
                                          {"second", SEL_DND_MOTION, 0},
                                          {"second", SEL_DND_MOTION, 0},
                                          {"second", SEL_DND_DROP, 0},
                                          {"source", SEL_DND_REQUEST, 0}}));
    EXPECT_EQ(dropped, "dragged");
    EXPECT_EQ(exchange.ownerOf(FROM_DRAGNDROP), nullptr);
}

TEST_F(ExchangeFixture, EndingADragOverATargetThatNeverAcceptedLeavesIt) {
    std::string text;
    auto source = owner("source", FROM_DRAGNDROP, &text);
    auto target = std::make_unique<Recorder>("target", log);
    int site = 0;
    exchange.beginDrag(source.get(), one_type, 1);
    exchange.handleDrag(source.get(), nullptr, 1, 1, DRAG_COPY, FXDropSite{&site, target.get(), 0, 0});
    exchange.acceptDrop(DRAG_REJECT);
    // TRUE asks for a drop, but the target rejected, so it gets a leave message instead. The drag
    // is over all the same, which is why ending it again returns FALSE.
    exchange.endDrag(source.get(), nullptr, TRUE);
    EXPECT_EQ(log.back(), (Received{"target", SEL_DND_LEAVE, 0}));
    EXPECT_FALSE(exchange.endDrag(source.get(), nullptr, TRUE));
}
