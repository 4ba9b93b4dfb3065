// The file browser with an application on the memory display: the shared icons, the history in
// the settings, and the preview panel following the current item (panes by type, the deferred
// fill, the volume's space, items that are missing or gone).
#include "widgets/FXQFilePreview.h"

#include "files/formatting.h"
#include "files/posix_dir.h"
#include "tests/support/test_support.h"
#include "tests/widgets/app_fixture.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXTopWindow.h"
#include "toolkit/FXSettings.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// The directory's own entry reported as a fixed-disk drive, as the mounter's drive letters are.
class DriveEntry : public i_dir::iterator {
public:
    // Takes ownership of the wrapped iterator, which goes with this object.
    explicit DriveEntry(i_dir::iterator* real) : inner(real) {}
    void next() override { inner->next(); }
    // The identifier comes from the real directory, so the entry still leads to it while its name,
    // sizes and kind are those of a drive.
    i_dir::identifier* identifier() override { return inner->identifier(); }
    const char16_t* name() override { return u"C:"; }
    uint64_t size() override { return 0; }
    uint64_t allocated_size() override { return 0; }
    int32_t kind() override { return KIND_HD_PARTITION; }

private:
    std::unique_ptr<i_dir::iterator> inner;
};

class DriveDir : public posix_dir {
public:
    explicit DriveDir(const std::string& p) : posix_dir(p), path(p) {}
    // A fresh wrapper for each call; it takes over the iterator that the base class returns.
    i_dir::iterator* self() override { return new DriveEntry(posix_dir::self()); }
    // Handles on the drive itself stay drive handles, as the mounter's do.
    si_dir* open_dir(const char16_t* name) override {
        // The base class would open "." as a plain directory and the drive kind would be lost.
        // Other names are real entries and go to the base class.
        if (std::u16string(name) == u".") return new DriveDir(path);
        return posix_dir::open_dir(name);
    }
    using posix_dir::open_dir;

private:
    // Kept here because open_dir needs it to build another DriveDir.
    std::string path;
};

class FilePreview : public WidgetApp {
protected:
    // The order matters: the browser is given the root and the panel is given the browser, so each
    // must exist before the next. An assertion that fails here skips the test body but still runs
    // TearDown, which copes with a null shell.
    void SetUp() override {
        WidgetApp::SetUp();
        app->create();
        write_file(tmp / "b.txt", "b");
        write_file(tmp / "c.doc", "c");
        write_file(tmp / "prog.exe", "p");
        ASSERT_EQ(run_command("mkdir " + shell_quote(tmp / "sub") + " " + shell_quote(tmp / "other")), 0);
        root = std::make_unique<posix_dir>(tmp.path());
        browser = std::make_unique<FXQFileBrowser>(root.get(), app.get());
        shell = new FXTopWindow(app.get(), w("files"), nullptr, nullptr, 0, 0, 0, 300, 400);
        panel = new FXQFilePreviewPanel(shell, browser.get());
        shell->create();
        shell->show();
    }
    // The shell, and the panel made inside it, goes while the browser is still there to be left. A
    // test may already have dropped the browser; resetting an empty pointer does nothing.
    void TearDown() override {
        delete shell;
        browser.reset();
        WidgetApp::TearDown();
    }
    // Brings the panel to the point where its pane is chosen but not yet filled; fire() does the
    // fill. The item is a local and is gone when this returns, so the later fill cannot rely on
    // its address.
    void select(const char16_t* name, FXbool missing = FALSE) {
        FXQFileBrowserItem item(root.get(), FXWString(name), missing);
        browser->setCurrentItem(&item, TRUE);
        panel->applyPendingChanges(~0u);
    }
    // Delivers the preview timeout by hand, so a test decides when the fill happens and does not
    // wait for a timer.
    void fire() { panel->handle(app.get(), FXSEL(SEL_TIMEOUT, FXQFilePreviewPanel::ID_PREVIEW), nullptr); }
    // Works for directory panes as well, because they pass the cast to FXQFileDefaultPreview. An
    // empty result means either no such pane or a label not filled yet, so tests that need the
    // difference check the pane first.
    std::string nameShown() {
        auto* pane = dynamic_cast<FXQFileDefaultPreview*>(panel->getPreview());
        return pane ? utf8(pane->getNameLabel()->getText()) : "";
    }
    std::string typeShown() {
        auto* pane = dynamic_cast<FXQFileDefaultPreview*>(panel->getPreview());
        return pane && pane->getTypeLabel() ? utf8(pane->getTypeLabel()->getText()) : "";
    }

