// Dispatch to windows over the graphics layer's memory display: raw events made here go through
// FXApp::dispatchEvent to real windows, which record what they receive and what the event record
// said at that moment. Covers click counts by time and distance, the event record around nested
// dispatch, key receivers, modal refusals, the focus chain with the default widget, grabs, the
// GUI-update pass and suspending.
#include "gr/input_hooks.h"
#include "gr/pointer.h"
#include "gr/window.h"
#include "tests/support/watchdog.h"
#include "tests/toolkit/app_idle.h"
#include "tests/toolkit/fake_display.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXCursor.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Got {
    std::string who;
    FXuint type;
    FXuint id = 0;
    // The event record as the handler saw it (zero when the data was not the record).
    FXint code = 0;
    FXint click_count = 0;
    FXint win_x = 0, win_y = 0;
    FXuint state = 0;
};

// A window that records every message; a shell made with `top` keeps its default widget the way
// shells do and becomes the active window when it takes the focus.
class Probe : public FXWindow {
public:
    Probe(FXWindow* p, std::string name, std::vector<Got>& log, FXint x, FXint y, FXint w, FXint h)
        : FXWindow(p, 0, x, y, w, h), name_(std::move(name)), log_(log) {
        flags |= FLAG_ENABLED;
    }
    Probe(FXApp* a, std::string name, std::vector<Got>& log, FXint x, FXint y, FXint w, FXint h,
          FXWindow* own = nullptr)
        : FXWindow(a, own, 0, x, y, w, h), name_(std::move(name)), log_(log) {
        flags |= FLAG_ENABLED;
    }
    ~Probe() override {
        while (getFirst())
            delete getFirst();
    }

    long handle(FXObject* sender, FXSelector sel, void* data) override {
        Got got{name_, FXSELTYPE(sel), FXSELID(sel)};
        if (data && data == &getApp()->getEvent()) {
            const FXEvent& e = getApp()->getEvent();
            got.code = e.code;
            got.click_count = e.click_count;
            got.win_x = e.win_x;
            got.win_y = e.win_y;
            got.state = e.state;
        }
        if (FXSELTYPE(sel) != SEL_UPDATE || recordUpdates) log_.push_back(got);
        lastData = data;
        if (action && FXSELTYPE(sel) == actionType) action();
        return FXWindow::handle(sender, sel, data);
    }
    void create() override {
        FXWindow::create();
        for (FXWindow* child = getFirst(); child; child = child->getNext())
            child->create();
    }
    FXbool canFocus() const override { return !isShell(); }
    FXWindow* getDefaultWidget() const override { return isShell() ? findDefault(const_cast<Probe*>(this)) : nullptr; }
    void setFocus() override {
        if (!isShell()) return FXWindow::setFocus();
        getApp()->setActiveWindow(this);
        flags |= FLAG_HELP;
    }
    void applyPendingChanges(FXuint mask) override { applied.push_back(mask); }

