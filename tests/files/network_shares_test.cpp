// The network tree against scripted helpers: workgroups, hosts, shares, mounts, credentials,
// hostile names and helpers that hang.
#include <gtest/gtest.h>

#include <dirent.h>
#include <set>

#include "disks/engine/da.h"
#include "files/file_object.h"
#include "files/mounter/drive_mounter.h"
#include "files/mounter/helper_process.h"
#include "files/mounter/mounter_dir.h"
#include "files/mounter/network_shares.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/files/mounter_fixture.h"

namespace {

// Every path under dir, relative to it, with "/" after directories.
std::set<std::string> tree(const std::string& dir, const std::string& prefix = {}) {
    // The recursion goes by the type readdir reports, so a link to a directory is listed as a
    // plain name and not entered. A directory that cannot be opened gives an empty set, the same
    // as an empty one: a test for emptiness also passes when the directory is gone.
    std::set<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (e->d_type == DT_DIR) {
            out.insert(prefix + name + "/");
            for (const std::string& inner : tree(dir + "/" + name, prefix + name + "/")) out.insert(inner);
        } else {
            out.insert(prefix + name);
        }
    }
    closedir(d);
    return out;
}

class NetworkShares : public ::testing::Test {
protected:
    void SetUp() override {
        PRIVATE_MNT_OR_SKIP(mnt_);
        root_ = dir_ / "root";
        run_command("mkdir -p " + shell_quote(root_));
        write_fake_helpers(root_);
        answer("pump-s", "Interface eth0\n  Winsservers: 10.0.0.5\n");
        // The fields are address, host and workgroup. Only the first line may survive: \x2e\x2e
        // stands for "..", a\x2fb for "a/b", and -x would look like an option on a helper's
        // command line.
        answer("masters", "10.0.0.1 SERVER WORK M\n"
                          "10.0.0.9 \\x2e\\x2e \\x2e\\x2e M\n"
                          "10.0.0.9 EVIL \\x2e\\x2e M\n"
                          "10.0.0.9 a\\x2fb WORK M\n"
                          "10.0.0.9 -x WORK M\n");
        // PC and SECURE are to be kept, the second with an empty comment. The name ".." and the
        // one with a zero byte in it must be dropped.
        answer("hosts-10.0.0.1", "PC WORK the office pc\nSECURE WORK \n.. WORK up\nX\\x00Y WORK nul\n");
        answer("resolve-10.0.0.5", "10.0.0.2 PC WORK +\n");
        // Two of the five are usable, DATA and C$. The others are "..", "/etc" in escaped form and
        // a name that begins with a dash.
        answer("shares-10.0.0.2", "DATA all files\nC$ admin\n.. up\n\\x2fetc root\n-o opt\n");
        answer("resolve-10.0.0.5-SECURE", "");
        engine_.start(root_, &system_);
        previous_prompt_ = get_mount_prompt();
        // The prompt is shared by the whole program, so the old one is saved first and put back in
        // TearDown. With none set, a test cannot end up waiting for somebody's answer.
        set_mount_prompt(nullptr);
    }
    void TearDown() override {
        set_mount_prompt(previous_prompt_);
        engine_.stop();
    }
    void answer(const std::string& name, const std::string& text) { write_file(root_ + "/answers/" + name, text); }
    std::vector<std::string> runs() { return helper_log(root_); }

    private_mnt mnt_;
    temp_dir dir_;
    std::string root_;
    recording_mount_system system_;
    // It is given a pointer to system_. Being declared later, it is destroyed earlier and never
    // outlives what it points to.
    engine_on_machine engine_;
    // TearDown runs even when SetUp was left early by a skip or a failure, so this needs a value
    // from the start.
    mount_prompt_fn previous_prompt_ = nullptr;
};