    // Declared first so that it is destroyed last, after the root and the browser that read from
    // it.
    temp_dir tmp;
    std::unique_ptr<posix_dir> root;
    std::unique_ptr<FXQFileBrowser> browser;
    FXTopWindow* shell = nullptr;
    FXQFilePreviewPanel* panel = nullptr;
};

TEST_F(FilePreview, BrowsersShareTheirIconsWhileOneLives) {
    FXIcon* document = browser->getSharedIcon(4);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->getWidth(), 16);
    EXPECT_EQ(document->getHeight(), 48);
    auto second = std::make_unique<FXQFileBrowser>(root.get(), app.get());
    EXPECT_EQ(second->getSharedIcon(4), document);
    // Indexes outside the set answer null, so a caller has to be ready for a missing icon.
    EXPECT_EQ(browser->getSharedIcon(26), nullptr);
    EXPECT_EQ(browser->getSharedIcon(-1), nullptr);

    // One entry of each sort: a plain file gets icon 4, a program 5, a closed directory 6 and an
    // open one 7.
    FXQFileBrowserItem file(root.get(), FXWString(u"b.txt"), FALSE);
    FXQFileBrowserItem program(root.get(), FXWString(u"prog.exe"), FALSE);
    FXQFileBrowserItem dir(root.get(), FXWString(u"sub"), FALSE);
    EXPECT_EQ(browser->getItemIcon(&file), document);
    EXPECT_EQ(browser->getItemIcon(&program), browser->getSharedIcon(5));
    EXPECT_EQ(browser->getItemIcon(&dir), browser->getSharedIcon(6));
    EXPECT_EQ(browser->getItemOpenIcon(&dir), browser->getSharedIcon(7));
    // Without this the comparisons above would also pass if both directory icons were null.
    EXPECT_NE(browser->getSharedIcon(6), browser->getSharedIcon(7));

    // A browser with no root shares the icons too. Browsers are then dropped one at a time, and
    // the pointer taken at the start must stay the one handed out while any is left.
    auto third = std::make_unique<FXQFileBrowser>(nullptr, app.get());
    second.reset();
    EXPECT_EQ(third->getSharedIcon(4), document) << "the browsers left keep them";
    third.reset();
    EXPECT_EQ(browser->getSharedIcon(4), document);
}

// Keeps its history in settings of the test's own.
class SettingsBrowser : public FXQFileBrowser {
public:
    // The settings are borrowed, so they must outlive the browser; the tests declare them first.
    SettingsBrowser(i_dir* root, FXApp* a, FXSettings* s) : FXQFileBrowser(root, a), settings(s) {}

protected:
    // The hook through which saveHistory and loadHistory reach the test's settings instead of the
    // application's.
    FXSettings* historySettings() override { return settings; }

private:
    FXSettings* settings;
};

TEST_F(FilePreview, TheHistoryKeepsTwentyPathsInOrderInTheSettings) {
    FXSettings registry;
    SettingsBrowser saver(root.get(), app.get(), &registry);
    saver.addToHistory(w("/unsaved"));
    saver.saveHistory();
    EXPECT_FALSE(registry.existingEntry(w("FileHistory"), w("0"))) << "nothing without a section";
    saver.setHistorySection(w("FileHistory"));
    // Key 24 lies beyond the twenty that get saved, so overwriting keys one by one would leave it
    // behind. It disappears if the section is cleared before writing.
    registry.writeStringEntry(w("FileHistory"), w("24"), w("stale"));
    for (int i = 0; i < 25; ++i) saver.addToHistory(w("/path/" + std::to_string(i)));
    // The newest path comes first, so this one goes to the front. The saved keys then hold 3, 24,
    // 23 and so on down to 6: one path plus nineteen makes twenty, and key 19 is the last.
    saver.addToHistory(w("/path/3"));
    saver.saveHistory();
    EXPECT_EQ(utf8(registry.readStringEntry(w("FileHistory"), w("0"))), "/path/3");
    EXPECT_EQ(utf8(registry.readStringEntry(w("FileHistory"), w("1"))), "/path/24");
    EXPECT_TRUE(registry.existingEntry(w("FileHistory"), w("19")));
    EXPECT_FALSE(registry.existingEntry(w("FileHistory"), w("20")));
    EXPECT_FALSE(registry.existingEntry(w("FileHistory"), w("24"))) << "the section is written anew";

    SettingsBrowser loaded(root.get(), app.get(), &registry);
    // Path 7 is also among the saved ones, at key 18. If the early copy stayed in front, the
    // comparison below would fail on its first element, where 3 is expected.
    loaded.addToHistory(w("/path/7"));
    loaded.setHistorySection(w("FileHistory"));
    loaded.loadHistory();
    ASSERT_EQ(loaded.getHistory().size(), 20u) << "an equal path is taken once";
    auto saved = saver.getHistory().begin();
    for (const FXWString& path : loaded.getHistory()) EXPECT_EQ(utf8(path), utf8(*saved++));
}

