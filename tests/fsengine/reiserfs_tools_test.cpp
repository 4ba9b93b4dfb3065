// ReiserFS through fs-driver against reiserfsprogs and blkid: volumes made by mkreiserfs (3.6 and 3.5,
// several sizes and journal sizes, with labels and identifiers, some holding files put in by
// reiserfs_fill.py) are analysed and checked with the figures debugreiserfs and reiserfsck give;
// volumes we create pass reiserfsck and show our label and identifier to blkid; resized, moved and
// copied volumes pass reiserfsck and keep their files, label, identifier and boot area.
#include <gtest/gtest.h>

#include <string>

#include "tests/fsengine/driver_run.h"
#include "tests/support/test_support.h"

namespace {

// Kept as a macro so that whatever SKIP_UNLESS_TOOL does to leave a test happens in the test body
// itself and not in a helper. The do/while wrapper makes the three checks one statement that takes
// a semicolon.
#define SKIP_UNLESS_REISERFSPROGS()                                                                          \
    do {                                                                                                     \
        SKIP_UNLESS_TOOL("mkreiserfs");                                                                      \
        SKIP_UNLESS_TOOL("debugreiserfs");                                                                   \
        SKIP_UNLESS_TOOL("reiserfsck");                                                                      \
    } while (0)

// Gives only the start of a shell command; callers append a subcommand and its arguments,
// beginning with a space.
std::string fill_script() {
    return python_command() + " " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/fsengine/reiserfs_fill.py");
}

// Filled by position in the tests, so the order of the fields matters. label and uuid must point
// to a string, empty when not wanted, because make_volume dereferences them to decide on the
// option.
struct volume_spec {
    uint64_t mib;
    bool old_format;
    uint32_t journal; // 0: mkreiserfs's default
    const char* label;
    const char* uuid;
    int files; // put in by the fill script (3.6 only)
    // Handed to the fill script as --split; without files the script is not run and this has no
    // effect.
    bool split;
};

// Makes image (truncated to the volume's size) with mkreiserfs and, when asked, files in it.
bool make_volume(const std::string& image, const volume_spec& v) {
    // The old image is removed first because callers reuse one path for several volumes.
    // Truncating an existing file to the same size would keep the previous volume's bytes, whereas
    // a new file reads as zeros.
    std::string command = "rm -f " + shell_quote(image) + " && truncate -s " + std::to_string(v.mib * MiB) + " " +
                          shell_quote(image) + " && mkreiserfs -q -ff";
    if (v.old_format) command += " --format 3.5";
    if (v.journal) command += " -s " + std::to_string(v.journal);
    if (*v.label) command += " -l " + shell_quote(v.label);
    if (*v.uuid) command += std::string(" -u ") + v.uuid;
    if (run_command(command + " " + shell_quote(image) + " >/dev/null 2>&1") != 0) return false;
    if (!v.files) return true;
    // The 40 is the number of 4096-byte blocks in a file: the analysis test expects files * 40 *
    // 4096 data bytes, so the two must change together.
    return run_command(fill_script() + " fill " + shell_quote(image) + " 0 " + std::to_string(v.files) + " 40 7" +
                       (v.split ? " --split" : "")) == 0;
}

// A figure debugreiserfs prints as "<name>: <number>" or "<name> <number>".
uint64_t debug_figure(const std::string& out, const std::string& name) {
    // Takes the first occurrence of the name, so the name has to be distinctive enough not to
    // match earlier text. A missing name gives UINT64_MAX, which makes the caller's comparison
    // fail instead of passing on a zero.
    const size_t at = out.find(name);
    if (at == std::string::npos) return UINT64_MAX;
    size_t i = at + name.size();
    // Skips anything up to the next digit, line ends included: for "Root block: 8211" it passes
    // over ": " and stoull reads 8211. A name with no figure of its own would pick up the next
    // number in the output, and with no digit left stoull throws.
    while (i < out.size() && !isdigit(static_cast<unsigned char>(out[i])))
        ++i;
    return std::stoull(out.substr(i));
}

struct fsck_result {
    int status = -1;
    std::string out;
    // Both signs are required, the exit status and the phrase in the output. The initial status of
    // -1 keeps a result that was never filled in from counting as clean.
    bool clean() const { return status == 0 && out.find("No corruptions found") != std::string::npos; }
};

// reiserfsck --check answers its own confirmation question with -y; it only reads.
fsck_result reiserfsck(const std::string& image) {
    fsck_result r;
    r.out = command_output("reiserfsck --check -y " + shell_quote(image) + " 2>&1", &r.status);
    return r;
}

// With -p blkid probes the image itself and bypasses its cache, which matters because tests
// rewrite images under the same name. The returned text keeps the line end blkid prints, so
// callers compare with "\n" appended or with another result of this function.
std::string blkid_value(const std::string& image, const std::string& tag) {
    return command_output("blkid -p -o value -s " + tag + " " + shell_quote(image));
}

// Returns the script's report as text; the relocation tests compare the reports from before and
// after a move as whole strings.
std::string fill_verify(const std::string& image) {
    return command_output(fill_script() + " verify " + shell_quote(image) + " 0");
}

// The driver prints volume_id as bare hex digits, so the dashes go: "0f1e2d3c-4b5a-..." becomes
// "0f1e2d3c4b5a...". Letter case is left alone, so the specs use lower case.
std::string uuid_hex(const char* uuid) {
    std::string hex;
    for (const char* p = uuid; *p; ++p)
        if (*p != '-') hex += *p;
    return hex;
}

// first and count are 512-byte sectors. The skip_bytes and count_bytes flags make dd take skip and
// count in bytes although bs is 1M: first 2048 becomes skip=1048576, which would otherwise mean
// that many MiB. The result is md5sum's whole line, fit for comparing with another result of this
// function.
std::string md5_of(const std::string& image, uint64_t first, uint64_t count) {
    return command_output("dd if=" + shell_quote(image) + " bs=1M iflag=skip_bytes,count_bytes skip=" +
                          std::to_string(first * 512) + " count=" + std::to_string(count * 512) + " status=none | md5sum");
}

} // namespace

