// The wizard dialog in the process, on the memory display: the order of pages, redirection, the
// history kept for Back (anchors, transit pages, refused steps, skipped pages), finishing with and
// without an owner, the header, page objects made from classes, kept pages, and that a page's
// widgets and objects are gone once it is left while the variables keep their values.
#include "tests/widgets/app_fixture.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXCheckButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXSwitcher.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardDialog.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardPage.h"
#include "widgets/FXQWizardSubitem.h"

#include <climits>
#include <functional>
#include <map>
#include <vector>

namespace {

// How the custom pages of these tests answer.
struct PageAnswers {
    bool next = true;
    bool back = true;
    bool cancel = true;
    bool build = true;
};
// One set of answers serves every TitledPage, because the wizard makes the page objects itself and
// a test has no object to configure beforehand. SetUp puts the defaults back, so a refusal set by
// one test does not reach the next.
PageAnswers answers;

// A page without items that names itself in the header.
class TitledPage : public FXQWizardPage {
    FXDECLARE(TitledPage)
public:
    FXbool initPage(FXQWizardPageSetup* setup) override {
        // With build off, the && stops before the base initPage runs, so the page fails without
        // having built anything.
        return answers.build && FXQWizardPage::initPage(setup);
    }
    FXbool mayGoNext() override { return answers.next; }
    FXbool mayGoBack() override { return answers.back; }
    FXbool mayCancel() override { return answers.cancel; }
    FXbool getTitle(FXWString* title) override {
        *title = w("From the page");
        return TRUE;
    }
    // The markup is there on purpose: the header test expects plain "Told by page 1", so the tags
    // must be gone from the text that the view returns.
    FXbool getDescription(FXWString* text) override {
        *text = w("Told by <b>page</b> ") + FXWString(std::to_string(pageId).c_str());
        return TRUE;
    }

protected:
    TitledPage() = default;
};
FXIMPLEMENT(TitledPage, FXQWizardPage, nullptr, 0)

class TestWizard : public FXQWizardDialog {
public:
    // With an owner: make() passes the root window, and finishing then ends the dialog without
    // asking confirmClose.
    TestWizard(FXWindow* owner, FXuint opts = 0xE0B20000)
        : FXQWizardDialog(owner, w("Test"), nullptr, nullptr, nullptr, FXWString(), FXWString(), 0, opts, 10,
                          10, 400, 300) {}
    // Without an owner: finishing goes through confirmClose, and the wizard registers itself as
    // the key fallback window.
    TestWizard(FXApp* a, FXuint opts = 0xE0B20000)
        : FXQWizardDialog(a, w("Test"), nullptr, nullptr, nullptr, FXWString(), FXWString(), 0, opts, 10, 10,
                          400, 300) {}

    // The pages in order: Next goes to the one after the current page in `order`; with `path`
    // set, Next follows it step by step instead (a page may then come twice).
    FXint getNextPage(FXint id) override {
        // A path ignores id and uses up one entry per call, so {0, 3, 1, 3} answers 0, 3, 1, 3 and
        // then -1. A call whose page is then refused has still moved step on, so a path suits only
        // tests where each step succeeds.
        if (!path.empty()) return step < path.size() ? path[step++] : -1;
        // An id of -1 asks for the first page, since no page is current yet.
        if (id == -1) return order.empty() ? -1 : order[0];
        // Writing i + 1 < size() keeps an empty order from wrapping around and leaves out the last
        // page, which has no successor. That page and an unknown id both fall through to -1. The
        // first match wins, so a page listed twice would lead back to its first successor.
        for (size_t i = 0; i + 1 < order.size(); ++i)
            if (order[i] == id) return order[i + 1];
        return -1;
    }
    void onFinish() override { ++finished; }
    void* getDocument() override { return nullptr; }
    FXint onPageChange(FXint id) override {
        // The id is noted before the answer is worked out, so refused and redirected pages appear
        // in asked too.
        asked.push_back(id);
        // An answer of 1 enters the page, 0 refuses it, and a negative number -n sends the wizard
        // on to page n. An unset hook accepts each page.
        return change ? change(id) : 1;
    }
    FXbool canGoBack(FXint id) override { return back ? back(id) : TRUE; }
    FXbool confirmClose() override { return closes; }
    void onAbout() override { ++abouts; }

