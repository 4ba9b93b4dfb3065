/*
 * Makes a short-lived account and sets it against a writer run by root, in two trials. The first
 * lays out names the user already holds, writes once to each and compares what stands there before
 * and after. In the second a child process with her ids makes and removes a FIFO at one path while
 * root writes to that same path, and the child's counts tell whether one of hers was replaced. An
 * account, a ground or a child that cannot be had gives a reason text, which the trials turn into
 * a skip. The account has to exist for as long as a trial uses its ids.
 */
#include "tests/support/second_user.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace {

// A name nobody else uses: the process and a count, short enough for any useradd.
std::string new_user_name() {
    // Process 4321 gives wtest4321x0, then wtest4321x1: the pid parts processes running side by
    // side, the count parts users within one.
    static int count = 0;
    return "wtest" + std::to_string(::getpid()) + "x" + std::to_string(count++);
}

// useradd and userdel lock the user database, and tests beside each other (or the machine's own
// tools) may hold it a moment: a "cannot lock" answer is tried again rather than taken as the
// machine's no, which would skip the test or leave the user behind.
std::string run_user_tool(const std::string& command, int* status) {
    std::string said;
    // At 50 ms a pause, 200 attempts come to about ten seconds beside the tool's own time. A
    // failure that does not speak of a lock ends the loop at once, and status and text are those
    // of the last attempt.
    for (int attempt = 0; attempt < 200; ++attempt) {
        said = command_output(command + " 2>&1", status);
        if (*status == 0 || said.find("lock") == std::string::npos) break;
        ::usleep(50 * 1000);
    }
    return said;
}

} // namespace

second_user::second_user() {
    if (!running_as_root()) {
        why_not_ = "needs root to make a second user";
        return;
    }
    if (!have_tool("useradd") || !have_tool("userdel") || !have_tool("setpriv")) {
        why_not_ = "needs useradd, userdel and setpriv to act as a second user";
        return;
    }
    name_ = new_user_name();
    int status = 0;
    const std::string said =
        run_user_tool("useradd --no-create-home --shell /usr/sbin/nologin --user-group " + name_, &status);
    // The ids come from this lookup, so an account that cannot be looked up counts as not made.
    // The entry lies in storage the library reuses, hence the ids are copied out rather than the
    // pointer kept.
    const passwd* entry = status == 0 ? ::getpwnam(name_.c_str()) : nullptr;
    if (!entry) {
        why_not_ = "a second user cannot be made here: " + (said.empty() ? std::string("useradd failed") : said);
        // Here useradd succeeded and the lookup did not, so the account is taken away again.
        // Clearing name_ afterwards keeps the destructor from running userdel for it.
        if (status == 0) run_user_tool("userdel " + name_, &status);
        name_.clear();
        return;
    }
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
}

second_user::~second_user() {
    int status = 0;
    if (!name_.empty()) run_user_tool("userdel " + name_, &status);
}

// The command is quoted as one word for an inner sh that starts after the change of ids, so its
// redirections and && chains run with her rights, not with those of the shell that reads this
// text. Root's supplementary groups are dropped too, or she would keep their access.
std::string second_user::as(const std::string& command) const {
    return "setpriv --reuid=" + std::to_string(uid_) + " --regid=" + std::to_string(gid_) + " --clear-groups -- sh -c " +
           shell_quote(command);
}

std::vector<held_name> make_held_names(const second_user& her, const std::string& shared, const std::string& safe,
                                       const std::string& leaf) {
    const std::string secret = safe + "/secret-" + leaf;
    // The commands below pick rows by index, so a row added or moved means new indexes there. The
    // third text is what a refusal has to say; empty (rows 7, 8 and 9) means the write must
    // succeed. Row 8 is made by neither command, which is what keeps it free.
    const std::vector<held_name> table = {
        {"her regular file", shared + "/her-file-" + leaf, "belongs to another user"},
        {"her FIFO", shared + "/her-fifo-" + leaf, "not a regular file"},
        {"a device node of hers", shared + "/her-device-" + leaf, "not a regular file"},
        {"her link to root's file", shared + "/her-link-" + leaf, "is a symbolic link"},
        {"her dangling link", shared + "/her-dangling-" + leaf, "is a symbolic link"},
        {"her folder", shared + "/her-folder-" + leaf, "is a folder"},
        // A second name of root's file that she made (any file of root's on the file system, where
        // protected_hardlinks is off): root's file stands at a name of hers.
        {"a hard link of root's file", shared + "/linked-" + leaf, "has other names"},
        {"root's own file in the sticky folder", shared + "/roots-" + leaf, ""},
        {"a free name in the sticky folder", shared + "/free-" + leaf, ""},
        {"her file that root put in root's folder", safe + "/given-" + leaf, ""},
        {"root's own link in root's folder", safe + "/rootlink-" + leaf, "is a symbolic link"},
    };
    const auto q = [](const std::string& text) { return shell_quote(text); };
    // She makes these herself and so owns them. Her link may come before the secret exists, as ln
    // -s does not look at its target.
    const std::string theirs = "echo hers > " + q(table[0].path) + " && mkfifo " + q(table[1].path) + " && ln -s " +
                               q(secret) + " " + q(table[3].path) + " && ln -s " + q(shared + "/nothing-" + leaf) +
                               " " + q(table[4].path) + " && mkdir " + q(table[5].path);
    // The secret is written first because the hard link at the end needs an existing file. The
    // device node is made by root and then given to her.
    const std::string ours = "echo root > " + q(secret) + " && chmod 600 " + q(secret) + " && mknod " +
                             q(table[2].path) + " c 1 3 && chown " + std::to_string(her.uid()) + " " +
                             q(table[2].path) + " && echo root > " + q(table[7].path) + " && echo given > " +
                             q(table[9].path) + " && chown " + std::to_string(her.uid()) + " " + q(table[9].path) +
                             " && ln -s " + q(secret) + " " + q(table[10].path) + " && ln " + q(secret) + " " +
                             q(table[6].path);
    if (run_command(her.as(theirs)) != 0 || run_command(ours) != 0) return {};
    return table;
}

