// Wizard items and subitems on a page object of their own (no dialog), on the memory display:
// widget ids, automatic subitem ids, the layout the items make, the binding of each subitem kind
// to its variable, and that nothing of the page stays known to the items once it is left.
#include "tests/widgets/app_fixture.h"

#include "toolkit/FXCheckButton.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXRadioButton.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXSpinner.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQFollowBox.h"
#include "widgets/FXQSizer.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardDialog.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardPage.h"
#include "widgets/FXQWizardSubitem.h"

#include <memory>
#include <vector>

namespace {

// A combo box with the three entries every test uses.
class ThreeEntries : public FXQWizardComboBox {
public:
    // A null v makes the combo take the variable of the item it is added to; the index test relies
    // on that, with a value of 1 showing entry 1.
    explicit ThreeEntries(FXint* v) : FXQWizardComboBox(v, 10, 3, 0) {}
    // Clearing first keeps the list at three entries however often the same box is refreshed.
    // Before the page is built there is no box, the cast gives null, and only the base runs.
    void refresh() override {
        if (auto* box = dynamic_cast<FXComboBox*>(widget)) {
            box->clearItems();
            for (const char* e : {"Zeros", "Ones", "Random"})
                box->appendItem(w(e));
        }
        // The base comes last because the box takes only an index it has: the entries must be
        // there before the variable's index can be shown.
        FXQWizardComboBox::refresh();
    }
};

// The dialog the pages tell of their widgets' changes: the base's answers (go on).
class QuietWizard : public FXQWizardDialog {
public:
    // The dialog is only there for the page to report to. The tests never show it or turn its
    // pages; build() and leave() send the page its messages directly.
    explicit QuietWizard(FXWindow* owner)
        : FXQWizardDialog(owner, FXWString(), nullptr, nullptr, nullptr, FXWString(), FXWString(), 0, 0, 0, 0,
                          10, 10) {}
    FXint getNextPage(FXint) override { return -1; }
    void onFinish() override {}
    void* getDocument() override { return nullptr; }
};

// Drives one page through its life without a dialog's navigation: build() creates and enters it,
// command() plays the user, leave() reads it back and removes the widgets. The items outlive the
// page, so a test can build over the same items again; deleteItems() ends them.
class WizardItems : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        shell = new FXShell(app.get(), 0, 0, 0, 500, 400);
        dialog = new QuietWizard(shell);
        // Makes the windows that exist so far. A page's container comes later, so build() has to
        // create it itself.
        app->create();
    }
    // The variables are the tests' locals: each test leaves its page before they go.
    void TearDown() override {
        // Does nothing when the test has already left its page. A test that binds no variable,
        // such as the one of the static labels, can leave the page to be closed here.
        leave();
        // Comes after leave(), since the page works on these items until it is gone.
        deleteItems();
        WidgetApp::TearDown();
    }
    // Builds and enters a page over the items in a new container.
    FXQWizardChoosePage* build(FXQWizardBaseItem* first, FXuint flags = 0) {
        items = first;
        container = new FXPacker(shell, LAYOUT_FILL_X | LAYOUT_FILL_Y);
        // The page is made from its class description, which passes no arguments, so its items are
        // set in a separate step before the create message needs them.
        page.reset(static_cast<FXQWizardChoosePage*>(FXQWizardChoosePage::metaClass.makeInstance()));
        page->setItems(first);
        // The setup lives on this function's stack and is good only for the length of the create
        // call.
        FXQWizardPageSetup setup;
        setup.pageId = 0;
        setup.container = container;
        setup.dialog = dialog;
        setup.messageId = WIZARD_PAGE_MESSAGE_BASE;
        setup.flags = flags;
        EXPECT_EQ(page->handle(nullptr, FXSEL(SEL_COMMAND, FXQWizardDialog::ID_PAGE_CREATE), &setup), 1);
        // The create message has put the items' widgets under the container by now. They are
        // created with it before the page is entered, and the layout follows once the widgets have
        // their contents.
        container->create();
        page->handle(nullptr, FXSEL(SEL_COMMAND, FXQWizardDialog::ID_PAGE_ENTER), nullptr);
        shell->layout();
        return page.get();
    }
    // Leaves the page and deletes its widgets, as the dialog does.
    void leave() {
        if (!page) return;
        page->handle(nullptr, FXSEL(SEL_COMMAND, FXQWizardDialog::ID_PAGE_LEAVE), nullptr);
        page->handle(nullptr, FXSEL(SEL_COMMAND, FXQWizardDialog::ID_PAGE_DESTROY), nullptr);
        container->destroy();
        delete container;
        container = nullptr;
        // An empty page is also the mark that there is nothing to leave, which makes a second call
        // harmless.
        page.reset();
    }
    // Reads the next link before deleting the item that holds it. The head ends up null, so
    // calling this again, as TearDown does after a test's own call, has no effect.
    void deleteItems() {
        while (items) {
            FXQWizardBaseItem* next = items->getNext();
            delete items;
            items = next;
        }
    }
    // A widget's command reaching the page, as a click makes it.
    long command(FXWindow* widget, void* data = nullptr) {
        return page->handle(widget, FXSEL(SEL_COMMAND, widget->getSelector()), data);
    }

    // Parent of every container and owner of the dialog.
    FXShell* shell = nullptr;
    QuietWizard* dialog = nullptr;
    // Holds the widgets of the current page; null between pages.
    FXPacker* container = nullptr;
    std::unique_ptr<FXQWizardChoosePage> page;
    // Head of the item chain. Each further item is linked by passing its predecessor to its
    // constructor, so the first item has to be the one given to build().
    FXQWizardBaseItem* items = nullptr;
};