TEST(ReiserfsTools, AnalysisAndCheckAgreeWithReiserfsprogs) {
    SKIP_UNLESS_REISERFSPROGS();
    // A bitmap block of 4096 bytes covers 32768 blocks, or 128 MiB. The 40 MiB volumes therefore
    // have one, while 160 MiB (40960 blocks) and 150 MiB (38400 blocks) need a second.
    const volume_spec cases[] = {
        {40, false, 0, "Forty", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", 0, false},
        {160, false, 0, "", "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", 0, false}, // two bitmap blocks
        {40, true, 0, "", "", 0, false},
        {40, false, 0, "Files", "01234567-89ab-cdef-0123-456789abcdef", 6, false},
        {150, false, 0, "Tree", "76543210-89ab-cdef-0123-456789abcdef", 9, true},
    };
    temp_dir dir;
    for (const volume_spec& v : cases) {
        SCOPED_TRACE(std::to_string(v.mib) + " MiB " + (v.old_format ? "3.5" : "3.6") + " journal " +
                     std::to_string(v.journal) + " files " + std::to_string(v.files));
        const std::string image = dir / "volume.img";
        ASSERT_TRUE(make_volume(image, v));
        const std::string debug = command_output("debugreiserfs " + shell_quote(image) + " 2>&1");
        const fsck_result fsck = reiserfsck(image);
        // Stops here if reiserfsck objects, since the figures below are only worth comparing when
        // they come from a sound volume.
        ASSERT_TRUE(fsck.clean()) << fsck.out;

        const driver_result analysed = run_driver("analyse " + shell_quote(image) + " --first 0");
        ASSERT_EQ(analysed.status, 0) << analysed.json;
        EXPECT_EQ(analysed.field("kind"), "1");
        // Counted in 512-byte sectors, so 8 stands for blocks of 4096 bytes.
        EXPECT_EQ(analysed.field("block_size"), "8");
        EXPECT_EQ(std::stoull(analysed.field("block_count")), debug_figure(debug, "Count of blocks on the device"));
        EXPECT_EQ(std::stoull(analysed.field("free_blocks")), debug_figure(debug, "Free blocks"));
        // The tab is part of the searched name and ties the match to an indented "Size" field, not
        // to the word elsewhere in the output.
        EXPECT_EQ(std::stoull(analysed.field("journal_size")) + 1, debug_figure(debug, "\tSize"))
            << "debugreiserfs counts the journal header block in";
        EXPECT_EQ(analysed.field("fs_flags"), v.old_format ? "32" : "0");
        EXPECT_EQ(analysed.field("label"), v.label);
        // The identifier is 16 bytes, hence 32 hex digits; for a 3.5 volume the driver is expected
        // to report them as zeros.
        if (v.old_format)
            EXPECT_EQ(analysed.field("volume_id"), std::string(32, '0'));
        else
            EXPECT_EQ(analysed.field("volume_id"), uuid_hex(v.uuid));

        const driver_result checked = run_driver("check " + shell_quote(image) + " --first 0");
        ASSERT_EQ(checked.status, 0) << checked.json;
        EXPECT_EQ(std::stoull(checked.field("free_blocks")), debug_figure(debug, "Free blocks"));
        EXPECT_EQ(std::stoull(checked.field("directory_count")), debug_figure(fsck.out, "Directories"));
        EXPECT_EQ(std::stoull(checked.field("file_count")), debug_figure(fsck.out, "Other files"));
        // For six files this is 6 * 40 * 4096 = 983040 bytes. Volumes without files must give 0,
        // so directories may not be counted as data.
        EXPECT_EQ(std::stoull(checked.field("data_bytes")), uint64_t(v.files) * 40 * 4096);
        // The smallest size keeps the last used block.
        EXPECT_GT(std::stoull(checked.field("minimum_size_sectors")), 8211u * 8);
    }
}

// mkreiserfs marks a journal of another size than its default as non-standard ("ReIsEr3Fs"), a layout
// this program does not move.
TEST(ReiserfsTools, VolumesWithANonStandardJournalAreRefused) {
    SKIP_UNLESS_REISERFSPROGS();
    temp_dir dir;
    const std::string image = dir / "volume.img";
    for (const volume_spec& v : {volume_spec{48, false, 1024, "SmallJournal", "", 0, false},
                                 volume_spec{48, true, 2048, "", "", 0, false}}) {
        SCOPED_TRACE(v.journal);
        ASSERT_TRUE(make_volume(image, v));
        // Shows that the volume itself is sound, so the refusals below come from the journal
        // layout and not from damage.
        EXPECT_TRUE(reiserfsck(image).clean());
        for (const char* operation : {"analyse", "check"}) {
            const driver_result r = run_driver(std::string(operation) + " " + shell_quote(image) + " --first 0 --kind 1");
            EXPECT_EQ(r.status, 1) << r.json;
            EXPECT_EQ(r.field("message"), "Unsupported FS version");
            EXPECT_EQ(r.field("kind"), "1") << "the record still names what was found";
        }
    }
}

TEST(ReiserfsTools, CreatedVolumesPassReiserfsckAndShowOurLabelAndIdentifier) {
    SKIP_UNLESS_REISERFSPROGS();
    SKIP_UNLESS_TOOL("blkid");
    struct create_case {
        uint64_t first, count;
        const char* label;
    };
    // In blocks of 4096 bytes these are 8704, 10240, 33024 and 66560. With 32768 blocks to a
    // group, the third case leaves 256 blocks in its second group and the last one 1024 in its
    // third.
    const create_case cases[] = {
        {0, 34 * MiB / 512, "Smallest"},        // just above the reserved area and root
        {2048, 40 * MiB / 512 + 5, "Odd"},      // a count that is not whole blocks
        {0, 129 * MiB / 512, "TwoBitmaps"},     // the second group holds a few blocks only
        {0, 260 * MiB / 512, "sixteen chars!!"}, // three groups, a label of 15 bytes
    };
    temp_dir dir;
    for (const create_case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string image = dir / "disk.img", volume = dir / "volume.img";
        // The spare MiB behind the area means the image's end is not the volume's end, so the
        // driver has to honour --count.
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " && truncate -s " +
                              std::to_string((c.first + c.count) * 512 + MiB) + " " + shell_quote(image)),
                  0);
        const driver_result created = run_driver("create " + shell_quote(image) + " --first " +
                                                 std::to_string(c.first) + " --count " + std::to_string(c.count) +
                                                 " --kind 1 --label " + shell_quote(c.label));
        ASSERT_EQ(created.status, 0) << created.json;
        const uint64_t blocks = std::stoull(created.field("block_count"));
        // The first division turns sectors into blocks, the other two steps round down to a
        // multiple of eight blocks. For "Odd", 81925 sectors give 10240 blocks and the five extra
        // sectors are dropped.
        EXPECT_EQ(blocks, c.count / 8 / 8 * 8);
        // The tools expect the volume at the start of a file, so the area is cut out of the disk
        // image. Its length is rounded down to whole blocks: 81925 sectors become 41943040 bytes.
        extract(image, c.first * 512, c.count * 512 / 4096 * 4096, volume);
        const fsck_result fsck = reiserfsck(volume);
        EXPECT_TRUE(fsck.clean()) << fsck.out;
        EXPECT_EQ(blkid_value(volume, "TYPE"), "reiserfs\n");
        EXPECT_EQ(blkid_value(volume, "LABEL"), std::string(c.label) + "\n");
        // Only the dashes are erased; the line end stays, which is why the driver's value gets one
        // too.
        std::string uuid = blkid_value(volume, "UUID");
        std::erase(uuid, '-');
        EXPECT_EQ(uuid, created.field("volume_id") + "\n");
        const std::string debug = command_output("debugreiserfs " + shell_quote(volume) + " 2>&1");
        EXPECT_EQ(debug_figure(debug, "Count of blocks on the device"), blocks);
        EXPECT_EQ(debug_figure(debug, "Free blocks"), std::stoull(created.field("free_blocks")));
        // The 64 KiB before the superblock take blocks 0 to 15, the superblock is 16, the first
        // bitmap 17, and the journal with its header fills 8193 blocks from 18 on. The root
        // follows at 18 + 8193 = 8211, whatever the volume's size.
        EXPECT_EQ(debug_figure(debug, "Root block"), 8211u);

        const driver_result checked = run_driver("check " + shell_quote(image) + " --first " + std::to_string(c.first));
        ASSERT_EQ(checked.status, 0) << checked.json;
        EXPECT_EQ(checked.field("free_blocks"), created.field("free_blocks"));
        EXPECT_EQ(checked.field("directory_count"), "1");
    }
}

