// Screenshots where others may plant links, FIFOs and files: the picture replaces only a file of
// root's or the user's at its name, is never written through a link into another file, and leaves
// what another user put there as it is.
#include "gr/png_writer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>

#include "tests/gr/png_io.h"
#include "tests/support/planted_paths.h"
#include "tests/support/second_user.h"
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

// The picture written at path as root writes it, with what it said on the console.
bool write_picture(const std::string& path, std::string& said) {
    testing::internal::CaptureStderr();
    const bool written = GrWritePng(path.c_str(), 2, 1, two_by_one.data());
    said = testing::internal::GetCapturedStderr();
    return written;
}

TEST(PngWriter, ALinkPlantedWhereTheScreenshotGoesIsLeftAsItIsNotWrittenThrough) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    const std::string victim = ground.safe() + "/victim";
    write_file(victim, "root's secret");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    // A screenshot folder of root's that all may plant names in, as /tmp: the way to it is root's.
    const std::string shots = ground.shared() + "/shots";
    const std::string shot = shots + "/01-first-window.png";
    ASSERT_EQ(run_command("mkdir -m 1777 " + shell_quote(shots)), 0);
    ASSERT_EQ(run_command(as_nobody("ln -s " + shell_quote(victim) + " " + shell_quote(shot))), 0);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(GrWritePng(shot.c_str(), 2, 1, two_by_one.data()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, shot + ": it is a symbolic link\n");
    EXPECT_EQ(read_file(victim), "root's secret");
    struct stat st {};
    ASSERT_EQ(lstat(shot.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is another user's: left as it is";
    EXPECT_EQ(entries_of(shots), std::set<std::string>{"01-first-window.png"}) << "nothing else left behind";
}

// What a second user leaves at the picture's name (her file, FIFO, device node, links, folder) in a
// sticky folder stays as it was, and the refusal is said; root's own files and free names take the
// picture.
TEST(PngWriter, WhatAnotherUserLeavesAtThePicturesNameIsNeitherReplacedNorWrittenThrough) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    expect_held_names_kept(
        her, "shot.png",
        write_picture,
        [](const std::string& path) {
            RgbImage picture;
            return read_png(path, picture) && picture.rgb == two_by_one;
        });
}

// She makes a FIFO at a free name and removes it again and again while root writes pictures
// there: none of hers is ever replaced by a picture.
TEST(PngWriter, ANameAnotherUserTakesWhileThePictureIsWrittenIsNeverTakenFromHer) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    expect_no_name_taken(her, write_picture, 10 * race_rounds());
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

// The screenshot (WIPER_SCREENSHOT, an input script's screenshot line, gr-driver's pictures) on
// every way the table plants: where another user controls a link or a folder on the way, nothing
// is written anywhere and the reason is said; on root's own ways the picture is where it belongs.
TEST(PngWriter, NoLinkOrFolderOfAnotherUserOnTheWayLeadsThePictureElsewhere) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    for (const planted_paths::way& way : paths.ways("shot.png")) {
        SCOPED_TRACE(way.what);
        const std::string before = paths.entries_named("shot.png");
        testing::internal::CaptureStderr();
        const bool written = GrWritePng(way.path.c_str(), 2, 1, two_by_one.data());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, !way.lands.empty()) << said;
        if (way.lands.empty()) {
            EXPECT_EQ(paths.entries_named("shot.png"), before) << "nothing written anywhere";
            EXPECT_NE(said.find(way.path + ": "), std::string::npos) << said;
            EXPECT_NE(said.find(way.said), std::string::npos) << said;
            continue;
        }
        RgbImage picture;
        ASSERT_TRUE(read_png(way.lands, picture));
        EXPECT_EQ(picture.rgb, two_by_one);
        unlink(way.lands.c_str());
    }
    EXPECT_EQ(entries_of(paths.victim()), std::set<std::string>{});
}

// The user nobody swaps a folder of the way for a link to root's folder while root writes the
// picture again and again: no picture ever lands in root's folder.
TEST(PngWriter, AFolderSwappedForALinkWhileThePictureIsWrittenNeverLeadsIntoRootsFolder) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    testing::internal::CaptureStderr();
    const race_outcome race = write_during_race(ground, race_rounds(), [](const std::string& path) {
        return GrWritePng(path.c_str(), 2, 1, two_by_one.data());
    });
    testing::internal::GetCapturedStderr();
    if (!race.why_not.empty()) GTEST_SKIP() << race.why_not;
    EXPECT_GT(race.exchanges, 0) << "the way was swapped";
    EXPECT_EQ(race.written, 0);
    EXPECT_EQ(entries_of(paths.victim()), std::set<std::string>{});
}

} // namespace