    // A page with one check box bound to vars[id], or a TitledPage for kind 1.
    void page(FXint id, FXuint flags = 0, FXint kind = 0, const char* title = "Page") {
        FXQWizardPageInfo info;
        info.id = id;
        info.kind = kind;
        info.flags = flags;
        info.title = w(title);
        if (kind == 1) {
            // The title is emptied so that the header has to take it from the page object's
            // getTitle.
            info.title = FXWString();
            info.metaclass = &TitledPage::metaClass;
        } else {
            // The item keeps the address of the variable. A std::map does not move its elements
            // when others are added, so the address holds while further pages are described; a
            // vector could move them. The first use of an id also creates its variable as 0.
            auto* item = new FXQWizardVerticalItem(nullptr, &vars[id], FXWString());
            item->addSubitem(new FXQWizardCheck(0, w("Agree"), FXWString(), 0, nullptr));
            info.items = item;
        }
        addPage(info);
        order.push_back(id);
    }
    // The list starts with the page left most recently: walking 0, 1, 3 gives {1, 0}. The current
    // page is not in it unless it was also visited earlier.
    std::vector<FXint> historyIds() const {
        std::vector<FXint> ids;
        for (const FXQWizardPageInfo* e = getHistory(); e; e = e->next)
            ids.push_back(e->requestedId);
        return ids;
    }
    // Gives null when no page is current or the current one is a TitledPage, as the cast fails for
    // both. It looks only at the first subitem, which is enough because page() puts a single check
    // box on a page.
    FXCheckButton* check() const {
        auto* page = dynamic_cast<FXQWizardChoosePage*>(getCurrentPageObject());
        return page ? dynamic_cast<FXCheckButton*>(page->getItems()->getFirstSubitem()->getWidget())
                    : nullptr;
    }
    // Sends the command straight to the wizard, so it works even without a button, and passes on
    // the handler's answer. That answer is not a sign of movement: some refused steps return 1 as
    // well.
    long next() { return handle(this, FXSEL(SEL_COMMAND, ID_NEXT), nullptr); }
    long goBack() { return handle(this, FXSEL(SEL_COMMAND, ID_BACK), nullptr); }

    std::vector<FXint> order;
    std::vector<FXint> path;
    size_t step = 0;
    std::map<FXint, FXint> vars;
    std::vector<FXint> asked;
    std::function<FXint(FXint)> change;
    std::function<FXbool(FXint)> back;
    bool closes = true;
    int finished = 0;
    int abouts = 0;
};

class Wizard : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        answers = PageAnswers{};
        app->create();
    }
    void TearDown() override {
        // Tests that loop over cases delete their wizard and null the pointer themselves; deleting
        // null is then harmless. The wizard has to go before the base TearDown ends the
        // application it belongs to.
        delete wizard;
        wizard = nullptr;
        WidgetApp::TearDown();
    }
    // Overwrites the pointer without deleting the old wizard, so a test that calls this twice must
    // delete the first one in between.
    TestWizard* make(FXuint opts = 0xE0B20000) {
        wizard = new TestWizard(app->getRootWindow(), opts);
        return wizard;
    }
    // Pages, and a path if there is one, must be set before this, because the first page is
    // entered here. Tests that call execute() do not use it.
    void start() {
        wizard->create();
        wizard->show();
    }
    TestWizard* wizard = nullptr;
};

