// Composites and shells: default sizes, showing and hiding, deletion, key routing through the
// focus chain to the default widget, the target and the accelerator table, and Tab, Shift+Tab and
// the arrow keys moving the focus through nested containers.
#include "tests/toolkit/container_fixture.h"
#include "tests/toolkit/recorder.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXShell.h"

namespace {

using Composites = Containers;

TEST_F(Composites, DefaultSizeIsTheFarEdgeOfTheShownChildren) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* box = new FXComposite(shell);
    EXPECT_EQ(box->getDefaultWidth(), 0);
    EXPECT_EQ(box->getDefaultHeight(), 0);
    Leaf* a = new Leaf(box, "a");
    Leaf* b = new Leaf(box, "b");
    Leaf* hidden = new Leaf(box, "hidden");
    a->position(10, 3, 20, 4);
    b->position(5, 1, 40, 2);
    hidden->position(90, 90, 90, 90);
    hidden->hide();
    EXPECT_EQ(box->getDefaultWidth(), 45);
    EXPECT_EQ(box->getDefaultHeight(), 7);
    delete shell;
}

TEST_F(Composites, HidingTellsShownChildrenTheirAncestorIsHidden) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* outer = new FXPacker(shell);
    auto* inner = new FXPacker(outer);
    Leaf* leaf = new Leaf(inner, "leaf");
    inner->hide();
    // Hiding tells the children; the container's own flag is its parent's business.
    EXPECT_TRUE(leaf->getFlags() & FLAG_ANCESTORHIDDEN);
    EXPECT_FALSE(inner->getFlags() & FLAG_ANCESTORHIDDEN);
    outer->hide();
    outer->show();
    // The hidden inner container stops the notice: it hears nothing, its child keeps its flag.
    EXPECT_FALSE(inner->getFlags() & FLAG_ANCESTORHIDDEN);
    EXPECT_TRUE(leaf->getFlags() & FLAG_ANCESTORHIDDEN);
    inner->show();
    EXPECT_FALSE(leaf->getFlags() & FLAG_ANCESTORHIDDEN);
    EXPECT_TRUE(inner->isComposite());
    outer->hide();
    EXPECT_FALSE(outer->isComposite());
    EXPECT_TRUE(inner->getFlags() & FLAG_ANCESTORHIDDEN);
    EXPECT_TRUE(leaf->getFlags() & FLAG_ANCESTORHIDDEN);
    EXPECT_FALSE(inner->isComposite());
    outer->show();
    EXPECT_FALSE(inner->getFlags() & FLAG_ANCESTORHIDDEN);
    EXPECT_FALSE(leaf->getFlags() & FLAG_ANCESTORHIDDEN);
    delete shell;
}

TEST_F(Composites, FindsTheWindowlessChildUnderAPoint) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* box = new FXComposite(shell);
    box->show();
    auto* inner = new FXComposite(box);
    inner->makeWindowless();
    inner->show();
    inner->position(10, 10, 50, 50);
    Leaf* leaf = new Leaf(inner, "leaf");
    leaf->makeWindowless();
    leaf->position(5, 5, 10, 10);
    Leaf* hidden = new Leaf(box, "hidden");
    hidden->makeWindowless();
    hidden->position(70, 70, 10, 10);
    hidden->hide();
    Leaf* framed = new Leaf(box, "framed");
    framed->position(80, 0, 10, 10);
    // Points in the box's coordinates: the search goes down through windowless containers.
    EXPECT_EQ(box->findWindowlessChild(16, 16), leaf);
    EXPECT_EQ(box->findWindowlessChild(12, 12), inner);
    EXPECT_EQ(box->findWindowlessChild(75, 75), box);
    EXPECT_EQ(box->findWindowlessChild(85, 5), box);
    EXPECT_EQ(box->findWindowlessChild(95, 95), box);
    delete shell;
}

// Deletes itself into a shared log, so that the order children go in shows.
class Mortal : public Leaf {
public:
    Mortal(FXComposite* p, std::string name, std::vector<std::string>& log) : Leaf(p, std::move(name)), log_(log) {}
    ~Mortal() override { log_.push_back(name); }

private:
    std::vector<std::string>& log_;
};

TEST_F(Composites, DeletingAContainerDeletesItsChildrenFirstInOrder) {
    std::vector<std::string> log;
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* box = new FXPacker(shell);
    new Mortal(box, "a", log);
    auto* middle = new FXPacker(box);
    new Mortal(middle, "b", log);
    new Mortal(box, "c", log);
    delete box;
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(shell->getFirst(), nullptr);
    delete shell;
}