    void setFlag(FXuint flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    FXuint pending() const { return pendingChanges; }
    void setPending(FXuint mask) { pendingChanges = mask; }

    bool recordUpdates = false;
    void* lastData = nullptr;
    FXuint actionType = 0;
    std::function<void()> action;
    std::vector<FXuint> applied;

private:
    std::string name_;
    std::vector<Got>& log_;
};

std::vector<std::string> names(const std::vector<Got>& log, FXuint type) {
    std::vector<std::string> out;
    for (const Got& got : log)
        if (got.type == type) out.push_back(got.who);
    return out;
}

// Shell s (10, 10, 150, 100) with g (10, 10, 100, 60) holding leaves l (10, 10, 30, 20) and
// m (50, 10, 30, 20); a second shell t (200, 10, 100, 100) owned by nobody; all created and shown.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("WIPER_DISPLAY", "memory:320x200x32", 1);
        GrSetInputHooks(GrInputHooks{});
        app = std::make_unique<FXApp>();
        ASSERT_TRUE(app->openDisplay());
        app->create();
        s = new Probe(app.get(), "s", log, 10, 10, 150, 100);
        g = new Probe(s, "g", log, 10, 10, 100, 60);
        l = new Probe(g, "l", log, 10, 10, 30, 20);
        m = new Probe(g, "m", log, 50, 10, 30, 20);
        t = new Probe(app.get(), "t", log, 200, 10, 100, 100);
        for (Probe* w : {s, g, l, m, t}) {
            w->create();
            w->layout();
            w->show();
        }
        log.clear();
    }
    void TearDown() override {
        delete t;
        delete s;
        app.reset();
        unsetenv("WIPER_DISPLAY");
    }

    FXRawEvent pointer(FXuint type, FXint x, FXint y, FXuint time = 1) {
        FXRawEvent raw;
        raw.type = type;
        raw.rootX = x;
        raw.rootY = y;
        raw.window = GrWindowAtPoint(x, y, false);
        raw.time = time;
        return raw;
    }
    void send(FXRawEvent raw) { app->dispatchEvent(raw); }
    void key(FXuint type, FXuint keysym, FXuint state = 0) {
        FXRawEvent raw;
        raw.type = type;
        raw.keysym = keysym;
        raw.state = state;
        raw.time = 1;
        app->dispatchEvent(raw);
    }

    std::unique_ptr<FXApp> app;
    std::vector<Got> log;
    Probe *s = nullptr, *g = nullptr, *l = nullptr, *m = nullptr, *t = nullptr;
};

TEST_F(Dispatch, PressesCountClicksByTimeDistanceAndButton) {
    struct Step {
        FXuint type; // raw code
        FXint x, y;
        FXuint time;
        FXint count; // click count a press must show; 0 for other steps
    };
    // l lies at (30, 30) on the screen; the click speed is 400 ms, the drag distance 6 pixels.
    const Step steps[] = {
        {RAW_LEFT_PRESS, 35, 35, 1000, 1},     {RAW_LEFT_RELEASE, 35, 35, 1010, 0},
        {RAW_LEFT_PRESS, 35, 35, 1200, 2},     {RAW_LEFT_RELEASE, 35, 35, 1210, 0},
        {RAW_LEFT_PRESS, 35, 35, 1599, 3},     {RAW_LEFT_RELEASE, 35, 35, 1600, 0},
        {RAW_LEFT_PRESS, 35, 35, 1999, 1},     {RAW_LEFT_RELEASE, 35, 35, 2000, 0}, // 400 ms later
        {RAW_MIDDLE_PRESS, 35, 35, 2010, 1},   {RAW_MIDDLE_RELEASE, 35, 35, 2020, 0},
        {RAW_LEFT_PRESS, 35, 35, 2030, 1},     {RAW_LEFT_RELEASE, 35, 35, 2040, 0},
        {RAW_MOTION, 40, 35, 2050, 0},         {RAW_LEFT_PRESS, 40, 35, 2060, 2}, // 5 pixels: still near
        {RAW_LEFT_RELEASE, 40, 35, 2070, 0},   {RAW_MOTION, 46, 35, 2080, 0},
        {RAW_LEFT_PRESS, 46, 35, 2090, 1}, // 6 pixels from the last press
        {RAW_LEFT_RELEASE, 46, 35, 2100, 0},
    };
    std::vector<FXint> expected;
    for (const Step& step : steps) {
        send(pointer(step.type, step.x, step.y, step.time));
        if (step.count) expected.push_back(step.count);
    }
    std::vector<FXint> counts;
    for (const Got& got : log)
        if (got.type == SEL_LEFTBUTTONPRESS || got.type == SEL_MIDDLEBUTTONPRESS) {
            EXPECT_EQ(got.who, "l");
            counts.push_back(got.click_count);
        }
    EXPECT_EQ(counts, expected);
}