TEST_F(Wizard, AWizardWithOnlyANextButtonEntersItsFirstPage) {
    // The default options have 0xE0000000 where this has 0x40000000; with only that bit of the
    // three, Back and Cancel are not made.
    make(0x40000000 | 0xB20000);
    wizard->page(0);
    wizard->page(1);
    start();
    EXPECT_EQ(wizard->getBackButton(), nullptr);
    EXPECT_EQ(wizard->getCancelButton(), nullptr);
    ASSERT_NE(wizard->getNextButton(), nullptr);
    EXPECT_EQ(wizard->getCurrentPage(), 0);
    EXPECT_NE(wizard->check(), nullptr);
    EXPECT_EQ(wizard->next(), 1);
    EXPECT_EQ(wizard->getCurrentPage(), 1);
    // The Back command is still obeyed although there is no Back button to send it.
    EXPECT_EQ(wizard->goBack(), 1);
    EXPECT_EQ(wizard->getCurrentPage(), 0);
}

TEST_F(Wizard, TheButtonsShareTheWidthOfTheWidestCaption) {
    make();
    wizard->page(0);
    start();
    const FXint width = wizard->getNextButton()->getWidth();
    EXPECT_GE(width, 70);
    EXPECT_EQ(wizard->getBackButton()->getWidth(), width);
    EXPECT_EQ(wizard->getCancelButton()->getWidth(), width);
}

TEST_F(Wizard, ARedirectionIsAskedAgainWithThePageItNames) {
    // Next from page 1 first asks for 3. In the first case the answer -5 makes the wizard ask
    // again with 5, which is accepted, so asked is {3, 5} and the history gets page 1. An empty
    // asked list means the ids are not compared: the endless redirection is cut off after a number
    // of tries this test does not fix.
    struct Case {
        const char* what;
        std::function<FXint(FXint)> change;
        FXint page;
        std::vector<FXint> asked;
        long answer;
    } cases[] = {
        {"-5 from page 3 goes on to 5", [](FXint id) { return id == 3 ? -5 : 1; }, 5, {3, 5}, 1},
        {"0 stays", [](FXint id) { return id == 3 ? 0 : 1; }, 1, {3}, 0},
        {"a redirection to itself for ever stays", [](FXint) { return -3; }, 1, {}, 0},
        {"-INT_MIN names no page", [](FXint) { return INT_MIN; }, 1, {3}, 0},
    };
    for (const Case& c : cases) {
        make();
        for (FXint id : {1, 3, 5})
            wizard->page(id);
        start();
        ASSERT_EQ(wizard->getCurrentPage(), 1);
        // Entering page 1 has already called the hook, so its id is dropped. The case's own hook
        // is set only now, or it would also have decided about the first page.
        wizard->asked.clear();
        wizard->change = c.change;
        EXPECT_EQ(wizard->next(), c.answer) << c.what;
        EXPECT_EQ(wizard->getCurrentPage(), c.page) << c.what;
        if (!c.asked.empty()) {
            EXPECT_EQ(wizard->asked, c.asked) << c.what;
        }
        EXPECT_EQ(wizard->historyIds(), c.page == 1 ? std::vector<FXint>{} : std::vector<FXint>{1}) << c.what;
        delete wizard;
        wizard = nullptr;
    }
}

