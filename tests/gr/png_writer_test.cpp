// Screenshots where others may plant links: the picture replaces whatever stands at its name and
// is never written through a link into another file.
#include "gr/png_writer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>

#include "tests/gr/png_io.h"
#include "tests/support/test_support.h"

namespace {

std::set<std::string> entries_of(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

const std::vector<uint8_t> two_by_one = {1, 2, 3, 250, 251, 252};

TEST(PngWriter, ALinkPlantedWhereTheScreenshotGoesIsReplacedNotWrittenThrough) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    const std::string victim = ground.safe() + "/victim";
    write_file(victim, "root's secret");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    const std::string shots = ground.shared() + "/shots";
    const std::string shot = shots + "/01-first-window.png";
    ASSERT_EQ(run_command(as_nobody("mkdir " + shell_quote(shots) + " && ln -s " + shell_quote(victim) + " " +
                                    shell_quote(shot))),
              0);

    ASSERT_TRUE(GrWritePng(shot.c_str(), 2, 1, two_by_one.data()));
    EXPECT_EQ(read_file(victim), "root's secret");
    struct stat st {};
    ASSERT_EQ(lstat(shot.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself is replaced";
    RgbImage picture;
    ASSERT_TRUE(read_png(shot, picture));
    EXPECT_EQ(picture.rgb, two_by_one);
    EXPECT_EQ(entries_of(shots), std::set<std::string>{"01-first-window.png"}) << "nothing else left behind";
}

TEST(PngWriter, AnOldPictureIsReplacedWholeAndAFailureLeavesNothing) {
    temp_dir dir;
    const std::string shot = dir / "shot.png";
    write_file(shot, std::string(100000, 'x'));
    ASSERT_TRUE(GrWritePng(shot.c_str(), 2, 1, two_by_one.data()));
    RgbImage picture;
    ASSERT_TRUE(read_png(shot, picture));
    EXPECT_EQ(picture.rgb, two_by_one);
    EXPECT_LT(read_file(shot).size(), 1000u) << "nothing of the old file after the picture";

    testing::internal::CaptureStderr();
    EXPECT_FALSE(GrWritePng((dir / "no-folder/shot.png").c_str(), 2, 1, two_by_one.data()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no-folder/shot.png"), std::string::npos) << said;
    // A name that is a folder cannot be replaced: the folder stays, and so does nothing new.
    ASSERT_EQ(mkdir((dir / "folder.png").c_str(), 0755), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GrWritePng((dir / "folder.png").c_str(), 2, 1, two_by_one.data()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(entries_of(dir.path()), (std::set<std::string>{"folder.png", "shot.png"}));
}

} // namespace
