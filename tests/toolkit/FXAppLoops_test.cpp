// The application's loops over a scripted display and a fake clock: the order in which the
// sources of work are consulted, timers, chores, signals, nested loops and stopping them, and
// the event record around nested dispatch.
#include "tests/toolkit/fake_display.h"
#include "tests/toolkit/recorder.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXTypedInput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

// An application whose dispatch records the raw events and can run an action per event.
class LoopApp : public FXApp {
public:
    std::vector<FXuint> dispatched;
    std::function<void(FXRawEvent&)> on_dispatch;
    std::vector<FXWindow*> hidden;
    // Windows left in the GUI-update pass (each step takes one).
    FXuint update_windows = 0;
    FXuint update_steps = 0;

    FXbool updateStep() override {
        if (update_windows == 0) return FXApp::updateStep();
        --update_windows;
        ++update_steps;
        return TRUE;
    }

protected:
    long routeEvent(FXRawEvent& event) override {
        dispatched.push_back(event.type);
        getEvent().code = FXint(event.keysym);
        if (on_dispatch) on_dispatch(event);
        return 1;
    }
    FXbool windowShown(FXWindow* window) const override {
        for (FXWindow* h : hidden)
            if (h == window) return FALSE;
        return TRUE;
    }
};

// The windows an update pass visits under the root window: the desktop, its two scroll bars and
// its scroll corner.
constexpr int desktop_windows = 4;

FXWindow* window_named(int n) {
    return reinterpret_cast<FXWindow*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

FXRawEvent key_event(FXuint keysym) {
    FXRawEvent event;
    event.type = RAW_KEY_PRESS;
    event.keysym = keysym;
    return event;
}

struct LoopFixture : ::testing::Test {
    FakeClock clock;
    FakeDisplay display{&clock};
    LoopApp app;
    std::vector<Received> log;

    LoopFixture() {
        app.setClock(&clock);
        app.setDisplay(&display);
        app.openDisplay();
        // Nothing will ever come: whatever loop is waiting ends with code -1.
        display.on_endless_wait = [this] { app.stop(-1); };
        // The first pass that construction asks for.
        while (app.updateStep()) {
        }
    }
};

} // namespace

TEST_F(LoopFixture, SourcesOfWorkAreConsultedInTheirOrder) {
    Recorder timer("timer", log), signal("signal", log), chore("chore", log);
    app.addTimeout(0, &timer, 1);
    app.addChore(&chore, 3);
    app.addChore(&chore, 4);
    app.addSignal(SIGUSR2, &signal, 2);
    std::raise(SIGUSR2);
    display.push(key_event(65));
    app.update_windows = 2;
    FXRawEvent event;
    // Timers and signals come first, and the loop gets to look at what their handlers did.
    EXPECT_FALSE(app.getNextEvent(event, FALSE));
    EXPECT_EQ(log, (std::vector<Received>{{"timer", SEL_TIMEOUT, 1}, {"signal", SEL_SIGNAL, 2}}));
    // Then the update pass, one window per call, keeps input back; the handlers answered non-zero,
    // so one more pass was asked for: its start, the root window and the desktop's windows.
    for (int i = 0; i < 4 + desktop_windows; ++i)
        EXPECT_FALSE(app.getNextEvent(event, FALSE));
    EXPECT_EQ(app.update_steps, 2u);
    EXPECT_FALSE(app.refreshRequested());
    // Input before chores.
    ASSERT_TRUE(app.getNextEvent(event, FALSE));
    EXPECT_EQ(event.keysym, 65u);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(app.getNextEvent(event, FALSE)); // one chore
    EXPECT_FALSE(app.getNextEvent(event, FALSE)); // the chore's refresh pass starts
    EXPECT_FALSE(app.getNextEvent(event, FALSE)); // and visits the root window
    for (int i = 0; i < desktop_windows; ++i)
        EXPECT_FALSE(app.getNextEvent(event, FALSE)); // and the desktop's windows
    EXPECT_FALSE(app.getNextEvent(event, FALSE)); // the second chore
    EXPECT_EQ(log.back(), (Received{"chore", SEL_CHORE, 4}));
    EXPECT_EQ(log.size(), 4u);
    app.removeSignal(SIGUSR2);
}

