// Another local user made for a test (useradd) and removed at its end: she leaves her files, FIFOs,
// links and folders at the names of files that root writes, in a folder where both may make names
// (as /tmp), and takes such a name again and again while root writes.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class second_user {
public:
    // Makes the user (no home, no login); why_not() says why when that cannot be done.
    second_user();
    // Removes the user again.
    ~second_user();
    second_user(const second_user&) = delete;
    second_user& operator=(const second_user&) = delete;

    const std::string& why_not() const { return why_not_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }
    // The shell command line that runs command with her rights alone (her group, no other).
    std::string as(const std::string& command) const;

private:
    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string why_not_;
};

// What may stand at the name of a file that root writes: one layout of the table below.
struct held_name {
    std::string what;
    std::string path; // the file root writes
    std::string said; // words the refusal holds; empty when root may replace (or make) it
};

// Makes the table in shared (root's, sticky, open to all) and safe (root's alone), each layout at
// a name of its own that ends in leaf: her regular file, her FIFO, a device node of hers, her link
// to root's file, her dangling link, her folder and a hard link of root's file, all refused; root's
// own file and a free name in
// the sticky folder, her file that root put in root's own folder, all written; and root's own link
// in root's folder, left as it is. Empty when one cannot be made.
std::vector<held_name> make_held_names(const second_user& her, const std::string& shared, const std::string& safe,
                                       const std::string& leaf);

// What stands at path, in words (kind, owner, mode, inode, size and bytes of a regular file): the
// same before and after a writer refused it.
std::string name_state(const std::string& path);

// She makes a FIFO at path (in a sticky folder) and removes it again, over and over, from the
// moment the object is made until stop(): a name that is free one moment and hers the next while
// root writes there. Bounded: at most ten million rounds.
class name_taker {
public:
    name_taker(const second_user& her, const std::string& path);
    ~name_taker();
    name_taker(const name_taker&) = delete;
    name_taker& operator=(const name_taker&) = delete;

    // Empty when she is taking the name (she made it once already); otherwise why not.
    const std::string& why_not() const { return why_not_; }
    struct outcome {
        long made = -1; // FIFOs she made at the name (-1: she could not run)
        long lost = 0;  // of those, ones she could not remove again: someone else replaced them
    };
    // Tells her to stop and waits for her.
    outcome stop();

private:
    pid_t pid_ = -1;
    int stop_ = -1;   // closed to tell her to stop
    int report_ = -1; // her counts
    std::string why_not_;
};

// A writer of files as root runs it: write(path, said) makes or replaces the file at path and
// answers whether it did, with what it said on the console in said.
using file_writer = std::function<bool(const std::string& path, std::string& said)>;

// The writer over every layout of make_held_names in a fresh ground (a scratch tree she can
// reach): what it may replace holds what it wrote (check(path) answers whether it does), what it
// must not is left exactly as it was, the refusal said with the path and the reason, and nothing
// else is left in the folders. A writer that says nothing of why (a toolkit call answering only
// whether it wrote) is given says false: its words are not looked at.
void expect_held_names_kept(const second_user& her, const std::string& leaf, const file_writer& write,
                            const std::function<bool(const std::string& path)>& check, bool says = true);

// She takes a free name in a sticky folder again and again (name_taker) while root writes there
// rounds times, removing its file after each write: none of her FIFOs is ever replaced, and
// whatever root wrote is its own regular file.
void expect_no_name_taken(const second_user& her, const file_writer& write, int rounds);

#define SKIP_UNLESS_SECOND_USER(user)                                                                        \
    do {                                                                                                     \
        if (!(user).why_not().empty()) GTEST_SKIP() << (user).why_not();                                     \
    } while (0)