TEST_F(Wizard, BackFromAnAnchorSkipsTransitPages) {
    constexpr FXuint A = WIZARD_PAGE_ANCHOR, T = WIZARD_PAGE_TRANSIT;
    // In the fourth case the path 0, 3, 1, 3 leaves the history 1, 3, 0. Page 1 is transit, and 3
    // is an anchor but also the current page, so both are passed over and Back goes to 0. In the
    // first case page 3 is no anchor, so Back takes the newest entry, 2, although it is a transit
    // page.
    struct Case {
        const char* what;
        std::map<FXint, FXuint> flags;
        std::vector<FXint> path;
        FXint back;
    } cases[] = {
        {"without the anchor flag: the last page", {{1, T}, {2, T}}, {0, 1, 2, 3}, 2},
        {"transit pages are skipped", {{1, T}, {2, T}, {3, A}}, {0, 1, 2, 3}, 0},
        {"a transit anchor is an answer", {{1, T}, {2, T | A}, {3, A}}, {0, 1, 2, 3}, 2},
        {"a transit anchor naming the current page is skipped", {{1, T}, {3, T | A}}, {0, 3, 1, 3}, 0},
        {"all skipped: nowhere to go", {{0, T}, {1, T}, {3, A}}, {0, 1, 3}, -1},
    };
    for (const Case& c : cases) {
        make();
        for (FXint id : {0, 1, 2, 3})
            wizard->page(id, c.flags.count(id) ? c.flags.at(id) : 0);
        wizard->path = c.path;
        start();
        // Starts at 1 because start() has already used path[0] to enter the first page.
        for (size_t i = 1; i < c.path.size(); ++i)
            wizard->next();
        ASSERT_EQ(wizard->getCurrentPage(), c.path.back()) << c.what;
        EXPECT_EQ(wizard->getPrevPage(wizard->getCurrentPage()), c.back) << c.what;
        const std::vector<FXint> before = wizard->historyIds();
        wizard->goBack();
        if (c.back == -1) {
            EXPECT_EQ(wizard->getCurrentPage(), c.path.back()) << c.what;
            EXPECT_EQ(wizard->historyIds(), before) << c.what << ": the history stays whole";
        } else {
            EXPECT_EQ(wizard->getCurrentPage(), c.back) << c.what;
            // The entries up to the page gone back to are dropped, that one included.
            std::vector<FXint> rest = before;
            // Going back from 3 to 0 with the history {2, 1, 0} drops 2 and 1 here and 0 below,
            // leaving nothing. Going back to 2 leaves {1, 0}. The erase after the loop relies on
            // c.back being in the history.
            while (!rest.empty() && rest.front() != c.back)
                rest.erase(rest.begin());
            rest.erase(rest.begin());
            EXPECT_EQ(wizard->historyIds(), rest) << c.what;
        }
        delete wizard;
        wizard = nullptr;
    }
}

TEST_F(Wizard, TheHistoryStaysConsistentWhenAStepIsRefusedOrSkipped) {
    make();
    for (FXint id : {0, 1, 2, 3})
        wizard->page(id);
    start();
    // Back on the first page does nothing.
    EXPECT_EQ(wizard->goBack(), 1);
    EXPECT_EQ(wizard->getCurrentPage(), 0);
    EXPECT_TRUE(wizard->historyIds().empty());
    // A hook that refuses Next: no entry, no step.
    wizard->change = [](FXint) { return 0; };
    // A refusal by the hook answers 0, unlike a refusal by the page object, which answers 1.
    EXPECT_EQ(wizard->next(), 0);
    EXPECT_TRUE(wizard->historyIds().empty());
    // Page 2 is skipped by redirection: it never enters the history.
    wizard->change = [](FXint id) { return id == 2 ? -3 : 1; };
    // The first step enters page 1. The second asks for 2, is sent on to 3 and records only page
    // 1, the page it left.
    wizard->next();
    wizard->next();
    EXPECT_EQ(wizard->getCurrentPage(), 3);
    EXPECT_EQ(wizard->historyIds(), (std::vector<FXint>{1, 0}));
    // A refused step back leaves the history whole and the page in place.
    wizard->back = [](FXint) { return FALSE; };
    EXPECT_EQ(wizard->goBack(), 0);
    EXPECT_EQ(wizard->getCurrentPage(), 3);
    EXPECT_EQ(wizard->historyIds(), (std::vector<FXint>{1, 0}));
    wizard->back = nullptr;
    // The entry for page 1 is used up by going back to it, so only 0 remains.
    EXPECT_EQ(wizard->goBack(), 1);
    EXPECT_EQ(wizard->getCurrentPage(), 1);
    EXPECT_EQ(wizard->historyIds(), (std::vector<FXint>{0}));
}

