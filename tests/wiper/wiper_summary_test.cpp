// What the summary says of each step against what the run then does, over images of the test's own:
// a step the run would refuse is said with the run's own reason before Finish (partitions that
// overlap, a disk whose image is gone since it was ticked, a disk opened read-only), a partition is
// named by the file system it holds wherever the summary names it (a FAT12 in an entry of FAT32's
// type), and a FAT12 formatted again stays FAT12. Each case is judged by the summary's words, by
// the run's, and by sfdisk, blkid and fsck.fat on the image.
#include "tests/wiper/wiper_wizard_fixture.h"

#include <cstdio>
#include <functional>

namespace {

constexpr uint64_t SUMMARY_IMAGE_BYTES = 8 << 20;
// A FAT12 partition (type 0x0C, FAT32 LBA) of 6 MB and an active Linux one after it.
const char* const SUMMARY_FAT12_LAYOUT =
    "label: dos\nstart=2048,size=12288,type=c\nstart=14336,size=2048,type=83,bootable\n";
// Two partitions whose entries are made to overlap (entry 1 is grown over entry 2's sectors).
const char* const SUMMARY_OVERLAP_LAYOUT =
    "label: dos\nstart=2048,size=8192,type=6\nstart=10240,size=4096,type=83\n";

enum class summary_disk { kept, gone, read_only };

struct summary_case {
    const char* name;
    const char* layout;          // sfdisk's script for the image
    bool fat12 = false;          // a FAT12 volume made in the partition at sector 2048
    uint64_t grow_entry1_to = 0; // entry 1's sector count written over it; 0: as sfdisk wrote it
    uint64_t tick_at = 0;        // the partition that starts there; 0: the whole disk
    int after = -1;              // the after-wipe action (a partition's); -1 for a whole disk
    summary_disk disk = summary_disk::kept;
    std::vector<std::string> said; // each in some step of the summary
    std::vector<std::string> not_said;
    int cannot = 0;       // the steps said to be impossible: the closing note's count
    std::string reported; // in the run's report; empty for a run that does all it says
    std::function<void(const std::string& image)> judge = {}; // the image after a run that did
};

std::string cannot_words(const std::string& why) {
    return ": this cannot be done, " + why;
}

// What blkid finds in the image at the sector ("TYPE=vfat", "VERSION=FAT12" ...), one per line.
std::string blkid_at(const std::string& image, uint64_t sector) {
    const std::string command =
        "blkid -p -o export -O " + std::to_string(sector * 512) + " " + shell_quote(image);
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// fsck.fat -n over a copy of the partition's sectors: 0 when it finds the volume clean.
int fsck_fat_copy(const std::string& image, uint64_t first, uint64_t count, const std::string& copy) {
    write_file(copy, fileBytes(image).substr(first * 512, count * 512));
    return run_command("fsck.fat -n " + shell_quote(copy) + " >/dev/null 2>&1");
}

std::vector<summary_case> summary_cases() {
    const std::string overlaps = utf8(fxqtext(1748)), gone = utf8(fxqtext(1750)),
                      read_only = utf8(fxqtext(1742));
    return {
        {"overlapping partitions, the second ticked",
         SUMMARY_OVERLAP_LAYOUT,
         false,
         12288,
         10240,
         0,
         summary_disk::kept,
         {"Wipe the Linux partition of disk 1", cannot_words(overlaps)},
         {},
         1,
         overlaps},
        {"overlapping partitions, the first ticked",
         SUMMARY_OVERLAP_LAYOUT,
         false,
         12288,
         2048,
         0,
         summary_disk::kept,
         {cannot_words(overlaps)},
         {},
         1,
         overlaps},
        {"a whole disk whose image is gone",
         SUMMARY_FAT12_LAYOUT,
         true,
         0,
         0,
         -1,
         summary_disk::gone,
         {"Step 1 of 2: Clear the partition table on disk 1" + cannot_words(gone),
          "Step 2 of 2: Wipe disk 1"},
         {"could not be opened"},
         2,
         gone},
        {"a partition of a disk whose image is gone, formatted after",
         SUMMARY_FAT12_LAYOUT,
         true,
         0,
         2048,
         2,
         summary_disk::gone,
         {"Wipe the FAT12 partition of disk 1", cannot_words(gone)},
         {"could not be opened"},
         1,
         gone},
        {"a whole disk opened read-only",
         SUMMARY_FAT12_LAYOUT,
         true,
         0,
         0,
         -1,
         summary_disk::read_only,
         {"Step 1 of 2: Clear the partition table on disk 1" + cannot_words(read_only)},
         {},
         2,
         read_only},
        {"the active partition deleted beside a FAT12 of FAT32's type",
         SUMMARY_FAT12_LAYOUT,
         true,
         0,
         14336,
         1,
         summary_disk::kept,
         {"partition 1 (FAT12) becomes the active (bootable) partition"},
         {"(FAT32)", "cannot be done"},
         0,
         "",
         [](const std::string& image) {
             const std::vector<sfdisk_partition> left = sfdisk_partitions(image);
             ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
             EXPECT_EQ(left[0].start, 2048u);
             EXPECT_TRUE(left[0].bootable) << "the one partition left is the active one";
             EXPECT_NE(blkid_at(image, 2048).find("VERSION=FAT12"), std::string::npos)
                 << blkid_at(image, 2048);
         }},
        {"a FAT12 formatted again",
         SUMMARY_FAT12_LAYOUT,
         true,
         0,
         2048,
         2,
         summary_disk::kept,
         {"Wipe the FAT12 partition of disk 1"},
         {"FAT16", "cannot be done"},
         0,
         "",
         [](const std::string& image) {
             const std::string found = blkid_at(image, 2048);
             EXPECT_NE(found.find("TYPE=vfat"), std::string::npos) << found;
             EXPECT_NE(found.find("VERSION=FAT12"), std::string::npos) << found;
             EXPECT_EQ(fsck_fat_copy(image, 2048, 12288, image + ".part"), 0) << "fsck.fat -n finds faults";
             const std::vector<sfdisk_partition> kept = sfdisk_partitions(image);
             ASSERT_EQ(kept.size(), 2u);
             EXPECT_EQ(kept[0].type, 0x0Cu);
         }},
    };
}

class WiperSummary : public WiperWizardFinish, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        c = summary_cases()[GetParam()];
        for (const char* tool : {"sfdisk", "mkfs.fat", "blkid", "fsck.fat"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        if (c.disk == summary_disk::read_only) SKIP_UNLESS_LOOP_DEVICES();
        ASSERT_TRUE(make_sfdisk_image(image, SUMMARY_IMAGE_BYTES, c.layout));
        if (c.fat12) {
            ASSERT_EQ(run_command("mkfs.fat -F 12 -n SMALL --offset 2048 " + shell_quote(image) +
                                  " 6144 >/dev/null 2>&1"),
                      0);
            ASSERT_NE(blkid_at(image, 2048).find("VERSION=FAT12"), std::string::npos)
                << "mkfs.fat made no FAT12";
        }
        if (c.grow_entry1_to) {
            std::string bytes = fileBytes(image);
            for (int i = 0; i < 4; ++i)
                bytes[446 + 12 + i] = char(c.grow_entry1_to >> (8 * i));
            write_file(image, bytes);
        }
        bytes = fileBytes(image);
        firstImage = image;
        if (c.disk == summary_disk::read_only) {
            m.loop = std::make_unique<loop_device>(image, 512, false, true);
            ATTACH_OR_SKIP(*m.loop);
            firstImage = m.loop->path();
        }
        WiperWizardFinish::SetUp();
        // The expected words again, now that the application has opened the catalogue.
        c = summary_cases()[GetParam()];
    }

    summary_case c;
    std::string image = m.dir / "summary.img";
    std::string bytes;
};

std::string summary_text(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

} // namespace

TEST_P(WiperSummary, SaysWhatTheRunThenDoes) {
    SCOPED_TRACE(c.name);
    next();
    std::unique_ptr<FXQBrowserItem> chosen = c.tick_at ? holderAt(c.tick_at) : disk(1);
    ASSERT_TRUE(chosen);
    // The image goes once it is ticked, as a disk unplugged meanwhile would.
    toSummary(chosen.get(), c.after, [&] {
        if (c.disk == summary_disk::gone) {
            ASSERT_EQ(std::remove(image.c_str()), 0);
        }
    });
    if (HasFatalFailure()) return;
    const std::vector<std::string> steps = journalLines();
    const std::string summary = summary_text(steps);
    ASSERT_FALSE(c.cannot && c.said.empty()) << "a case says what the summary says";
    if (std::getenv("WIPER_TEST_SHOW")) std::printf("%s\n", summary.c_str());
    for (const std::string& words : c.said)
        EXPECT_NE(summary.find(words), std::string::npos) << words << "\n" << summary;
    for (const std::string& words : c.not_said)
        EXPECT_EQ(summary.find(words), std::string::npos) << words << "\n" << summary;
    EXPECT_EQ(closingNote(),
              c.cannot ? utf8(fxqformat(2088, {icu::Formattable(int32_t(c.cannot))})) : utf8(fxqtext(799)));

    const bool refused = !c.reported.empty();
    const std::string report = finishAndReadReport(refused);
    EXPECT_EQ(da_result(), refused ? run_result::failure : run_result::success) << report;
    if (refused) {
        EXPECT_NE(report.find(c.reported), std::string::npos) << report;
        for (const std::string& words : c.not_said)
            EXPECT_EQ(report.find(words), std::string::npos) << report;
        if (c.disk != summary_disk::gone) {
            EXPECT_EQ(fileBytes(image), bytes) << "a refused run wrote";
        }
    } else if (c.judge) {
        c.judge(image);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WiperSummary, ::testing::Range<size_t>(0, 7));
