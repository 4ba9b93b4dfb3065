// The MDI client over real frames on a memory display: the active child and its hand-over of a
// maximised state, stepping to the next and previous child, tiling and cascading as tables of
// rectangles, closing by document and all, the window-menu entries, the commands that go on to
// the active child, and the content bounds with children left of the origin.
#include "tests/support/text_support.h"
#include "tests/toolkit/mdi_fixture.h"
#include "tests/toolkit/recorder.h"
#include "toolkit/FXScrollbar.h"

#include <algorithm>

namespace {

// The defaulted comparison covers all four numbers, so one EXPECT_EQ checks a whole placement and
// the tables can be written as {x, y, w, h}.
struct Rect {
    FXint x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// Google Test prints a failed comparison through this, so a wrong tile reads as "(0,120 320x120)"
// and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << ")";
}

Rect rectOf(const FXWindow* w) {
    return {w->getX(), w->getY(), w->getWidth(), w->getHeight()};
}

// A window-menu entry as the client's update handlers drive it: its label, shown and checked.
class MenuEntry : public FXObject {
  public:
    // The client calls this back on the sender it was given for an update. Only SEL_COMMAND
    // messages with the listed ids are recorded and answered with 1; the rest return 0 and leave
    // the fields alone.
    long handle(FXObject*, FXSelector sel, void* data) override {
        if (FXSELTYPE(sel) != SEL_COMMAND) return 0;
        switch (FXSELID(sel)) {
        // The data has to point to an FXWString here. It is copied, so the label can still be read
        // after the client's call has returned.
        case FXWindow::ID_SETSTRINGVALUE: label = *static_cast<FXWString*>(data); break;
        case FXWindow::ID_SHOW: shown = 1; break;
        case FXWindow::ID_HIDE: shown = 0; break;
        case FXWindow::ID_CHECK: checked = 1; break;
        case FXWindow::ID_UNCHECK: checked = 0; break;
        case FXWindow::ID_ENABLE: enabled = 1; break;
        case FXWindow::ID_DISABLE: enabled = 0; break;
        default: return 0;
        }
        return 1;
    }
    FXWString label;
    // The -1 stands for "never told". A check for 0 therefore fails when the client sends nothing
    // at all, not only when it sends the opposite message.
    int shown = -1, checked = -1, enabled = -1;
};

class MDIClientTest : public MDIFrames {
  protected:
    // n plain frames named "T1", "T2", ...
    std::vector<FXMDIChild*> frames(int n) {
        std::vector<FXMDIChild*> out;
        // Each frame has its own place: T1 at (10, 10), T2 at (17, 15), T3 at (24, 20), all
        // 100x80. Tests that expect a frame back at its normal placement rely on these numbers.
        for (int i = 0; i < n; ++i)
            out.push_back(frame(("T" + std::to_string(i + 1)).c_str(), 10 + 7 * i, 10 + 5 * i, 100, 80));
        return out;
    }
    // Sends the command straight to the client and hands back the handler's own result, which
    // tests compare with 0 or 1. The settle() comes before the return, so callers look at
    // placements and states after it.
    long command(FXuint id, FXObject* sender = nullptr) {
        long r = client->handle(sender, FXSEL(SEL_COMMAND, id), nullptr);
        settle();
        return r;
    }
    // The entry goes in as the sender, because the client answers an update by sending show,
    // check, enable or text messages back to it. A fresh entry for each update keeps answers from
    // an earlier one out of the result.
    void updateEntry(MenuEntry& entry, FXuint id) { client->handle(&entry, FXSEL(SEL_UPDATE, id), nullptr); }
    // The children still in the client's list, in order.
    std::vector<FXMDIChild*> listed() const {
        // Walks the client's own links and not the vector a test holds, so a closed frame is
        // absent here while the test's vector still has its old pointer.
        std::vector<FXMDIChild*> out;
        for (FXMDIChild* c = client->getMDIChildFirst(); c; c = c->getMDINext())
            out.push_back(c);
        return out;
    }
};

} // namespace