TEST_F(Dispatch, PressesOnTwoWindowsAreTwoSingleClicks) {
    // l at (30, 30) and m at (70, 30) on the screen: the same place in each, quickly, with no
    // motion reported between (a jump of the pointer).
    send(pointer(RAW_LEFT_PRESS, 35, 35, 1000));
    send(pointer(RAW_LEFT_RELEASE, 35, 35, 1010));
    send(pointer(RAW_LEFT_PRESS, 75, 35, 1020));
    send(pointer(RAW_LEFT_RELEASE, 75, 35, 1030));
    send(pointer(RAW_LEFT_PRESS, 75, 35, 1040));
    std::vector<std::pair<std::string, FXint>> presses;
    for (const Got& got : log)
        if (got.type == SEL_LEFTBUTTONPRESS) presses.emplace_back(got.who, got.click_count);
    EXPECT_EQ(presses, (std::vector<std::pair<std::string, FXint>>{{"l", 1}, {"m", 1}, {"m", 2}}));
}

TEST_F(Dispatch, ANestedDispatchLeavesTheOuterHandlerItsOwnEvent) {
    // Creating a window inside the press handler makes the display report it at once, and those
    // reports go through dispatch inside the press's own dispatch.
    std::unique_ptr<Probe> late;
    FXEvent seen;
    const FXRectangle before = app->getEvent().rect;
    l->actionType = SEL_LEFTBUTTONPRESS;
    l->action = [&] {
        late = std::make_unique<Probe>(g, "late", log, 70, 40, 20, 10);
        late->create();
        seen = app->getEvent();
    };
    send(pointer(RAW_LEFT_PRESS, 35, 36));
    ASSERT_TRUE(late);
    EXPECT_FALSE(names(log, SEL_CONFIGURE).empty());
    EXPECT_EQ(app->getEvent().type, FXuint(SEL_LEFTBUTTONPRESS));
    EXPECT_EQ(seen.type, FXuint(SEL_LEFTBUTTONPRESS));
    EXPECT_EQ(seen.code, 1);
    EXPECT_EQ(seen.win_x, 5);
    EXPECT_EQ(seen.win_y, 6);
    EXPECT_EQ(seen.rect, before);
}

TEST_F(Dispatch, KeysGoToTheGrabTheActiveWindowOrTheFallbackWhichFirstTakesTheFocus) {
    app->setKeyFallbackWindow(l);
    key(RAW_KEY_PRESS, 'a');
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].who, "l");
    EXPECT_EQ(log[0].type, FXuint(SEL_FOCUS_SELF));
    EXPECT_EQ(log[1].type, FXuint(SEL_KEYPRESS));
    EXPECT_EQ(log[1].code, 'a');
    // l took the focus, which made its shell the active window: keys go there now.
    EXPECT_EQ(app->getActiveWindow(), s);
    log.clear();
    key(RAW_KEY_PRESS, 'b');
    EXPECT_EQ(log.front().who, "s");
    EXPECT_EQ(app->getKeyWindow(), s);
    t->grabKeyboard();
    log.clear();
    key(RAW_KEY_RELEASE, 'b');
    EXPECT_EQ(log.front().who, "t");
    // Alt tapped alone: its release carries the tap bit; after another key it does not.
    log.clear();
    key(RAW_KEY_PRESS, 0xFFE9, 0);
    key(RAW_KEY_RELEASE, 0xFFE9, 0x8);
    key(RAW_KEY_PRESS, 0xFFE9, 0);
    key(RAW_KEY_PRESS, 'x', 0x8);
    key(RAW_KEY_RELEASE, 'x', 0x8);
    key(RAW_KEY_RELEASE, 0xFFE9, 0x8);
    ASSERT_EQ(log.size(), 6u);
    EXPECT_TRUE(log[1].state & MODIFIERTAPMASK);
    EXPECT_FALSE(log[5].state & MODIFIERTAPMASK);
}

// Whether any of the first count units at p is not zero.
bool dispatchUnitsLeft(const UChar* p, int count) {
    if (!p) return false;
    for (int i = 0; i < count; ++i)
        if (p[i] != 0) return true;
    return false;
}

