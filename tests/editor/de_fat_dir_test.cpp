// Long names of FAT directories as the directory view reads them, against what mtools wrote and
// lists (names of 1, 13, 14 and 255 characters, a deleted file, the volume label), sector by
// sector as the view sees them, and a table of damaged chains.
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/de_fat_dir.h"
#include "files/byte_order.h"
#include "tests/support/test_support.h"

namespace {

// Code units from 0x80 up each become '?', which is enough here because the names under test are
// plain ASCII.
std::string utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// 251 letters and the 4 characters of ".txt" make 255, the longest name allowed.
const std::string LONG_255 = std::string(251, 'x') + ".txt";
const std::vector<std::string> LONG_NAMES = {"+", "abcdefghijklm", "abcdefghijklmn", LONG_255};

// A FAT12 floppy image made by mkfs.fat with a label, the files above copied in by mcopy, and one
// more copied and deleted again.
class MtoolsDirectory : public ::testing::Test {
protected:
    // Builds the image with the tools, then cuts the root directory out of it into root, which is
    // what the tests analyse. The file to be deleted is copied last, so the live names are already
    // in place when its entries are made.
    void SetUp() override {
        for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "mdel"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        // mtools reads this variable and then leaves out most of its sanity checks on the disk.
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
        // The size is counted in blocks of 1024 bytes, so 1440 gives a 1.44 MB floppy.
        ASSERT_EQ(run_command("mkfs.fat -C -F 12 -n MYLABEL " + shell_quote(image) + " 1440 >/dev/null"), 0);
        write_file(dir / "f", "hi\n");
        for (const std::string& name : LONG_NAMES) copy(name);
        copy("gone.longname");
        ASSERT_EQ(run_command("mdel -i " + shell_quote(image) + " ::gone.longname"), 0);
        const std::string bytes = read_file(image);
        const auto* boot = reinterpret_cast<const uint8_t*>(bytes.data());
        const uint32_t bps = get_le16(boot + 11);
        // On FAT12 the root directory follows the reserved sectors (offset 14) and the FAT copies
        // (their number at 16, sectors in each at 22). With 1 reserved sector and 2 FATs of 9
        // sectors it starts at sector 19, byte 9728 for 512-byte sectors.
        const uint32_t rootStart = (get_le16(boot + 14) + boot[16] * get_le16(boot + 22)) * bps;
        // Offset 17 holds the number of root entries, each 32 bytes long; 224 entries would take
        // 7168 bytes.
        root.assign(bytes.begin() + rootStart, bytes.begin() + rootStart + get_le16(boot + 17) * 32);
    }
    // The "::" prefix is how mtools names the image given with -i. Every copy has the same
    // contents, as only the names matter.
    void copy(const std::string& name) {
        ASSERT_EQ(run_command("mcopy -i " + shell_quote(image) + " " + shell_quote(dir / "f") + " " +
                              shell_quote("::" + name)),
                  0);
    }
    // The names `mdir -b` lists, without the drive prefix.
    std::set<std::string> mdirNames() {
        std::istringstream in(command_output("mdir -b -i " + shell_quote(image)));
        std::set<std::string> out;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("::/", 0) == 0) out.insert(line.substr(3));
        return out;
    }

    temp_dir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string image = dir / "floppy.img";
    std::vector<uint8_t> root;
};

TEST_F(MtoolsDirectory, AssembledLongNamesAreThoseMdirLists) {
    const auto infos = de_analyse_directory(root.data(), root.size());
    std::set<std::string> ours;
    for (const auto& info : infos)
        if (!info.longName.empty()) ours.insert(utf8(info.longName));
    EXPECT_EQ(ours, std::set<std::string>(LONG_NAMES.begin(), LONG_NAMES.end()));
    // mdir lists the same names; "a"-like short names have no chain and are not ours to assemble.
    const std::set<std::string> listed = mdirNames();
    for (const std::string& name : LONG_NAMES) EXPECT_TRUE(listed.count(name)) << name;
    EXPECT_EQ(listed.size(), LONG_NAMES.size()) << "the deleted file is gone from mdir's list";
}