// Needs none of the ReiserFS tools, so it runs without a skip.
TEST(ReiserfsTools, TooSmallAreasCannotHoldAVolume) {
    temp_dir dir;
    const std::string image = dir / "disk.img";
    ASSERT_EQ(run_command("truncate -s 40M " + shell_quote(image)), 0);
    // With 8211 blocks the last is 8210, leaving no place for the root at 8211. With 8213 the root
    // would fit, but rounding down to a multiple of eight, as the creation test expects, leaves
    // 8208. The image itself is 40 MiB, so the refusals are due to the count.
    for (uint64_t count : {uint64_t(0), uint64_t(63), uint64_t(8 * 8211), uint64_t(8 * 8213)}) {
        SCOPED_TRACE(count);
        const driver_result created = run_driver("create " + shell_quote(image) + " --first 0 --count " +
                                                 std::to_string(count) + " --kind 1");
        EXPECT_EQ(created.status, 1) << created.json;
        EXPECT_EQ(created.field("message"), "Format impossible");
    }
}

TEST(ReiserfsTools, LabelIsWrittenOn36AndRefusedOn35) {
    SKIP_UNLESS_REISERFSPROGS();
    SKIP_UNLESS_TOOL("blkid");
    temp_dir dir;
    const std::string image = dir / "volume.img";
    ASSERT_TRUE(make_volume(image, {40, false, 0, "Before", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", 0, false}));
    driver_result labelled = run_driver("label " + shell_quote(image) + " --first 0 --label After");
    ASSERT_EQ(labelled.status, 0) << labelled.json;
    EXPECT_EQ(labelled.field("label"), "After");
    EXPECT_EQ(blkid_value(image, "LABEL"), "After\n");
    EXPECT_TRUE(reiserfsck(image).clean());
    labelled = run_driver("label " + shell_quote(image) + " --first 0 --label SeventeenLetters!");
    EXPECT_EQ(labelled.status, 1) << labelled.json;
    EXPECT_EQ(labelled.field("message"), "Unable to set volume label") << "16 bytes is all there is";
    // The refused label must not have replaced or cut short the one set before.
    EXPECT_EQ(blkid_value(image, "LABEL"), "After\n");

    ASSERT_TRUE(make_volume(image, {40, true, 0, "", "", 0, false}));
    // Covers the whole image, so a change anywhere in it would show, not just one in the
    // superblock.
    const std::string before = md5_of(image, 0, 40 * MiB / 512);
    labelled = run_driver("label " + shell_quote(image) + " --first 0 --label After");
    EXPECT_EQ(labelled.status, 1) << labelled.json;
    EXPECT_EQ(labelled.field("message"), "Unable to set volume label");
    EXPECT_EQ(md5_of(image, 0, 40 * MiB / 512), before) << "nothing was written";
}

namespace {

// Places and sizes are in 512-byte sectors. The source's size is not listed because
// run_relocations derives it from source_kind.
struct relocation_case {
    const char* name;
    bool copy;          // to another image, else within the same one
    uint64_t from_first; // the source's place in its image
    uint64_t to_first;
    uint64_t to_count;
};

struct source_kind {
    // Also becomes the volume label, so it must fit in 16 bytes.
    const char* name;
    bool ours; // created by fs-driver, else by mkreiserfs
    uint64_t mib;
    int files;
    bool split;
};

// What must survive a relocation: reiserfsck finds nothing, the files read back whole, and the label,
// identifier and the boot area before the superblock stay as they were.
void expect_same_volume(const std::string& volume, const std::string& files, const std::string& label,
                        const std::string& uuid, const std::string& boot) {
    // The expected strings must come from the same helpers, line ends included. The checks are
    // EXPECTs, so one failure does not hide the others.
    const fsck_result fsck = reiserfsck(volume);
    EXPECT_TRUE(fsck.clean()) << fsck.out;
    EXPECT_EQ(fill_verify(volume), files);
    EXPECT_EQ(blkid_value(volume, "LABEL"), label);
    EXPECT_EQ(blkid_value(volume, "UUID"), uuid);
    EXPECT_EQ(md5_of(volume, 0, 128), boot) << "the first 64 KiB go with the volume";
}

// Builds one source volume and records its report, label, identifier and boot area. Every case
// then starts from a fresh copy of that source, so cases do not affect one another. A failed
// ASSERT leaves only this function and drops the remaining cases, hence tests call it last.
void run_relocations(const source_kind& s, std::initializer_list<relocation_case> cases) {
    SCOPED_TRACE(s.name);
    temp_dir dir;
    const std::string volume = dir / "volume.img";
    const uint64_t sectors = s.mib * MiB / 512;
    if (s.ours) {
        ASSERT_EQ(run_command("truncate -s " + std::to_string(s.mib * MiB) + " " + shell_quote(volume)), 0);
        const driver_result created =
            run_driver("create " + shell_quote(volume) + " --first 0 --kind 1 --label " + shell_quote(s.name));
        ASSERT_EQ(created.status, 0) << created.json;
        ASSERT_EQ(run_command(fill_script() + " fill " + shell_quote(volume) + " 0 " + std::to_string(s.files) +
                              " 40 11" + (s.split ? " --split" : "")),
                  0);
    } else {
        ASSERT_TRUE(make_volume(volume, {s.mib, false, 0, s.name, "01234567-89ab-cdef-0123-456789abcdef", s.files,
                                         s.split}));
    }
    // Boot code of our own before the superblock.
    ASSERT_EQ(run_command("dd if=/dev/urandom of=" + shell_quote(volume) + " bs=512 count=128 conv=notrunc status=none"), 0);
    // The random bytes fill 128 sectors, ending just where the superblock begins, and conv=notrunc
    // keeps dd from cutting the file down to them. Checking again here makes sure the baseline is
    // sound before anything is moved.
    ASSERT_TRUE(reiserfsck(volume).clean());
    const std::string files = fill_verify(volume), label = blkid_value(volume, "LABEL"),
                      uuid = blkid_value(volume, "UUID"), boot = md5_of(volume, 0, 128);
    // Comparing reports alone would also accept files that were bad both before and after, so the
    // starting report has to contain "bad 0".
    ASSERT_NE(files.find("bad 0"), std::string::npos) << files;

    for (const relocation_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir / "work.img", other = dir / "other.img", result = dir / "result.img";
        // Large enough for both the source and the target area, plus a spare MiB. For a move from
        // 2048 to 18432 with 81920 sectors the target ends last, at sector 100352.
        const uint64_t image_bytes = std::max(c.from_first + sectors, c.to_first + c.to_count) * 512 + MiB;
        ASSERT_EQ(run_command("rm -f " + shell_quote(image) + " " + shell_quote(other) + " && truncate -s " +
                              std::to_string(image_bytes) + " " + shell_quote(image) + " " + shell_quote(other)),
                  0);
        place(image, c.from_first * 512, volume);
        // The driver's resize command also moves: a --to-first that differs from --first shifts
        // the volume within the same image.
        std::string command = std::string(c.copy ? "copy " : "resize ") + shell_quote(image) + " --first " +
                              std::to_string(c.from_first) + " --count " + std::to_string(sectors) + " --to-first " +
                              std::to_string(c.to_first) + " --to-count " + std::to_string(c.to_count);
        if (c.copy) command += " --dest " + shell_quote(other);
        const driver_result moved = run_driver(command);
        ASSERT_EQ(moved.status, 0) << moved.json;
        EXPECT_EQ(moved.field("start"), std::to_string(c.to_first));
        // The driver may use less than the room offered, so the extracted length follows the block
        // count it reports and the result file ends exactly where the volume does.
        const uint64_t blocks = std::stoull(moved.field("block_count"));
        EXPECT_LE(blocks * 8, c.to_count);
        extract(c.copy ? other : image, c.to_first * 512, blocks * 4096, result);
        expect_same_volume(result, files, label, uuid, boot);
        const std::string debug = command_output("debugreiserfs " + shell_quote(result) + " 2>&1");
        EXPECT_EQ(debug_figure(debug, "Count of blocks on the device"), blocks);
        EXPECT_EQ(debug_figure(debug, "Free blocks"), std::stoull(moved.field("free_blocks")));
        // Runs on the extracted file, so the counts are found again from the moved volume and not
        // taken from the relocation's own report.
        const driver_result checked = run_driver("check " + shell_quote(result) + " --first 0");
        ASSERT_EQ(checked.status, 0) << checked.json;
        EXPECT_EQ(checked.field("file_count"), std::to_string(s.files));
        EXPECT_EQ(checked.field("free_blocks"), moved.field("free_blocks"));
        if (c.copy) {
            EXPECT_EQ(md5_of(image, c.from_first, sectors), md5_of(volume, 0, sectors)) << "the source is untouched";
        }
    }
}

} // namespace

// 40 MiB: one bitmap group; the files' blocks lie anywhere, so every shrink moves some of them.
TEST(ReiserfsTools, RelocationsOfASmallVolumeKeepItsFiles) {
    SKIP_UNLESS_REISERFSPROGS();
    SKIP_UNLESS_TOOL("blkid");
    // The source has 81920 sectors. Moving up by 16384 or by a single sector overlaps it, so
    // copying from front to back would overwrite data not yet read. The one-sector move also
    // shifts blocks by 512 bytes, so a target block covers parts of two source blocks.
    run_relocations({"mkreiserfs", false, 40, 6, true},
                    {
                        {"grow in place", false, 2048, 2048, 120000},
                        {"shrink in place", false, 2048, 2048, 72000},
                        {"move up, overlapping", false, 2048, 18432, 81920},
                        {"move down, overlapping and shrinking", false, 18432, 10000, 70000},
                        {"move up by one sector", false, 2048, 2049, 81920},
                        {"copy to another disk, growing", true, 2048, 4096, 100000},
                    });
}

// 150 MiB: two groups, so the second bitmap block lands on data when the volume moves by a part of a
// group, and a shrink drops a bitmap block.
TEST(ReiserfsTools, RelocationsOfAVolumeOfTwoGroupsKeepItsFiles) {
    SKIP_UNLESS_REISERFSPROGS();
    SKIP_UNLESS_TOOL("blkid");
    // The source has 38400 blocks. The targets of 200000 and 600000 sectors hold 25000 and 75000
    // blocks, which means one and three groups. The last case offers 36250 blocks and stays at two
    // groups while it moves down by 18432 sectors.
    run_relocations({"ours", true, 150, 12, false},
                    {
                        {"shrink into one group", false, 0, 0, 200000},
                        {"grow to three groups in place", false, 0, 0, 600000},
                        {"move up by 20 MiB", false, 0, 40960, 307200},
                        {"move down by 9 MiB and shrink", false, 40000, 21568, 290000},
                    });
}

TEST(ReiserfsTools, ARelocationWithoutRoomIsRefusedAndWritesNothing) {
    SKIP_UNLESS_REISERFSPROGS();
    temp_dir dir;
    const std::string image = dir / "volume.img";
    ASSERT_TRUE(make_volume(image, {40, false, 0, "Full", "", 6, false}));
    const std::string before = md5_of(image, 0, 40 * MiB / 512);
    // 8212 blocks reach just past the root at 8211 and leave nothing for the 240 blocks of file
    // data; 60000 sectors are 7500 blocks, which end inside the journal.
    for (uint64_t count : {uint64_t(8212 * 8), uint64_t(60000)}) {
        const driver_result r = run_driver("resize " + shell_quote(image) + " --first 0 --count " +
                                           std::to_string(40 * MiB / 512) + " --to-first 0 --to-count " +
                                           std::to_string(count));
        EXPECT_EQ(r.status, 1) << r.json;
        // The least size that would hold the volume is said, more than the size asked for.
        const std::string said = r.field("message");
        // rfind with position 0 can match only at the start, so this tests the message's prefix.
        EXPECT_EQ(said.rfind("Resize impossible: this ReiserFS volume needs at least ", 0), 0u) << said;
        const size_t open = said.find(" MiB (");
        ASSERT_NE(open, std::string::npos) << said;
        // Skips the six characters of " MiB (" to reach the figure in brackets, which is in
        // sectors like count; stoull stops at the first character that is not a digit.
        EXPECT_GT(std::stoull(said.substr(open + 6)), count) << said;
    }
    // Taken once after both refusals, so neither may have changed a byte.
    EXPECT_EQ(md5_of(image, 0, 40 * MiB / 512), before);
}
