// The directory tree of drive letters and network places, over a recording mount system: listings,
// kinds, path rules, labels, commands and the mounts each operation asks for.
#include <gtest/gtest.h>

#include <memory>

#include "disks/engine/da.h"
#include "files/file_object.h"
#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_dir.h"
#include "files/mounter/network_shares.h"
#include "files/posix_dir.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/files/mounter_fixture.h"

namespace {

// Keeps only the low byte of each UTF-16 unit, which is enough because the names compared in these
// tests are plain ASCII. A null pointer gives an empty string, so a missing name can be compared
// like an empty one.
std::string narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(char(*text));
    return out;
}

// Name and kind of every entry of a listing, in name order.
std::map<std::string, int32_t> listing(i_dir::iterator* it) {
    // The map sorts the names, so a test does not depend on the order the tree lists them in. A
    // null iterator and one that starts with an error both give an empty map, so an empty result
    // alone does not prove that the listing worked.
    std::map<std::string, int32_t> out;
    std::unique_ptr<i_dir::iterator> owned(it);
    for (; it && it->error == FO_OK; it->next()) out[narrow(it->name())] = it->kind();
    return out;
}

// The members are destroyed in reverse order: the engine goes before the mount system it was given
// a pointer to, and the private "/mnt" goes last, after the temporary directory.
class MounterDir : public ::testing::Test {
protected:
    // Either macro may leave this method early with a skip. The private namespace was already
    // tried when mnt_ was constructed; here only its outcome is read.
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        SKIP_UNLESS_MACHINE_TOOLS();
        root_ = dir_ / "root";
        // Two partitions of 20480 sectors, 10 MiB each, which appear as C: and D:. Only the first
        // gets a label, so the tests can tell a read label from an absent one.
        ASSERT_TRUE(build_machine(dir_, root_,
                                  {{2048, 20480, "6", "-F 16 -n DATA"}, {30720, 20480, "6", "-F 16"}}));
        run_command("mkdir -p " + shell_quote(root_ + "/dev/cdroms"));
        // An empty file is enough for the tree to list a CD-ROM, which becomes E:, the letter
        // after the two partitions.
        write_file(root_ + "/dev/cdroms/cdrom0", "");
        write_fake_helpers(root_);
        write_file(root_ + "/answers/masters", "10.0.0.1 PC WORK M\n");
        write_file(root_ + "/answers/hosts-10.0.0.1", "PC WORK the office pc\n");
        write_file(root_ + "/answers/shares-10.0.0.1", "DATA all files\n");
        // Starting the engine also puts the sysroot in place, so it has to come before
        // mount_root_path() is asked for the tree's root.
        engine_.start(root_, &system_);
        // The tree's root as the wizard's file pages get it: the sysroot's "/mnt".
        dir_root_.reset(mounter_dir::wrap(new posix_dir(mount_root_path())));
    }
    // This runs after a skipped set-up too, when dir_root_ is null and the engine was never
    // started; both calls then do nothing. Otherwise the tree is dropped while the engine is still
    // up.
    void TearDown() override {
        dir_root_.reset();
        engine_.stop();
    }
    // The caller owns the result. It is null when the path is refused, and the reason is then in
    // dir_root_->error.
    mounter_dir* open(const char16_t* path) { return dynamic_cast<mounter_dir*>(dir_root_->open_dir(path)); }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_;
    recording_mount_system system_;
    engine_on_machine engine_;
    std::unique_ptr<mounter_dir> dir_root_;
};