TEST_F(Wizard, APageObjectThatRefusesKeepsItsPageAndTheHistory) {
    make();
    wizard->page(0);
    wizard->page(1, 0, 1);
    wizard->page(2);
    start();
    wizard->next();
    ASSERT_EQ(wizard->getCurrentPage(), 1);
    // The answers change only once page 1 is current, so that entering it is not affected.
    answers.next = false;
    answers.back = false;
    answers.cancel = false;
    wizard->asked.clear();
    EXPECT_EQ(wizard->next(), 1);
    EXPECT_TRUE(wizard->asked.empty()) << "the page answers before any hook is asked";
    EXPECT_EQ(wizard->goBack(), 1);
    // The page's mayCancel holds the dialog open; the command still counts as handled.
    EXPECT_EQ(wizard->handle(wizard, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr), 1);
    EXPECT_EQ(wizard->getCurrentPage(), 1);
    EXPECT_TRUE(wizard->shown());
    EXPECT_EQ(wizard->historyIds(), (std::vector<FXint>{0}));
}

TEST_F(Wizard, NextOnTheLastPageFinishesWithResultOneWithAnOwner) {
    make();
    wizard->page(0);
    wizard->page(1);
    // execute() does not return until the dialog ends, so the steps are queued first and run from
    // its loop. The first goes from 0 to 1; the second finds no next page and finishes.
    FXCall steps([this] {
        wizard->next();
        wizard->next();
    });
    app->addChore(&steps);
    EXPECT_EQ(wizard->execute(PLACEMENT_SCREEN), 1u);
    EXPECT_EQ(wizard->finished, 1);
    EXPECT_EQ(wizard->getCurrentPage(), -1);
}

TEST_F(Wizard, WithoutAnOwnerFinishingAndClosingAskConfirmClose) {
    for (bool closes : {false, true}) {
        wizard = new TestWizard(app.get());
        EXPECT_EQ(app->getKeyFallbackWindow(), wizard) << "the wizard takes the keys nobody takes";
        wizard->page(0);
        wizard->closes = closes;
        start();
        wizard->next();
        // onFinish runs in both rounds, even when confirmClose then says no. That answer decides
        // only whether the window goes away.
        EXPECT_EQ(wizard->finished, 1);
        EXPECT_EQ(bool(wizard->shown()), !closes);
        delete wizard;
        wizard = nullptr;
        EXPECT_EQ(app->getKeyFallbackWindow(), nullptr);
    }
}

TEST_F(Wizard, CancelAndEscapeEndTheWizardWithResultZero) {
    for (bool escape : {false, true}) {
        make();
        wizard->page(0);
        FXCall cancel([this, escape] {
            if (escape) {
                FXEvent event{};
                event.type = SEL_KEYPRESS;
                // The key code of Escape.
                event.code = 0xFF1B;
                wizard->handle(wizard, FXSEL(SEL_KEYPRESS, 0), &event);
            } else {
                wizard->handle(wizard->getCancelButton(), FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL),
                               nullptr);
            }
        });
        app->addChore(&cancel);
        EXPECT_EQ(wizard->execute(PLACEMENT_SCREEN), 0u) << (escape ? "Escape" : "Cancel");
        EXPECT_EQ(wizard->finished, 0);
        delete wizard;
        wizard = nullptr;
    }
}