TEST_F(FilePreview, TheDefaultPaneIsFilledOnceAfterTheLastOfQuickChanges) {
    // Nothing in the test registers the panel; it has joined the browser's views by itself.
    EXPECT_TRUE(browser->hasView(panel));
    // b.txt and c.doc are of the one "*" type (prog.exe has a type, and so a pane, of its own).
    select(u"b.txt");
    // The pointer is kept to show that later selections reuse this pane and do not build another.
    auto* pane = dynamic_cast<FXQFileDefaultPreview*>(panel->getPreview());
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->shown()) << "hidden until the first fill";
    EXPECT_TRUE(panel->isFillPending());
    for (const char16_t* name : {u"c.doc", u"b.txt", u"c.doc"}) {
        select(name);
        EXPECT_EQ(panel->getPreview(), pane) << "the same type keeps its pane";
        EXPECT_EQ(nameShown(), "");
    }
    EXPECT_TRUE(panel->isFillPending());
    // One timeout serves all four selections, and the pane takes the item current at that moment,
    // c.doc, not the one that first asked for the fill.
    fire();
    EXPECT_FALSE(panel->isFillPending());
    EXPECT_TRUE(pane->shown());
    EXPECT_EQ(nameShown(), "c.doc");
    EXPECT_EQ(typeShown(), "DOC file");
    EXPECT_EQ(pane->getNameLabel()->getIcon(), browser->getSharedIcon(4));
    // No current item, then a file that has gone: the pane keeps what it shows.
    browser->setCurrentItem(nullptr, TRUE);
    panel->applyPendingChanges(~0u);
    EXPECT_FALSE(panel->isFillPending());
    select(u"b.txt");
    // The file goes between the selection and the fill, so it is the timeout handler that meets
    // the missing file.
    ASSERT_EQ(::unlink((tmp / "b.txt").c_str()), 0);
    fire();
    EXPECT_EQ(nameShown(), "c.doc");
}

TEST_F(FilePreview, DirectoriesGetTheDirectoryPaneWithTheVolumesSpace) {
    // A file pane is filled and shown first, so that the directory pane below has to replace one
    // already in use and start hidden again.
    select(u"b.txt");
    fire();
    select(u"sub");
    auto* pane = dynamic_cast<FXQFileDirPreview*>(panel->getPreview());
    ASSERT_TRUE(pane) << "a change of type makes a new pane";
    EXPECT_FALSE(pane->shown());
    fire();
    EXPECT_TRUE(pane->shown());
    EXPECT_EQ(nameShown(), "sub");
    EXPECT_EQ(typeShown(), "Folder");
    // The struct keyword is needed, as the function of the same name hides the type.
    struct statvfs volume {};
    ASSERT_EQ(::statvfs(tmp.path().c_str(), &volume), 0);
    // f_blocks counts units of f_frsize bytes: 1000000 blocks of 4096 make 4096000000 bytes. Only
    // this total is compared, because the free space can change between the panel's reading and
    // this one.
    const double total = double(volume.f_blocks) * double(volume.f_frsize);
    const std::string space = utf8(pane->getSpaceLabel()->getText());
    EXPECT_TRUE(pane->getSpaceLabel()->shown());
    EXPECT_NE(space.find(" free of " + utf8(format_size(total, size_unit_for(total, 0), -1))), std::string::npos)
        << space;
    // Between directories the pane stays and shows the first until the fill.
    select(u"other");
    EXPECT_EQ(panel->getPreview(), pane);
    EXPECT_EQ(nameShown(), "sub");
    fire();
    EXPECT_EQ(nameShown(), "other");
}