// Describes what stands at a path as one text, so that two calls can be compared. lstat looks at a
// link itself, not at its target, and the inode gives away a file replaced by another with equal
// bytes. Contents are read for regular files alone: opening a FIFO that has no writer would block.
std::string name_state(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return "nothing";
    std::ostringstream words;
    words << "mode " << std::oct << status.st_mode << std::dec << " uid " << status.st_uid << " inode " << status.st_ino
          << " size " << status.st_size;
    if (S_ISREG(status.st_mode)) words << " bytes " << read_file(path);
    if (S_ISLNK(status.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length > 0) words << " to " << std::string(target, size_t(length));
    }
    return words.str();
}

namespace {

// The child's side of name_taker; it leaves by _exit with 1 when the ids cannot be changed, 2 when
// she cannot make names and 3 when the report cannot be written. The uid changes last, since
// without root the groups could no longer be set.
[[noreturn]] void take_the_name(const second_user& her, const std::string& path, int stop, int report) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(her.gid()) != 0 || ::setuid(her.uid()) != 0) ::_exit(1);
    long made = 0, lost = 0, refused = 0;
    ::fcntl(stop, F_SETFL, O_NONBLOCK);
    // The bound ends the child even if no stop comes.
    for (long round = 0; round < 10000000; ++round) {
        char byte = 0;
        // Nothing is written to this pipe: while the parent holds its end the read fails at once
        // with -1, and once that end is closed it gives 0, the order to stop.
        if (::read(stop, &byte, 1) == 0) break;
        // EEXIST is part of the race and is not counted. Other failures add up over the whole run,
        // and the 1001st ends the child.
        if (::mkfifo(path.c_str(), 0600) != 0) {
            // Root's file stands there for a moment; anything else means she cannot make names.
            if (errno != EEXIST && ++refused > 1000) ::_exit(2);
            continue;
        }
        // This one byte releases the parent's constructor; the pipe then stays silent until the
        // counts.
        if (++made == 1 && ::write(report, "r", 1) != 1) ::_exit(3);
        // In a sticky folder that is not hers she can remove her own FIFO but not root's file, so
        // a failed unlink means hers no longer stood there.
        if (::unlink(path.c_str()) != 0) ++lost;
    }
    char counts[64];
    const int length = std::snprintf(counts, sizeof counts, "%ld %ld\n", made, lost);
    if (::write(report, counts, size_t(length)) != length) ::_exit(3);
    ::_exit(0);
}

} // namespace