// The id is 10000 plus the item in the low byte and the subitem times 256: item 2, subitem 1 gives
// 10000 + 2 + 256 = 10258. Item 256 loses its high bit and gives 10256, the same as item 0,
// subitem 1, so only 256 items of a page can be told apart.
TEST(WizardWidgetIds, ItemIndexAndSubitemIdGoIntoTheIdAndBack) {
    struct Case {
        FXint item, subitem, id;
    } cases[] = {{0, 0, 10000},  {2, 1, 10258},  {255, 0, 10255},
                 {0, 39, 19984}, {1, 40, 20241}, {256, 1, 10256}};
    for (const Case& c : cases) {
        EXPECT_EQ(wizardWidgetId(c.item, c.subitem), c.id) << c.item << "," << c.subitem;
        // The masks are for the last case, where 256 comes back as 0.
        EXPECT_EQ(wizardItemIndex(c.id), c.item & 0xFF);
        EXPECT_EQ(wizardSubitemId(c.id), c.subitem & 0xFF);
    }
}

// Numbering starts above the highest id given anywhere in the item, not above the ones before it:
// with -1, 7, -1 the first becomes 8 and the last 9. With no id given at all the first is 1, not
// 0.
TEST_F(WizardItems, SubitemsWithoutIdAreNumberedAfterTheHighest) {
    struct Case {
        std::vector<FXint> given, numbered;
    } cases[] = {{{0, 1, 2, -1}, {0, 1, 2, 3}}, {{-1, -1, -1, -1}, {1, 2, 3, 4}}, {{-1, 7, -1}, {8, 7, 9}}};
    for (const Case& c : cases) {
        FXint value = 0;
        auto* item = new FXQWizardVerticalItem(nullptr, &value, FXWString());
        for (FXint id : c.given)
            item->addSubitem(new FXQWizardCheck(id, w("x"), FXWString(), 0, nullptr));
        build(item);
        std::vector<FXint> ids;
        for (FXQWizardBaseSubitem* s = item->getFirstSubitem(); s; s = s->getNext()) {
            ids.push_back(s->getId());
            // Each check was made with a null variable, so it falls back to the one of its item.
            EXPECT_EQ(s->getData(), &value) << "the item's variable";
            EXPECT_EQ(s->getWidget()->getSelector(), FXSelector(wizardWidgetId(0, s->getId())));
            EXPECT_EQ(s->getWidget()->getTarget(), page.get());
        }
        EXPECT_EQ(ids, c.numbered);
        // value belongs to this round of the loop, so the page is left before it goes out of
        // scope.
        leave();
        deleteItems();
    }
}