TEST_F(MDIClientTest, SettingTheActiveChildTellsTheOldAndTheNewOneAndAgainNothing) {
    open();
    auto fs = frames(2);
    FXMDIChild *a = fs[0], *b = fs[1];
    std::vector<Received> log;
    Recorder da("a", log), db("b", log);
    a->setTarget(&da);
    b->setTarget(&db);
    // Starts from no active child, whatever creating the frames left active. The log is cleared
    // afterwards so that messages from this step are not counted below.
    client->setActiveChild(nullptr);
    log.clear();
    EXPECT_TRUE(client->setActiveChild(a));
    EXPECT_EQ(log, (std::vector<Received>{{"a", SEL_SELECTED, 0}}));
    // The result tells whether the active child changed: true for a switch, false when the same
    // child is set again.
    EXPECT_FALSE(client->setActiveChild(a));
    EXPECT_EQ(log.size(), 1u) << "nothing is sent for the child that is already active";
    EXPECT_TRUE(client->setActiveChild(b));
    // The log still holds the first entry, so this also fixes the order of a switch: the old child
    // hears SEL_DESELECTED before the new one hears SEL_SELECTED.
    EXPECT_EQ(log, (std::vector<Received>{{"a", SEL_SELECTED, 0}, {"a", SEL_DESELECTED, 0}, {"b", SEL_SELECTED, 0}}));
    EXPECT_EQ(client->getActiveChild(), b);
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(b->isActive());
    EXPECT_TRUE(client->setActiveChild(nullptr));
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(client->getActiveChild(), nullptr);
}

TEST_F(MDIClientTest, AMaximisedViewStaysMaximisedWhenAnotherChildBecomesActive) {
    open();
    auto fs = frames(2);
    FXMDIChild *a = fs[0], *b = fs[1];
    client->setActiveChild(a);
    // Taken before anything is maximised. The hand-over below maximises b as well, and its restore
    // at the end must come back to exactly this rectangle.
    const Rect bNormal = rectOf(b);
    a->maximize(TRUE);
    settle();
    EXPECT_EQ(rectOf(a), (Rect{0, 0, client->getWidth(), client->getHeight()}));
    // Only the active child is changed here; no call maximises b or restores a. Both state changes
    // checked below have to come from the hand-over itself.
    client->setActiveChild(b);
    settle();
    EXPECT_FALSE(a->isMaximized());
    EXPECT_EQ(rectOf(a), (Rect{10, 10, 100, 80})) << "back at its normal placement";
    EXPECT_TRUE(b->isMaximized());
    EXPECT_EQ(rectOf(b), (Rect{0, 0, client->getWidth(), client->getHeight()}));
    // Without a maximised view nothing changes state.
    b->restore(TRUE);
    client->setActiveChild(a);
    settle();
    EXPECT_FALSE(a->isMaximized());
    EXPECT_EQ(rectOf(b), bNormal);
}