// A dialog-like tree:
//   shell
//     outer (packer): a, inner (packer: b, c disabled, d), hidden (packer: f), e
struct Tree {
    FXShell* shell;
    FXPacker* outer;
    FXPacker* inner;
    Leaf *a, *b, *c, *d, *e, *f;
};

Tree make_tree(FXApp& app, std::vector<std::string>* log = nullptr) {
    Tree t;
    t.shell = new FXShell(&app, 0, 0, 0, 200, 200);
    t.outer = new FXPacker(t.shell);
    t.a = new Leaf(t.outer, "a", log);
    t.inner = new FXPacker(t.outer);
    t.b = new Leaf(t.inner, "b", log);
    t.c = new Leaf(t.inner, "c", log);
    t.c->disable();
    t.d = new Leaf(t.inner, "d", log);
    auto* hidden = new FXPacker(t.outer);
    t.f = new Leaf(hidden, "f", log);
    hidden->hide();
    t.e = new Leaf(t.outer, "e", log);
    return t;
}

std::string focused(FXWindow* shell) {
    auto* leaf = dynamic_cast<Leaf*>(shell->getFocusWindow());
    return leaf ? leaf->name : "none";
}

TEST_F(Composites, TabWalksNestedContainersAndTheShellWrapsRound) {
    Tree t = make_tree(app);
    activate(t.shell);
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        press(t.shell, KEY_Tab);
        seen.push_back(focused(t.shell));
    }
    // c is disabled, f's container hidden; after e the shell starts again at the first.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "d", "e", "a", "b"}));
    delete t.shell;
}

TEST_F(Composites, ShiftTabAndLeftTabWalkBackwards) {
    Tree t = make_tree(app);
    activate(t.shell);
    std::vector<std::string> seen;
    for (FXuint i = 0; i < 6; ++i) {
        if (i % 2)
            press(t.shell, KEY_ISO_Left_Tab);
        else
            press(t.shell, KEY_Tab, SHIFTMASK);
        seen.push_back(focused(t.shell));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"e", "d", "b", "a", "e", "d"}));
    delete t.shell;
}

TEST_F(Composites, APlainContainerDoesNotWrap) {
    Tree t = make_tree(app);
    activate(t.shell);
    t.e->setFocus();
    // Asked directly, the outer container finds nothing after e.
    EXPECT_EQ(t.outer->handle(t.outer, FXSEL(SEL_FOCUS_NEXT, 0), nullptr), 0);
    EXPECT_EQ(focused(t.shell), "e");
    // Home and End have no handler in a plain container: the key goes unanswered.
    EXPECT_EQ(press(t.shell, KEY_Home), 0);
    EXPECT_EQ(focused(t.shell), "e");
    delete t.shell;
}

TEST_F(Composites, FocusWindowIsNullWhileTheShellHasNoFocus) {
    Tree t = make_tree(app);
    t.b->setFocus();
    EXPECT_EQ(t.shell->getFocusWindow(), nullptr);
    activate(t.shell);
    EXPECT_EQ(focused(t.shell), "b");
    delete t.shell;
}

TEST_F(Composites, ArrowKeysMoveByPositionInAPacker) {
    auto* shell = new FXShell(&app, 0, 0, 0, 200, 200);
    auto* column = new FXPacker(shell, 0, 0, 0, 200, 200, 0, 0, 0, 0, 0, 0);
    Leaf* top = new Leaf(column, "top", nullptr, 0, 10, 10);
    Leaf* off = new Leaf(column, "off", nullptr, 0, 10, 10);
    off->focusable = FALSE;
    new Leaf(column, "low", nullptr, 0, 10, 10);
    Leaf* right = new Leaf(column, "right", nullptr, LAYOUT_SIDE_RIGHT, 10, 10);
    column->layout();
    // top y 0, off y 10 (cannot take the focus: passed over), low y 20; right at x 190, y 30.
    activate(shell);
    top->setFocus();
    press(shell, KEY_Down);
    EXPECT_EQ(focused(shell), "low");
    press(shell, KEY_Up);
    EXPECT_EQ(focused(shell), "top");
    press(shell, KEY_Right);
    EXPECT_EQ(focused(shell), "right");
    press(shell, KEY_KP_Left);
    EXPECT_EQ(focused(shell), "top");
    (void)right;
    delete shell;
}