name_taker::name_taker(const second_user& her, const std::string& path) {
    // Closing the parent's end of stop is the signal, so a copy left open elsewhere would hide it.
    // The child closes its own copy, and O_CLOEXEC keeps it out of programs the writer may start.
    int stop[2], report[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        why_not_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    if (::pipe2(report, O_CLOEXEC) != 0) {
        why_not_ = std::string("pipe: ") + std::strerror(errno);
        ::close(stop[0]);
        ::close(stop[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(stop[1]);
        ::close(report[0]);
        take_the_name(her, path, stop[0], report[1]);
    }
    ::close(stop[0]);
    ::close(report[1]);
    stop_ = stop[1];
    report_ = report[0];
    char ready = 0;
    // A child that gave up has closed its end, so the read returns 0 and becomes a reason instead
    // of a hang.
    if (pid_ < 0 || ::read(report_, &ready, 1) != 1 || ready != 'r')
        why_not_ = "the second user could not make a FIFO at " + path;
}

name_taker::~name_taker() {
    stop();
}

// Closes the stop pipe, reads the report to its end, then reaps the child. A later call finds pid_
// at -1 and returns a default outcome, so the destructor may follow an explicit stop. A made of -1
// stands for a child that failed or counts that could not be read; "120 0" gives made 120 and lost
// 0.
name_taker::outcome name_taker::stop() {
    outcome result;
    if (stop_ >= 0) ::close(stop_);
    stop_ = -1;
    if (pid_ <= 0) return result;
    std::string counts;
    char buffer[64];
    ssize_t n = 0;
    while ((n = ::read(report_, buffer, sizeof buffer)) > 0)
        counts.append(buffer, size_t(n));
    ::close(report_);
    report_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::sscanf(counts.c_str(), "%ld %ld", &result.made, &result.lost) != 2)
        result.made = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result.made = -1;
    return result;
}

namespace {

// A scratch tree she can reach: shared/ (sticky, open to all) and safe/ (root's alone), as
// planting_ground makes it; empty why when she can make names in shared/.
std::string why_she_cannot_reach(const second_user& her, const planting_ground& ground) {
    // test -w run as her also fails when a folder further up cannot be entered, so the whole way
    // is covered.
    if (run_command(her.as("test -w " + shell_quote(ground.shared()))) == 0) return {};
    return "the second user cannot reach " + ground.shared() + " (is $TMPDIR below a private folder?)";
}

// The names in folder, one a line, in the order sort gives them.
std::string listing_of(const std::string& folder) {
    return command_output("ls -A " + shell_quote(folder) + " | LC_ALL=C sort");
}

// Puts an expected text in the order listing_of uses, so the two compare as plain strings. With
// '%s' a percent sign or backslash in a name stays as it is.
std::string sorted_lines(const std::string& lines) {
    return command_output("printf '%s' " + shell_quote(lines) + " | LC_ALL=C sort");
}

} // namespace

// A skip or a failed ASSERT here returns from this function alone; the calling test runs on. With
// says false the refusals must still happen and leave the name unchanged, but their wording is not
// looked at.
void expect_held_names_kept(const second_user& her, const std::string& leaf, const file_writer& write,
                            const std::function<bool(const std::string& path)>& check, bool says) {
    planting_ground ground;
    const std::string unreachable = why_she_cannot_reach(her, ground);
    if (!unreachable.empty()) GTEST_SKIP() << unreachable;
    const std::vector<held_name> names = make_held_names(her, ground.shared(), ground.safe(), leaf);
    ASSERT_EQ(names.size(), 11u) << "the layouts could not be made";
    const std::string secret = read_file(ground.safe() + "/secret-" + leaf);
    // Taken after the layout and before the first write, so that later differences are the
    // writer's doing.
    const std::string shared_before = listing_of(ground.shared()), safe_before = listing_of(ground.safe());
    for (const held_name& name : names) {
        SCOPED_TRACE(name.what);
        const std::string before = name_state(name.path);
        std::string said;
        const bool written = write(name.path, said);
        EXPECT_EQ(written, name.said.empty()) << said;
        if (name.said.empty()) {
            EXPECT_TRUE(check(name.path)) << "what was written stands at the name";
            continue;
        }
        EXPECT_EQ(name_state(name.path), before) << "left exactly as it was";
        if (!says) continue;
        EXPECT_NE(said.find(name.path), std::string::npos) << said;
        EXPECT_NE(said.find(name.said), std::string::npos) << said;
    }
    // name_state shows a link but not its target's bytes, so a write that went through one comes
    // to light here.
    EXPECT_EQ(read_file(ground.safe() + "/secret-" + leaf), secret) << "never written through a link";
    // Only the free name is new: no scratch file stays behind.
    EXPECT_EQ(listing_of(ground.shared()), sorted_lines(shared_before + "free-" + leaf + "\n"));
    EXPECT_EQ(listing_of(ground.safe()), safe_before);
}

void expect_no_name_taken(const second_user& her, const file_writer& write, int rounds) {
    planting_ground ground;
    const std::string unreachable = why_she_cannot_reach(her, ground);
    if (!unreachable.empty()) GTEST_SKIP() << unreachable;
    const std::string path = ground.shared() + "/taken";
    name_taker taker(her, path);
    if (!taker.why_not().empty()) GTEST_SKIP() << taker.why_not();
    int written = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string said;
        // A refusal is a valid answer while her FIFO holds the name, so it is neither checked nor
        // counted.
        if (!write(path, said)) continue;
        ++written;
        struct stat status {};
        // Hers cannot stand there now: what root put there only root can remove.
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_uid, 0u);
        ::unlink(path.c_str());
    }
    // Ends her loop before the folder is listed, so no FIFO of hers comes or goes during the last
    // checks.
    const name_taker::outcome outcome = taker.stop();
    // Also catches a child that failed, whose made is -1.
    ASSERT_GE(outcome.made, 1) << "she took the name";
    EXPECT_EQ(outcome.lost, 0) << "of her " << outcome.made << " FIFOs, " << outcome.lost
                               << " were replaced while root wrote " << written << " times";
    ::unlink(path.c_str());
    EXPECT_EQ(listing_of(ground.shared()), "") << "no scratch file stays behind";
}