TEST_F(MDIClientTest, NextAndPreviousStepOverHiddenChildrenAndStopAtTheEnds) {
    open();
    auto fs = frames(4);
    // With fs[2] hidden the visible order is 0, 1, 3, so stepping forward from 1 must land on 3,
    // and stepping back from 3 on 1.
    fs[2]->hide();
    settle();
    std::vector<Received> log;
    Recorder watcher("client", log);
    FXMDIChild* told = nullptr;
    // SEL_CHANGED carries the new child as its data. The log entries compared here hold only
    // sender, type and id, so the pointer is caught separately.
    watcher.action = [&](FXObject*, FXSelector sel, void* data) {
        if (FXSELTYPE(sel) == SEL_CHANGED) told = static_cast<FXMDIChild*>(data);
    };
    client->setTarget(&watcher);
    // The id part of the message the target gets; the count below looks for exactly this 77.
    client->setSelector(77);
    // The indexes from and to refer to fs. The flag told means that a step is possible, so it
    // gives both the expected notification and the expected enabled state of the entry.
    struct Case {
        int from;
        FXuint id;
        int to;
        bool told;
    } cases[] = {
        {0, FXWindow::ID_MDI_NEXT, 1, true},      {1, FXWindow::ID_MDI_NEXT, 3, true},
        {3, FXWindow::ID_MDI_NEXT, 3, false},     {3, FXWindow::ID_MDI_PREVIOUS, 1, true},
        {1, FXWindow::ID_MDI_PREVIOUS, 0, true},  {0, FXWindow::ID_MDI_PREVIOUS, 0, false},
    };
    for (const Case& c : cases) {
        // The starting child is set before told and the log are reset, so that only what the
        // command itself causes is counted.
        client->setActiveChild(fs[c.from]);
        told = nullptr;
        log.clear();
        MenuEntry entry;
        updateEntry(entry, c.id);
        // At an end the entry is disabled, yet the command sent anyway still returns 1 and leaves
        // the active child as it is.
        EXPECT_EQ(entry.enabled, c.told ? 1 : 0) << c.from << " " << c.id;
        EXPECT_EQ(command(c.id), 1);
        EXPECT_EQ(client->getActiveChild(), fs[c.to]) << c.from << " " << c.id;
        // The client's target hears of the change, with the new child.
        EXPECT_EQ(told, c.told ? fs[c.to] : nullptr) << c.from << " " << c.id;
        EXPECT_EQ(std::count(log.begin(), log.end(), Received{"client", SEL_CHANGED, 77}), c.told ? 1 : 0);
        log.clear();
    }
    // No active child: nothing to step from.
    client->setActiveChild(nullptr);
    EXPECT_EQ(command(FXWindow::ID_MDI_NEXT), 1);
    EXPECT_EQ(client->getActiveChild(), nullptr);
}

TEST_F(MDIClientTest, TilingMakesStripsUpToThreeAndAGridBeyond) {
    // Rectangles stand in the order of fs, for a client area of 320x240. Five children tiled
    // horizontally use 2 columns and 3 rows of 160x80, the sixth cell staying empty; vertically
    // they use 3 columns and 2 rows of 106x120. Since 320 / 3 is rounded down to 106, three
    // columns end at 318 and two pixels on the right stay uncovered.
    struct Case {
        int n;
        FXuint id;
        std::vector<Rect> rects;
    } cases[] = {
        {1, FXWindow::ID_MDI_TILE_HORIZONTAL, {{0, 0, 320, 240}}},
        {2, FXWindow::ID_MDI_TILE_HORIZONTAL, {{0, 0, 320, 120}, {0, 120, 320, 120}}},
        {3, FXWindow::ID_MDI_TILE_HORIZONTAL, {{0, 0, 320, 80}, {0, 80, 320, 80}, {0, 160, 320, 80}}},
        {4, FXWindow::ID_MDI_TILE_HORIZONTAL, {{0, 0, 160, 120}, {160, 0, 160, 120}, {0, 120, 160, 120}, {160, 120, 160, 120}}},
        {5,
         FXWindow::ID_MDI_TILE_HORIZONTAL,
         {{0, 0, 160, 80}, {160, 0, 160, 80}, {0, 80, 160, 80}, {160, 80, 160, 80}, {0, 160, 160, 80}}},
        {1, FXWindow::ID_MDI_TILE_VERTICAL, {{0, 0, 320, 240}}},
        {2, FXWindow::ID_MDI_TILE_VERTICAL, {{0, 0, 160, 240}, {160, 0, 160, 240}}},
        {3, FXWindow::ID_MDI_TILE_VERTICAL, {{0, 0, 106, 240}, {106, 0, 106, 240}, {212, 0, 106, 240}}},
        {4, FXWindow::ID_MDI_TILE_VERTICAL, {{0, 0, 160, 120}, {160, 0, 160, 120}, {0, 120, 160, 120}, {160, 120, 160, 120}}},
        {5,
         FXWindow::ID_MDI_TILE_VERTICAL,
         {{0, 0, 106, 120}, {106, 0, 106, 120}, {212, 0, 106, 120}, {0, 120, 106, 120}, {106, 120, 106, 120}}},
    };
    for (const Case& c : cases) {
        open();
        // A minimised child keeps its place and takes no tile; a maximised one is restored first.
        FXMDIChild* small = frame("small", 50, 60, 100, 80);
        small->minimize(TRUE);
        settle();
        // Read after minimising, because the minimised rectangle is the one that tiling has to
        // leave alone, not the 100x80 the frame was created with.
        const Rect smallRect = rectOf(small);
        auto fs = frames(c.n);
        // Tiling has to clear the maximised state as well as set the rectangle; both are checked
        // for each child after the command.
        fs[0]->maximize(TRUE);
        settle();
        EXPECT_EQ(command(c.id), 1);
        for (int k = 0; k < c.n; ++k) {
            EXPECT_EQ(rectOf(fs[k]), c.rects[k]) << c.n << " children, id " << c.id << ", child " << k;
            EXPECT_FALSE(fs[k]->isMaximized());
        }
        EXPECT_EQ(rectOf(small), smallRect);
        EXPECT_TRUE(small->isMinimized());
        // Each case needs a window without the frames of the last one. Google Test calls TearDown
        // once more after the body, so it must cope with having nothing left to take down.
        TearDown();
    }
}