// The gap between the choices depends on their number: with a spacing of 10, one radio gets 22,
// three get 11 and four get 9. A spacing of 0 stays 0.
TEST_F(WizardItems, AChooseItemSpreadsItsChoices) {
    struct Case {
        int radios;
        FXint vSpacing, expected;
    } cases[] = {{3, 10, 11}, {1, 10, 22}, {4, 10, 9}, {3, 0, 0}};
    for (const Case& c : cases) {
        FXint value = 0;
        auto* choose = new FXQWizardChooseItem(nullptr, &value, FXWString());
        choose->setSpacing(c.vSpacing, 4);
        for (int i = 0; i < c.radios; ++i)
            choose->addSubitem(new FXQWizardRadio(i, w("r"), FXWString(), 0, nullptr));
        build(choose);
        auto* frame = dynamic_cast<FXVerticalFrame*>(choose->getComposite());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getVSpacing(), c.expected) << c.radios << " radios";
        leave();
        deleteItems();
    }
}

// The chain is flat; nesting comes from the order alone. The row takes the second and third items
// as children, and the group end sends the fourth back to the top frame.
TEST_F(WizardItems, ContainerItemsHoldTheItemsUpToAGroupEnd) {
    FXint a = 0, b = 0, c = 0, d = 0;
    auto* first = new FXQWizardVerticalItem(nullptr, &a, FXWString());
    first->addSubitem(new FXQWizardCheck(0, w("a"), FXWString(), 0, nullptr));
    auto* row = new FXQWizardItemsPacker(first, WIZARD_ITEM_HORIZONTAL, LAYOUT_FILL_X);
    auto* second = new FXQWizardVerticalItem(row, &b, FXWString());
    second->addSubitem(new FXQWizardCheck(0, w("b"), FXWString(), 0, nullptr));
    auto* third = new FXQWizardVerticalItem(second, &c, FXWString());
    third->addSubitem(new FXQWizardCheck(0, w("c"), FXWString(), 0, nullptr));
    auto* end = new FXQWizardItemsPacker(third, WIZARD_ITEM_GROUP_END);
    auto* fourth = new FXQWizardVerticalItem(end, &d, FXWString());
    fourth->addSubitem(new FXQWizardCheck(0, w("d"), FXWString(), 0, nullptr));
    // The same items are entered twice, first in a matrix and then in a vertical frame. The
    // parents have to come out right both times, so nothing of the first layout may remain in the
    // items.
    for (FXuint flags : {0u, FXuint(WIZARD_PAGE_VERTICAL)}) {
        build(first, flags);
        FXComposite* top = page->getTopFrame();
        if (flags)
            EXPECT_NE(dynamic_cast<FXVerticalFrame*>(top), nullptr);
        else
            EXPECT_NE(dynamic_cast<FXMatrix*>(top), nullptr);
        EXPECT_EQ(first->getComposite()->getParent(), top);
        EXPECT_EQ(row->getComposite()->getParent(), top);
        EXPECT_EQ(second->getComposite()->getParent(), row->getComposite());
        EXPECT_EQ(third->getComposite()->getParent(), row->getComposite());
        EXPECT_EQ(fourth->getComposite()->getParent(), top);
        // Indexes count every item, the container and the group end included.
        EXPECT_EQ(fourth->getIndex(), 5);
        EXPECT_EQ(fourth->getFirstSubitem()->getWidget()->getSelector(), FXSelector(10005));
        leave();
    }
}

// An item has either a label or a view for its caption, and the other getter returns null. The
// view's text comes back without the tags.
TEST_F(WizardItems, ACaptionWithAHotKeyIsALabelElseAMarkupView) {
    FXint v = 0;
    auto* hot = new FXQWizardVerticalItem(nullptr, &v, w("&Disks"));
    hot->addSubitem(new FXQWizardCheck(0, w("a"), FXWString(), 0, nullptr));
    auto* marked = new FXQWizardVerticalItem(hot, &v, w("<b>Disks</b> to wipe"));
    marked->addSubitem(new FXQWizardCheck(1, w("b"), FXWString(), 0, nullptr));
    build(hot);
    EXPECT_NE(hot->getCaptionLabel(), nullptr);
    EXPECT_EQ(hot->getCaptionView(), nullptr);
    ASSERT_NE(marked->getCaptionView(), nullptr);
    EXPECT_EQ(marked->getCaptionLabel(), nullptr);
    EXPECT_EQ(utf8(marked->getCaptionView()->getText()), "Disks to wipe");
    leave();
}

