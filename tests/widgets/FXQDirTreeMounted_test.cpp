// The directory tree, the file list and the name field over the mounter's drive-letter tree, as
// the wizard builds them: a machine with one FAT partition scanned under WIPER_SYSROOT, whose
// "/mnt" (the sysroot's) holds in the drive's directory a small tree of the test's own (the recording
// mount system mounts nothing), the drive opened from the tree, nodes kept across a rebuild, and a
// typed name resolved inside the drive. Needs root for a private "/mnt" that guards the machine's
// (skipped with the reason otherwise).
#include "widgets/FXQDirTreeList.h"
#include "widgets/FXQFileList.h"
#include "widgets/FXQFileNameField.h"
#include "widgets/FXQMessageBox.h"

#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_dir.h"
#include "files/posix_dir.h"
#include "tests/files/mounter_fixture.h"
#include "tests/widgets/file_views_fixture.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXTopWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The browser with its message boxes answered at once and their texts kept.
class TellingBrowser : public FXQFileBrowser {
public:
    using FXQFileBrowser::FXQFileBrowser;
    std::vector<std::string> told;

protected:
    FXuint showMessage(FXWindow*, FXuint, const FXWString& text) override {
        told.push_back(utf8(text));
        return MBOX_OK;
    }
};

class TreeOnDrives : public WidgetApp {
protected:
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        SKIP_UNLESS_MACHINE_TOOLS();
        WidgetApp::SetUp();
        app->create();
        root_ = dir_ / "root";
        ASSERT_TRUE(build_machine(dir_, root_, {{2048, 20480, "6", "-F 16 -n DATA"}}));
        write_fake_helpers(root_);
        prepare();
        engine_.start(root_, &system_);
        scan_drives();
        // What the drive holds once it is "mounted": the test's own small tree.
        const std::string c = root_ + "/mnt/C:";
        ASSERT_EQ(run_command("mkdir -p " + shell_quote(c + "/algs/sub/deep") + " " + shell_quote(c + "/other")), 0);
        write_file(c + "/algs/three.alg", "x");
        drives_.reset(mounter_dir::wrap(new posix_dir(mount_root_path())));
        ASSERT_TRUE(drives_);
        browser_ = std::make_unique<TellingBrowser>(drives_.get(), app.get());
        browser_->setDriveMask(DRIVES_FIXED); // no network places: no helpers run
        browser_->setFilters(w("Algorithm files (*.alg)\n"));
        shell_ = new FXTopWindow(app.get(), w("files"), nullptr, nullptr, 0, 0, 0, 400, 300);
        tree_ = new FXQDirTreeList(shell_, browser_.get(), 0xA300C00);
        list_ = new FXQFileList(shell_, browser_.get(), 0);
        field_ = new FXQFileNameField(shell_, browser_.get(), 0x80001401);
        shell_->create();
        shell_->show();
        settle();
    }
    void TearDown() override {
        delete shell_;
        browser_.reset();
        drives_.reset();
        engine_.stop();
        WidgetApp::TearDown();
    }
    // What a test changes on the machine before the engine looks at it.
    virtual void prepare() {}
    FXQDirTreeItem* child(FXTreeItem* node, const std::string& name) {
        for (FXTreeItem* c = node ? node->getFirst() : nullptr; c; c = c->getNext()) {
            auto* n = dynamic_cast<FXQDirTreeItem*>(c);
            if (n && utf8(n->getFileItem()->getName()) == name) return n;
        }
        return nullptr;
    }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_;
    recording_mount_system system_;
    engine_on_machine engine_;
    std::unique_ptr<mounter_dir> drives_;
    std::unique_ptr<TellingBrowser> browser_;
    FXTopWindow* shell_ = nullptr;
    FXQDirTreeList* tree_ = nullptr;
    FXQFileList* list_ = nullptr;
    FXQFileNameField* field_ = nullptr;
};