TEST_F(Composites, TabInAHorizontalFrameGoesRight) {
    auto* shell = new FXShell(&app, 0, 0, 0, 200, 50);
    auto* row = new FXHorizontalFrame(shell, 0, 0, 0, 200, 50, 0, 0, 0, 0, 0, 0);
    // Made in the reverse of their order on screen: LAYOUT_RIGHT places the first at the far right.
    new Leaf(row, "far", nullptr, LAYOUT_RIGHT, 10, 10);
    new Leaf(row, "near", nullptr, 0, 10, 10);
    row->layout();
    activate(shell);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        press(shell, KEY_Tab);
        seen.push_back(focused(shell));
    }
    // Without a focus child the first in child order takes it; then by x.
    EXPECT_EQ(seen, (std::vector<std::string>{"far", "far", "far"}));
    press(shell, KEY_Tab, SHIFTMASK);
    EXPECT_EQ(focused(shell), "near");
    delete shell;
}

TEST_F(Composites, ArrowKeysMoveOneCellAtATimeInAMatrix) {
    auto* shell = new FXShell(&app, 0, 0, 0, 200, 200);
    // Two columns: a b / c [hidden] / e
    auto* grid = new FXMatrix(shell, 2, MATRIX_COUNT_COLUMNS, 0, 0, 200, 200);
    Leaf* a = new Leaf(grid, "a");
    new Leaf(grid, "b");
    new Leaf(grid, "c");
    Leaf* hidden = new Leaf(grid, "hidden");
    hidden->hide();
    new Leaf(grid, "e");
    activate(shell);
    a->setFocus();
    struct Step {
        FXuint key;
        const char* expected;
    } steps[] = {{KEY_Down, "c"}, {KEY_Down, "e"}, {KEY_Right, "e"}, {KEY_Up, "c"},
                 {KEY_Right, "c"}, {KEY_Up, "a"},  {KEY_Right, "b"}, {KEY_Down, "b"}};
    for (const Step& s : steps) {
        press(shell, s.key);
        EXPECT_EQ(focused(shell), s.expected) << s.key;
    }
    delete shell;
}

// ----------------------------------------------------------------------------------- Return key

struct Dialog {
    FXShell* shell;
    Leaf* field;
    Leaf* button;
};

Dialog make_dialog(FXApp& app, std::vector<std::string>& log) {
    Dialog d;
    d.shell = new FXShell(&app, 0, 0, 0, 200, 100);
    auto* body = new FXPacker(d.shell);
    d.field = new Leaf(body, "field", &log);
    d.button = new Leaf(body, "button", &log);
    d.button->takesKeys = 1;
    d.button->setDefault(TRUE);
    // As create finds it.
    d.shell->setDefaultWidget(FXWindow::findDefault(d.shell));
    return d;
}

TEST_F(Composites, ReturnReachesTheDefaultWidgetWhenTheFocusedOneDoesNotTakeIt) {
    std::vector<std::string> log;
    Dialog d = make_dialog(app, log);
    activate(d.shell);
    d.field->setFocus();
    EXPECT_EQ(press(d.shell, KEY_Return), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"field:press", "button:press"}));
    log.clear();
    EXPECT_EQ(release(d.shell, KEY_Return), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"field:release", "button:release"}));
    delete d.shell;
}

TEST_F(Composites, ReturnTakenByTheFocusedWidgetAlsoReachesTheDefaultUnlessItWantsReturn) {
    std::vector<std::string> log;
    Dialog d = make_dialog(app, log);
    activate(d.shell);
    d.field->setFocus();
    d.field->takesKeys = 1;
    press(d.shell, KEY_Return);
    EXPECT_EQ(log, (std::vector<std::string>{"field:press", "button:press"}));
    log.clear();
    d.field->wantReturn();
    press(d.shell, KEY_Return);
    release(d.shell, KEY_Return);
    EXPECT_EQ(log, (std::vector<std::string>{"field:press", "field:release"}));
    delete d.shell;
}

TEST_F(Composites, KeypadEnterAndAShellWithoutItsDefaultRecordedFallBackToTheDefaultWidget) {
    std::vector<std::string> log;
    Dialog d = make_dialog(app, log);
    activate(d.shell);
    d.field->setFocus();
    // Keypad Enter is not Return to the container: only the shell's last resort hands it over,
    // and the key press still answers 0.
    EXPECT_EQ(press(d.shell, KEY_KP_Enter), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"field:press", "button:press"}));
    log.clear();
    d.shell->setDefaultWidget(nullptr);
    d.button->takesKeys = 0;
    EXPECT_EQ(press(d.shell, KEY_Return), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"field:press", "button:press"}));
    delete d.shell;
}

// A button whose answer deletes its whole dialog as the key that pressed it comes up (a question
// closed by its answer).
class ClosingLeaf : public Leaf {
public:
    using Leaf::Leaf;
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        if (FXSELTYPE(sel) != SEL_KEYRELEASE || !closes) return Leaf::handle(sender, sel, data);
        Leaf::handle(sender, sel, data);
        delete closes;
        return 1;
    }
    FXWindow* closes = nullptr;
};