TEST_F(MounterDir, TheRootListsDrivesAndTheNetwork) {
    scan_drives();
    // What lies in the sysroot's "/mnt" is listed; what lies in the machine's (here the private
    // namespace's tmpfs) is not.
    run_command("mkdir -p " + shell_quote(root_ + "/mnt/stray") + " /mnt/machines-own");
    // The stray directory shows up as an unknown volume, while "machines-own", made in the other
    // "/mnt", must be missing. Comparing the whole map catches extra entries as well as absent
    // ones.
    EXPECT_EQ(listing(dir_root_->iterate()), (std::map<std::string, int32_t>{{"C:", KIND_HD_PARTITION},
                                                                              {"D:", KIND_HD_PARTITION},
                                                                              {"E:", KIND_CDROM},
                                                                              {"net", KIND_NETWORK_ROOT},
                                                                              {"stray", KIND_UNKNOWN_VOLUME}}));
    // The root answers differently in its two roles: as a volume its kind is unknown, as a
    // directory entry it is the drive root.
    EXPECT_EQ(dir_root_->volume_kind(), KIND_UNKNOWN_VOLUME);
    std::unique_ptr<i_dir::iterator> self(dir_root_->self());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->kind(), KIND_DRIVE_ROOT);

    std::unique_ptr<si_dir> up(dir_root_->open_dir(u".."));
    ASSERT_TRUE(up);
    EXPECT_EQ(narrow(up->display_name()), "") << "the root's parent is the root";
    EXPECT_TRUE(system_.of("mount").empty());
}

TEST_F(MounterDir, ADriveIsMountedOnItsFirstListingAndWrittenThroughTheTree) {
    std::unique_ptr<mounter_dir> c(open(u"C:"));
    ASSERT_TRUE(c);
    EXPECT_EQ(narrow(c->display_name()), "C:\\");
    EXPECT_EQ(c->volume_kind(), KIND_HD_PARTITION);
    EXPECT_TRUE(system_.of("mount").empty()) << "opening mounts nothing by itself";
    // The recording system mounts nothing, so a file put straight into the mount point's directory
    // stays visible and plays the part of the drive's content.
    write_file(root_ + "/mnt/C:/algoritm.ini", "[COMMON]\n");
    EXPECT_EQ(listing(c->iterate()), (std::map<std::string, int32_t>{{"algoritm.ini", KIND_FILE}}));
    ASSERT_EQ(system_.of("mount").size(), 1u);
    // The first mount is read-only. Write access is asked for only when something is to be
    // created, which the remount below shows by lacking the read-only flag.
    EXPECT_EQ(system_.of("mount")[0].flags, MOUNT_MAGIC | NO_PROGRAMS | MOUNT_READ_ONLY_FLAG);

    std::unique_ptr<ro_file> f(c->create_file(u"saved.ini"));
    ASSERT_TRUE(f) << c->error;
    EXPECT_EQ(access((root_ + "/mnt/C:/saved.ini").c_str(), F_OK), 0);
    EXPECT_EQ(system_.of("mount").back().flags, MOUNT_MAGIC | NO_PROGRAMS | MOUNT_REMOUNT_FLAG)
        << "writing remounts";

    std::unique_ptr<si_file> in(dir_root_->open_file(u"C:\\algoritm.ini"));
    EXPECT_TRUE(in);

    // The label comes from the engine's record of the partition.
    char16_t label[32];
    c->volume_label(label, 32);
    EXPECT_EQ(c->error, FO_OK);
    EXPECT_EQ(narrow(label), "DATA");
    // The size counts the terminating zero: with 3 units the label "DATA" is cut to "DA".
    c->volume_label(label, 3);
    EXPECT_EQ(narrow(label), "DA");
    std::unique_ptr<mounter_dir> d(open(u"D:\\"));
    ASSERT_TRUE(d);
    d->volume_label(label, 32);
    EXPECT_EQ(narrow(label), "") << "a FAT volume without a label";
}

struct refusal_case {
    const char16_t* name;
    int32_t error;
};

