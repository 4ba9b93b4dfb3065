// Kinds and their predicates, and the table of coded messages.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/kinds.h"

using namespace resizer;

namespace {
// The type-to-kind answers depend on registration; each test says which state it needs.
struct registered_state {
    // The flag is read in the initialiser, before the body overwrites it, so saved holds the state
    // from before this object.
    explicit registered_state(bool on) : saved(file_systems_registered.load()) {
        file_systems_registered = on;
    }
    // Puts the flag back on leaving the scope, early returns included, so one test's choice does
    // not reach the next. The object has to be a named local: an unnamed temporary would restore
    // the flag at the end of its own statement.
    ~registered_state() { file_systems_registered = saved; }
    bool saved;
};
} // namespace

TEST(FsKinds, PartitionTypeSuggestsAKindOnlyAfterRegistration) {
    {
        registered_state off(false);
        // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
        for (int t = 0; t < 256; ++t) {
            EXPECT_EQ(FsKindOfPartitionType(uint8_t(t)), 0) << t;
            for (int k = 0; k < 9; ++k)
                EXPECT_FALSE(PartitionTypeMatchesKind(k, uint8_t(t)));
        }
    }
    // The inner block has closed by now, so the flag is back at its starting value and that value
    // is what this object saves.
    registered_state on(true);
    struct row {
        uint8_t type;
        int32_t kind;
    };
    // The suggestion is one kind per type, even where several kinds accept the type: 0x83 suggests
    // 3 although kinds 1, 2 and 3 all match it in TypeMatchesKind. The reverse gap exists too:
    // 0x12 suggests 5 but is not among the types that match kind 5.
    for (auto [type, kind] :
         {row{0x01, 5}, row{0x04, 5}, row{0x06, 5}, row{0x0E, 5}, row{0x12, 5}, row{0x07, 4}, row{0x0B, 6},
          row{0x0C, 6}, row{0x82, 7}, row{0x83, 3}, row{0x00, 0}, row{0x05, 0}, row{0x0F, 0}, row{0xBB, 0},
          row{0x16, 0}, row{0xFF, 0}})
        EXPECT_EQ(FsKindOfPartitionType(type), kind) << int(type);
}

TEST(FsKinds, TypeMatchesKind) {
    registered_state on(true);
    struct row {
        int32_t kind;
        std::set<int> types;
    };
    const row rows[] = {
        {0, {}},           {1, {0x83}}, {2, {0x83}}, {3, {0x83}}, {4, {0x07}}, {5, {0x01, 0x04, 0x06, 0x0E}},
        {6, {0x0B, 0x0C}}, {7, {0x82}}, {8, {}},     {-1, {}}};
    // All 256 types are tried for each row, so a type missing from the set must be refused, not
    // merely left unmentioned. Kinds 0, 8 and -1 have empty sets and match nothing.
    for (const row& r : rows)
        for (int t = 0; t < 256; ++t)
            EXPECT_EQ(PartitionTypeMatchesKind(r.kind, uint8_t(t)), r.types.count(t) == 1)
                << r.kind << " " << t;
}