TEST_F(Composites, AKeyWhoseAnswerDeletesTheDialogGoesNoFurtherThroughIt) {
    // Each key ends at the focused widget when that widget's answer deletes the dialog: the
    // containers it came through and the default widget are gone with it.
    for (FXuint keysym : {KEY_Return, FXuint(0x20) /* space */, KEY_Tab}) {
        SCOPED_TRACE(keysym);
        std::vector<std::string> log;
        auto* shell = new FXShell(&app, 0, 0, 0, 200, 100);
        auto* body = new FXPacker(shell);
        auto* inner = new FXPacker(body);
        auto* yes = new Leaf(inner, "yes", &log);
        auto* no = new ClosingLeaf(inner, "no", &log);
        yes->takesKeys = 1;
        no->takesKeys = 1;
        yes->setDefault(TRUE);
        shell->setDefaultWidget(FXWindow::findDefault(shell));
        activate(shell);
        no->setFocus();
        const FXLiveRef<FXShell> kept(shell);
        press(shell, keysym);
        no->closes = shell;
        log.clear();
        EXPECT_EQ(release(shell, keysym), 1);
        EXPECT_FALSE(kept) << "the answer deleted the dialog";
        EXPECT_EQ(log, (std::vector<std::string>{"no:release"}));
    }
}

TEST_F(Composites, KeysNobodyTakesGoToTheTargetThenTheAcceleratorTable) {
    std::vector<Received> got;
    Recorder target("target", got);
    Recorder command("command", got);
    std::vector<std::string> log;
    Dialog d = make_dialog(app, log);
    auto* table = new FXAccelTable;
    table->addAccel(FXHotKey('s') | (CONTROLMASK << 16), &command, FXSEL(SEL_COMMAND, 7));
    d.shell->setAccelTable(table);
    d.shell->setTarget(&target);
    d.shell->setSelector(3);
    d.shell->enable();
    d.shell->show();
    activate(d.shell);
    d.field->setFocus();
    // The shell told its target that it got the focus.
    EXPECT_EQ(got, (std::vector<Received>{{"target", SEL_FOCUSIN, 3}}));
    got.clear();
    EXPECT_EQ(press(d.shell, 's', CONTROLMASK), 1);
    target.answer = 0;
    EXPECT_EQ(press(d.shell, 's', CONTROLMASK), 1);
    EXPECT_EQ(got, (std::vector<Received>{{"target", SEL_KEYPRESS, 3}, {"target", SEL_KEYPRESS, 3},
                                          {"command", SEL_COMMAND, 7}}));
    // A hidden shell counts as disabled: its target is not asked.
    got.clear();
    d.shell->hide();
    EXPECT_EQ(press(d.shell, 's', CONTROLMASK), 1);
    EXPECT_EQ(got, (std::vector<Received>{{"command", SEL_COMMAND, 7}}));
    delete d.shell;
}

TEST_F(Composites, KillingTheFocusOfAnOwnedShellHandsItBackToTheOwner) {
    auto* main = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* dialog = new FXShell(main, 0, 0, 0, 50, 50);
    dialog->setFocus();
    EXPECT_EQ(app.getActiveWindow(), dialog);
    dialog->killFocus();
    EXPECT_EQ(app.getActiveWindow(), main);
    delete dialog;
    delete main;
}

TEST_F(Composites, OwnerStateHidesAndShowsExactlyTheOwnedWindowsThatWereShown) {
    auto* main = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* shown = new FXShell(main, 0, 0, 0, 50, 50);
    auto* hidden = new FXShell(main, 0, 0, 0, 50, 50);
    auto* stranger = new FXShell(&app, 0, 0, 0, 50, 50);
    shown->show();
    stranger->show();
    main->handle(main, FXSEL(SEL_COMMAND, FXWindow::ID_OWNERSTATE), reinterpret_cast<void*>(FXShell::OWNER_HIDE));
    EXPECT_FALSE(shown->shown());
    EXPECT_TRUE(shown->getFlags() & FLAG_OWNERHIDDEN);
    EXPECT_TRUE(stranger->shown());
    main->handle(main, FXSEL(SEL_COMMAND, FXWindow::ID_OWNERSTATE), reinterpret_cast<void*>(FXShell::OWNER_SHOW));
    EXPECT_TRUE(shown->shown());
    EXPECT_FALSE(hidden->shown());
    EXPECT_FALSE(shown->getFlags() & FLAG_OWNERHIDDEN);
    delete stranger;
    delete hidden;
    delete shown;
    delete main;
}

} // namespace