TEST_F(FilePreview, ANameTypedForSavingShowsTheDirectoryThatWouldHoldIt) {
    // The item refers to this directory, so the handle has to stay open until the test ends.
    std::unique_ptr<si_dir> sub(root->open_dir(u"sub"));
    FXQFileBrowserItem typed(sub.get(), FXWString(u"new.alg"), TRUE);
    browser->setCurrentItem(&typed, TRUE);
    panel->applyPendingChanges(~0u);
    ASSERT_TRUE(dynamic_cast<FXQFileDirPreview*>(panel->getPreview()));
    fire();
    EXPECT_EQ(nameShown(), "sub");
    EXPECT_EQ(typeShown(), "Folder");
    // A bare name without a directory has nothing to show and breaks nothing.
    FXQFileBrowserItem bare(nullptr, FXWString(u"x"), TRUE);
    // There is no expectation after this: getting through the change and the fill without a
    // directory is the whole check.
    browser->setCurrentItem(&bare, TRUE);
    panel->applyPendingChanges(~0u);
    fire();
}

TEST_F(FilePreview, ADriveShowsItsNameTypeAndSpace) {
    DriveDir drive(tmp.path());
    browser->setCurrentEntry(&drive, nullptr, TRUE);
    // Only DriveEntry reports this kind here, so the check proves that the current item came from
    // the drive's own entry before the panel is judged by it.
    ASSERT_EQ(browser->getCurrentItem()->getKind(), KIND_HD_PARTITION);
    panel->applyPendingChanges(~0u);
    auto* pane = dynamic_cast<FXQFileDirPreview*>(panel->getPreview());
    ASSERT_TRUE(pane);
    fire();
    // The shown name joins the type's name with the "C:" that DriveEntry answers.
    EXPECT_EQ(nameShown(), "Local disk (C:)");
    EXPECT_EQ(typeShown(), "Local disk");
    EXPECT_EQ(pane->getNameLabel()->getIcon(), browser->getSharedIcon(16));
    EXPECT_NE(utf8(pane->getSpaceLabel()->getText()).find(" free of "), std::string::npos);
}

TEST_F(FilePreview, ATypeReplacedWhileItsPaneShowsGetsThePaneOfTheNewType) {
    // The files' type is removed and another one for the same names comes in its place (its
    // record may well take the removed one's memory): the next item gets the new type's pane.
    select(u"b.txt");
    // Both casts are needed: a directory pane passes the first one too, and the test must start
    // from a plain file pane.
    ASSERT_TRUE(dynamic_cast<FXQFileDefaultPreview*>(panel->getPreview()));
    ASSERT_FALSE(dynamic_cast<FXQFileDirPreview*>(panel->getPreview()));
    browser->removeFileType(FXWString(u"*"));
    browser->removeFileType(FXWString(u"*"));
    FXQFileType files;
    files.pattern = FXWString(u"*");
    // Files are given the directory pane on purpose, so that the class of the pane tells which
    // type record was used.
    files.previewFactory = makeDirPreview;
    files.flags = FILETYPE_FILES | FILETYPE_DIRECTORIES | FILETYPE_DRIVES;
    browser->addFileType(files);
    select(u"c.doc");
    EXPECT_TRUE(dynamic_cast<FXQFileDirPreview*>(panel->getPreview())) << "the pane of the type now in force";
}

TEST_F(FilePreview, ABrowserThatGoesFirstLeavesThePanelNothingToReach) {
    select(u"b.txt");
    ASSERT_TRUE(panel->isFillPending());
    browser.reset();
    // The timeout is still due from the selection, so this and the next call run in a panel whose
    // browser is gone. Reaching the end without touching it is the main point.
    fire();
    panel->applyPendingChanges(~0u);
    shell->destroy();
    EXPECT_FALSE(panel->isFillPending());
}

TEST_F(FilePreview, DestroyingThePanelStopsItsFillAndLeavesTheBrowser) {
    select(u"b.txt");
    ASSERT_TRUE(panel->isFillPending());
    // destroy() does not delete the objects, so the panel can still be asked below; TearDown
    // deletes the shell.
    shell->destroy();
    EXPECT_FALSE(panel->isFillPending());
    EXPECT_FALSE(browser->hasView(panel));
}

} // namespace