TEST_F(MtoolsDirectory, EveryPieceOfALiveChainChecksOutAndDeletedOnesAreNotChecked) {
    const auto infos = de_analyse_directory(root.data(), root.size());
    int pieces = 0, deleted = 0, labels = 0;
    for (size_t i = 0; i < infos.size(); ++i) {
        // The analysis gives one info per 32-byte entry in the same order, so index i leads back
        // to the raw bytes.
        const uint8_t* e = root.data() + 32 * i;
        // A first byte of 0 marks the end of the directory; nothing after it is in use.
        if (e[0] == 0) break;
        if (infos[i].kind == DE_ENTRY_LABEL) {
            ++labels;
            // The name field is 11 bytes with no terminator, so the 7 letters are followed by 4
            // spaces.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(e), 11), "MYLABEL    ");
        }
        // Deleting overwrites the first byte, which in a long-name piece is its sequence number.
        // Such entries are dealt with first so that they don't enter the count of live pieces.
        if (e[0] == DE_ENTRY_DELETED) {
            ++deleted;
            EXPECT_EQ(infos[i].state, de_lfn_state::deleted);
            continue;
        }
        if (infos[i].kind == DE_ENTRY_LONG) {
            ++pieces;
            EXPECT_EQ(infos[i].state, de_lfn_state::ok) << "entry " << i;
            EXPECT_TRUE(infos[i].hasShortEntry);
            // Byte 13 is the checksum stored in the piece, and it must match the one expected from
            // the short entry.
            EXPECT_EQ(infos[i].expectedChecksum, e[13]);
        }
    }
    // 1 + 1 + 2 + 20 pieces: 13 characters fill one piece, 14 need two, 255 need twenty.
    EXPECT_EQ(pieces, 24);
    EXPECT_EQ(labels, 1);
    EXPECT_GE(deleted, 2) << "the deleted file's piece and its short entry";
}

TEST_F(MtoolsDirectory, ChainsCutBySectorEdgesAreOpenNeverBad) {
    // A sector holds 16 entries, while the 255-character name takes 20 pieces and a short entry,
    // so at least one chain is certain to be cut by an edge.
    for (size_t at = 0; at + 512 <= root.size(); at += 512) {
        const auto infos = de_analyse_directory(root.data() + at, 512);
        ASSERT_EQ(infos.size(), 16u);
        for (size_t i = 0; i < infos.size(); ++i) {
            EXPECT_NE(infos[i].state, de_lfn_state::bad_checksum) << "sector " << at / 512 << " entry " << i;
            EXPECT_NE(infos[i].state, de_lfn_state::bad_sequence) << "sector " << at / 512 << " entry " << i;
            EXPECT_NE(infos[i].state, de_lfn_state::too_long);
        }
    }
}

// A directory of its own: a chain of `pieces` pieces of `name` above its short entry.
std::vector<uint8_t> chain(const std::u16string& name, int pieces) {
    // Lays the directory out as on disk, highest piece first and the short entry last. With 3
    // pieces, bytes 0, 32 and 64 begin pieces 3, 2 and 1, and byte 96 begins the short entry.
    std::vector<uint8_t> bytes(32 * (pieces + 1), 0);
    uint8_t* shortEntry = bytes.data() + 32 * pieces;
    std::memcpy(shortEntry, "LONGNA~1TXT", 11);
    shortEntry[11] = 0x20;
    // Taken only once the short name is in place, since every piece carries the checksum of those
    // 11 bytes.
    const uint8_t sum = de_short_name_checksum(shortEntry);
    for (int k = 1; k <= pieces; ++k) {
        uint8_t* e = bytes.data() + 32 * (pieces - k);
        // Pieces are numbered from 1, next to the short entry, and the topmost also carries the
        // flag: three pieces begin with 0x43, 0x02 and 0x01.
        e[0] = uint8_t(k | (k == pieces ? DE_LFN_LAST_PIECE : 0));
        e[11] = 0x0F;
        e[13] = sum;
        uint8_t units[26];
        const size_t from = size_t(k - 1) * 13;
        // Pieces beyond the end of the name are left empty; substr would throw for a start past
        // the end.
        const std::u16string piece = from < name.size() ? name.substr(from, 13) : u"";
        de_lfn_encode(piece, units);
        // The 13 units of a piece lie in three runs of 5, 6 and 2, at offsets 1, 14 and 28, around
        // the attribute, checksum and cluster fields.
        std::memcpy(e + 1, units, 10);
        std::memcpy(e + 14, units + 10, 12);
        std::memcpy(e + 28, units + 22, 4);
    }
    return bytes;
}

// One way of spoiling an intact chain and the states expected afterwards. pieceStates covers every
// entry above the last short one, so it has four states when the damage inserts an entry.
struct damage_case {
    const char* what;
    int pieces;
    std::function<void(std::vector<uint8_t>&)> damage;
    de_lfn_state shortState;
    std::vector<de_lfn_state> pieceStates; // from the top piece down
    int namePieces = 0;                     // pieces the assembled name has (0: all)
};