// The box starts at entry 1 and has indexes 0 to 2. A variable of 3, 99 or -2 leaves it at 1,
// while -1 is accepted and means no entry, with an empty text.
TEST_F(WizardItems, AComboBoxIsWrittenOnlyWithAnIndexItHas) {
    struct Case {
        FXint variable, current;
    } cases[] = {{1, 1}, {2, 2}, {3, 1}, {99, 1}, {-1, -1}, {-2, 1}};
    for (const Case& c : cases) {
        FXint value = 1;
        auto* item = new FXQWizardVerticalItem(nullptr, &value, FXWString());
        auto* combo = new ThreeEntries(nullptr);
        item->addSubitem(combo);
        build(item);
        auto* box = dynamic_cast<FXComboBox*>(combo->getWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->getCurrentItem(), 1);
        // The variable is changed behind the widget's back, so the box follows only through
        // writeWidget().
        value = c.variable;
        combo->writeWidget();
        EXPECT_EQ(box->getCurrentItem(), c.current) << c.variable;
        if (c.current == -1) {
            EXPECT_TRUE(box->getText().isEmpty());
        }
        // Reading what the box shows reports a change only when there is one.
        value = box->getCurrentItem();
        // Variable and box were just made equal, so nothing may be reported, the -1 case included.
        EXPECT_FALSE(combo->readWidget(nullptr));
        leave();
        deleteItems();
    }
}