TEST_F(Wizard, TheHeaderComesFromTheDescriptionOrThePage) {
    make();
    wizard->page(0, 0, 0, "<b>Disks</b> to wipe");
    wizard->page(1, WIZARD_PAGE_FINISH, 1);
    start();
    EXPECT_EQ(utf8(wizard->getTitleView()->getText()), "Disks to wipe");
    EXPECT_EQ(utf8(wizard->getNextButton()->getText()), "Next >");
    // Panel 1 holds ordinary pages under the header, panel 0 the pages beside the banner.
    EXPECT_EQ(wizard->getPanelSwitcher()->getCurrent(), 1);
    wizard->next();
    EXPECT_EQ(utf8(wizard->getTitleView()->getText()), "From the page");
    EXPECT_EQ(utf8(wizard->getDescriptionView()->getText()), "Told by page 1");
    EXPECT_EQ(utf8(wizard->getNextButton()->getText()), "Finish");
}

TEST_F(Wizard, ABannerPageSitsBesideTheBannerAndOnlyPageZeroSetsNext) {
    make();
    wizard->page(0, WIZARD_PAGE_BANNER | WIZARD_PAGE_FINISH);
    wizard->page(1, WIZARD_PAGE_FINISH);
    wizard->page(2, WIZARD_PAGE_BANNER);
    start();
    EXPECT_EQ(wizard->getPanelSwitcher()->getCurrent(), 0);
    EXPECT_EQ(utf8(wizard->getNextButton()->getText()), "Finish");
    wizard->next();
    // Page 1 is an ordinary page, so its own finish flag sets the caption.
    EXPECT_EQ(utf8(wizard->getNextButton()->getText()), "Finish");
    wizard->next();
    EXPECT_EQ(wizard->getPanelSwitcher()->getCurrent(), 0);
    // Page 2 has no finish flag, so a caption set for it would read "Next >". The "Finish" seen
    // here is left over from page 1.
    EXPECT_EQ(utf8(wizard->getNextButton()->getText()), "Finish")
        << "a banner page other than 0 leaves Next alone";
}

TEST_F(Wizard, BackIsDisabledOnTheFirstPageAndAfterGoingBackToIt) {
    make();
    wizard->page(0);
    wizard->page(1);
    start();
    auto enabled = [this] { return (wizard->getBackButton()->getFlags() & FLAG_ENABLED) != 0; };
    EXPECT_FALSE(enabled());
    wizard->next();
    EXPECT_TRUE(enabled());
    wizard->goBack();
    EXPECT_FALSE(enabled());
}

TEST_F(Wizard, FindPageFindsTheDescriptionAddedLast) {
    make();
    wizard->page(4, 0, 0, "older");
    // Both descriptions are kept, and they share vars[4]. The wizard is not started, as the
    // doubled id in order would make Next return to page 4 again and again.
    wizard->page(4, 0, 0, "newer");
    EXPECT_EQ(wizard->getPageCount(), 2);
    FXQWizardPageInfo* found = wizard->findPage(4);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(utf8(found->title), "newer");
    EXPECT_EQ(found->requestedId, 4);
    EXPECT_EQ(wizard->findPage(5), nullptr);
}

TEST_F(Wizard, APageIsGoneOnceLeftAndItsVariableKeepsItsValue) {
    make();
    wizard->page(0);
    wizard->page(1);
    start();
    // These references turn false when their object is destroyed, so they can be tested after the
    // page is left, where a plain pointer would dangle.
    FXLiveRef<FXWindow> box(wizard->check());
    FXLiveRef<FXQWizardPage> object(wizard->getCurrentPageObject());
    const FXQWizardPageInfo* first = wizard->findPage(0);
    ASSERT_TRUE(box && object && first->packer);
    FXLiveRef<FXPacker> container(first->packer);
    // Changes only the widget; the variable is checked after the page has been left.
    wizard->check()->setCheck(TRUE);
    wizard->next();
    EXPECT_FALSE(box) << "the widget went with its page";
    EXPECT_FALSE(object);
    EXPECT_FALSE(container);
    EXPECT_EQ(first->page, nullptr);
    EXPECT_EQ(first->packer, nullptr);
    EXPECT_EQ(first->items->getFirstSubitem()->getWidget(), nullptr);
    for (const FXQWizardPageInfo* e = wizard->getHistory(); e; e = e->next)
        EXPECT_TRUE(!e->page && !e->packer) << "history entries point into no page";
    EXPECT_EQ(wizard->vars[0], 1);
    wizard->goBack();
    ASSERT_NE(wizard->check(), nullptr);
    // This is a new widget, and it gets its check mark from the variable alone.
    EXPECT_EQ(wizard->check()->getCheck(), 1);
}