TEST_F(Dispatch, TypedCharactersAreWipedFromTheEventRecordsOnceHandled) {
    app->setActiveWindow(s);
    std::string seenOuter, seenInner, restored;
    // A press whose handler dispatches another key inside its own dispatch, as a nested loop does.
    int depth = 0;
    s->actionType = SEL_KEYPRESS;
    s->action = [&] {
        if (depth++ > 0) {
            seenInner = utf8(app->getEvent().text);
            return;
        }
        seenOuter = utf8(app->getEvent().text);
        FXRawEvent inner;
        inner.type = RAW_KEY_PRESS;
        inner.keysym = 'q';
        inner.textCount = 1;
        inner.text[0] = 'q';
        app->dispatchEvent(inner);
        EXPECT_EQ(inner.text[0], 0) << "the nested key's raw record is wiped";
        // The outer handler reads its own key again; the nested key's character is gone.
        restored = utf8(app->getEvent().text);
    };
    FXRawEvent raw;
    raw.type = RAW_KEY_PRESS;
    raw.keysym = 'p';
    raw.textCount = 2;
    raw.text[0] = 'p';
    raw.text[1] = 'w';
    app->dispatchEvent(raw);
    EXPECT_EQ(seenOuter, "pw");
    EXPECT_EQ(seenInner, "q");
    EXPECT_EQ(restored, "pw");
    EXPECT_EQ(raw.text[0], 0) << "the raw record is wiped";
    EXPECT_EQ(raw.text[1], 0);
    const FXWString& text = app->getEvent().text;
    EXPECT_TRUE(text.isEmpty()) << "the application's record no longer holds the characters";
    EXPECT_FALSE(dispatchUnitsLeft(text.getBuffer(), 2)) << "nor does the memory under it";
    EXPECT_EQ(app->getEvent().code, 'p') << "what is no secret stays for later readers";
}

TEST_F(Dispatch, AModalLoopRefusesInputOutsideItsWindowButNotToOwnedShellsOrTheRoot) {
    std::unique_ptr<Probe> owned = std::make_unique<Probe>(app.get(), "owned", log, 0, 150, 30, 30, s);
    FXInvocation* session = app->beginModalSession(s);
    const struct {
        FXWindow* window;
        bool allowed;
    } cases[] = {{s, true}, {g, true}, {l, true}, {owned.get(), true}, {t, false}, {app->getRootWindow(), true}};
    for (const auto& c : cases)
        EXPECT_EQ(app->isInputAllowed(c.window), c.allowed) << c.window->getClassName();
    send(pointer(RAW_LEFT_PRESS, 250, 50));
    send(pointer(RAW_LEFT_RELEASE, 250, 50));
    send(pointer(RAW_LEFT_PRESS, 35, 35));
    EXPECT_EQ(names(log, SEL_LEFTBUTTONPRESS), (std::vector<std::string>{"l"}));
    // Motion over a refused window goes to the root window instead: no crossing into t.
    log.clear();
    send(pointer(RAW_LEFT_RELEASE, 35, 35));
    send(pointer(RAW_MOTION, 250, 60));
    EXPECT_TRUE(names(log, SEL_ENTER).empty());
    EXPECT_EQ(app->getPointerWindow(), app->getRootWindow());
    EXPECT_EQ(app->getModalWindow(), s);
    app->endModalSession(s);
    EXPECT_EQ(app->getModalWindow(), nullptr);
    (void)session;
    EXPECT_TRUE(app->isInputAllowed(t));
}

