// The wizard's disk, schedule and file subitems: what they bind (nothing), the widgets they make,
// and the schedule text rebuilt from the engine's journal each time its page is entered.
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/da_machine.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaColorControl.h"
#include "widgets/FXQDaGraphView.h"
#include "widgets/FXQFileBrowser.h"
#include "widgets/FXQFilePreview.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardDaItems.h"
#include "files/posix_dir.h"

#include <memory>

namespace {

class WizardDaItems : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        if (const char* tool = da_machine_missing_tool()) GTEST_SKIP() << "needs " << tool;
        std::string why;
        ASSERT_TRUE(m.build(why)) << why;
        shell = new FXShell(app.get(), 0, 0, 0, 500, 400);
        app->create();
    }
    // Queues a clear of the first disk's table in the journal, as the wizard's queueing would.
    static void queueClearOfFirstDisk() {
        da_execute(DA_PUSH, DA_PUSH_MARKER);
        da_execute(DA_PUSH, DA_NO_JOURNAL);
        da_execute(DA_NO_JOURNAL, 0);
        da_execute(DA_DISK_NUMBER, 1);
        da_execute(DA_WIPE_DISK, 0);
        da_execute(DA_POP, DA_PUSH_MARKER);
    }
    machine m;
    FXShell* shell = nullptr;
};

TEST_F(WizardDaItems, TheScheduleTextIsRebuiltEachTimeItsPageIsEntered) {
    FXQWizardDASchedule schedule(this, 0x3C00, 0);
    EXPECT_EQ(schedule.getId(), -1);
    EXPECT_EQ(schedule.getPointer(), this);
    EXPECT_TRUE(schedule.readWidget(nullptr)) << "a change is always reported";
    FXObject target;
    schedule.createWidget(shell, &target, 10001);
    FXQTextView* view = schedule.getView();
    ASSERT_NE(view, nullptr);
    // A frame style puts the view in a frame of that style; the view keeps the options.
    auto* frame = dynamic_cast<FXVerticalFrame*>(schedule.getWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getOptions() & 0x3FFF, (0x3C00u & 0xFBF) | 0x3000);
    EXPECT_EQ(view->getOptions() & 0x3FFF, 0x3C00u);
    EXPECT_EQ(view->getTarget(), &target);
    EXPECT_EQ(view->getSelector(), 10001u);
    schedule.getWidget()->create();

    schedule.refresh();
    EXPECT_TRUE(view->getText().isEmpty()) << "nothing queued, nothing shown";
    queueClearOfFirstDisk();
    EXPECT_TRUE(view->getText().isEmpty()) << "the text changes only when the page is entered";
    schedule.refresh();
    const std::string shown = utf8(view->getText());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), '\n') << "every line ends in a line feed";
    EXPECT_EQ(shown, utf8(FXQWizardDASchedule::scheduleText(0)));
    da_undo_redo(false, true);
    schedule.refresh();
    EXPECT_TRUE(view->getText().isEmpty()) << "rebuilt after the journal was rolled back";
    EXPECT_EQ(app->getWaitCount(), 0);

    // Without a frame style the view is the widget.
    FXQWizardDASchedule bare(nullptr, 0x400, 0);
    bare.createWidget(shell, nullptr, 0);
    EXPECT_EQ(bare.getWidget(), bare.getView());
}