TEST_F(Wizard, AKeptPageIsHiddenAndBoundAgainWhenEnteredOnceMore) {
    make();
    wizard->page(0, WIZARD_PAGE_KEEP);
    wizard->page(1);
    start();
    // Plain pointers are enough here, because a kept page's widgets outlive the step away from it.
    FXCheckButton* box = wizard->check();
    FXPacker* container = wizard->findPage(0)->packer;
    wizard->next();
    EXPECT_FALSE(container->shown());
    EXPECT_EQ(wizard->findPage(0)->items->getFirstSubitem()->getWidget(), nullptr);
    // Changed while the page is hidden and unbound, so the widget can show it only by reading the
    // variable afresh on return.
    wizard->vars[0] = 1;
    wizard->goBack();
    EXPECT_TRUE(container->shown());
    EXPECT_EQ(wizard->check(), box);
    EXPECT_EQ(box->getCheck(), 1) << "the kept widget shows the variable again";
}

TEST_F(Wizard, APageThatCannotBeBuiltLeavesNoContainer) {
    make();
    wizard->page(0);
    wizard->page(1, 0, 1);
    start();
    answers.build = false;
    // Page containers are siblings of the header strip, so counting the parent's children shows
    // whether one was left behind.
    FXWindow* panel = wizard->getHeaderStrip()->getParent();
    auto children = [panel] {
        int n = 0;
        for (FXWindow* c = panel->getFirst(); c; c = c->getNext())
            ++n;
        return n;
    };
    const int before = children();
    wizard->next();
    // The step counts although the build failed: page 1 is current with no page object behind it.
    EXPECT_EQ(wizard->getCurrentPage(), 1);
    EXPECT_EQ(wizard->getCurrentPageObject(), nullptr);
    EXPECT_EQ(children(), before - 1) << "page 0's container went, none came";
    EXPECT_EQ(utf8(wizard->getTitleView()->getText()), "") << "the header is still updated";
    // Going back builds page 0 again and adds a container; the second failed step takes it away.
    // An equal count shows that repeated failures do not pile up containers.
    wizard->goBack();
    wizard->next();
    EXPECT_EQ(children(), before - 1);
}

TEST_F(Wizard, DestroyFreesEveryDescriptionAndTheHistory) {
    make();
    wizard->page(0);
    wizard->page(1);
    start();
    wizard->next();
    wizard->destroy();
    EXPECT_EQ(wizard->getPages(), nullptr);
    EXPECT_EQ(wizard->getHistory(), nullptr);
    EXPECT_EQ(wizard->getPageCount(), 0);
    EXPECT_EQ(wizard->getCurrentPage(), -1);
}

TEST_F(Wizard, TheWindowMenuEndsWithAbout) {
    make();
    wizard->page(0);
    FXPopup* menu = wizard->getWindowMenu(app->getRootWindow(), nullptr);
    // The entry is found by its target, since its caption is what the test goes on to check.
    FXMenuCommand* about =
        find<FXMenuCommand>(menu, [this](FXMenuCommand* c) { return c->getTarget() == wizard; });
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(utf8(about->getText()), "About...");
    // Sends what choosing the entry would send, using its own target and selector, so the wiring
    // to onAbout is tested as well.
    about->getTarget()->handle(about, FXSEL(SEL_COMMAND, about->getSelector()), nullptr);
    EXPECT_EQ(wizard->abouts, 1);
    // The menu belongs to the caller of getWindowMenu, not to the wizard.
    delete menu;
}

} // namespace