TEST_F(LoopFixture, TimersFireInOrderWhileAModalLoopRunsAndTheLoopEndsWithItsCode) {
    Recorder a("a", log), b("b", log), c("c", log);
    FXWindow* dialog = window_named(1);
    app.addTimeout(30, &a, 1);
    app.addTimeout(10, &b, 2);
    app.addTimeout(30, &c, 3); // same due as a, added later: fires first
    FXTimer removed = app.addTimeout(20, &a, 9);
    app.removeTimeout(removed);
    c.action = [&](FXObject*, FXSelector, void*) { app.stopModal(dialog, 7); };
    // a is due in the same look at the timers as c, so it fires before the loop sees the stop.
    EXPECT_EQ(app.runModalFor(dialog), 7);
    EXPECT_EQ(log,
              (std::vector<Received>{{"b", SEL_TIMEOUT, 2}, {"c", SEL_TIMEOUT, 3}, {"a", SEL_TIMEOUT, 1}}));
    // The waits slept exactly until each timer was due.
    EXPECT_EQ(display.endless_waits, 0u);
}

TEST_F(LoopFixture, ATimerWithDelayZeroOrLessFiresAtTheNextLook) {
    for (FXint delay : {0, -5}) {
        log.clear();
        Recorder t("t", log);
        app.addTimeout(delay, &t, 1);
        FXRawEvent event;
        app.getNextEvent(event, FALSE);
        EXPECT_EQ(log.size(), 1u) << delay;
    }
}

