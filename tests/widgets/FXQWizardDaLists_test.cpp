// The wizard's disk list and partition list subitems over the disk browser document of an
// sfdisk-made machine: what they bind (nothing), the packer and list they make, the rows the lists
// show once the page is up, and a click in a list reaching the document (which is how the wizard
// hears of it).
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/da_machine.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXShell.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaListView.h"
#include "widgets/FXQWizardDaLists.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class WizardDaLists : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        if (const char* tool = da_machine_missing_tool()) GTEST_SKIP() << "needs " << tool;
        std::string why;
        ASSERT_TRUE(m.build(why)) << why;
        shell = new FXShell(app.get(), 0, 0, 0, 600, 400);
        app->create();
        browser = std::make_unique<FXQDaBrowser>(app.get(), nullptr, 0);
    }
    void TearDown() override {
        // The page's widgets go before the wizard's document, as when a page is left.
        delete shell;
        shell = nullptr;
        browser.reset();
        WidgetApp::TearDown();
    }
    // Shows the subitem's widget over the whole shell and runs the update passes.
    void showWidget(FXWindow* widget) {
        widget->create();
        shell->show();
        widget->position(0, 0, 600, 400);
        widget->layout();
        for (int pass = 0; pass < 3; ++pass) {
            app->refresh();
            for (int i = 0; i < 100000 && app->updateStep(); ++i) {
            }
        }
    }
    static std::vector<const FXQDaBrowserItem*> rows(FXQIconList* list) {
        std::vector<const FXQDaBrowserItem*> out;
        for (FXQBrowserView::Iterator it = list->begin(); !it.end; ++it)
            out.push_back(dynamic_cast<const FXQDaBrowserItem*>((*it)->getBrowserItem()));
        return out;
    }

    machine m;
    FXShell* shell = nullptr;
    std::unique_ptr<FXQDaBrowser> browser;
};

TEST_F(WizardDaLists, EachSubitemMakesAPackerHoldingItsListWithoutATarget) {
    struct Case {
        const char* what;
        std::function<FXQWizardDaSubitem*()> make;
        FXuint packerOptions;
        FXuint listOptions;
    };
    const std::vector<Case> cases = {
        {"disk list", [&] { return new FXQWizardDaDiskList(browser.get(), 0x400); }, 0x1C00, 0x400},
        {"partition list",
         [&] { return new FXQWizardDaPartitionList(browser.get(), DAPARTLIST_ALLDISKS | 0x400); }, 0x3C00,
         DAPARTLIST_ALLDISKS | 0x400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FXQWizardDaSubitem> item(c.make());
        EXPECT_EQ(item->getDocument(), browser.get());
        EXPECT_EQ(item->getId(), -1);
        EXPECT_EQ(item->getData(), nullptr);
        EXPECT_TRUE(item->getCaption().isEmpty());
        EXPECT_TRUE(item->readWidget(nullptr)) << "a change is always reported";
        item->createWidget(shell, shell, 10005);
        auto* packer = dynamic_cast<FXPacker*>(item->getWidget());
        ASSERT_NE(packer, nullptr);
        EXPECT_EQ(packer->getOptions() & 0xFFFFF, c.packerOptions);
        EXPECT_EQ(packer->getPadLeft() + packer->getPadRight() + packer->getPadTop() + packer->getPadBottom(), 0);
        EXPECT_EQ(packer->getHSpacing(), 4);
        EXPECT_EQ(packer->getVSpacing(), 4);
        auto* list = dynamic_cast<FXQDaListView*>(packer->getFirst());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getDocument(), browser.get());
        EXPECT_EQ(list->getOptions() & c.listOptions, c.listOptions);
        EXPECT_EQ(list->getTarget(), nullptr) << "the document, not the page, tells the wizard";
        delete packer;
        item->setWidget(nullptr);
    }
}

TEST_F(WizardDaLists, TheListsShowTheDocumentsDisksAndPartitionsOnThePage) {
    FXQWizardDaDiskList disks(browser.get(), 0);
    disks.createWidget(shell, nullptr, 0);
    ASSERT_NE(disks.getList(), nullptr);
    showWidget(disks.getWidget());
    // The machine's two disks, in the document's order.
    std::vector<const FXQDaBrowserItem*> shown = rows(disks.getList());
    ASSERT_EQ(shown.size(), 2u);
    for (const FXQDaBrowserItem* row : shown) EXPECT_EQ(row->getKind(), DAITEM_DISK);
    delete disks.getWidget();
    disks.setWidget(nullptr);

    FXQWizardDaPartitionList parts(browser.get(), DAPARTLIST_ALLDISKS);
    parts.createWidget(shell, nullptr, 0);
    ASSERT_NE(parts.getList(), nullptr);
    showWidget(parts.getWidget());
    shown = rows(parts.getList());
    ASSERT_FALSE(shown.empty());
    for (const FXQDaBrowserItem* row : shown) EXPECT_GT(row->getKind(), 3);
    // One group per disk.
    EXPECT_EQ(parts.getList()->getRootContainer()->getNumChildren(), 2u);
    delete parts.getWidget();
    parts.setWidget(nullptr);
}

// In check mode a click on a row checks its item in the document; the view shows it checked.
TEST_F(WizardDaLists, AClickInTheListReachesTheDocument) {
    browser->setSelectMode(FXQBrowser::SELECT_MODIFIERS | FXQBrowser::SELECT_CHECKS);
    FXQWizardDaPartitionList parts(browser.get(), DAPARTLIST_ALLDISKS);
    parts.createWidget(shell, nullptr, 0);
    FXQDaPartitionList* list = parts.getList();
    ASSERT_NE(list, nullptr);
    showWidget(parts.getWidget());
    FXQBrowserView::Iterator it = list->begin();
    ++it;
    ASSERT_FALSE(it.end);
    FXQBrowserViewItem* row = *it;
    ASSERT_FALSE(list->isItemChecked(row));
    FXlong dx = 0, dy = 0;
    row->offsetToView(dx, dy);
    FXEvent event{};
    event.type = SEL_LEFTBUTTONPRESS;
    event.win_x = FXint(dx) + 30;
    event.win_y = FXint(dy) + row->getHeight() / 2;
    event.click_count = 1;
    list->handle(app.get(), FXSEL(SEL_LEFTBUTTONPRESS, 0), &event);
    EXPECT_TRUE(browser->isChecked(row->getBrowserItem()));
    EXPECT_TRUE(list->isItemChecked(row));
    EXPECT_EQ(browser->getCurrentItem() && browser->getCurrentItem()->equals(row->getBrowserItem()) == 1, true);
    delete parts.getWidget();
    parts.setWidget(nullptr);
}

} // namespace