TEST_F(MDIClientTest, CascadingStepsByTheOffsetsStartsAgainAtTheEdgesAndPutsTheActiveChildOnTop) {
    // Both sides of a cascaded child are two thirds of the area, rounded down: 640 gives 426 and
    // 480 gives 320. Each step moves on by 24 from the start at (5, 5). The eighth child would
    // reach 173 + 320 = 493, past 480, so its y starts again; the tenth would reach 221 + 426 =
    // 647, past 640, so both start again.
    open("640x480x32");
    auto fs = frames(11);
    FXMDIChild* small = frame("small", 300, 300, 100, 80);
    small->minimize(TRUE);
    // Set explicitly after all frames exist, so that the active child is the first in the list.
    // Its place at the end of the cascade then cannot come from list order.
    client->setActiveChild(fs[0]);
    settle();
    const Rect smallRect = rectOf(small);
    EXPECT_EQ(command(FXWindow::ID_MDI_CASCADE), 1);
    // Every child but the active one in list order, then the active one last.
    const Rect expected[] = {{5, 5, 426, 320},     {29, 29, 426, 320},   {53, 53, 426, 320},   {77, 77, 426, 320},
                             {101, 101, 426, 320}, {125, 125, 426, 320}, {149, 149, 426, 320},
                             // y would pass the bottom: it starts again at 5
                             {173, 5, 426, 320}, {197, 29, 426, 320},
                             // the right edge would pass 640: both start again
                             {5, 5, 426, 320}};
    // fs[0] is active and left out, so child k is found at expected[k - 1]. The minimised frame
    // uses up no step.
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(rectOf(fs[k]), expected[k - 1]) << "child " << k;
    EXPECT_EQ(rectOf(fs[0]), (Rect{29, 29, 426, 320})) << "the active child comes last";
    // The layer lists the client's windows from the top one down.
    EXPECT_EQ(client->getGrWindow()->firstChild->owner, fs[0]) << "and ends on top";
    // fs[10] was the last one placed before the active child, so it lies directly beneath it.
    EXPECT_EQ(client->getGrWindow()->firstChild->next->owner, fs[10]);
    EXPECT_EQ(rectOf(small), smallRect);
}

