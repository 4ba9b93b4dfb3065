// A file put in place by a rename where another user may make names beside it: what she leaves at
// the name is refused before anything is written and left as it is, and a name she takes while
// root writes is never taken from her.
#include "files/replacing_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/planted_paths.h"
#include "tests/support/second_user.h"
#include "tests/support/test_support.h"

namespace {

bool replace_with_new(const std::string& path, std::string& said) {
    replacing_file file(path);
    if (!file) {
        said = path + ": " + file.why();
        return false;
    }
    const bool done = file.write_all("new\n", 4) && file.commit();
    said = path + ": " + file.why();
    return done;
}

TEST(ReplacingFile, WhatAnotherUserLeavesAtTheNameIsRefusedBeforeAnythingIsWritten) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    expect_held_names_kept(
        her, "out",
        [](const std::string& path, std::string& said) {
            {
                // Refused while the new file is made, not after its bytes were written.
                const replacing_file file(path);
                said = path + ": " + file.why();
                if (!file) return false;
            }
            const bool done = replace_with_new(path, said);
            EXPECT_TRUE(done) << "a name that could be replaced at first is refused only at the rename: " << said;
            return done;
        },
        [](const std::string& path) { return read_file(path) == "new\n"; });
}

TEST(ReplacingFile, ANameAnotherUserTakesWhileRootWritesIsNeverTakenFromHer) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    expect_no_name_taken(her, replace_with_new, 10 * race_rounds());
}

} // namespace