TEST_F(MounterDir, NamesThatCannotBeUsedAreRefusedWithTheirErrors) {
    std::unique_ptr<mounter_dir> c(open(u"C:\\"));
    ASSERT_TRUE(c);
    // The first two hold characters a Windows name cannot have and the third is only blanks.
    // Looking them up gives "not found", the same answer as for a name that does not exist.
    const refusal_case finds[] = {{u"a|b", FO_NOT_FOUND}, {u"a:b", FO_NOT_FOUND}, {u"   ", FO_NOT_FOUND}};
    for (const refusal_case& r : finds) {
        std::unique_ptr<i_dir::iterator> it(c->find(r.name));
        EXPECT_FALSE(it);
        EXPECT_EQ(c->error, r.error) << narrow(r.name);
    }
    std::unique_ptr<ro_file> reserved(c->create_file(u"con"));
    EXPECT_FALSE(reserved);
    EXPECT_EQ(c->error, FO_CREATE) << "a reserved device name, without an exception";

    // A rename cannot cross from one drive to another. The error lands on the directory that was
    // asked, here c, and below on dir_root_ for a drive letter the machine does not have.
    EXPECT_FALSE(c->rename(u"C:\\a.txt", u"D:\\a.txt"));
    EXPECT_EQ(c->error, FO_RENAME);
    EXPECT_FALSE(dir_root_->remove_file(u"Q:\\x"));
    EXPECT_EQ(dir_root_->error, FO_DELETE);
    // This looks at calls of every kind, not only mounts, so no device was opened for the refused
    // names either.
    EXPECT_TRUE(system_.calls.empty()) << "nothing touched";
}

TEST_F(MounterDir, EveryTranslationStaysUnderMnt) {
    // Climbing out of a drive, out of a share and out of the root itself, with both kinds of
    // slash, a device prefix, a host name that looks like an option, and an absolute path.
    const char16_t* names[] = {u"C:\\..\\..\\etc\\passwd", u"..\\..\\..", u"C:\\a\\..\\..\\..\\b",
                               u"\\\\PC\\DATA\\..\\..\\..\\x", u"\\\\..\\x",  u"C:/../../x",
                               u"\\\\PC\\..", u"\\\\?\\C:\\..\\x", u"\\\\-rf\\x", u"/etc/passwd"};
    std::unique_ptr<mounter_dir> c(open(u"C:\\"));
    ASSERT_TRUE(c);
    // Names without a drive or host are resolved against the directory they start from, so each is
    // tried from the root and from inside a drive.
    for (mounter_dir* from : {dir_root_.get(), c.get()})
        for (const char16_t* name : names) {
            std::u16string out;
            bool ok = false;
            // A false result and a file_error both count as a refusal, which is an acceptable
            // answer. Only a translation that was accepted has to meet the checks below.
            try {
                ok = translate_path(from, out, name);
            } catch (const file_error&) {
            }
            if (!ok) continue;
            // Translated paths start at "/mnt/" without the sysroot in front; the sysroot is added
            // only where a real path is needed, as in the mount target logged by the network test.
            EXPECT_EQ(out.compare(0, 5, u"/mnt/"), 0) << narrow(name) << " -> " << narrow(out.c_str());
            EXPECT_EQ(out.find(u"/../"), std::u16string::npos) << narrow(name);
            EXPECT_EQ(out.find(u"/./"), std::u16string::npos) << narrow(name);
        }
}

