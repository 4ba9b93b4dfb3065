// The words `da-driver run` ends a failed commit with are the catalogue's, as the program would
// show them: the driver loads the catalogue as `da-driver wipe` does, and the engine builds its
// sentences from the catalogue's patterns, not from English in the code.
#include <gtest/gtest.h>

#include <string>

#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// The text of the {"commit_message":...} line, unescaped only as far as these words need.
std::string words_commit_text(const std::string& out) {
    const size_t line = out.find("{\"commit_message\":");
    if (line == std::string::npos) return "<no commit message>";
    const size_t at = out.find("\"text\":\"", line);
    const size_t end = out.find("\"}", at);
    if (at == std::string::npos || end == std::string::npos) return "<no text>";
    return out.substr(at + 8, end - at - 8);
}

} // namespace

TEST(driver_words, a_refused_commit_of_da_driver_run_is_told_in_the_catalogues_words) {
    SKIP_UNLESS_TOOL("sfdisk");
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    temp_dir dir;
    const std::string image = dir / "disk.img", root = dir / "root";
    ASSERT_TRUE(make_sfdisk_image(image, 8192 * 512,
                                  "label: dos\nstart=2048,size=2048,type=83\nstart=4096,type=83\n"));
    const std::string before = read_file(image);
    ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    // A loop device (of the made-up tree) has the image as its backing file: the disk is in use and
    // is not written.
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(root + "/sys/block/loop7/loop")), 0);
    write_file(root + "/sys/block/loop7/loop/backing_file", image + "\n");
    write_file(dir / "script", "execute DA_DISK_NUMBER 1\nexecute DA_SELECT_AT_SECTOR 4096\n"
                               "execute DA_DELETE_PARTITION 0\nexecute DA_END_OPERATION 0\ncommit\n");
    int status = -1;
    const std::string out = run_da_driver(root, "run " + shell_quote(dir / "script"), &status);
    EXPECT_EQ(status, 1) << out;
    const std::string said = words_commit_text(out);
    EXPECT_EQ(said, "Disk 1 was not written: the disk is in use (loop7 uses the disk).") << out;
    // The sentence is the catalogue's pattern filled in, its reason the catalogue's too.
    const icu::Formattable arguments[] = {
        icu::UnicodeString("1"), icu::UnicodeString::fromUTF8(catalogue_utf8(1717, "loop7 uses the disk"))};
    ASSERT_NE(message_texts[1860], nullptr);
    EXPECT_EQ(said, catalogue_utf8(1860, arguments, 2));
    EXPECT_EQ(read_file(image), before) << "a disk in use was written";
}