TEST_F(WizardDaItems, DiskAndFileSubitemsBindNothing) {
    FXQDaBrowser browser(app.get(), nullptr, 0);
    struct Map : FXQWizardDaSubitem {
        using FXQWizardDaSubitem::FXQWizardDaSubitem;
        void createWidget(FXComposite*, FXObject*, FXSelector) override {}
    } map(&browser, 0x80003400);
    EXPECT_EQ(map.getDocument(), &browser);
    EXPECT_EQ(map.getOptions(), 0x80003400u);
    EXPECT_EQ(map.getData(), nullptr);
    EXPECT_TRUE(map.getCaption().isEmpty());
    EXPECT_TRUE(map.readWidget(nullptr));

    // The disk map and the colour legend over the document, without a target of their own.
    FXQWizardDaGraphView mapItem(&browser, 0x80003400);
    mapItem.createWidget(shell, shell, 10003);
    auto* view = dynamic_cast<FXQDaGraphView*>(mapItem.getWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getTarget(), nullptr);
    EXPECT_EQ(view->getOptions() & 0x80003400u, 0x80003400u);
    FXQWizardDaColorPanel legend(&browser, 0x400);
    legend.createWidget(shell, shell, 10004);
    auto* row = dynamic_cast<FXHorizontalFrame*>(legend.getWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getOptions() & 0xFFFFF, 0x10400u);
    // The four colours (the grey of an area held whole last), then the ticked tile's mark.
    int index = 0;
    FXWindow* child = row->getFirst();
    for (; child && index < 4; child = child->getNext(), ++index) {
        auto* control = dynamic_cast<FXQDaColorControl*>(child);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getColorIndex(), index);
        EXPECT_EQ(control->getDocument(), &browser);
    }
    EXPECT_EQ(index, 4);
    ASSERT_NE(child, nullptr);
    auto* mark = dynamic_cast<FXLabel*>(child);
    ASSERT_NE(mark, nullptr);
    EXPECT_NE(mark->getIcon(), nullptr) << "the mark's own picture";
    EXPECT_EQ(child->getNext(), nullptr);
    EXPECT_TRUE(legend.readWidget(nullptr));
    delete mapItem.getWidget();
    delete legend.getWidget();

    std::unique_ptr<FXQFileBrowser> files(FXQFileBrowser::newBrowser(posix_cwd(), app.get()));
    ASSERT_NE(files, nullptr);
    FXQWizardFilePreviewPanel preview(files.get(), 0x800);
    EXPECT_FALSE(preview.readWidget(nullptr)) << "the file subitems keep the base's answer";
    preview.createWidget(shell, shell, 10002);
    auto* frame = dynamic_cast<FXHorizontalFrame*>(preview.getWidget());
    ASSERT_NE(frame, nullptr);
    auto* panel = dynamic_cast<FXQFilePreviewPanel*>(frame->getFirst());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getWidth(), 300);
    EXPECT_EQ(panel->getHeight(), 400);
    EXPECT_EQ(panel->getTarget(), nullptr) << "the document, not the page, tells the wizard";
    // The page's widgets go before the wizard's documents, as when a page is left.
    delete preview.getWidget();
    preview.setWidget(nullptr);
}

// The browser's shared look in an application: icons by kind in three sizes (three frames stacked),
// and the colours read from the settings when the first browser is made.
TEST_F(WizardDaItems, TheBrowsersIconsAndColoursComeFromTheApplication) {
    // The settings come with the application's start (the display is already open).
    int argc = 1;
    char name[] = "widgets_diskbrowser_tests";
    char* argv[] = {name, nullptr};
    app->init(argc, argv);
    FXRegistry* settings = app->getRegistry();
    ASSERT_NE(settings, nullptr);
    // An opaque colour written in any of the ways a settings file may hold it; text that is no
    // number gives the default.
    const struct {
        const char* text;
        FXColor expected;
    } forms[] = {{"4279383126", 0xff123456}, {"0xff123456", 0xff123456}, {"-15584170", 0xff123456},
                 {"0x00123456", 0x00123456}, {"blue", 0xff00ccff}};
    for (const auto& form : forms) {
        settings->writeStringEntry(w("SETTINGS"), w("COLOR_PRIMARY"), w(form.text));
        FXQDaBrowser first(app.get(), nullptr, 0);
        EXPECT_EQ(FXQDaBrowser::getColor(FXQDaBrowser::DACOLOR_PRIMARY), form.expected) << form.text;
        EXPECT_EQ(FXQDaBrowser::getColor(FXQDaBrowser::DACOLOR_UNALLOC), 0xff33cc66u) << "the default without a setting";
    }
    settings->deleteEntry(w("SETTINGS"), w("COLOR_PRIMARY"));
    auto browser = std::make_unique<FXQDaBrowser>(app.get(), nullptr, 0);
    std::unique_ptr<FXQBrowser::iterator> disks(browser->createIterator(nullptr));
    ASSERT_TRUE(disks && disks->isValid());
    std::unique_ptr<FXQBrowser::iterator> holders(browser->createIterator(disks->getItem()));
    for (; holders->isValid(); holders->next()) {
        const auto* item = static_cast<const FXQDaBrowserItem*>(holders->getItem());
        item->load();
        for (int variant = 0; variant < 3; ++variant) {
            FXIcon* icon = browser->getItemIcon(item, variant);
            ASSERT_NE(icon, nullptr) << item->kind();
            const int sizes[] = {16, 32, 48};
            EXPECT_EQ(icon->getWidth(), sizes[variant]);
            EXPECT_EQ(icon->getHeight(), 3 * icon->getWidth()) << "three frames stacked";
            EXPECT_EQ(browser->getItemMiniIcon(item, variant), icon);
        }
        int base = 15;
        if (item->kind() == DAITEM_FREE) base = 21;
        if (item->kind() == DAITEM_PRIMARY)
            base = (item->getFlags() & DAFLAG_HIDDEN) ? 12 : (item->getFlags() & DAFLAG_ACTIVE) ? 9 : 6;
        EXPECT_EQ(browser->getItemIcon(item, 1), browser->getIcon(base + 1)) << item->kind();
    }
    EXPECT_EQ(browser->getIcon(1)->getHeight(), 32) << "the large computers have one frame";
    EXPECT_EQ(browser->getItemIcon(disks->getItem(), 3), nullptr);
    browser.reset();
}

} // namespace