TEST_F(NetworkShares, BrowsingBuildsTheTreeAndRefusesHostileNames) {
    ASSERT_EQ(mount_for_path(u"/mnt/net", false), FO_OK);
    EXPECT_TRUE(runs().empty()) << "the network root itself needs nothing";
    ASSERT_TRUE(network_available());
    // The paths go one level deeper at a time: network, workgroup, host, share. The log compared
    // below is the sum of all these calls, not that of the last one.
    ASSERT_EQ(mount_for_path(u"/mnt/net/", false), FO_OK);
    ASSERT_EQ(mount_for_path(u"/mnt/net/WORK/", false), FO_OK);
    ASSERT_EQ(mount_for_path(u"/mnt/net/WORK/PC/", false), FO_OK);
    ASSERT_EQ(mount_for_path(u"/mnt/net/WORK/PC/DATA/report.txt", false), FO_OK);

    const std::string qsamba = "qsamba ";
    EXPECT_EQ(runs(), (std::vector<std::string>{"pump ", "pump -s", qsamba + "masters", qsamba + "hosts 10.0.0.1 SERVER",
                                                qsamba + "resolve 10.0.0.5 PC", qsamba + "shares 10.0.0.2 PC",
                                                qsamba + "mount 10.0.0.2 PC DATA " + root_ + "/mnt/net/WORK/PC/DATA"}));
    // Under WIPER_SYSROOT the folders are made in the sysroot's "/mnt", none in the machine's.
    EXPECT_EQ(tree(root_ + "/mnt"), (std::set<std::string>{"net/", "net/WORK/", "net/WORK/SERVER/", "net/WORK/PC/",
                                                            "net/WORK/SECURE/", "net/WORK/PC/DATA/", "net/WORK/PC/C$/"}));
    EXPECT_TRUE(tree("/mnt").empty());
    // Asked again, nothing runs again.
    ASSERT_EQ(mount_for_path(u"/mnt/net/WORK/PC/DATA/other", true), FO_OK);
    EXPECT_EQ(runs().size(), 7u);

    host_record* pc = find_host(u"WORK", u"PC");
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->comment, u"the office pc");
    EXPECT_EQ(pc->address, "10.0.0.2");
    // DATA and C$ in the order the helper gave them; the three hostile names left no record.
    ASSERT_EQ(pc->shares.size(), 2u);
    EXPECT_EQ(pc->shares[0].comment, u"all files");
    EXPECT_TRUE(pc->shares[0].mounted);
    EXPECT_EQ(name_servers(), std::vector<std::string>{"10.0.0.5"});

    // Paths that name nothing the helpers listed, or climb out.
    EXPECT_EQ(mount_for_path(u"/mnt/net/WORK/NOBODY/", false), FO_NOT_FOUND);
    EXPECT_EQ(mount_for_path(u"/mnt/net/WORK/PC/NOSHARE/x", false), FO_NOT_FOUND);
    // Taken literally, the two steps up from /mnt/net lead to "/", and the path would name /x
    // outside the network tree.
    EXPECT_EQ(mount_for_path(u"/mnt/net/../../x/", false), FO_NOT_FOUND);
    EXPECT_EQ(mount_for_path(u"/mnt/net/-x/", false), FO_NOT_FOUND);

    // At exit the shares are released and every directory made for the network goes.
    release_all_drives();
    auto unmounts = system_.of("unmount");
    // The order matters for the first one only: the share has to be let go before the directories
    // above it can be removed.
    ASSERT_EQ(unmounts.size(), 2u);
    EXPECT_EQ(unmounts[0].target, root_ + "/mnt/net/WORK/PC/DATA");
    EXPECT_TRUE(tree(root_ + "/mnt").empty());
}

// The return value says only that the user confirmed. The credentials themselves reach the host
// through the control command on dir.
bool confirm_as_alice(rio_dir* dir, const char16_t* user) {
    // The count lasts as long as the process: call 1 gives the wrong password, call 2 and later
    // ones the right one. Another test using this prompt would not see the refusal.
    static int calls = 0;
    ++calls;
    EXPECT_EQ(dir->volume_kind(), KIND_NETWORK_VOLUME);
    EXPECT_EQ(std::u16string(dir->display_name()), u"\\\\SECURE\\");
    // The first answer is wrong; the host refuses it and the user is asked again.
    mounter_password_command command;
    command.user_name = u"alice";
    command.password = calls == 1 ? u"wrong" : u"pa ss\u00e9";
    dir->control(&command);
    EXPECT_EQ(dir->error, FO_OK);
    return true;
}