TEST_F(TreeOnDrives, TheDriveOpensFromTheTreeAndItsNodesStayOpenAcrossARebuild) {
    FXQDirTreeItem* top = tree_->getRootNode();
    ASSERT_NE(top, nullptr);
    FXQDirTreeItem* drive = child(top, "C:");
    ASSERT_NE(drive, nullptr) << "the drive letter is a child of the top node";
    EXPECT_EQ(drive->getFileItem()->getKind(), KIND_HD_PARTITION);
    EXPECT_EQ(utf8(drive->getText()), "DATA (C:)");
    // Opening the drive mounts it (read-only) and lists its directories.
    tree_->expandTree(drive, TRUE);
    settle();
    EXPECT_FALSE(system_.of("mount").empty());
    FXQDirTreeItem* algs = child(drive, "algs");
    ASSERT_NE(algs, nullptr);
    EXPECT_NE(child(drive, "other"), nullptr);
    tree_->expandTree(algs, TRUE);
    settle();
    ASSERT_NE(child(algs, "sub"), nullptr);
    // Choosing the directory lists its files and makes it the browser's directory.
    tree_->setCurrentItem(algs, TRUE);
    settle();
    ASSERT_EQ(list_->getNumItems(), 2);
    EXPECT_GE(list_->findRow(child(algs, "sub")->getFileItem()), 0);
    // F5: a new tree from the root with the same nodes open, the current one found again.
    FXEvent key;
    key.code = 0xFFC2;
    tree_->handle(tree_, FXSEL(SEL_KEYPRESS, 0), &key);
    settle();
    drive = child(tree_->getRootNode(), "C:");
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(drive->isExpanded());
    algs = child(drive, "algs");
    ASSERT_NE(algs, nullptr);
    EXPECT_TRUE(algs->isExpanded());
    EXPECT_EQ(tree_->getCurrentItem(), algs);
    // A name typed in the drive's directory is resolved there, with the type's extension.
    const FXWString typed = w("C:\\algs\\mine");
    field_->getField()->setText(typed);
    field_->handle(field_->getField(), FXSEL(SEL_COMMAND, FXComboBox::ID_TEXT),
                   const_cast<UChar*>(typed.text()));
    settle();
    FXQFileBrowserItem* current = browser_->getCurrentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(utf8(current->getName()), "mine.alg");
    EXPECT_FALSE(current->exists());
    EXPECT_EQ(utf8(current->getPath()), "C:\\algs\\mine.alg");
    // The tree follows to the directory that would hold it.
    EXPECT_EQ(tree_->getCurrentItem(), algs);
}

// A drive that cannot be mounted: opening it in the tree says why at once, and it is refused as a
// place to save while it is chosen; once it mounts, it lists and takes a save as any other.
class TreeOnUnmountableDrive : public TreeOnDrives {
protected:
    void prepare() override {
        // The disk's partition has no device of its own: it is reached through a loop device over its
        // area, which the recording system hands out, or not, as a case says.
        ASSERT_EQ(unlink((root_ + "/dev/sdx1").c_str()), 0);
        system_.attach_error = 0;
    }
};

TEST_F(TreeOnUnmountableDrive, OpeningItSaysWhyAndNoSaveIsInvitedThere) {
    const struct {
        const char* name;
        int attach_error;
        bool refuse_mount;
        const char* why;
    } cases[] = {
        {"the system refuses the mount", 0, true, "refused to mount it: Invalid argument"},
        {"another loop device reaches the partition", EBUSY, false, "in use"},
        {"no loop device can be had", ENODEV, false, "has no device for its partition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system_.attach_error = c.attach_error;
        system_.refused_types.clear();
        if (c.refuse_mount) system_.refused_types.insert("vfat");
        browser_->told.clear();
        FXQDirTreeItem* drive = child(tree_->getRootNode(), "C:");
        ASSERT_NE(drive, nullptr);
        tree_->collapseTree(drive, TRUE);
        tree_->expandTree(drive, TRUE);
        settle();
        EXPECT_EQ(child(drive, "algs"), nullptr) << "nothing of it is listed";
        ASSERT_EQ(browser_->told.size(), 1u) << "said as it is opened";
        EXPECT_NE(browser_->told[0].find("is not mounted, because"), std::string::npos) << browser_->told[0];
        EXPECT_NE(browser_->told[0].find(c.why), std::string::npos) << browser_->told[0];
        // Chosen in the tree, it says so too.
        tree_->setCurrentItem(tree_->getRootNode(), TRUE);
        settle();
        browser_->told.clear();
        tree_->setCurrentItem(drive, TRUE);
        settle();
        ASSERT_EQ(browser_->told.size(), 1u) << "said as it is chosen";
        EXPECT_NE(browser_->told[0].find(c.why), std::string::npos) << browser_->told[0];
        std::unique_ptr<i_dir> c_drive(drives_->open_dir(u"C:"));
        ASSERT_TRUE(c_drive);
        // The tree following a name typed there opens nothing by the user's hand: the page says why.
        browser_->told.clear();
        tree_->collapseTree(drive, TRUE);
        FXQFileBrowserItem typed(c_drive.get(), w("typed.alg"), TRUE);
        browser_->setCurrentItem(&typed, TRUE);
        settle();
        EXPECT_TRUE(browser_->told.empty()) << browser_->told.front();
        const std::string refusal = utf8(browser_->newFileRefusal(c_drive.get()));
        EXPECT_NE(refusal.find("Nothing can be saved"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.why), std::string::npos) << refusal;
    }
    // Once it mounts: listed, nothing said, and a save may go there.
    system_.attach_error = 0;
    system_.refused_types.clear();
    browser_->told.clear();
    FXQDirTreeItem* drive = child(tree_->getRootNode(), "C:");
    tree_->collapseTree(drive, TRUE);
    tree_->expandTree(drive, TRUE);
    settle();
    EXPECT_NE(child(drive, "algs"), nullptr);
    EXPECT_TRUE(browser_->told.empty());
    std::unique_ptr<i_dir> c_drive(drives_->open_dir(u"C:"));
    ASSERT_TRUE(c_drive);
    EXPECT_EQ(utf8(browser_->newFileRefusal(c_drive.get())), "");
}

} // namespace
