// The file browser over the mounter's directory tree with scripted network helpers: drive letters
// and network places listed by the drive mask, described and entered as the file list would,
// hostile names the helpers report never listed, and a helper that fails or hangs showing as an
// error of the listing rather than as a frozen browser or a wrong listing.
#include "widgets/FXQFileBrowser.h"

#include "files/catalogue.h"
#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_dir.h"
#include "files/mounter/network_shares.h"
#include "files/posix_dir.h"
#include "tests/files/mounter_fixture.h"
#include "tests/support/text_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// One listed entry as the file list would show it.
struct Row {
    std::string name;
    FXint kind;
    std::string displayName, typeText;
    FXint icon;
    bool operator==(const Row& o) const {
        return name == o.name && kind == o.kind && displayName == o.displayName && typeText == o.typeText &&
               icon == o.icon;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.name << ", " << r.kind << ", \"" << r.displayName << "\", \"" << r.typeText << "\", "
               << r.icon << "}";
}

class BrowserOnNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        root_ = dir_ / "root";
        run_command("mkdir -p " + shell_quote(root_));
        write_fake_helpers(root_);
        answer("pump-s", "Interface eth0\n  Winsservers: 10.0.0.5\n");
        // Besides the real workgroup, names that climb out or carry separators and options.
        answer("masters", "10.0.0.1 SERVER WORK M\n"
                          "10.0.0.9 \\x2e\\x2e \\x2e\\x2e M\n"
                          "10.0.0.9 a\\x2fb WORK M\n"
                          "10.0.0.9 -x WORK M\n");
        answer("hosts-10.0.0.1", "PC WORK the office pc\nLAPTOP WORK \n.. WORK up\nX\\x00Y WORK nul\n");
        answer("resolve-10.0.0.5", "10.0.0.2 PC WORK +\n");
        answer("resolve-10.0.0.5-LAPTOP", "10.0.0.3 LAPTOP WORK +\n");
        answer("shares-10.0.0.2", "DATA all files\n.. up\n\\x2fetc root\n-o opt\n");
        engine_.start(root_, &system_);
        previous_prompt_ = get_mount_prompt();
        set_mount_prompt(nullptr);
        drives_.reset(mounter_dir::wrap(new posix_dir(mount_root_path())));
        ASSERT_TRUE(drives_);
        browser_ = std::make_unique<FXQFileBrowser>(drives_.get(), nullptr);
    }
    void TearDown() override {
        browser_.reset();
        drives_.reset();
        set_mount_prompt(previous_prompt_);
        engine_.stop();
    }
    void answer(const std::string& name, const std::string& text) { write_file(root_ + "/answers/" + name, text); }
    std::vector<std::string> runs() { return helper_log(root_); }

    // The current directory's listing, sorted by name.
    std::vector<Row> listing() {
        std::vector<Row> rows;
        for (std::unique_ptr<FXQFileBrowserItem> item(browser_->nextEntry(TRUE)); item;
             item.reset(browser_->nextEntry(FALSE)))
            rows.push_back({utf8(item->getName()), item->getKind(), utf8(browser_->getDisplayName(item.get())),
                            utf8(browser_->getTypeText(item.get())),
                            FXQFileBrowser::iconIndexOfKind(item->getKind())});
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
        return rows;
    }
    // Enters a listed entry as the file list does on a double click: the entry becomes current
    // and its directory is listed. False when the listing has no such entry.
    bool enter(const std::string& name) {
        for (std::unique_ptr<FXQFileBrowserItem> item(browser_->nextEntry(TRUE)); item;
             item.reset(browser_->nextEntry(FALSE))) {
            if (utf8(item->getName()) != name) continue;
            browser_->setCurrentItem(item.get(), TRUE);
            browser_->setDirectory(item->getDirectory(), TRUE);
            return true;
        }
        return false;
    }
    std::string currentDirName() {
        FXQFileBrowserItem self(browser_->getDirectory());
        return utf8(self.getName());
    }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_;
    recording_mount_system system_;
    engine_on_machine engine_;
    mount_prompt_fn previous_prompt_ = nullptr;
    std::unique_ptr<mounter_dir> drives_;
    std::unique_ptr<FXQFileBrowser> browser_;
};

TEST_F(BrowserOnNetwork, NetworkPlacesAreListedDescribedAndEntered) {
    EXPECT_EQ(listing(), (std::vector<Row>{{"net", KIND_NETWORK_ROOT, "Network", "", 1}}));
    EXPECT_EQ(browser_->getListError(), FO_OK);
    // The drive mask hides the network with the network drives.
    browser_->setDriveMask(0xFF & ~DRIVES_NETWORK);
    EXPECT_EQ(listing(), std::vector<Row>{});
    browser_->setDriveMask(0xFF);

    ASSERT_TRUE(enter("net"));
    EXPECT_EQ(listing(), (std::vector<Row>{{"WORK", KIND_WORKGROUP, "Work", "Workgroup", 2}}))
        << "names that climb out or carry separators are never listed";
    ASSERT_TRUE(enter("WORK"));
    EXPECT_EQ(listing(), (std::vector<Row>{{"LAPTOP", KIND_HOST, "Laptop", "Computer", 3},
                                           {"PC", KIND_HOST, "the office pc (Pc)", "Computer", 3},
                                           {"SERVER", KIND_HOST, "Server", "Computer", 3}}));
    ASSERT_TRUE(enter("PC"));
    EXPECT_EQ(listing(), (std::vector<Row>{{"DATA", KIND_SHARE, "DATA", "Shared folder", 8}}));
    EXPECT_EQ(browser_->getListError(), FO_OK);
    ASSERT_TRUE(enter("DATA"));
    write_file(root_ + "/mnt/net/WORK/PC/DATA/wipe.alg", "[COMMON]\n");
    EXPECT_EQ(listing(), (std::vector<Row>{{"wipe.alg", KIND_FILE, "wipe.alg", "ALG file", 4}}));
    EXPECT_EQ(runs().back(), "qsamba mount 10.0.0.2 PC DATA " + root_ + "/mnt/net/WORK/PC/DATA");
    EXPECT_EQ(utf8(browser_->getCurrentPath()), "\\\\PC\\DATA\\");
}