TEST_F(MounterDir, TheNetworkTreeListsWorkgroupsHostsAndShares) {
    // "net" is no Windows name: the browser opens it from the root's listing.
    std::unique_ptr<mounter_dir> net;
    std::unique_ptr<i_dir::iterator> root_entry(dir_root_->iterate());
    // The entry itself is handed to open_dir, so it must be opened while the iterator still stands
    // on it.
    for (i_dir::iterator* it = root_entry.get(); it && it->error == FO_OK; it->next())
        if (narrow(it->name()) == "net") net.reset(dynamic_cast<mounter_dir*>(dir_root_->open_dir(it)));
    ASSERT_TRUE(net);
    EXPECT_EQ(net->volume_kind(), KIND_NETWORK_VOLUME);
    // Starting from 1 shows that the call really clears all three values when it fails, instead of
    // leaving them as they were.
    uint64_t total = 1, free = 1, available = 1;
    net->volume_space(total, free, available);
    EXPECT_EQ(net->error, FO_NOT_FOUND);
    EXPECT_EQ(total + free + available, 0u);

    EXPECT_EQ(listing(net->iterate()), (std::map<std::string, int32_t>{{"WORK", KIND_WORKGROUP}}));
    // A new iterator is needed because listing() used up and freed the one before.
    std::unique_ptr<i_dir::iterator> entry(net->iterate());
    ASSERT_TRUE(entry);
    std::unique_ptr<mounter_dir> workgroup(dynamic_cast<mounter_dir*>(net->open_dir(entry.get())));
    ASSERT_TRUE(workgroup);
    EXPECT_EQ(narrow(workgroup->display_name()), "");
    EXPECT_EQ(listing(workgroup->iterate()), (std::map<std::string, int32_t>{{"PC", KIND_HOST}}));
    std::unique_ptr<si_dir> work(net->open_dir(u"WORK"));
    ASSERT_FALSE(work) << "a workgroup is no Windows path";
    // The host is found in spite of the lower case, and from then on carries the spelling the
    // helper reported, "PC". Its own path also includes the workgroup, which the opened name never
    // mentioned.
    std::unique_ptr<mounter_dir> host(open(u"\\\\pc"));
    ASSERT_TRUE(host) << dir_root_->error;
    EXPECT_EQ(narrow(host->display_name()), "\\\\PC\\");
    EXPECT_EQ(narrow(host->own_path().c_str()), "/mnt/net/WORK/PC/");
    EXPECT_EQ(listing(host->iterate()), (std::map<std::string, int32_t>{{"DATA", KIND_SHARE}}));
    char16_t label[32];
    host->volume_label(label, 32);
    EXPECT_EQ(narrow(label), "the office pc");

    // Files live only inside shares.
    std::u16string out;
    // A name directly under a host would have to be a share, so a plain file is refused there.
    // With a share in front, the same file name translates.
    EXPECT_FALSE(translate_name(host.get(), out, u"file.txt"));
    EXPECT_TRUE(translate_name(host.get(), out, u"DATA\\file.txt"));
    EXPECT_EQ(narrow(out.c_str()), "/mnt/net/WORK/PC/DATA/file.txt");
    std::unique_ptr<mounter_dir> share(open(u"\\\\PC\\DATA"));
    ASSERT_TRUE(share);
    share->volume_label(label, 32);
    EXPECT_EQ(narrow(label), "all files");
    EXPECT_EQ(listing(share->iterate()).size(), 0u);
    // Listing the share needs it mounted, so the last helper run is its mount: address, host,
    // share and the target under the sysroot.
    EXPECT_EQ(helper_log(root_).back(), "qsamba mount 10.0.0.1 PC DATA " + root_ + "/mnt/net/WORK/PC/DATA");

    // Credentials are stored only for a host's own directories.
    mounter_password_command command;
    command.user_name = u"bob";
    command.password = u"pw";
    // "net" belongs to no single host, so there is no record to keep the credentials in and the
    // command is unsupported. On the host they end up in the record that find_host returns.
    net->control(&command);
    EXPECT_EQ(net->error, FO_UNSUPPORTED);
    host->control(&command);
    EXPECT_EQ(host->error, FO_OK);
    EXPECT_EQ(find_host(u"WORK", u"PC")->user_name, "bob");
}

TEST_F(MounterDir, ACdromOpensThroughAnIteratorReadOnlyAndIgnoresRelease) {
    std::unique_ptr<mounter_dir> e(open(u"E:"));
    ASSERT_TRUE(e);
    write_file(root_ + "/mnt/E:/readme.txt", "hello");
    std::unique_ptr<i_dir::iterator> it(e->find(u"readme.txt"));
    ASSERT_TRUE(it) << e->error;
    std::unique_ptr<si_file> f(e->open_file(it.get()));
    ASSERT_TRUE(f) << e->error;
    EXPECT_EQ(system_.of("mount").back().flags, MOUNT_MAGIC | NO_PROGRAMS | MOUNT_READ_ONLY_FLAG);
    // The same entry that opened for reading is refused for writing, with an error of its own that
    // tells a read-only medium from a missing file.
    std::unique_ptr<ro_file> w(e->open_file_w(it.get()));
    EXPECT_FALSE(w);
    EXPECT_EQ(e->error, FO_NOT_WRITABLE);

    const uint32_t release = MOUNTER_RELEASE;
    const size_t before = system_.calls.size();
    e->control(&release);
    EXPECT_EQ(e->error, FO_OK);
    EXPECT_EQ(system_.calls.size(), before) << "a CD-ROM is not released by this command";
    // An unknown command is reported as unsupported, which shows that the FO_OK above means the
    // release was recognised and ignored.
    const uint32_t unknown = 0x21212121;
    e->control(&unknown);
    EXPECT_EQ(e->error, FO_UNSUPPORTED);
}

} // namespace