TEST_F(Dispatch, TheFocusChainIsBuiltFromTheTopAndTellsTheDefaultWidget) {
    // With nothing focused yet, l's chain is built but nobody is told.
    l->setFocus();
    EXPECT_EQ(s->getFocus(), g);
    EXPECT_EQ(g->getFocus(), l);
    EXPECT_TRUE(log.empty());
    m->setDefault(TRUE);
    EXPECT_EQ(s->getDefaultWidget(), m);
    // The shell gains the focus: the chain hears it top down, and the default widget hears that
    // another leaf has it.
    s->handle(s, FXSEL(SEL_FOCUSIN, 0), nullptr);
    EXPECT_EQ(names(log, SEL_FOCUSIN), (std::vector<std::string>{"s", "g", "l"}));
    EXPECT_EQ(names(log, SEL_FOCUSOUT), (std::vector<std::string>{"m"}));
    EXPECT_TRUE(l->hasFocus());
    log.clear();
    // Moving to m: l is told it lost the focus (and the default widget m hears of it), then m
    // that it has it.
    m->setFocus();
    EXPECT_EQ(names(log, SEL_FOCUSOUT), (std::vector<std::string>{"l", "m"}));
    EXPECT_EQ(names(log, SEL_FOCUSIN), (std::vector<std::string>{"m"}));
    EXPECT_FALSE(l->hasFocus());
    EXPECT_TRUE(m->hasFocus());
    // killFocus on a window off the chain only clears its help flag.
    log.clear();
    l->killFocus();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(g->getFocus(), m);
    // Disabling the focused window takes the focus from it; a hidden window is not enabled.
    m->disable();
    EXPECT_EQ(g->getFocus(), nullptr);
    EXPECT_FALSE(m->isEnabled());
    l->hide();
    EXPECT_FALSE(l->isEnabled());
    EXPECT_EQ(l->handle(l, FXSEL(SEL_FOCUS_SELF, 0), nullptr), 0);
}

TEST_F(Dispatch, APressGrabsThePointerAndAPressElsewhereTellsTheHolder) {
    send(pointer(RAW_LEFT_PRESS, 35, 35));
    EXPECT_EQ(app->getMouseGrabWindow(), l);
    // A second press on the holder grabs nothing again.
    send(pointer(RAW_RIGHT_PRESS, 35, 35));
    EXPECT_TRUE(names(log, SEL_UNGRABBED).empty());
    send(pointer(RAW_RIGHT_RELEASE, 35, 35));
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    // Another window taking the grab tells the holder.
    l->grab();
    m->grab();
    EXPECT_EQ(names(log, SEL_UNGRABBED), (std::vector<std::string>{"l"}));
    m->ungrab();
    // A hidden window tries to take the focus but neither grabs nor tells its target.
    log.clear();
    l->hide();
    EXPECT_EQ(l->handle(app.get(), FXSEL(SEL_LEFTBUTTONPRESS, 0), &app->getEvent()), 0);
    EXPECT_EQ(names(log, SEL_FOCUS_SELF), (std::vector<std::string>{"l"}));
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
}

TEST_F(Dispatch, EnterSetsTipAndHelpUnlessShiftControlOrAButtonIsDown) {
    FXEvent event;
    event.state = 0x1;
    l->handle(app.get(), FXSEL(SEL_ENTER, 0), &event);
    EXPECT_EQ(app->getCursorWindow(), l);
    EXPECT_TRUE(l->getFlags() & FLAG_HELP);
    EXPECT_FALSE(l->getFlags() & FLAG_TIP);
    event.state = 0;
    m->handle(app.get(), FXSEL(SEL_ENTER, 0), &event);
    EXPECT_TRUE(m->getFlags() & FLAG_TIP);
    m->handle(app.get(), FXSEL(SEL_LEAVE, 0), &event);
    EXPECT_EQ(app->getCursorWindow(), g);
    EXPECT_FALSE(m->getFlags() & (FLAG_TIP | FLAG_HELP));
    // Crossings caused by a grab leave the cursor window alone.
    event.code = 1;
    l->handle(app.get(), FXSEL(SEL_ENTER, 0), &event);
    EXPECT_EQ(app->getCursorWindow(), g);
}