// readWidget() both stores the text and tells whether it differed: false while both hold DATA,
// true once the field says BACKUP.
TEST_F(WizardItems, ATextFieldReportsAChangeOnlyWhenTheTextDiffers) {
    FXWString label = w("DATA");
    auto* item = new FXQWizardVerticalItem(nullptr, nullptr, FXWString());
    // The field has a variable of its own, so the item can go without one.
    auto* field = new FXQWizardTextField(&label, 20, w("Label"), 0);
    item->addSubitem(field);
    build(item);
    auto* widget = dynamic_cast<FXTextField*>(field->getWidget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(utf8(widget->getText()), "DATA");
    EXPECT_FALSE(field->readWidget(nullptr));
    widget->setText(w("BACKUP"));
    EXPECT_TRUE(field->readWidget(nullptr));
    EXPECT_EQ(utf8(label), "BACKUP");
    // The variable holds its own text: changing the field later does not reach it.
    widget->setText(w("OTHER"));
    EXPECT_EQ(utf8(label), "BACKUP");
    // Leaving writes it back (the page goes before the variable does).
    leave();
    EXPECT_EQ(utf8(label), "OTHER");
}

// The plain label is compared with an ordinary one made here, so the test holds whatever the
// toolkit's default colours are.
TEST_F(WizardItems, AStaticLabelKeepsItsOwnColoursUnlessGivenOthers) {
    auto* item = new FXQWizardVerticalItem(nullptr, nullptr, FXWString());
    auto* plain = new FXQWizardStatic(w("plain"), nullptr, 0);
    auto* coloured = new FXQWizardStatic(w("red"), nullptr, 0, FXRGB(255, 0, 0), FXRGB(0, 0, 255));
    item->addSubitem(plain);
    item->addSubitem(coloured);
    build(item);
    auto* reference = new FXLabel(shell, w("reference"));
    auto* p = dynamic_cast<FXLabel*>(plain->getWidget());
    auto* c = dynamic_cast<FXLabel*>(coloured->getWidget());
    ASSERT_TRUE(p && c);
    EXPECT_EQ(p->getTextColor(), reference->getTextColor());
    EXPECT_EQ(p->getBackColor(), reference->getBackColor());
    EXPECT_EQ(c->getTextColor(), FXRGB(255, 0, 0));
    EXPECT_EQ(c->getBackColor(), FXRGB(0, 0, 255));
    // The reference belongs to the shell, not to the page's container, so leaving the page would
    // not delete it.
    delete reference;
}

// The radio's id is the value it stands for: method 2 checks the third button. The description is
// tied to the choose item and shows the text of the checked radio, here from a different item on
// the page.
TEST_F(WizardItems, RadioButtonsAndADescriptionFollowOneVariable) {
    FXint method = 2;
    auto* choose = new FXQWizardChooseItem(nullptr, &method, w("Method"));
    const char* texts[] = {"Zero <b>fill</b>", "One fill", "Random fill"};
    for (FXint id = 0; id < 3; ++id)
        choose->addSubitem(new FXQWizardRadio(id, w("choice"), w(texts[id]), 0, nullptr));
    auto* about = new FXQWizardVerticalItem(choose, &method, FXWString());
    auto* description = new FXQWizardDescription(choose, nullptr, 0);
    about->addSubitem(description);
    build(choose);
    // Reads the marks from the widgets, not from the variable, so it shows whether the page
    // updated the other buttons too.
    auto checked = [&] {
        std::vector<FXint> marks;
        for (FXQWizardBaseSubitem* s = choose->getFirstSubitem(); s; s = s->getNext())
            marks.push_back(static_cast<FXRadioButton*>(s->getWidget())->getCheck());
        return marks;
    };
    EXPECT_EQ(checked(), (std::vector<FXint>{0, 0, 1}));
    EXPECT_EQ(utf8(description->getView()->getText()), "Random fill");
    // The user checks the first button: the variable, the other buttons and the text follow.
    FXWindow* first = choose->getFirstSubitem()->getWidget();
    // Setting the check from the program sends no message, so command() has to deliver the one a
    // click would.
    static_cast<FXRadioButton*>(first)->setCheck(TRUE);
    EXPECT_EQ(command(first), 1);
    EXPECT_EQ(method, 0);
    EXPECT_EQ(checked(), (std::vector<FXint>{1, 0, 0}));
    // The radio's text is markup; the view gives it back without the tags.
    EXPECT_EQ(utf8(description->getView()->getText()), "Zero fill");
    leave();
}

// The scale has a label for each whole number, both ends included: 0 to 5 makes six, 3 to 3 makes
// one.
TEST_F(WizardItems, ASliderHasAScaleOfItsWholeNumbersUnlessToldNot) {
    struct Case {
        FXuint opts;
        FXint min, max, labels;
    } cases[] = {{0, 0, 5, 6}, {0, 3, 3, 1}, {FXQWizardSlider::SLIDER_NO_SCALE, 0, 5, 0}};
    for (const Case& c : cases) {
        FXint passes = 4;
        auto* item = new FXQWizardVerticalItem(nullptr, &passes, FXWString());
        auto* slider = new FXQWizardSlider(0, w("Passes"), FXWString(), c.opts, nullptr, c.min, c.max, 1);
        item->addSubitem(slider);
        build(item);
        FXWindow* frame = slider->getWidget();
        ASSERT_NE(frame, nullptr);
        FXint labels = 0;
        // The subitem's widget is a frame with the slider first and the scale after it. Without a
        // scale there may be no second child, and the count stays 0.
        if (FXWindow* scale = frame->getFirst()->getNext())
            for (FXWindow* l = scale->getFirst(); l; l = l->getNext())
                ++labels;
        EXPECT_EQ(labels, c.labels);
        auto* s = dynamic_cast<FXSlider*>(slider->getSlider());
        ASSERT_NE(s, nullptr);
        // The variable is 4 in every case, so the range 3 to 3 has to pull the slider to 3.
        EXPECT_EQ(s->getValue(), std::min(std::max(4, c.min), c.max));
        leave();
        deleteItems();
    }
}

// Covers every kind of subitem that binds a variable of its own, and a text view that binds none.
TEST_F(WizardItems, LeavingThePageWritesBackAndForgetsEveryWidget) {
    FXint agreed = 0, passes = 1, count = 3, method = 0, share = 10, start = 2000;
    FXWString label = w("old");
    auto* first = new FXQWizardVerticalItem(nullptr, nullptr, w("Caption"));
    first->addSubitem(new FXQWizardCheck(0, w("agree"), FXWString(), 0, &agreed));
    first->addSubitem(new FXQWizardSlider(1, w("passes"), FXWString(), 0, &passes, 0, 5, 1));
    first->addSubitem(new FXQWizardSpinner(2, w("count"), FXWString(), 0, &count, 1, 99, 4));
    first->addSubitem(new ThreeEntries(&method));
    first->addSubitem(new FXQWizardTextField(&label, 10, w("label"), 0));
    first->addSubitem(new FXQWizardSizer(3, w("share"), FXWString(), 0, &share));
    first->addSubitem(new FXQWizardFollowBox(4, w("start"), FXWString(), FOLLOWBOX_MOVE, &start));
    first->addSubitem(new FXQWizardTextView(w("<b>note</b>"), 0x1000));
    build(first);
    // Live references turn null when their window is deleted, so they can be asked after the page
    // has gone, where plain pointers would dangle.
    std::vector<FXLiveRef<FXWindow>> widgets;
    for (FXQWizardBaseSubitem* s = first->getFirstSubitem(); s; s = s->getNext())
        widgets.emplace_back(s->getWidget());
    // Changes made without a notice (as a widget may hold a value its target has not heard of).
    auto* subitem = first->getFirstSubitem();
    static_cast<FXCheckButton*>(subitem->getWidget())->setCheck(TRUE);
    subitem = subitem->getNext();
    // A slider's widget is the frame around it, so the slider itself has to be asked for.
    static_cast<FXSlider*>(static_cast<FXQWizardSlider*>(subitem)->getSlider())->setValue(4);
    subitem = subitem->getNext();
    static_cast<FXSpinner*>(subitem->getWidget())->setValue(42);
    subitem = subitem->getNext();
    static_cast<FXComboBox*>(subitem->getWidget())->setCurrentItem(2);
    subitem = subitem->getNext();
    static_cast<FXTextField*>(subitem->getWidget())->setText(w("new"));
    subitem = subitem->getNext();
    static_cast<FXQSizer*>(subitem->getWidget())->setValue(70);
    subitem = subitem->getNext();
    static_cast<FXQFollowBox*>(subitem->getWidget())->setValue(6000);
    leave();
    EXPECT_EQ(agreed, 1);
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(method, 2);
    EXPECT_EQ(utf8(label), "new");
    EXPECT_EQ(share, 70);
    EXPECT_EQ(start, 6000);
    for (FXQWizardBaseSubitem* s = first->getFirstSubitem(); s; s = s->getNext())
        EXPECT_EQ(s->getWidget(), nullptr);
    EXPECT_EQ(first->getComposite(), nullptr);
    EXPECT_EQ(first->getCaptionView(), nullptr);
    for (const FXLiveRef<FXWindow>& widget : widgets)
        EXPECT_EQ(widget.get(), nullptr) << "no widget outlives its page";
    // Entering again shows the variables.
    build(first);
    // The items are the same objects as before but hold new widgets, filled from the variables
    // that leaving wrote.
    EXPECT_EQ(static_cast<FXCheckButton*>(first->getFirstSubitem()->getWidget())->getCheck(), 1);
    EXPECT_EQ(static_cast<FXSpinner*>(first->findSubitem(2)->getWidget())->getValue(), 42);
    EXPECT_EQ(static_cast<FXQSizer*>(first->findSubitem(3)->getWidget())->getValue(), 70);
    EXPECT_EQ(static_cast<FXQFollowBox*>(first->findSubitem(4)->getWidget())->getBegin(), 6000u);
    leave();
}

// Leaving cannot simply copy every widget into its variable. A widget counts only if it was
// changed since the page was entered; otherwise the value the program set meanwhile stays.
TEST_F(WizardItems, AVariableTheProgramSetsWhileThePageIsShownOutlivesLeavingIt) {
    FXint agreed = 0, passes = 1, count = 3, method = 0, kind = 1;
    FXWString label = w("old");
    auto* first = new FXQWizardVerticalItem(nullptr, nullptr, w("Caption"));
    first->addSubitem(new FXQWizardCheck(0, w("agree"), FXWString(), 0, &agreed));
    first->addSubitem(new FXQWizardSlider(1, w("passes"), FXWString(), 0, &passes, 0, 5, 1));
    first->addSubitem(new FXQWizardSpinner(2, w("count"), FXWString(), 0, &count, 1, 99, 4));
    first->addSubitem(new ThreeEntries(&method));
    first->addSubitem(new FXQWizardTextField(&label, 10, w("label"), 0));
    auto* group = new FXQWizardVerticalItem(first, &kind, FXWString());
    // The ids start at 1 to match kind, which is 1 on entry and so checks the first radio. That
    // radio is still checked when kind has become 3.
    for (FXint id = 1; id <= 3; ++id)
        group->addSubitem(new FXQWizardRadio(id, w("choice"), FXWString(), 0, nullptr));
    build(first);
    // The program moves every variable on; the widgets still show the values written on entry.
    agreed = 1, passes = 4, count = 42, method = 2, kind = 3;
    label = w("newer");
    leave();
    EXPECT_EQ(agreed, 1);
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(method, 2);
    EXPECT_EQ(utf8(label), "newer");
    EXPECT_EQ(kind, 3) << "the radio button checked on entry does not take the group back";
    // What the user changes without a notice still counts, beside a variable the program set.
    build(first);
    // One page with both kinds of change: the spinner's 7 has to reach count, while the check,
    // still showing 1, must not overwrite the 0 the program gave agreed.
    static_cast<FXSpinner*>(first->findSubitem(2)->getWidget())->setValue(7);
    agreed = 0;
    leave();
    EXPECT_EQ(count, 7);
    EXPECT_EQ(agreed, 0);
}

// Values outside 0 to 100 are held at the nearest end: 250 shows as 100 and -5 as 0. As the range
// is 0 to 100, the percentage equals the value.
TEST_F(WizardItems, ASizerShowsTheShareOfTheValueItIsGiven) {
    struct Case {
        FXint variable;
        FXint value;   // the head, within the sizer's range 0..100
        FXint percent; // the share its texts are made from
    } cases[] = {{0, 0, 0}, {30, 30, 30}, {100, 100, 100}, {250, 100, 100}, {-5, 0, 0}};
    for (const Case& c : cases) {
        FXint share = c.variable;
        auto* item = new FXQWizardVerticalItem(nullptr, nullptr, FXWString());
        auto* sizer = new FXQWizardSizer(0, FXWString(), FXWString(), 0, &share);
        item->addSubitem(sizer);
        build(item);
        auto* widget = dynamic_cast<FXQSizer*>(sizer->getWidget());
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getValue(), c.value) << c.variable;
        EXPECT_EQ(widget->getLastPercent(), c.percent) << c.variable;
        leave();
        // A value the sizer could not take comes back as the one it shows.
        EXPECT_EQ(share, c.value) << c.variable;
        deleteItems();
    }
}