TEST_F(NetworkShares, CredentialsAreAskedForAndTravelOnStandardInput) {
    answer("resolve-10.0.0.5-SECURE", "10.0.0.3 SECURE WORK +\n");
    answer("shares-10.0.0.3", "PRIVATE mine\n");
    // The password the host accepts, in UTF-8. The prompt gives its last letter as the single
    // UTF-16 unit 00E9, which has to arrive as the two bytes C3 A9.
    answer("shares-10.0.0.3.password", "pa ss\xc3\xa9");
    ASSERT_EQ(mount_for_path(u"/mnt/net/", false), FO_OK);
    ASSERT_EQ(mount_for_path(u"/mnt/net/WORK/", false), FO_OK);

    // Without a prompt the request counts as cancelled.
    EXPECT_EQ(mount_for_path(u"/mnt/net/WORK/SECURE/", false), FO_CANCELLED);

    set_mount_prompt(confirm_as_alice);
    EXPECT_EQ(mount_for_path(u"/mnt/net/WORK/SECURE/", false), FO_OK);
    std::vector<std::string> log = runs();
    ASSERT_GE(log.size(), 3u);
    // The refused try and the accepted one look alike here, because "-" stands where a password
    // would be and the password itself goes to standard input.
    EXPECT_EQ(log[log.size() - 1], "qsamba shares 10.0.0.3 SECURE alice -");
    EXPECT_EQ(log[log.size() - 2], "qsamba shares 10.0.0.3 SECURE alice -");
    // The runs are numbered from 1, so the size of the log is also the number of the latest run.
    const std::string last = std::to_string(log.size());
    EXPECT_EQ(read_file(root_ + "/stdin-" + last), "pa ss\xc3\xa9");
    // The password is in no command line the helpers were started with, and in no log.
    for (size_t n = 1; n <= log.size(); ++n) {
        const std::string cmdline = read_file(root_ + "/cmdline-" + std::to_string(n));
        // Only the part before the accented letter is searched for, so the password would be found
        // in whatever encoding it leaked.
        EXPECT_EQ(cmdline.find("pa ss"), std::string::npos) << cmdline;
        EXPECT_EQ(log[n - 1].find("pa ss"), std::string::npos);
    }
    // This shows that the recorded command lines are really filled in. Empty files would have
    // passed the search above just as well.
    EXPECT_NE(read_file(root_ + "/cmdline-" + last).find("shares 10.0.0.3 SECURE alice -"), std::string::npos);
    host_record* secure = find_host(u"WORK", u"SECURE");
    ASSERT_TRUE(secure);
    EXPECT_EQ(secure->user_name, "alice");
    ASSERT_EQ(secure->shares.size(), 1u);

    // Mounting a share of that host tries the stored credentials before asking anyone.
    answer("mount-10.0.0.3", "");
    answer("mount-10.0.0.3.password", "pa ss\xc3\xa9");
    // With no prompt, a question would end in FO_CANCELLED, as it did above. FO_OK can then only
    // come from the credentials kept with the host.
    set_mount_prompt(nullptr);
    EXPECT_EQ(mount_for_path(u"/mnt/net/WORK/SECURE/PRIVATE/", false), FO_OK);
    log = runs();
    EXPECT_EQ(log.back(), "qsamba mount 10.0.0.3 SECURE PRIVATE " + root_ + "/mnt/net/WORK/SECURE/PRIVATE alice -");
}

TEST_F(NetworkShares, AHelperThatHangsFailsTheCall) {
    answer("shares-10.0.0.2.hang", "");
    ASSERT_EQ(mount_for_path(u"/mnt/net/", false), FO_OK);
    ASSERT_EQ(mount_for_path(u"/mnt/net/WORK/", false), FO_OK);
    const std::string pc = "PC";
    // The address is put into the record beforehand, so that the call under the time limit gets as
    // far as the share listing, which is the helper that hangs.
    resolve_host("10.0.0.5", &pc);
    ASSERT_EQ(find_host("WORK", "PC")->address, "10.0.0.2");
    time_limit limit(300);
    EXPECT_EQ(mount_for_path(u"/mnt/net/WORK/PC/", false), FO_MOUNT);
}

TEST_F(NetworkShares, LocatingAHostAsksTheNameServersThenTheNetworkThenTheHost) {
    ASSERT_EQ(mount_for_path(u"/mnt/net/", false), FO_OK);
    // Browsing has already logged some runs; only those after this point belong to the search for
    // the host.
    const size_t before = runs().size();
    EXPECT_EQ(locate_host("GHOST", nullptr), nullptr);
    std::vector<std::string> log = runs();
    EXPECT_EQ(std::vector<std::string>(log.begin() + before, log.end()),
              (std::vector<std::string>{"qsamba resolve 10.0.0.5 GHOST", "qsamba resolve GHOST",
                                        "qsamba status GHOST"}));
    EXPECT_EQ(locate_host("GHOST", nullptr), nullptr);
    log = runs();
    EXPECT_EQ(log.back(), "qsamba resolve GHOST") << "the status answer is remembered";
    // Passed on as an argument, this name would be read as options by a helper.
    EXPECT_EQ(locate_host("-rf", nullptr), nullptr);
    EXPECT_EQ(runs().size(), log.size()) << "a hostile name is never passed on";
    // This host was named in the masters' answer, which also gave its workgroup.
    host_record* server = locate_host("SERVER", nullptr);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->workgroup, "WORK");
}

} // namespace