TEST_F(Dispatch, TheUpdatePassVisitsOneWindowPerStepAndMapsShownWindowsOnceLaidOut) {
    for (Probe* w : {s, g, l, m, t})
        w->recordUpdates = true;
    std::unique_ptr<Probe> late = std::make_unique<Probe>(t, "late", log, 5, 5, 20, 20);
    late->recordUpdates = true;
    late->create();
    late->show();
    EXPECT_FALSE(late->isMapped()); // dirty: not mapped yet
    while (app->updateStep()) {
    }
    log.clear();
    app->refresh();
    std::vector<std::string> visits;
    int steps = 0;
    while (app->updateStep()) {
        ++steps;
        visits = names(log, SEL_UPDATE);
    }
    // The start, then the root window and the tree in pre-order, one window each: the desktop
    // with its two scroll bars and corner, then the probes.
    EXPECT_EQ(visits, (std::vector<std::string>{"s", "g", "l", "m", "t", "late"}));
    EXPECT_EQ(steps, 1 + 1 + 4 + 6);
    EXPECT_TRUE(late->isMapped());
    log.clear();
    app->forceRefresh();
    EXPECT_EQ(names(log, SEL_UPDATE), (std::vector<std::string>{"s", "g", "l", "m", "t", "late"}));
}

TEST_F(Dispatch, WhileSuspendedTheUpdatePassCoversOnlyTheModalWindow) {
    for (Probe* w : {s, g, l, m, t})
        w->recordUpdates = true;
    app->beginModalSession(s);
    app->suspend();
    app->refresh();
    while (app->updateStep()) {
    }
    EXPECT_EQ(names(log, SEL_UPDATE), (std::vector<std::string>{"s", "g", "l", "m"}));
    app->resume();
    app->endModalSession(s);
}

TEST_F(Dispatch, DeferredChangesWaitUntilTheWindowAndItsAncestorsAreShown) {
    l->setFlag(FLAG_DEFERCHANGES, true);
    l->setPending(0x5);
    l->setFlag(FLAG_ANCESTORHIDDEN, true);
    l->handle(l, FXSEL(SEL_UPDATE, 0), nullptr);
    EXPECT_EQ(l->pending(), 0x5u);
    EXPECT_TRUE(l->applied.empty());
    l->setFlag(FLAG_ANCESTORHIDDEN, false);
    l->handle(l, FXSEL(SEL_UPDATE, 0), nullptr);
    EXPECT_EQ(l->applied, (std::vector<FXuint>{0x5}));
    EXPECT_EQ(l->pending(), 0u);
    EXPECT_TRUE(l->getFlags() & FLAG_DEFERCHANGES);
}

TEST_F(Dispatch, SuspendTakesTheFocusFromTheActiveWindowAndClosesTheOpenPopup) {
    app->setActiveWindow(s);
    t->grabKeyboard();
    l->grab();
    app->suspend();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].who, "s");
    EXPECT_EQ(log[0].type, FXuint(SEL_FOCUSOUT));
    EXPECT_EQ(log.back().who, "t");
    EXPECT_EQ(log.back().type, FXuint(SEL_COMMAND));
    EXPECT_EQ(log.back().id, FXuint(FXWindow::ID_UNPOST));
    EXPECT_EQ(t->lastData, reinterpret_cast<void*>(1));
    EXPECT_EQ(app->getActiveWindow(), nullptr);
    EXPECT_EQ(app->getKeyboardGrabWindow(), nullptr);
    EXPECT_EQ(app->getMouseGrabWindow(), nullptr);
    app->resume();
}

// Runs an action for the message it receives.
class Callback : public FXObject {
public:
    explicit Callback(std::function<void()> run) : run_(std::move(run)) {}
    long handle(FXObject*, FXSelector, void*) override {
        run_();
        return 1;
    }

private:
    std::function<void()> run_;
};

TEST_F(Dispatch, AWorkerHoldingTheGuiLockAddsTimersThatFireInOrderAndEndAModalLoop) {
    std::vector<std::string> fired;
    Callback soon([&] { fired.push_back("soon"); });
    Callback late([&] {
        fired.push_back("late");
        app->stopModal(s, 9);
    });
    // The loop holds the lock except while it blocks; the worker gets in there and wakes it.
    std::thread worker([&] {
        app->lockGui();
        app->addTimeout(20, &late);
        app->addTimeout(5, &soon);
        app->unlockGui();
    });
    EXPECT_EQ(app->runModalFor(s), 9);
    worker.join();
    EXPECT_EQ(fired, (std::vector<std::string>{"soon", "late"}));
    EXPECT_TRUE(app->getGuiLock().heldByCaller());
}