// The page has only item 0 with subitem 0. An unknown command gets 0, but unknown update, selected
// and deselected messages are answered 1, as handled.
TEST_F(WizardItems, MessagesOfWidgetsThePageDoesNotKnowAreIgnored) {
    FXint v = 0;
    auto* item = new FXQWizardVerticalItem(nullptr, &v, FXWString());
    item->addSubitem(new FXQWizardCheck(0, w("a"), FXWString(), 0, nullptr));
    build(item);
    struct Case {
        FXuint type;
        FXint id;
        long answer;
    } cases[] = {
        {SEL_COMMAND, wizardWidgetId(3, 0), 0}, // no item 3
        {SEL_COMMAND, wizardWidgetId(0, 9), 0}, // no subitem 9: nothing read
        {SEL_UPDATE, wizardWidgetId(3, 0), 1},
        {SEL_UPDATE, wizardWidgetId(0, 9), 1},
        {SEL_SELECTED, wizardWidgetId(3, 0), 1},
        {SEL_DESELECTED, wizardWidgetId(0, 9), 1},
        {SEL_COMMAND, 20001, 0}, // past the page's range: no handler
    };
    for (const Case& c : cases)
        EXPECT_EQ(page->handle(nullptr, FXSEL(c.type, FXuint(c.id)), nullptr), c.answer)
            << c.type << " " << c.id;
    // No message in the table may have read the check into the variable.
    EXPECT_EQ(v, 0);
    leave();
}

} // namespace
