// Ways to a file that another local user has planted links and folders on, for every writer of
// the program that root runs: one table of planted paths, each with where its file may land (or
// that it must land nowhere), and a race in which that user swaps a folder of the way for a link
// to root's folder while root writes.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/test_support.h"

// The tree the ways walk, in a planting ground, and the table of ways itself, are the ones of
// tests/support/planted_paths.py (which the scripts' tests use too).
class planted_paths {
public:
    struct way {
        std::string what;
        std::string path;  // the file to write
        std::string lands; // where the file then is; empty when it must be refused
        std::string said;  // words of the refusal (empty for a way that is root's own)
        // Where a writer that takes ".." without the file system (the file library's joined
        // names) puts the file: the same as lands but for the way through "..".
        std::string lexically;
    };

    // Builds the tree in ground; empty why_not() when it could be.
    explicit planted_paths(const planting_ground& ground);
    const std::string& why_not() const { return why_not_; }

    // The ways to a file named leaf: planted ones first (refused), then root's own (written).
    std::vector<way> ways(const std::string& leaf) const;
    std::string victim() const { return ground_ / "safe/victim"; }
    // Every entry under the ground whose name holds leaf (temporary names included), one a line,
    // sorted, the ground's path left out: after a refused write it must be as before.
    std::string entries_named(const std::string& leaf) const;

private:
    const planting_ground& ground_;
    std::string why_not_;
};

// The user nobody exchanges shared/race (a folder of theirs) and shared/race-swap (their link to
// safe/victim) again and again from start until stop: a way that is a folder at one moment and a
// link to root's folder the next. Bounded by the writer's iterations: the swapper runs until it
// is told to stop, and at most a million exchanges.
class race_swapper {
public:
    explicit race_swapper(const planting_ground& ground);
    ~race_swapper();
    race_swapper(const race_swapper&) = delete;
    race_swapper& operator=(const race_swapper&) = delete;

    // Empty when the swapper is exchanging (it said so after its first exchange); otherwise why not.
    const std::string& why_not() const { return why_not_; }
    // The way that keeps changing under a writer.
    std::string path(const std::string& leaf) const { return ground_.shared() + "/race/" + leaf; }
    // Stops the swapper and waits for it; the number of exchanges it made (-1 when it failed).
    long stop();

private:
    const planting_ground& ground_;
    pid_t pid_ = -1;
    int output_ = -1;
    std::string why_not_;
};

// How many times a race is run: a few in CI, many when run by hand.
int race_rounds();

// A writer run again and again on the way race_swapper keeps changing: write(path) makes its file
// at path (a name for each round below the changing folder) and answers whether it did. why_not
// is empty when the race ran; exchanges counts the swaps made meanwhile.
struct race_outcome {
    std::string why_not;
    long exchanges = 0;
    int written = 0;
};
race_outcome write_during_race(const planting_ground& ground, int rounds,
                               const std::function<bool(const std::string& path)>& write);

// What stands at an input's name and is no input file (the table of tests/support/planted_paths.py):
// a FIFO (an open or a read of it would wait for ever), a folder, a device (/dev/null's) and a
// giant sparse file far larger than any input of its kind.
struct not_an_input {
    std::string kind; // "fifo", "folder", "device", "giant": also its name in the folder
    std::string said; // the words after its path in a refusal (the giant's go on with the kind's limit)
};
// Makes each kind in folder under its name; the kinds, empty when they could not all be made.
std::vector<not_an_input> make_not_inputs(const std::string& folder);

#define SKIP_UNLESS_PLANTED(paths)                                                                           \
    do {                                                                                                     \
        if (!(paths).why_not().empty()) GTEST_SKIP() << (paths).why_not();                                   \
    } while (0)