TEST_F(Dispatch, HotKeysGoIntoTheNearestAcceleratorTable) {
    l->addHotKey(0x40061);
    EXPECT_EQ(s->getAccelTable(), nullptr); // nobody has a table: nothing changes
    FXAccelTable* table = new FXAccelTable;
    s->setAccelTable(table);
    l->addHotKey(0x40061);
    EXPECT_EQ(table->targetOfAccel(0x40061), l);
    l->remHotKey(0x40061);
    EXPECT_FALSE(table->hasAccel(0x40061));
}

TEST_F(Dispatch, AnExposedWindowWaitingForALayoutItCannotHaveIsPaintedOnce) {
    // A window one pixel wide is never laid out; exposed while it waits for its layout, it is
    // painted as it is rather than exposed again and again.
    run_until_idle(*app);
    for (const auto& [w, h] : {std::pair{1, 20}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        hang_watchdog watchdog(std::chrono::seconds(20), "the loop after exposing a window that cannot be laid out");
        l->resize(w, h);
        l->recalc();
        run_until_idle(*app);
        log.clear();
        l->update(0, 0, 1, 1);
        run_until_idle(*app);
        EXPECT_LE(names(log, SEL_PAINT).size(), 1u);
    }
}

TEST_F(Dispatch, ThePointerShowsTheCursorOfTheWindowItEntersOfTheGrabOrTheWaitCursor) {
    FXCursor cross(app.get(), CURSOR_CROSS), move(app.get(), CURSOR_MOVE);
    auto shows = [](FXCursor* cursor) { return GrCurrentCursor() == static_cast<GrCursor*>(cursor->id()); };
    FXCursor* arrow = app->getDefaultCursor(DEF_ARROW_CURSOR);
    l->setDefaultCursor(&cross);
    l->setDragCursor(&move);
    send(pointer(RAW_MOTION, 65, 35));
    EXPECT_TRUE(shows(arrow)) << "over m, which keeps the arrow";
    send(pointer(RAW_MOTION, 35, 35));
    EXPECT_TRUE(shows(&cross)) << "over l";
    l->grab();
    EXPECT_TRUE(shows(&move)) << "l holds the grab";
    l->ungrab();
    EXPECT_TRUE(shows(&cross));
    send(pointer(RAW_MOTION, 65, 35));
    EXPECT_TRUE(shows(arrow));
    // While the wait cursor is up, entering a window leaves it there.
    app->beginWaitCursor();
    send(pointer(RAW_MOTION, 35, 35));
    EXPECT_TRUE(shows(app->getWaitCursor()));
    app->endWaitCursor(TRUE);
    EXPECT_TRUE(shows(&cross)) << "back to the cursor of the window under the pointer";
    // The cursors go before the windows do.
    l->setDefaultCursor(arrow);
    l->setDragCursor(arrow);
}

TEST(DispatchClock, TheLoopStampsTheDisplaysInputWithItsClock) {
    // A display that stamps nothing, and a clock that moves only when told.
    FakeClock clock;
    FakeDisplay display(&clock);
    FXApp loop;
    loop.setClock(&clock);
    loop.setDisplay(&display);
    loop.openDisplay();
    FXRawEvent press;
    press.type = RAW_LEFT_PRESS;
    display.push(press);
    FXRawEvent stamped;
    press.time = 77;
    display.push(press);
    FXRawEvent own;
    while (!loop.getNextEvent(stamped, FALSE)) {
    }
    EXPECT_EQ(stamped.time, FXuint(clock.now() / 1000));
    clock.advance(450000);
    while (!loop.getNextEvent(own, FALSE)) {
    }
    // A display that stamps its events keeps its own time.
    EXPECT_EQ(own.time, 77u);
    loop.closeDisplay();
}

} // namespace