TEST(DamagedChains, MismatchesAreShownAsSuchAndTheNameIsNotTrusted) {
    // These 32 characters fill two pieces of 13 and put 6 in a third.
    const std::u16string name = u"a name of some thirty characters";
    using S = de_lfn_state;
    // One wrong checksum marks its own piece and the short entry, while the neighbours stay ok. A
    // changed short name marks all the pieces, since each holds the checksum of the old one.
    const damage_case cases[] = {
        {"intact", 3, [](auto&) {}, S::ok, {S::ok, S::ok, S::ok}},
        {"checksum of the middle piece", 3, [](auto& b) { b[32 + 13] ^= 1; }, S::bad_checksum, {S::ok, S::bad_checksum, S::ok}},
        {"short name changed after the chain was written", 3, [](auto& b) { b[96] = 'X'; }, S::bad_checksum,
         {S::bad_checksum, S::bad_checksum, S::bad_checksum}},
        {"pieces swapped", 3, [](auto& b) { std::swap_ranges(b.begin() + 32, b.begin() + 64, b.begin() + 64); },
         S::bad_sequence, {S::ok, S::bad_sequence, S::bad_sequence}},
        {"last-piece flag missing below a piece", 3,
         [](auto& b) {
             b[0] = 0x03;                                      // top piece loses its flag
             // Without an entry above it, an unflagged top piece would count as open, its
             // beginning perhaps lying in earlier bytes. A short entry there shows that nothing is
             // missing, so the chain is bad.
             std::vector<uint8_t> orphan(32, 0);                // and a short entry sits above it
             std::memcpy(orphan.data(), "OTHER   TXT", 11);
             b.insert(b.begin(), orphan.begin(), orphan.end());
         },
         S::bad_sequence, {S::none, S::bad_sequence, S::bad_sequence, S::bad_sequence}},
        {"a piece claims 63 pieces", 3, [](auto& b) { b[0] = 0x40 | 0x3F; }, S::bad_sequence,
         {S::bad_sequence, S::ok, S::ok}},
        // The flagged lowest piece is a whole one-piece name; the two above it are orphans.
        {"flag on a lower piece", 3, [](auto& b) { b[64] |= 0x40; }, S::ok, {S::bad_sequence, S::bad_sequence, S::ok}, 1},
        {"chain begins before these bytes", 2, [](auto& b) { b[0] &= ~0x40; }, S::open, {S::open, S::open}},
        {"a deleted piece cuts the chain", 3, [](auto& b) { b[32] = DE_ENTRY_DELETED; }, S::bad_sequence,
         {S::bad_sequence, S::deleted, S::bad_sequence}},
    };
    for (const damage_case& c : cases) {
        std::vector<uint8_t> bytes = chain(name, c.pieces);
        c.damage(bytes);
        const auto infos = de_analyse_directory(bytes.data(), bytes.size());
        // Stops before the loop below could index past the entries when their number is wrong.
        ASSERT_EQ(infos.size(), c.pieceStates.size() + 1) << c.what;
        for (size_t i = 0; i < c.pieceStates.size(); ++i)
            EXPECT_EQ(int(infos[i].state), int(c.pieceStates[i])) << c.what << ", entry " << i;
        EXPECT_EQ(int(infos.back().state), int(c.shortState)) << c.what;
        // With namePieces 1 the expected name is the first 13 characters, "a name of som". For 3
        // pieces substr asks for 39 and stops at the 32 there are.
        if (c.shortState == S::ok) EXPECT_EQ(infos.back().longName, name.substr(0, 13 * (c.namePieces ? c.namePieces : c.pieces))) << c.what;
        else EXPECT_TRUE(infos.back().longName.empty()) << c.what << ": a damaged chain gives no name";
    }
}

TEST(DamagedChains, ANameOver255CharactersIsRefusedWithoutOverflow) {
    // Twenty pieces hold 260 units: five more than any name may have.
    const std::u16string name(260, u'y');
    // Sequence numbers and checksums are all in order here, so the length alone causes the
    // refusal.
    const auto bytes = chain(name, 20);
    const auto infos = de_analyse_directory(bytes.data(), bytes.size());
    EXPECT_EQ(infos.back().state, de_lfn_state::too_long);
    EXPECT_TRUE(infos.back().longName.empty());
    // 255 exactly is a name.
    const auto ok = chain(std::u16string(255, u'y'), 20);
    // Nineteen pieces hold 247 units and the top one the other 8. The number of pieces is the same
    // as for 260, so the limit has to be judged by units.
    const auto okInfos = de_analyse_directory(ok.data(), ok.size());
    EXPECT_EQ(okInfos.back().state, de_lfn_state::ok);
    EXPECT_EQ(okInfos.back().longName.size(), 255u);
}

TEST(DamagedChains, RandomSectorsNeverReadPastTheirBytesOrGrowNamesPast255) {
    // The fixed seed gives the same sectors on every run, so a failure can be repeated.
    std::mt19937 random(60);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 1099, which takes in empty input and input that ends in the middle
        // of an entry.
        const size_t length = size_t(random() % 1100);
        std::vector<uint8_t> bytes(length);
        for (auto& b : bytes) b = uint8_t(random());
        // Make long-name attributes common so chains form.
        for (size_t at = 11; at < length; at += 32)
            if (random() % 2) bytes[at] = 0x0F;
        const auto infos = de_analyse_directory(bytes.data(), bytes.size());
        // An incomplete entry at the end is left out: 1099 bytes give 34 entries, and the last 11
        // bytes are ignored.
        ASSERT_EQ(infos.size(), length / 32);
        for (const auto& info : infos) ASSERT_LE(info.longName.size(), 255u);
    }
    // A null pointer gives an empty result even though the length says 512.
    EXPECT_TRUE(de_analyse_directory(nullptr, 512).empty());
}

} // namespace