TEST_F(LoopFixture, ATimerRemovedInsideItsOwnHandlerIsStaleAndNothingElseHappens) {
    Recorder t("t", log), other("other", log);
    FXTimer self = app.addTimeout(0, &t, 1);
    FXTimer later = app.addTimeout(1000, &other, 2);
    t.action = [&](FXObject*, FXSelector, void*) {
        // The record is free now; a new timer may take it, but the old handle names nothing.
        FXTimer fresh = app.addTimeout(5000, &other, 3);
        EXPECT_EQ(app.removeTimeout(self), FXTimer());
        EXPECT_TRUE(app.hasTimeout(fresh));
        EXPECT_TRUE(app.hasTimeout(later));
    };
    FXRawEvent event;
    app.getNextEvent(event, FALSE);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(LoopFixture, AChoreAddedByAChoreRunsAfterTheChoresAlreadyQueued) {
    Recorder first("first", log), second("second", log), added("added", log);
    first.action = [&](FXObject*, FXSelector, void*) { app.addChore(&added, 3); };
    app.addChore(&first, 1);
    app.addChore(&second, 2);
    FXuint done = 0;
    added.action = [&](FXObject*, FXSelector, void*) { done = 1; };
    app.runUntil(done);
    EXPECT_EQ(log, (std::vector<Received>{
                       {"first", SEL_CHORE, 1}, {"second", SEL_CHORE, 2}, {"added", SEL_CHORE, 3}}));
}

TEST_F(LoopFixture, AChoreRunsOnceTheLoopIsIdle) {
    Recorder chore("chore", log);
    app.addChore(&chore, 1);
    display.push(key_event(1));
    display.push(key_event(2));
    chore.action = [&](FXObject*, FXSelector, void*) {
        // Both keys were taken before the chore.
        EXPECT_EQ(app.dispatched.size(), 2u);
        app.stop(4);
    };
    EXPECT_EQ(app.run(), 4);
}

struct StopCase {
    const char* name;
    // Outer loop for window 1, inner loop for window 2, innermost popup for window 3; the
    // innermost loop's first event runs the stop.
    std::function<void(FXApp&)> stop;
    FXint popup_code, inner_code, outer_code;
};

TEST_F(LoopFixture, StoppingEndsTheRightLoopsWithTheRightCodes) {
    const StopCase cases[] = {
        // Loops the stop leaves running end when nothing more comes: stop(-1), so 0 and -1.
        {"stop ends all, outermost gets the code", [](FXApp& a) { a.stop(5); }, 0, 0, 5},
        {"stopModal(w) ends up to w's loop", [](FXApp& a) { a.stopModal(window_named(2), 6); }, 0, 6, -1},
        {"stopModal(code) ends the first modal loop", [](FXApp& a) { a.stopModal(8); }, 8, 0, -1},
        {"stopModal for a window without a loop does nothing",
         [](FXApp& a) {
             a.stopModal(window_named(9), 3);
             a.stopModal(window_named(3), 2);
         },
         2, 0, -1},
    };
    for (const StopCase& c : cases) {
        FXint popup = 99, inner = 99, outer = 99;
        bool stopped = false;
        app.on_dispatch = [&](FXRawEvent&) {
            if (!stopped) {
                stopped = true;
                c.stop(app);
            }
        };
        display.push(key_event(1));
        display.push(key_event(2)); // nothing for the outer loops when the stop already ended them
        Recorder starter("starter", log);
        starter.action = [&](FXObject*, FXSelector, void*) {
            Recorder inner_starter("inner", log);
            inner_starter.action = [&](FXObject*, FXSelector, void*) {
                popup = app.runPopup(window_named(3));
            };
            app.addTimeout(0, &inner_starter, 0);
            inner = app.runModalFor(window_named(2));
        };
        app.addTimeout(0, &starter, 0);
        outer = app.runModalFor(window_named(1));
        EXPECT_EQ(popup, c.popup_code) << c.name;
        EXPECT_EQ(inner, c.inner_code) << c.name;
        EXPECT_EQ(outer, c.outer_code) << c.name;
        EXPECT_EQ(app.getModalWindow(), nullptr) << c.name;
        log.clear();
        app.dispatched.clear();
        while (display.eventsPending()) {
            FXRawEvent drop;
            display.waitEvent(drop, 0, app.getGuiLock());
        }
    }
}

TEST_F(LoopFixture, RunModalForAWindowThatHasAModalLoopRunsThatLoopAgain) {
    FXWindow* dialog = window_named(1);
    FXint depth_seen = 0;
    int calls = 0;
    app.on_dispatch = [&](FXRawEvent&) {
        ++calls;
        if (calls == 1) {
            EXPECT_TRUE(app.isModal(dialog));
            // Nested call for the same window: no second invocation.
            FXint code = app.runModalFor(dialog);
            depth_seen = code;
        } else {
            app.stopModal(dialog, 12);
        }
    };
    display.push(key_event(1));
    display.push(key_event(2));
    display.on_endless_wait = [&] { app.stop(-1); };
    FXint outer = app.runModalFor(dialog);
    EXPECT_EQ(depth_seen, 12);
    // The re-armed loop was the same one: it is done, so the outer call returns at once with it.
    EXPECT_EQ(outer, 12);
}

TEST_F(LoopFixture, RunModalWhileShownAnswersFalseWhenTheWindowIsHidden) {
    FXWindow* wizard = window_named(4);
    app.on_dispatch = [&](FXRawEvent&) { app.hidden.push_back(wizard); };
    display.push(key_event(1));
    EXPECT_FALSE(app.runModalWhileShown(wizard));
    app.hidden.clear();
    app.on_dispatch = [&](FXRawEvent&) { app.stopModal(wizard, 1); };
    display.push(key_event(1));
    EXPECT_TRUE(app.runModalWhileShown(wizard));
}

TEST_F(LoopFixture, ModalSessionsEndOnlyForTheInnermostWindow) {
    FXInvocation* first = app.beginModalSession(window_named(1));
    FXInvocation* second = app.beginModalSession(window_named(2));
    EXPECT_EQ(app.getModalWindow(), window_named(2));
    EXPECT_EQ(app.getModality(), FXuint(MODAL_FOR_WINDOW));
    EXPECT_EQ(app.endModalSession(window_named(1)), 0);
    EXPECT_EQ(app.getModalWindow(), window_named(2));
    second->code = 4;
    EXPECT_EQ(app.endModalSession(window_named(2)), 4);
    EXPECT_EQ(app.getModalWindow(), window_named(1));
    (void)first;
    EXPECT_EQ(app.endModalSession(window_named(1)), 0);
    EXPECT_EQ(app.getModalWindow(), nullptr);
}

TEST_F(LoopFixture, ShortLoopsRunInsideAModalLoopForAWindow) {
    FXWindow* dialog = window_named(1);
    FXInvocation* session = app.beginModalSession(dialog);
    display.push(key_event(1));
    display.push(key_event(2));
    EXPECT_TRUE(app.runWhileEvents());
    EXPECT_EQ(app.dispatched.size(), 2u);
    EXPECT_EQ(app.getModalWindow(), dialog);
    FXuint condition = 0;
    display.push(key_event(3));
    app.on_dispatch = [&](FXRawEvent&) { app.stopModal(dialog, 3); };
    EXPECT_EQ(app.runUntil(condition), 0u);
    EXPECT_TRUE(session->done);
    EXPECT_EQ(app.endModalSession(dialog), 3);
}

TEST_F(LoopFixture, AShortLoopInsideASessionStoppedBeforeItRunsUntilItsCondition) {
    // A session is never run by a loop of its own, so a stop it got earlier stays; a short loop
    // in it still runs until its condition (the end of a worker it waits for), and the earlier
    // stop stays for whoever ends the session. The same when the session is ended while the short
    // loop runs in it.
    for (const bool endedMeanwhile : {false, true}) {
        SCOPED_TRACE(endedMeanwhile ? "the session ended meanwhile" : "stopped before");
        FXWindow* dialog = window_named(1);
        FXInvocation* session = app.beginModalSession(dialog);
        app.stopModal(dialog, 3);
        FXuint condition = 0;
        int events = 0;
        for (FXuint i = 0; i < 4; ++i)
            display.push(key_event(i));
        app.on_dispatch = [&](FXRawEvent&) {
            if (++events == 2 && endedMeanwhile) app.endModalSession(dialog);
            if (events == 3) condition = 1;
        };
        EXPECT_EQ(app.runUntil(condition), 1u);
        EXPECT_EQ(events, 3);
        if (!endedMeanwhile) {
            EXPECT_TRUE(session->done);
            EXPECT_EQ(app.endModalSession(dialog), 3);
        }
        EXPECT_EQ(app.getModalWindow(), nullptr);
        app.on_dispatch = nullptr;
        while (display.eventsPending())
            app.runOneEvent();
    }
}

TEST_F(LoopFixture, SuspendParksTimersAndChoresAndResumeBringsThemBack) {
    Recorder t("t", log), ch("chore", log);
    FXTimer removed = app.addTimeout(0, &t, 1);
    app.addTimeout(0, &t, 2);
    app.addChore(&ch, 3);
    app.suspend();
    FXRawEvent event;
    for (int i = 0; i < 3; ++i)
        app.getNextEvent(event, FALSE);
    EXPECT_TRUE(log.empty());
    testing::internal::CaptureStderr();
    app.removeTimeout(removed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    app.resume();
    EXPECT_TRUE(app.refreshRequested());
    // The timer, the update pass over the root window and the desktop, the chore.
    for (int i = 0; i < 5 + desktop_windows; ++i)
        app.getNextEvent(event, FALSE);
    EXPECT_EQ(log, (std::vector<Received>{{"t", SEL_TIMEOUT, 2}, {"chore", SEL_CHORE, 3}}));
}

TEST_F(LoopFixture, StaleHandlesGetTheWarningAndChangeNothing) {
    Recorder t("t", log);
    FXTimer timer = app.addTimeout(0, &t, 1);
    FXChore chore = app.addChore(&t, 2);
    FXRawEvent event;
    // The timer, the update pass its answer asks for (start, root window, desktop), the chore.
    for (int i = 0; i < 4 + desktop_windows; ++i)
        app.getNextEvent(event, FALSE);
    ASSERT_EQ(log.size(), 2u);
    FXTimer next = app.addTimeout(100, &t, 3);
    FXChore next_chore = app.addChore(&t, 4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.removeTimeout(timer), FXTimer());
    EXPECT_EQ(app.removeChore(chore), FXChore());
    app.removeTimeout(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              " FXApp::removeTimeout timer not found!\r\n FXApp::removeChore chore not found!\r\n");
    EXPECT_TRUE(app.hasTimeout(next));
    EXPECT_TRUE(app.hasChore(next_chore));
}

TEST_F(LoopFixture, ASignalOnlyMarksAndWakesAndItsMessageIsSentByTheLoop) {
    Recorder target("target", log);
    std::thread::id handler_thread;
    target.action = [&](FXObject*, FXSelector, void* data) {
        handler_thread = std::this_thread::get_id();
        EXPECT_EQ(reinterpret_cast<intptr_t>(data), SIGUSR1);
    };
    app.addSignal(SIGUSR1, &target, 7, TRUE);
    app.addSignal(SIGUSR1, &target, 8); // retargets only
    display.drain();
    std::raise(SIGUSR1);
    std::raise(SIGUSR1);
    EXPECT_TRUE(log.empty());
    EXPECT_GT(display.drain(), 0u);
    FXRawEvent event;
    app.getNextEvent(event, FALSE);
    EXPECT_EQ(log, (std::vector<Received>{{"target", SEL_SIGNAL, 8}}));
    EXPECT_EQ(handler_thread, std::this_thread::get_id());
    app.removeSignal(SIGUSR1);
    app.removeSignal(SIGUSR1);
}

TEST_F(LoopFixture, ANestedDispatchLeavesTheOuterEventRecordAsItWas) {
    FXRawEvent created;
    created.type = RAW_WINDOW_CREATED;
    created.keysym = 222;
    FXint seen_before = 0, seen_after = 0, seen_inside = 0;
    app.on_dispatch = [&](FXRawEvent& event) {
        if (event.type != RAW_KEY_PRESS) {
            seen_inside = app.getEvent().code;
            app.getEvent().text = FXWString(u"inner");
            return;
        }
        app.getEvent().text = FXWString(u"outer");
        seen_before = app.getEvent().code;
        // A window call inside the handler reports a window event at once.
        display.report(created);
        seen_after = app.getEvent().code;
        EXPECT_EQ(app.getEvent().text, FXWString(u"outer"));
    };
    FXRawEvent pressed = key_event(111);
    app.dispatchEvent(pressed);
    EXPECT_EQ(seen_before, 111);
    EXPECT_EQ(seen_inside, 222);
    EXPECT_EQ(seen_after, 111);
    // A top-level dispatch is not undone: its fields carry over to the next event.
    EXPECT_EQ(app.getEvent().code, 111);
}

TEST_F(LoopFixture, ADispatchFromATimerHandlerLeavesTheRecordTheTimerGot) {
    Recorder t("t", log);
    FXint after = 0;
    app.getEvent().code = 5;
    t.action = [&](FXObject*, FXSelector, void* data) {
        FXRawEvent inner = key_event(77);
        app.dispatchEvent(inner);
        after = static_cast<FXEvent*>(data)->code;
    };
    app.addTimeout(0, &t, 1);
    FXRawEvent event;
    app.getNextEvent(event, FALSE);
    EXPECT_EQ(after, 5);
}

TEST_F(LoopFixture, FlushRunsTheUpdatePassAndDispatchesPendingExposuresOnly) {
    FXRawEvent expose;
    expose.type = RAW_EXPOSE;
    display.exposures.push_back(expose);
    display.exposures.push_back(expose);
    display.push(key_event(1));
    app.update_windows = 3;
    app.flush();
    EXPECT_EQ(app.update_steps, 3u);
    EXPECT_EQ(app.dispatched, (std::vector<FXuint>{RAW_EXPOSE, RAW_EXPOSE}));
    EXPECT_TRUE(display.eventsPending());
}

TEST_F(LoopFixture, APopupLoopEndsWhenItsWindowIsHiddenAndShortLoopsDrainOnlyWhatIsPending) {
    FXWindow* menu = window_named(5);
    app.on_dispatch = [&](FXRawEvent&) {
        EXPECT_EQ(app.getModality(), FXuint(MODAL_POPUP));
        app.hidden.push_back(menu);
    };
    display.push(key_event(1));
    EXPECT_EQ(app.runPopup(menu), 0);
    EXPECT_EQ(app.getModalWindow(), nullptr);
    app.on_dispatch = nullptr;
    EXPECT_FALSE(app.peekEvent());
    display.push(key_event(2));
    display.push(key_event(3));
    EXPECT_TRUE(app.peekEvent());
    EXPECT_TRUE(app.runWhileEvents());
    EXPECT_EQ(app.dispatched.size(), 3u);
    EXPECT_EQ(display.endless_waits, 0u);
    app.refresh();
    EXPECT_TRUE(app.peekEvent());
}

// Input thrown away (a question closed without its answer): the key and button events the display
// holds are taken and go nowhere, while the wait's own events still come; the keys down then (one
// pressed before, through dispatch, one whose press was thrown away) lose their repeats and their
// release, and count again once pressed afresh. Asked from another thread while the loop blocks,
// the discard takes what the wait brings too.
TEST_F(LoopFixture, TypedInputThrownAwayGoesNowhereWithTheRepeatsAndReleasesOfKeysDownThen) {
    auto raw = [](FXuint type, FXuint keysym, FXbool repeat = FALSE) {
        FXRawEvent event;
        event.type = type;
        event.keysym = keysym;
        event.repeat = repeat;
        return event;
    };
    EXPECT_FALSE(fxkeyheldover(app, raw(RAW_KEY_PRESS, 'd'))); // down before, as dispatch saw it
    for (const FXRawEvent& typed : {raw(RAW_KEY_PRESS, 'a'), raw(RAW_KEY_RELEASE, 'a'), raw(RAW_KEY_PRESS, 'b'),
                                    raw(RAW_LEFT_PRESS, 0), raw(RAW_LEFT_RELEASE, 0)})
        display.push(typed);
    fxdiscardtypedinput(&app);
    FXRawEvent event;
    EXPECT_FALSE(app.getNextEvent(event, FALSE));
    EXPECT_FALSE(display.eventsPending()) << "typed input was left for the next window";
    // Only what the display held then: what comes later is the user's again.
    display.push(raw(RAW_KEY_PRESS, 'c'));
    ASSERT_TRUE(app.getNextEvent(event, FALSE));
    EXPECT_EQ(event.keysym, FXuint('c'));
    const struct {
        FXRawEvent event;
        FXbool heldOver;
    } keys[] = {
        {raw(RAW_KEY_PRESS, 'b', TRUE), TRUE}, {raw(RAW_KEY_RELEASE, 'b'), TRUE},
        {raw(RAW_KEY_PRESS, 'd', TRUE), TRUE}, {raw(RAW_KEY_RELEASE, 'd'), TRUE},
        {raw(RAW_KEY_PRESS, 'b'), FALSE},      {raw(RAW_KEY_PRESS, 'b', TRUE), FALSE},
        {raw(RAW_KEY_RELEASE, 'b'), FALSE},    {raw(RAW_KEY_RELEASE, 'c'), FALSE},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(std::to_string(k.event.type) + " of " + std::string(1, char(k.event.keysym)) +
                     (k.event.repeat ? ", repeated" : ""));
        EXPECT_EQ(fxkeyheldover(app, k.event), k.heldOver);
    }
    // Asked for while the loop waits: what the wait then brings goes too.
    display.on_endless_wait = [&] {
        display.push(raw(RAW_KEY_PRESS, 'e'));
        fxdiscardtypedinput(&app);
    };
    EXPECT_FALSE(app.getNextEvent(event, TRUE));
    EXPECT_TRUE(fxkeyheldover(app, raw(RAW_KEY_RELEASE, 'e')));
}

TEST(FXAppLoopsDeathTest, SignalNumbersOutsideTheTableAreFatal) {
    EXPECT_DEATH(
        {
            FXApp app;
            app.addSignal(64, nullptr, 0);
        },
        "FXApp::addSignal: bad signal number");
    EXPECT_DEATH(
        {
            FXApp app;
            app.removeSignal(-1);
        },
        "FXApp::removeSignal: bad signal number");
}
