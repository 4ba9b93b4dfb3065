/*
 * Runs the mount command in the constructor and undoes it in unmount(), which the destructor calls
 * too. They share mounted_, so the mount is undone at most once, whichever of the two comes first.
 * A failed umount and an image that is not released both end as one reported failure and the
 * returned text.
 */
#include "tests/support/test_mount.h"

#include <gtest/gtest.h>
#include <string>

#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

test_mount::test_mount(const std::string& command, const std::string& image, const std::string& at)
    : image_(image), at_(at) {
    run_command("mkdir -p " + shell_quote(at));
    mounted_ = run_command(command + " " + shell_quote(at) + " >/dev/null 2>&1") == 0;
}

test_mount::~test_mount() {
    unmount();
}

std::string test_mount::unmount() {
    if (!mounted_) return {};
    // Cleared before umount runs, so that after a failure the destructor neither tries nor reports
    // it again.
    mounted_ = false;
    int status = -1;
    std::string said = command_output("umount " + shell_quote(at_) + " 2>&1", &status);
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    std::string failure;
    if (status != 0) {
        // Gone once its last user lets go; the image is not waited for, as that user may be the
        // test itself.
        run_command("umount -l " + shell_quote(at_) + " 2>/dev/null");
        failure = "umount " + at_ + " failed" + (said.empty() ? std::string() : ": " + said);
    } else {
        failure = wait_for_file_release(image_);
    }
    if (!failure.empty()) ADD_FAILURE() << failure;
    return failure;
}