// Each row: a host whose shares helper fails in one way, and how its listing then reads. The
// hosts differ so that no row finds the shares an earlier one listed.
TEST_F(BrowserOnNetwork, AFailingOrHangingHelperIsAnErrorOfTheListingNotAWrongOne) {
    struct Case {
        const char* what;
        const char* host;
        const char* file; // the answer file that makes its shares helper fail
        const char* content;
        Row share;        // what it lists once the helper answers
    } cases[] = {
        {"the helper fails", "PC", "shares-10.0.0.2.status", "3", {"DATA", KIND_SHARE, "DATA", "Shared folder", 8}},
        {"the helper hangs past its time limit", "LAPTOP", "shares-10.0.0.3.hang", "",
         {"TOOLS", KIND_SHARE, "TOOLS", "Shared folder", 8}},
    };
    answer("shares-10.0.0.3", "TOOLS tools\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer(c.file, c.content);
        browser_->changeDirectory(FXWString(u"."), FALSE);
        ASSERT_TRUE(enter("net"));
        ASSERT_TRUE(enter("WORK"));
        // The hosts listed and the host located beforehand: only its shares helper runs under
        // the short limit (a loaded machine may take longer than that to start the others).
        ASSERT_EQ(listing().size(), 3u);
        const std::string host = c.host;
        resolve_host("10.0.0.5", &host);
        ASSERT_TRUE(find_host("WORK", host.c_str()));
        ASSERT_FALSE(find_host("WORK", host.c_str())->address.empty());
        const size_t before = runs().size();
        {
            time_limit limit(300);
            ASSERT_TRUE(enter(c.host));
            EXPECT_EQ(currentDirName(), c.host);
            EXPECT_EQ(listing(), std::vector<Row>{}) << "nothing listed: never the workgroup's hosts again";
            EXPECT_EQ(browser_->getListError(), FO_MOUNT);
        }
        // A try or two of its shares, each bounded; nothing else.
        EXPECT_LE(runs().size() - before, 2u);
        ::unlink((root_ + "/answers/" + c.file).c_str());
        // Once the helper answers, the same place lists its shares.
        EXPECT_EQ(listing(), std::vector<Row>{c.share});
        EXPECT_EQ(browser_->getListError(), FO_OK);
    }
}

// The drive letters of a machine whose disk has a labelled and an unlabelled FAT partition, and a
// CD-ROM drive, as the browser's root lists them under each drive mask.
class BrowserOnDrives : public ::testing::Test {
protected:
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        SKIP_UNLESS_MACHINE_TOOLS();
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        root_ = dir_ / "root";
        ASSERT_TRUE(build_machine(dir_, root_, {{2048, 20480, "6", "-F 16 -n DATA"}, {30720, 20480, "6", "-F 16"}}));
        run_command("mkdir -p " + shell_quote(root_ + "/dev/cdroms"));
        write_file(root_ + "/dev/cdroms/cdrom0", "");
        write_fake_helpers(root_);
        write_file(root_ + "/answers/masters", "10.0.0.1 PC WORK M\n");
        engine_.start(root_, &system_);
        scan_drives();
        drives_.reset(mounter_dir::wrap(new posix_dir(mount_root_path())));
        ASSERT_TRUE(drives_);
    }
    void TearDown() override {
        drives_.reset();
        engine_.stop();
    }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_;
    recording_mount_system system_;
    engine_on_machine engine_;
    std::unique_ptr<mounter_dir> drives_;
};

TEST_F(BrowserOnDrives, TheDriveMaskChoosesWhichDrivesAreListed) {
    const Row c{"C:", KIND_HD_PARTITION, "DATA (C:)", "Local disk", 16};
    const Row d{"D:", KIND_HD_PARTITION, "Local disk (D:)", "Local disk", 16};
    const Row e{"E:", KIND_CDROM, "CD drive (E:)", "CD drive", 20};
    const Row net{"net", KIND_NETWORK_ROOT, "Network", "", 1};
    struct Case {
        FXuint mask;
        std::vector<Row> rows;
    } cases[] = {
        {0xFF, {c, d, e, net}},
        {DRIVES_FIXED, {c, d}},
        {DRIVES_CDROM | DRIVES_NETWORK, {e, net}},
        {DRIVES_FLOPPY | DRIVES_OTHER, {}},
    };
    FXQFileBrowser browser(drives_.get(), nullptr);
    EXPECT_EQ(utf8(browser.getDisplayName(browser.getRootItem())), "This computer");
    for (const Case& k : cases) {
        browser.setDriveMask(k.mask);
        std::vector<Row> rows;
        for (std::unique_ptr<FXQFileBrowserItem> item(browser.nextEntry(TRUE)); item; item.reset(browser.nextEntry(FALSE)))
            rows.push_back({utf8(item->getName()), item->getKind(), utf8(browser.getDisplayName(item.get())),
                            utf8(browser.getTypeText(item.get())), FXQFileBrowser::iconIndexOfKind(item->getKind())});
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
        EXPECT_EQ(rows, k.rows) << "mask " << k.mask;
        EXPECT_EQ(browser.getListError(), FO_OK);
    }
    // Listing the drive letters mounts nothing; describing a drive reads its label from the scan.
    EXPECT_TRUE(system_.of("mount").empty());
}

} // namespace