// A file saved at a drive's root as the wizard's save does it, on a drive nothing has listed yet:
// the folder opened for writing, a file made in it. The drive is mounted for writing first, and the
// file is made on it (it was refused as a write-protected folder without any mount).
TEST_F(MounterDir, AFileMadeAtTheRootOfADriveNotMountedYetMountsItForWriting) {
    // Both spellings of a drive's root are tried, and a second drive.
    for (const char16_t* folder : {u"C:", u"C:\\", u"D:\\"}) {
        SCOPED_TRACE(narrow(folder));
        std::unique_ptr<mounter_dir> drive(open(folder));
        ASSERT_TRUE(drive);
        std::unique_ptr<o_dir> writable(drive->openWritable());
        ASSERT_TRUE(writable) << drive->error;
        std::unique_ptr<ro_file> f(writable->create_new_file(u"algorithm.alg"));
        EXPECT_TRUE(f) << writable->error;
        // Closes the file before it is checked, removed and its drive unmounted.
        f.reset();
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(system_.of("mount").empty()) << "no mount was tried";
        EXPECT_EQ(system_.of("mount").back().flags & MOUNT_READ_ONLY_FLAG, 0u) << "mounted for writing";
        const std::string letter(1, char(folder[0]));
        EXPECT_EQ(access((root_ + "/mnt/" + letter + ":/algorithm.alg").c_str(), F_OK), 0);
        // Puts the drive back to unmounted and empty. Without this the second round, again on C:,
        // would find the drive already mounted and prove nothing.
        writable->remove_file(u"algorithm.alg");
        unmount_drive(letter[0]);
    }
}

// A drive the table lists without a device of its own (its disk's partitions have none on this
// system): listing it, opening a file on it and making one there each fail, nothing is mounted, and
// the mounter says why the drive is not mounted (the save said "write-protected").
TEST_F(MounterDir, ADriveWithoutADeviceIsNotMountedAndSaysWhy) {
    // Removes only the link that serves as the device node. The partition's area and the disk
    // image stay, so C: can still be opened below.
    ASSERT_EQ(unlink((root_ + "/dev/sdx1").c_str()), 0);
    std::unique_ptr<mounter_dir> c(open(u"C:"));
    ASSERT_TRUE(c);
    std::unique_ptr<i_dir::iterator> it(c->iterate());
    EXPECT_NE(c->error, FO_OK);
    std::unique_ptr<si_file> in(c->open_file(u"algoritm.ini"));
    EXPECT_FALSE(in);
    std::unique_ptr<o_dir> writable(c->openWritable());
    // Opening the folder for writing succeeds even here; the missing device shows only when a file
    // is to be made in it.
    ASSERT_TRUE(writable) << c->error;
    std::unique_ptr<ro_file> f(writable->create_new_file(u"algorithm.alg"));
    EXPECT_FALSE(f);
    EXPECT_TRUE(system_.of("mount").empty()) << "nothing could be mounted";
    ASSERT_TRUE(find_drive('C'));
    EXPECT_EQ(find_drive('C')->mount_failure, MOUNT_FAILED_NO_DEVICE);
    EXPECT_NE(mount_failure_words(u"C:\\algorithm.alg"), "") << "the words of why go with it";
    EXPECT_EQ(mount_failure_words(u"D:\\x"), "") << "the other drive failed no mount";
    // The other drive, which has its device, mounts as before.
    std::unique_ptr<mounter_dir> d(open(u"D:"));
    ASSERT_TRUE(d);
    std::unique_ptr<i_dir::iterator> listed(d->iterate());
    EXPECT_EQ(d->error, FO_OK);
    // Exactly one mount in the whole test, the one for D:, so the three attempts on C: never got
    // as far as the mount system.
    EXPECT_EQ(system_.of("mount").size(), 1u);
}