TEST_F(MDIClientTest, ClosingADocumentClosesItsChildrenOnlyWhenItAgrees) {
    open();
    std::vector<Received> log;
    Recorder docA("docA", log), docB("docB", log);
    auto fs = frames(4);
    fs[0]->setTarget(&docA);
    fs[2]->setTarget(&docA);
    fs[1]->setTarget(&docB);
    // fs[3] has no document.
    auto asked = [&](const std::string& who) {
        int n = 0;
        for (const Received& r : log)
            n += r.who == who && r.type == SEL_CLOSEALL;
        return n;
    };
    // A document that refuses keeps every window.
    docA.answer = 0;
    client->setActiveChild(fs[0]);
    log.clear();
    // The refusal comes back as the command's result 0, and fs[2], which shares the document, has
    // to stay along with the active fs[0].
    EXPECT_EQ(command(FXWindow::ID_MDI_CLOSE_DOCUMENT), 0);
    EXPECT_EQ(asked("docA"), 1);
    EXPECT_EQ(listed().size(), 4u);
    // Agreeing, both of its windows go and the others stay.
    docA.answer = 1;
    log.clear();
    EXPECT_EQ(command(FXWindow::ID_MDI_CLOSE_DOCUMENT), 1);
    // Two windows share docA, but the question goes to the document and not to each window, so it
    // is heard once.
    EXPECT_EQ(asked("docA"), 1);
    EXPECT_EQ(asked("docB"), 0);
    // fs[0] and fs[2] have left the list; from here on the test uses only fs[1] and fs[3].
    EXPECT_EQ(listed(), (std::vector<FXMDIChild*>{fs[1], fs[3]}));
    // A child without a document goes alone.
    client->setActiveChild(fs[3]);
    EXPECT_EQ(command(FXWindow::ID_MDI_CLOSE_DOCUMENT), 1);
    EXPECT_EQ(listed(), (std::vector<FXMDIChild*>{fs[1]}));
    // Without an active child there is nothing to close.
    client->setActiveChild(nullptr);
    MenuEntry entry;
    // With nobody active the entry is disabled and the command returns 0, although fs[1] is still
    // open.
    updateEntry(entry, FXWindow::ID_MDI_CLOSE_DOCUMENT);
    EXPECT_EQ(entry.enabled, 0);
    EXPECT_EQ(command(FXWindow::ID_MDI_CLOSE_DOCUMENT), 0);
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(MDIClientTest, ClosingAllAsksEachDocumentOnceAndClosesNothingWhenOneRefuses) {
    struct Case {
        // The answers of the two documents and the number of frames left. In {1, 0, 3} the first
        // document agrees and the other refuses, and still all three stay, so nothing may be
        // closed before everyone has been asked.
        long docAnswer, lone;
        size_t left;
    } cases[] = {{1, 1, 0}, {0, 1, 3}, {1, 0, 3}};
    for (const Case& c : cases) {
        open();
        std::vector<Received> log;
        Recorder doc("doc", log), lone("lone", log);
        auto fs = frames(3);
        fs[0]->setTarget(&doc);
        fs[1]->setTarget(&lone);
        fs[2]->setTarget(&doc);
        doc.answer = c.docAnswer;
        lone.answer = c.lone;
        log.clear();
        EXPECT_EQ(command(FXWindow::ID_MDI_CLOSE_ALL), c.left == 0 ? 1 : 0);
        int docAsked = 0;
        for (const Received& r : log)
            docAsked += r.who == "doc" && r.type == SEL_CLOSEALL;
        // The document owns fs[0] and fs[2] with another document's frame between them, so asking
        // once must not depend on its windows being neighbours in the list.
        EXPECT_EQ(docAsked, 1);
        EXPECT_EQ(listed().size(), c.left);
        MenuEntry entry;
        updateEntry(entry, FXWindow::ID_MDI_CLOSE_ALL);
        EXPECT_EQ(entry.enabled, c.left ? 1 : 0);
        // Has to run before the end of the loop body: in the refused cases the frames still have
        // doc and lone as targets, and those recorders are destroyed there.
        TearDown();
    }
}

TEST_F(MDIClientTest, TheWindowMenuListsTheFirstTenChildrenWithTheirNumbers) {
    open();
    MenuEntry any;
    updateEntry(any, FXMDIClient::ID_MDI_ANY);
    EXPECT_EQ(any.shown, 0) << "no children: the separator hides";
    auto fs = frames(12);
    // The tenth child gets the long title, so one entry covers both the two-digit number and a
    // title that must not be cut.
    fs[9]->setTitle(FXWString(u"A title much longer than the menu is wide, kept whole"));
    client->setActiveChild(fs[2]);
    updateEntry(any, FXMDIClient::ID_MDI_ANY);
    EXPECT_EQ(any.shown, 1);
    for (int n = 0; n < 10; ++n) {
        MenuEntry entry;
        // The entry ids follow one another, so adding n picks the child at index n. Twelve frames
        // are open, but only ten are looked at as entries.
        updateEntry(entry, FXMDIClient::ID_MDI_CHILD_1 + n);
        // The ampersand marks the hot key, which is a single character: "&1 T1" up to "&9 T9" use
        // their own digit, while the tenth is written "1&0" so that its key is 0.
        const std::string want = n < 9 ? "&" + std::to_string(n + 1) + " T" + std::to_string(n + 1)
                                       : "1&0 A title much longer than the menu is wide, kept whole";
        EXPECT_EQ(utf8(entry.label), want);
        EXPECT_EQ(entry.shown, 1) << n;
        EXPECT_EQ(entry.checked, n == 2 ? 1 : 0) << n;
    }
    // Choosing an entry activates its child without telling the client's target.
    std::vector<Received> log;
    Recorder watcher("client", log);
    client->setTarget(&watcher);
    EXPECT_EQ(command(FXMDIClient::ID_MDI_CHILD_1 + 6), 1);
    EXPECT_EQ(client->getActiveChild(), fs[6]);
    // Other messages may reach the target during the switch; only SEL_CHANGED is ruled out.
    for (const Received& r : log)
        EXPECT_NE(r.type, SEL_CHANGED);
    // Fewer children than entries: the rest hide.
    for (int i = 11; i >= 5; --i)
        delete fs[i];
    settle();
    MenuEntry sixth;
    updateEntry(sixth, FXMDIClient::ID_MDI_CHILD_1 + 5);
    EXPECT_EQ(sixth.shown, 0);
    // An entry number beyond the list is still handled and returns 1, but it ends with no active
    // child.
    EXPECT_EQ(command(FXMDIClient::ID_MDI_CHILD_1 + 8), 1);
    EXPECT_EQ(client->getActiveChild(), nullptr) << "no ninth child: nobody is active";
}

TEST_F(MDIClientTest, ChildCommandsAndTheirUpdatesGoToTheActiveChild) {
    open();
    // Without a child: the title-button forms disable, the menu-bar forms hide, commands do nothing.
    struct Update {
        FXuint id;
        bool hides;
    } updates[] = {{FXWindow::ID_MDI_CLOSE, false},        {FXWindow::ID_MDI_MINIMIZE, false},
                   {FXWindow::ID_MDI_RESTORE, false},      {FXWindow::ID_MDI_MAXIMIZE, false},
                   {FXWindow::ID_MDI_MENU_CLOSE, true},    {FXWindow::ID_MDI_MENU_MINIMIZE, true},
                   {FXWindow::ID_MDI_MENU_RESTORE, true},  {FXWindow::ID_MDI_MENU_WINDOW, true},
                   {FXWindow::ID_MDI_TILE_HORIZONTAL, false}, {FXWindow::ID_MDI_TILE_VERTICAL, false},
                   {FXWindow::ID_MDI_CASCADE, false}};
    for (const Update& u : updates) {
        MenuEntry entry;
        updateEntry(entry, u.id);
        if (u.hides)
            EXPECT_EQ(entry.shown, 0) << u.id;
        else
            EXPECT_EQ(entry.enabled, 0) << u.id;
    }
    EXPECT_EQ(command(FXWindow::ID_MDI_MAXIMIZE), 0);
    auto fs = frames(2);
    client->setActiveChild(fs[1]);
    // Only a result other than 0 is asked for here, together with the child's state. The steps
    // build on each other: maximised, restored, then minimised, all on fs[1].
    EXPECT_NE(command(FXWindow::ID_MDI_MAXIMIZE), 0);
    EXPECT_TRUE(fs[1]->isMaximized());
    EXPECT_FALSE(fs[0]->isMaximized());
    EXPECT_NE(command(FXWindow::ID_MDI_RESTORE), 0);
    EXPECT_FALSE(fs[1]->isMaximized());
    EXPECT_NE(command(FXWindow::ID_MDI_MINIMIZE), 0);
    EXPECT_TRUE(fs[1]->isMinimized());
    for (FXuint id : {FXWindow::ID_MDI_TILE_HORIZONTAL, FXWindow::ID_MDI_CASCADE}) {
        MenuEntry entry;
        updateEntry(entry, id);
        EXPECT_EQ(entry.enabled, 1) << id;
    }
}

TEST_F(MDIClientTest, AChildLeftOfTheOriginWidensTheContentAndTheViewStartsAtIt) {
    open();
    FXMDIChild* f = frame("left", 20, 10, 100, 80);
    // The frame spans 20 to 120 and fits, so the content is as wide as the view.
    EXPECT_EQ(client->getContentWidth(), 320);
    f->move(-30, 10);
    client->recalc();
    settle();
    // The content now runs from -30 to the view's right edge at 320, which makes 350. The
    // scrollbar counts from the content's left end and so stands at 30, while getPosition gives
    // the same place as -30.
    EXPECT_EQ(client->getContentWidth(), 350);
    EXPECT_EQ(client->horizontalScrollBar()->getPosition(), 30);
    FXint px = 0, py = 0;
    client->getPosition(px, py);
    EXPECT_EQ(px, -30);
    EXPECT_EQ(f->getX(), -30) << "the children are not moved by it";
}

// A document that agrees to close and closes its own windows while it is asked, and one that
// closes a window of another document: the client deletes only what is left, and nothing twice.
TEST_F(MDIClientTest, DocumentsThatCloseWindowsWhileAskedLeaveNothingDangling) {
    open();
    std::vector<Received> log;
    Recorder doc("doc", log), other("other", log);
    auto fs = frames(4);
    fs[0]->setTarget(&doc);
    fs[1]->setTarget(&doc);
    fs[2]->setTarget(&other);
    // Both frames of the document, the active one included, are deleted while the client is still
    // waiting for the answer. The client must not go on with pointers it gathered before asking.
    doc.action = [&](FXObject*, FXSelector sel, void*) {
        if (FXSELTYPE(sel) != SEL_CLOSEALL) return;
        delete fs[1];
        delete fs[0];
    };
    client->setActiveChild(fs[0]);
    EXPECT_EQ(command(FXWindow::ID_MDI_CLOSE_DOCUMENT), 1);
    EXPECT_EQ(listed(), (std::vector<FXMDIChild*>{fs[2], fs[3]}));
    // Compares addresses only, since fs[0] is already deleted. Which child is active now is left
    // open.
    EXPECT_EQ(client->getActiveChild() == fs[0], false);
    // Closing all: the first document asked closes the last window of the list itself.
    doc.action = nullptr;
    other.action = [&](FXObject*, FXSelector sel, void*) {
        if (FXSELTYPE(sel) == SEL_CLOSEALL) delete fs[3];
    };
    // Only fs[2] and fs[3] are left. Asking the document of fs[2] removes fs[3], so a walk over
    // the list loses its next element in the middle.
    EXPECT_EQ(command(FXWindow::ID_MDI_CLOSE_ALL), 1);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(client->getActiveChild(), nullptr);
}

// Deleting the client deletes its frames first, the active one included.
TEST_F(MDIClientTest, DeletingTheClientTakesItsFramesWithIt) {
    open();
    auto fs = frames(3);
    client->setActiveChild(fs[1]);
    fs[1]->maximize(TRUE);
    settle();
    // Turns false once the frame is deleted, which allows the check below without touching a dead
    // pointer.
    FXLiveRef<FXMDIChild> kept(fs[2]);
    delete client;
    // The member belongs to the fixture and outlives the deleted client, so it must not keep the
    // old address.
    client = nullptr;
    EXPECT_FALSE(kept);
    EXPECT_EQ(shell->numChildren(), 0);
    // Work left waiting for the deleted windows gets its chance to run here and must not reach
    // them.
    settle();
}