TEST(FsKinds, TypeForANewPartition) {
    struct row {
        int32_t kind;
        uint8_t lba;
        uint64_t sectors;
        uint32_t flags;
        uint8_t type;
    };
    // For kind 5 the rows fix an order of choice. With lba set the type is 0x0E even though flags
    // is 1; without it, flags 1 gives 0x01; after that the size decides, 0xFFFF sectors still
    // giving 0x04 and 0x10000 giving 0x06. Kind 6 depends on lba alone here, and kind 2 ignores
    // it. Kind 0 gets 0xBB, while 8 and -3 get 0.
    const row rows[] = {
        {0, 0, 100, 0, 0xBB},     {1, 0, 100, 0, 0x83}, {2, 1, 100, 0, 0x83}, {3, 0, 100, 0, 0x83},
        {4, 0, 100, 0, 0x07},     {5, 1, 100, 1, 0x0E}, {5, 0, 100, 1, 0x01}, {5, 0, 0xFFFF, 0, 0x04},
        {5, 0, 0x10000, 0, 0x06}, {6, 1, 100, 0, 0x0C}, {6, 0, 100, 0, 0x0B}, {7, 0, 100, 0, 0x82},
        {8, 0, 100, 0, 0},        {-3, 0, 100, 0, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(PartitionTypeForFsKind(r.kind, r.lba, r.sectors, r.flags), r.type)
            << r.kind << " " << r.sectors;
}

TEST(FsKinds, LabelLengthsAndFamilies) {
    // kind:                        0  1   2   3   4   5   6   7  8
    const uint32_t labels[] = {0, 16, 16, 16, 64, 11, 11, 0, 0};
    // In this string and those below, the character at position k is the answer for kind k, so a
    // new kind needs one more character in each string and a higher loop bound.
    const char* holds_files = "011111100";
    const char* fat = "000001100";
    const char* ext = "001100000";
    const char* ntfs = "000010000";
    // The combined rows are unions of the single ones: kinds 2 and 3 from ext, 4 from ntfs, 5 and
    // 6 from fat give 2 to 6 here.
    const char* ext_ntfs_fat = "001111100";
    const char* ntfs_fat = "000011100";
    // Kind 0 counts as valid although it holds no files and has no label; 8 is the first value
    // past the valid range.
    const char* valid = "111111110";
    const char* journaling = "011010000";
    const char* linux_kinds = "011100000";
    const char* reiser_ntfs_fat = "010011100";
    const char* ext_ntfs = "001110000";
    const char* reiser_ext_ntfs = "011110000";
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(MaxLabelLength(k), labels[k]) << k;
        EXPECT_EQ(KindHoldsFiles(k), holds_files[k] == '1') << k;
        EXPECT_EQ(IsFatKind(k), fat[k] == '1') << k;
        // Shares the fat row on purpose: the two predicates must agree for each kind.
        EXPECT_EQ(HasOemLabelKind(k), fat[k] == '1') << k;
        EXPECT_EQ(IsExtKind(k), ext[k] == '1') << k;
        EXPECT_EQ(IsNtfsKind(k), ntfs[k] == '1') << k;
        EXPECT_EQ(IsExtNtfsOrFatKind(k), ext_ntfs_fat[k] == '1') << k;
        EXPECT_EQ(IsNtfsOrFatKind(k), ntfs_fat[k] == '1') << k;
        EXPECT_EQ(IsValidFsKind(k), valid[k] == '1') << k;
        EXPECT_EQ(IsJournalingKind(k), journaling[k] == '1') << k;
        EXPECT_EQ(IsLinuxKind(k), linux_kinds[k] == '1') << k;
        EXPECT_EQ(IsReiserNtfsOrFatKind(k), reiser_ntfs_fat[k] == '1') << k;
        EXPECT_EQ(IsExtOrNtfsKind(k), ext_ntfs[k] == '1') << k;
        EXPECT_EQ(IsReiserExtOrNtfsKind(k), reiser_ext_ntfs[k] == '1') << k;
    }
    // A negative kind cannot index the rows above, so it is checked apart from the loop.
    EXPECT_FALSE(IsValidFsKind(-1));
    EXPECT_EQ(MaxLabelLength(-1), 0u);
}

TEST(FsKinds, Compatibility) {
    // The expected rule, written out independently of the engine. Only a needs a range check: once
    // a is within 0 to 7, a b outside that range fails each comparison. An invalid kind is not
    // even compatible with itself, so 8 with 8 is false, while 0 with 0 is true.
    auto compatible = [](int a, int b) {
        if (a < 0 || a > 7) return false;
        if ((a == 2 || a == 3)) return b == 2 || b == 3;
        if ((a == 5 || a == 6)) return b == 5 || b == 6;
        return a == b;
    };
    for (int a = -1; a < 10; ++a)
        for (int b = -1; b < 10; ++b)
            EXPECT_EQ(FsKindsCompatible(a, b), compatible(a, b)) << a << " " << b;
}

TEST(FsCodedMessages, CodesAndTextsAreTheEnginesOwn) {
    struct row {
        coded_message message;
        uint8_t code;
        const char* text;
    };
    const row rows[] = {
        {FS_MSG_NO_MEMORY, 2, "Not enough memory"},
        {FS_MSG_READ_ERROR, 3, "Read error"},
        {FS_MSG_WRITE_ERROR, 4, "Write error"},
        {FS_MSG_INVALID_FORMAT, 5, "Invalid format"},
        {FS_MSG_INVALID_PARTITION_SIZE, 6, "Invalid partition size"},
        {FS_MSG_FORMAT_IMPOSSIBLE, 7, "Format impossible"},
        {FS_MSG_RESIZE_IMPOSSIBLE, 8, "Resize impossible"},
        {FS_MSG_LABEL_FAILED, 9, "Unable to set volume label"},
        {FS_MSG_UNSUPPORTED_VERSION, 10, "Unsupported FS version"},
        {FS_MSG_FAT_CORRUPTED, 11, "FAT corrupted"},
        {FS_MSG_DIRECTORY_CORRUPTED, 14, "Directory corrupted"},
        {FS_MSG_INVALID_FILE_SIZE, 15, "Invalid file size"},
        {FS_MSG_GROUP_DESCRIPTOR_CORRUPTED, 17, "Group descriptor corrupted"},
        {FS_MSG_INODE_CORRUPTED, 18, "I-node corrupted"},
        {FS_MSG_LINK_COUNT, 19, "Inconsistent link count"},
        {FS_MSG_INVALID_BLOCK_LIST, 20, "Invalid block list"},
        {FS_MSG_BLOCK_BITMAP_CORRUPTED, 22, "Block bitmap corrupted"},
        {FS_MSG_INODE_BITMAP_CORRUPTED, 23, "I-node bitmap corrupted"},
        {FS_MSG_MFT_BITMAP_CORRUPTED, 24, "MFT bitmap corrupted"},
        {FS_MSG_FILE_RECORD_CORRUPTED, 25, "File record corrupted"},
        {FS_MSG_INVALID_FILE_REFERENCE, 26, "Invalid file reference"},
        {FS_MSG_ATTRIBUTE_LIST_CORRUPTED, 27, "Attribute list corrupted"},
        {FS_MSG_RUNLIST_CORRUPTED, 28, "Runlist corrupted"},
        {FS_MSG_NODE_CORRUPTED, 29, "Node corrupted"},
        {FS_MSG_JOURNAL_UNFINISHED, 30, "Journal contains unfinished transactions"},
        {FS_MSG_IMAGE_VERSION, 31, "Unsupported image version"},
        {FS_MSG_IMAGE_CORRUPTED, 32, "Image corrupted"},
        {FS_MSG_CANCELLED, 34, "Operation canceled by user"},
        {FS_MSG_EA_CORRUPTED, 35, "Extended attributes corrupted"},
        {FS_MSG_NOT_CLEANLY_UNMOUNTED, 36, "File system was not cleanly unmounted"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(MessageCode(r.message), r.code) << r.text;
        EXPECT_STREQ(MessageText(r.message), r.text);
    }
    // A null message means no error: it has code 0, which no row above uses, and an empty text
    // instead of a null pointer.
    EXPECT_EQ(MessageCode(nullptr), 0);
    EXPECT_STREQ(MessageText(nullptr), "");
}

TEST(FsCodedMessages, InternalErrorsCarryCodeOneAndNameTheirSource) {
    int count = 0;
    const message_entry* all = AllMessages(count);
    // Codes that no message may carry; they are also the gaps in the numbering of the table in the
    // test above.
    std::set<int> unused = {12, 13, 16, 21, 33};
    for (int i = 0; i < count; ++i) {
        const coded_message m = all[i].message;
        const std::string text = MessageText(m);
        EXPECT_EQ(unused.count(MessageCode(m)), 0u) << all[i].name;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        const bool internal = text.rfind("Internal error: ", 0) == 0;
        // Holds both ways: an internal error must have code 1, and code 1 must not appear on any
        // other text.
        EXPECT_EQ(internal, MessageCode(m) == 1) << all[i].name;
        if (internal && text != "Internal error: unhandled exception") {
            // The last " in " is the one that counts, since the text may hold an earlier one:
            // "attempt to set element in empty array in library/array" must yield "library/array".
            // The 4 below is the length of " in ".
            const size_t in = text.rfind(" in ");
            ASSERT_NE(in, std::string::npos) << text;
            const std::string source = text.substr(in + 4);
            EXPECT_TRUE(source == "generic/iface" || source == "generic/fs" || source == "library/array" ||
                        source == "library/bitmap")
                << text;
        }
    }
}
