// NTFS file records, update sequences, runlists, attribute lists and the boot-sector checks, on
// records built in memory: every bound read from the disk is checked, and damage gives the
// engine's message, never a crash.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "files/byte_order.h"
#include "fsengine/ntfs/attribute_list.h"
#include "fsengine/ntfs/file_record.h"
#include "fsengine/ntfs/ntfs_processor.h"
#include "fsengine/ntfs/runlist.h"
#include "fsengine/ntfs/update_sequence.h"
#include "tests/disks/memory_disk.h"
#include "tests/fsengine/fs_test_helpers.h"

using namespace resizer;

namespace {

// A processor with 1 KiB records and 4 KiB clusters over 1000 clusters, without a disk: records come
// from memory.
struct volume_shape {
    NTFSProcessor p;
    // Eight sectors of 512 bytes give the default 4 KiB cluster. Tests that depend on the cluster
    // size, such as the compressed rows, pass another count. The block count of 1000 makes 999 the
    // highest cluster number.
    volume_shape(uint32_t sectors_per_cluster = 8) {
        p.record_sectors = 2;
        p.block_size = sectors_per_cluster;
        p.block_count = 1000;
        p.record_count = 100;
    }
};

// Appends an attribute of length bytes at the end marker and returns its offset.
uint32_t append(FileRecord& r, uint32_t type, uint32_t length, bool non_resident) {
    // The walk starts at the first attribute and stops on the end marker, so a new attribute lands
    // behind those already there. Callers append in ascending type order, since a record with
    // types out of order is refused on load.
    uint32_t end = r.Attributes();
    while (!r.AtEnd(end))
        end = r.NextAttr(end);
    // Resizing at the marker opens a gap of length bytes and moves the marker behind it. The
    // pointer is taken only after this. The length field at offset 4 is not written here, so it
    // has to come from ResizeAttr.
    r.ResizeAttr(end, length);
    uint8_t* p = r.At(end);
    put_le32(p, type);
    p[8] = non_resident ? 1 : 0;
    if (non_resident) {
        // The mapping pairs start right behind the 64-byte non-resident header, so a 72-byte
        // attribute has 8 bytes for its runlist.
        put_le16(p + 0x20, 64);
    } else {
        // The value follows the 24-byte resident header and fills the rest of the attribute:
        // length 72 gives a value of 48 bytes.
        put_le16(p + 0x14, 24);
        put_le32(p + 0x10, length - 24);
    }
    return end;
}

// A record in use with a resident $STANDARD_INFORMATION-like attribute and a non-resident $DATA
// whose runlist is one run of 5 clusters at 10, saved with its update sequence.
std::vector<uint8_t> sample_record(NTFSProcessor& p, uint32_t n = 7) {
    FileRecord r(p);
    r.InitNew(n);
    append(r, 0x10, 72, false);
    const uint32_t data = append(r, ATTR_DATA, 72, true);
    uint8_t* d = r.At(data);
    // This is the last cluster number, not a count: 5 clusters are numbered 0 to 4.
    put_le64(d + 0x18, 4);
    // Allocated, data and initialized size are all 20480 bytes. They stay so when the volume has
    // another cluster size, because they are written as multiples of 4096.
    put_le64(d + 0x28, 5 * 4096);
    put_le64(d + 0x30, 5 * 4096);
    put_le64(d + 0x38, 5 * 4096);
    // The low digit of 0x11 is the size of the length field and the high digit the size of the
    // cluster field: one byte each, giving 5 clusters at cluster 10. The zero byte ends the list.
    const uint8_t runs[] = {0x11, 0x05, 0x0A, 0x00};
    std::memcpy(d + 64, runs, sizeof runs);
    std::vector<uint8_t> image(r.Size());
    // Save puts the update sequence number at the end of both sectors, so a test that edits the
    // image afterwards works on the form a disk would hold.
    r.Save(image.data());
    return image;
}

// "" when the record loads, "magic" for a record without a usable signature, else the message.
std::string load_outcome(NTFSProcessor& p, const std::vector<uint8_t>& image) {
    FileRecord r(p);
    try {
        // Record number 7 matches the default number that sample_record writes.
        r.Load(7, image.data());
    } catch (const NoFileRecordMagic&) {
        return "magic";
    } catch (const Error& e) {
        return MessageText(e.Message());
    }
    return "";
}

// Offsets of the sample's attributes: the first at 48 (2-sector records), $DATA behind it at 120.
constexpr uint32_t FIRST = 48, DATA = 120;

} // namespace

TEST(NtfsRecords, NewRecordHasTheExpectedHeader) {
    volume_shape v;
    FileRecord r(v.p);
    r.InitNew(0);
    const uint8_t* b = r.Header();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "FILE");
    // The update sequence array starts at offset 42, behind the fixed header.
    EXPECT_EQ(get_le16(b + 4), 42);
    // One entry is the number itself and two hold the displaced sector ends of a 2-sector record.
    EXPECT_EQ(get_le16(b + 6), 3);
    EXPECT_EQ(get_le16(b + 0x10), 1) << "sequence 0 becomes 1";
    // The array ends at 42 + 3 * 2 = 48, which is already a multiple of 8, so the attributes begin
    // there.
    EXPECT_EQ(get_le16(b + 0x14), FIRST);
    // An empty record still counts the 8 bytes taken by its end marker.
    EXPECT_EQ(get_le32(b + 0x18), FIRST + 8);
    EXPECT_EQ(get_le32(b + 0x1C), 1024u);
    EXPECT_EQ(get_le32(b + FIRST), ATTR_END);
}

TEST(NtfsRecords, CorruptionTable) {
    struct row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> edit;
        const char* outcome;
        // Rows that leave this out are loaded on 4 KiB clusters.
        uint32_t sectors_per_cluster = 8;
    };
    // Clearing the flags marks the record as not in use. Damage to the update sequence of such a
    // record is reported as a missing signature, not as corruption, and its attributes are not
    // examined.
    auto free_record = [](std::vector<uint8_t>& b) { put_le16(b.data() + 0x16, 0); };
    // Each edit breaks one rule, often by the smallest step: a 49-byte value at offset 24 ends at
    // 73 in a 72-byte attribute, and mapping pairs at offset 72 leave no room even for a
    // terminator. Compression is accepted on 4 KiB clusters and refused on 8 KiB ones, while the
    // sparse flag is accepted on 64 KiB clusters.
    const std::vector<row> rows = {
        {"intact", [](auto&) {}, ""},
        {"signature", [](auto& b) { b[3] = 'X'; }, "magic"},
        {"bytes allocated", [](auto& b) { put_le32(b.data() + 0x1C, 2048); }, "File record corrupted"},
        {"update sequence count", [](auto& b) { put_le16(b.data() + 6, 2); }, "File record corrupted"},
        {"update sequence count of a free record",
         [&](auto& b) {
             // A 2-sector record needs 3 entries, so 4 does not match its size.
             put_le16(b.data() + 6, 4);
             free_record(b);
         },
         "magic"},
        {"update sequence array below 42", [](auto& b) { put_le16(b.data() + 4, 40); }, "File record corrupted"},
        {"sector end without the number", [](auto& b) { b[1022] ^= 1; }, "File record corrupted"},
        {"sector end of a free record",
         [&](auto& b) {
             // Offset 510 is the end of the first sector, which now differs from the number in the
             // array.
             b[510] ^= 1;
             free_record(b);
         },
         "magic"},
        {"free record with nonsense attributes",
         [&](auto& b) {
             put_le32(b.data() + FIRST + 4, 0xFFFF);
             free_record(b);
         },
         ""},
        {"zero update sequence number",
         [](auto& b) {
             // The array and both sector ends are zeroed together, so they still agree and the
             // zero number is the only thing left to object to.
             put_le16(b.data() + 42, 0);
             put_le16(b.data() + 510, 0);
             put_le16(b.data() + 1022, 0);
         },
         "File record corrupted"},
        {"bytes in use past the record", [](auto& b) { put_le32(b.data() + 0x18, 1100); }, "File record corrupted"},
        {"first attribute inside the header", [](auto& b) { put_le16(b.data() + 0x14, 40); }, "File record corrupted"},
        {"attribute length past the record", [](auto& b) { put_le32(b.data() + FIRST + 4, 4096); },
         "File record corrupted"},
        {"attribute length zero", [](auto& b) { put_le32(b.data() + FIRST + 4, 0); }, "File record corrupted"},
        {"attributes out of order", [](auto& b) { put_le32(b.data() + DATA, 0x08); }, "File record corrupted"},
        {"mapping pairs past the attribute", [](auto& b) { put_le16(b.data() + DATA + 0x20, 72); },
         "File record corrupted"},
        {"mapping pairs inside the header", [](auto& b) { put_le16(b.data() + DATA + 0x20, 40); },
         "File record corrupted"},
        {"name offset inside the header",
         [](auto& b) {
             // A name of 2 characters at offset 24 would lie within the 64-byte non-resident
             // header.
             b[DATA + 9] = 2;
             put_le16(b.data() + DATA + 0x0A, 24);
         },
         "File record corrupted"},
        {"name past the mapping pairs",
         [](auto& b) {
             // Eight characters take 16 bytes, so a name at 64 would run to 80, over the runlist
             // that begins at 64.
             b[DATA + 9] = 8;
             put_le16(b.data() + DATA + 0x0A, 64);
         },
         "File record corrupted"},
        {"resident value past the attribute", [](auto& b) { put_le32(b.data() + FIRST + 0x10, 49); },
         "File record corrupted"},
        {"resident value offset past the attribute", [](auto& b) { put_le16(b.data() + FIRST + 0x14, 80); },
         "File record corrupted"},
        {"initialized size past the allocation", [](auto& b) { put_le64(b.data() + DATA + 0x38, 6 * 4096); },
         "File record corrupted"},
        {"compressed on 8 KiB clusters", [](auto& b) { put_le16(b.data() + DATA + 0x0C, 1); },
         "File record corrupted", 16},
        {"compressed on 4 KiB clusters", [](auto& b) { put_le16(b.data() + DATA + 0x0C, 1); }, "", 8},
        {"sparse on 64 KiB clusters", [](auto& b) { put_le16(b.data() + DATA + 0x0C, 0x8000); }, "", 128},
        {"no end marker",
         [](auto& b) {
             // The end marker sits at 120 + 72 = 192. An 8-byte attribute in its place ends
             // exactly at the 200 bytes in use, so the walk runs out of record without meeting a
             // marker.
             put_le32(b.data() + DATA + 72, 0x90);
             put_le32(b.data() + DATA + 76, 8);
         },
         "File record corrupted"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        volume_shape v(r.sectors_per_cluster);
        // The image is built anew for each row, because the edit damages it in place.
        std::vector<uint8_t> image = sample_record(v.p);
        r.edit(image);
        EXPECT_EQ(load_outcome(v.p, image), r.outcome);
    }
}

TEST(NtfsRecords, SaveStampsEverySectorAndNeverUsesZero) {
    volume_shape v;
    std::vector<uint8_t> image = sample_record(v.p);
    // The first save of a new record uses number 1.
    EXPECT_EQ(get_le16(image.data() + 42), 1);
    // The array and both sector ends are changed together, as otherwise Load would refuse the
    // record before Save could be tested.
    put_le16(image.data() + 42, 0xFFFF);
    put_le16(image.data() + 510, 0xFFFF);
    put_le16(image.data() + 1022, 0xFFFF);
    FileRecord r(v.p);
    r.Load(7, image.data());
    r.Save(image.data());
    // The number after 0xFFFF wraps past 0 to 1, since a record with number 0 is refused on load.
    EXPECT_EQ(get_le16(image.data() + 42), 1);
    EXPECT_EQ(get_le16(image.data() + 510), 1);
    EXPECT_EQ(get_le16(image.data() + 1022), 1);
    EXPECT_EQ(load_outcome(v.p, image), "");
}

TEST(NtfsRecords, RemovingAnAttributeKeepsTheNextWhole) {
    volume_shape v;
    std::vector<uint8_t> image = sample_record(v.p);
    FileRecord r(v.p);
    r.Load(7, image.data());
    const uint32_t in_use = r.BytesInUse();
    // The bytes are copied out first, because removing the attribute in front moves $DATA down by
    // 72.
    std::vector<uint8_t> data(r.At(DATA), r.At(DATA) + 72);
    // A length of zero removes the attribute and closes the gap, so $DATA now starts where the
    // first attribute was.
    r.ResizeAttr(FIRST, 0);
    EXPECT_EQ(r.BytesInUse(), in_use - 72);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.At(FIRST)));
    EXPECT_TRUE(r.AtEnd(r.NextAttr(FIRST)));
    EXPECT_EQ(r.FindAttr(ATTR_DATA, 0), FIRST);
    // Growing past the record's room is refused and changes nothing.
    EXPECT_THROW(r.ResizeAttr(FIRST, 2000), FullCopyingRequired);
    // The count still being 72 lower shows that the refused growth left the record as it was.
    EXPECT_EQ(r.BytesInUse(), in_use - 72);
}

namespace {

// A non-resident attribute whose mapping pairs are bytes, for the reader.
std::vector<uint8_t> with_pairs(std::vector<uint8_t> bytes) {
    // The pairs are padded with zeros to a multiple of 8, so 5 bytes occupy 8 and the padding can
    // act as a terminator. Eight bytes leave no padding, and the list then ends only if it brings
    // its own zero.
    std::vector<uint8_t> a(64 + (bytes.size() + 7) / 8 * 8, 0);
    put_le32(a.data(), ATTR_DATA);
    put_le32(a.data() + 4, uint32_t(a.size()));
    a[8] = 1;
    put_le16(a.data() + 0x20, 64);
    std::copy(bytes.begin(), bytes.end(), a.begin() + 64);
    // Bytes past the given ones stay as given: a test that wants no terminator fills the rest.
    return a;
}

// A run of clusters as the reader returns it and the writer takes it. A sparse run has SPARSE_LCN
// instead of a cluster number.
struct run {
    int64_t lcn;
    uint32_t length;
    bool operator==(const run&) const = default;
};

std::string read_runs(const std::vector<uint8_t>& attribute, std::vector<run>& out, uint32_t clusters = 1000) {
    // Runs read before an error stay in out, so a test can check both the message and how far the
    // reader got.
    return failure([&] {
        RunlistReader reader;
        reader.Start(attribute.data(), clusters);
        run r;
        while (reader.Next(r.lcn, r.length))
            out.push_back(r);
    });
}

} // namespace

TEST(NtfsRunlists, ReaderTable) {
    struct row {
        const char* name;
        std::vector<uint8_t> pairs;
        std::vector<run> runs;
        const char* message;
    };
    // Cluster fields are signed differences from the previous run: 0xFE after cluster 10 is -2 and
    // gives 8, and 0xF0 after 5 gives -11, before the volume. 0x03E8 is 1000, one past the last
    // cluster, and 16 clusters from 0x03E0 end at 1008. Lengths are signed too, so 128 needs a
    // second byte. In the row beyond 32 bits the length is 2^32 + 2, which would pass as 2 if it
    // were cut to 32 bits.
    const std::vector<row> rows = {
        {"empty", {0x00}, {}, ""},
        {"two runs, the second back by 2", {0x11, 0x05, 0x0A, 0x11, 0x03, 0xFE, 0x00}, {{10, 5}, {8, 3}}, ""},
        {"sparse", {0x01, 0x04, 0x11, 0x02, 0x07, 0x00}, {{SPARSE_LCN, 4}, {7, 2}}, ""},
        {"two-byte length 128", {0x12, 0x80, 0x00, 0x01, 0x00}, {{1, 128}}, ""},
        {"five-byte fields", {0x15, 0x02, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00}, {{20, 2}}, ""},
        {"zero length", {0x11, 0x00, 0x05, 0x00}, {}, "Runlist corrupted"},
        {"negative length", {0x11, 0x80, 0x05, 0x00}, {}, "Runlist corrupted"},
        {"starts past the volume", {0x21, 0x01, 0xE8, 0x03, 0x00}, {}, "Runlist corrupted"},
        {"ends past the volume", {0x21, 0x10, 0xE0, 0x03, 0x00}, {}, "Runlist corrupted"},
        {"before cluster 0", {0x11, 0x01, 0x05, 0x11, 0x01, 0xF0, 0x00}, {{5, 1}}, "Runlist corrupted"},
        {"six-byte field", {0x61, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00}, {}, "Runlist corrupted"},
        {"five-byte field beyond 32 bits", {0x15, 0x02, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00}, {}, "Runlist corrupted"},
        {"fields past the attribute", {0x11, 0x01, 0x05, 0x11, 0x01, 0x05, 0x44}, {{5, 1}, {10, 1}},
         "Runlist corrupted"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<run> out;
        std::vector<uint8_t> attribute = with_pairs(r.pairs);
        // The header 0x44 asks for 8 bytes of fields with a single byte left in the attribute.
        // Filling that byte with 0x44 keeps a zero from standing there as a terminator.
        if (std::string(r.name) == "fields past the attribute")
            std::fill(attribute.begin() + 64 + r.pairs.size(), attribute.end(), 0x44);
        EXPECT_EQ(read_runs(attribute, out), r.message);
        EXPECT_EQ(out, r.runs);
    }
}

TEST(NtfsRunlists, WriterEncodesWithFewestBytesAndMerges) {
    // The writer holds back the latest run so that a following one can be merged into it. Close
    // writes that last run and the terminator, so Bytes and Size are read only after it.
    auto encode = [](std::vector<run> runs, uint32_t capacity = 64) {
        RunlistWriter w;
        w.Init(capacity);
        for (const run& r : runs)
            w.AddRun(r.lcn, r.length);
        w.Close();
        return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.Size());
    };
    // Cluster 15 is where the first run ends (10 + 5), so both become one run of 8.
    EXPECT_EQ(encode({{10, 5}, {15, 3}}), (std::vector<uint8_t>{0x11, 0x08, 0x0A, 0x00}));
    EXPECT_EQ(encode({{10, 5}, {8, 3}}), (std::vector<uint8_t>{0x11, 0x05, 0x0A, 0x11, 0x03, 0xFE, 0x00}));
    // A single byte 0x80 would read back as -128, hence the zero byte behind it.
    EXPECT_EQ(encode({{1, 128}}), (std::vector<uint8_t>{0x12, 0x80, 0x00, 0x01, 0x00}));
    // Cluster 200 needs two bytes for the same reason, and 71 - 200 = -129 is below what one
    // signed byte can hold.
    EXPECT_EQ(encode({{200, 1}, {71, 1}}), (std::vector<uint8_t>{0x21, 0x01, 0xC8, 0x00, 0x21, 0x01, 0x7F, 0xFF, 0x00}))
        << "a delta of -129 takes two bytes";
    // A sparse run has no cluster field, so the high digit of its header is 0.
    EXPECT_EQ(encode({{SPARSE_LCN, 2}, {SPARSE_LCN, 3}, {4, 1}}), (std::vector<uint8_t>{0x01, 0x05, 0x11, 0x01, 0x04, 0x00}));
    // A sparse run does not move the base for the next difference: 5 is stored as 1, counted from
    // 4. The runs at 4 and 5 are adjacent on disk but stay separate because of the hole between
    // them.
    EXPECT_EQ(encode({{4, 1}, {SPARSE_LCN, 1}, {5, 1}}),
              (std::vector<uint8_t>{0x11, 0x01, 0x04, 0x01, 0x01, 0x11, 0x01, 0x01, 0x00}))
        << "a sparse run merges only with sparse runs";
    // The header takes 1 byte, the length 5 because 0x80000000 needs a clear sign bit, the cluster
    // 4 and the terminator 1.
    EXPECT_EQ(encode({{0x7FFFFFFF, 0x80000000}}).size(), 1u + 5 + 4 + 1);

    RunlistWriter w;
    // The first run takes 3 bytes. The difference 290 needs two bytes, so the second run takes 4,
    // and with the terminator the list comes to 8 bytes against a capacity of 6.
    w.Init(6);
    w.AddRun(10, 5);
    // This does not throw yet, as the run is only held back until Close.
    w.AddRun(300, 5);
    // The second run and the terminator no longer fit behind the first.
    EXPECT_THROW(w.Close(), FullCopyingRequired);
    EXPECT_EQ(failure([&] { w.AddRun(400, 0); }), "Internal error: attempt to add empty run in ntfs/fs_ntfs3");
    RunlistWriter closed;
    closed.Init(8);
    closed.Close();
    EXPECT_EQ(failure([&] { closed.Close(); }), "Internal error: runlist closed twice in ntfs/fs_ntfs3");
    EXPECT_EQ(failure([&] { closed.AddRun(1, 1); }), "Internal error: runlist already closed in ntfs/fs_ntfs3");
}

TEST(NtfsRunlists, WrittenRunsReadBackMerged) {
    // The fixed seed gives the same runs each time, so a failing round can be repeated.
    std::mt19937 random(21);
    for (int round = 0; round < 200; ++round) {
        std::vector<run> runs, merged;
        int64_t next = 0;
        for (int i = 0, n = int(random() % 20) + 1; i < n; ++i) {
            // About a quarter of the runs are sparse. The others start below 60000 and are 1 to
            // 300 clusters long.
            run r{random() % 4 == 0 ? SPARSE_LCN : int64_t(random() % 60000), uint32_t(random() % 300 + 1)};
            // About a third of the draws make a run continue the previous one, which random
            // clusters would rarely do. A next of 0 means there is nothing to continue, as at the
            // start or after a sparse run.
            if (random() % 3 == 0 && next && r.lcn != SPARSE_LCN) r.lcn = next;
            next = r.lcn == SPARSE_LCN ? 0 : r.lcn + r.length;
            runs.push_back(r);
            // The expected merging is worked out here independently of the writer: sparse joins
            // sparse, and a placed run joins one that ends exactly where it starts.
            const bool continues = !merged.empty() &&
                                   ((merged.back().lcn == SPARSE_LCN && r.lcn == SPARSE_LCN) ||
                                    (merged.back().lcn != SPARSE_LCN && r.lcn == merged.back().lcn + merged.back().length));
            if (continues)
                merged.back().length += r.length;
            else
                merged.push_back(r);
        }
        RunlistWriter w;
        // A run takes at most 6 bytes here (header, 2 for the length, 3 for the difference), so 20
        // runs and a terminator stay well under 512.
        w.Init(512);
        for (const run& r : runs)
            w.AddRun(r.lcn, r.length);
        w.Close();
        std::vector<run> out;
        // The volume size of 70000 leaves room for the highest possible end: 20 runs of 300 in a
        // row from 59999 reach 65999.
        EXPECT_EQ(read_runs(with_pairs(std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.Size())), out, 70000), "");
        EXPECT_EQ(out, merged);
    }
}

TEST(NtfsRunlists, StoredRunlistLooksUpBothWays) {
    StoredRunlist s;
    // An empty list answers like a hole instead of failing.
    EXPECT_EQ(s.Lookup(0), SPARSE_LCN);
    // The arguments are the first cluster within the file, the cluster on the volume and the
    // length. Each call continues at the file cluster where the previous one ended.
    s.Add(0, 100, 10);
    s.Add(10, 50, 5);
    s.Add(15, SPARSE_LCN, 5);
    // File cluster 12 is the third of the run that starts at 10, so it lies at 50 + 2.
    EXPECT_EQ(s.Lookup(12), 52);
    EXPECT_EQ(s.Lookup(9), 109);
    EXPECT_EQ(s.Lookup(15), SPARSE_LCN);
    // Cluster 20 is just past the last run and gives the same answer as the hole before it.
    EXPECT_EQ(s.Lookup(20), SPARSE_LCN);
    EXPECT_EQ(failure([&] { s.ReverseLookup(1); }), "Internal error: runlist is not sorting yet in ntfs/fs_ntfs3");
    // The list ends at 20, so a run starting at 19 would overlap it.
    EXPECT_EQ(failure([&] { s.Add(19, 1, 1); }), "Internal error: invalid call of StoredRunlist::Add in ntfs/fs_ntfs3");
    // Looking up by volume cluster works only after this step. It also closes the list to further
    // runs.
    s.BuildLcnIndex();
    EXPECT_EQ(s.ReverseLookup(52), 12);
    // Volume clusters 50 to 54 and 100 to 109 are in use. The probes at 60, 49 and 110 fall
    // between the runs, before the first and just past the last.
    EXPECT_EQ(s.ReverseLookup(60), SPARSE_LCN);
    EXPECT_EQ(s.ReverseLookup(49), SPARSE_LCN);
    EXPECT_EQ(s.ReverseLookup(100), 0);
    EXPECT_EQ(s.ReverseLookup(110), SPARSE_LCN);
    EXPECT_EQ(failure([&] { s.BuildLcnIndex(); }), "Internal error: runlist is already sorting in ntfs/fs_ntfs3");
    // File cluster 20 would be the right place to continue, so it is the finished index that makes
    // this fail.
    EXPECT_EQ(failure([&] { s.Add(20, 1, 1); }), "Internal error: invalid call of StoredRunlist::Add in ntfs/fs_ntfs3");
}

TEST(NtfsRecords, UpdateSequenceOfIndexBlocks) {
    // The uniform fill makes it easy to see whether the displaced sector ends come back.
    std::vector<uint8_t> block(4096, 0x33);
    std::memcpy(block.data(), "INDX", 4);
    put_le16(block.data() + 4, 0x28);
    // Eight sector ends and the number itself make 9 entries.
    put_le16(block.data() + 6, 9);
    put_le16(block.data() + 0x28, 7);
    // The number goes from 7 to 8 before it is stamped, which is why the sector ends are compared
    // with 8.
    ApplyUpdateSequence(block.data());
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(get_le16(block.data() + 512 * s + 510), 8);
    // The last argument is the lowest offset allowed for the array. The refused call comes first,
    // so the undo after it also needs the block to have been left unchanged.
    EXPECT_FALSE(UndoUpdateSequence(block.data(), 8, 42)) << "index blocks keep their array at 40";
    EXPECT_TRUE(UndoUpdateSequence(block.data(), 8, 40));
    EXPECT_EQ(block[4095], 0x33);
}

namespace {

// A base record with a resident attribute list naming its own $DATA; edit changes the list entry.
std::string view_outcome(const std::function<void(uint8_t* entry)>& edit) {
    volume_shape v;
    FileRecord r(v.p);
    r.InitNew(7);
    append(r, 0x10, 72, false);
    // The 24-byte header is followed by one entry of 32 bytes: 26 bytes without a name, rounded up
    // to a multiple of 8.
    const uint32_t list = append(r, ATTR_ATTRIBUTE_LIST, 24 + 32, false);
    uint8_t* entry = r.At(list) + 24;
    put_le32(entry, ATTR_DATA);
    put_le16(entry + 4, 32);
    entry[7] = 26;
    // A file reference has the sequence number in its top 16 bits and the record number below.
    // Both are 7 here and point back to this same record.
    put_le64(entry + 0x10, uint64_t(7) << 48 | 7);
    // The identifier has to equal the one stored in the $DATA attribute at offset 0x0E further
    // down.
    put_le16(entry + 0x18, 3);
    const uint32_t data = append(r, ATTR_DATA, 24, false);
    put_le32(r.At(data) + 0x10, 0);
    put_le16(r.At(data) + 0x0E, 3);
    // The entry's address is taken again, after the last append has resized the record. The edit
    // comes before Save, so the update sequence is valid and only the list entry is wrong.
    edit(r.At(list) + 24);
    std::vector<uint8_t> image(r.Size());
    r.Save(image.data());
    FileRecord base(v.p);
    return failure([&] {
        base.Load(7, image.data());
        AttributeListView view(base);
        // Offset 0 is the record header and cannot be an attribute, so it means nothing was found.
        // Throwing keeps that from passing as success.
        if (!view.Find(ATTR_DATA, 0).offset) throw Error(FS_MSG_NODE_CORRUPTED);
    });
}

} // namespace

TEST(NtfsRecords, AttributeListEntriesAreChecked) {
    EXPECT_EQ(view_outcome([](uint8_t*) {}), "");
    // An entry of 24 bytes ends before its own name offset of 26.
    EXPECT_EQ(view_outcome([](uint8_t* e) { put_le16(e + 4, 24); }), "Attribute list corrupted");
    // The list value is 32 bytes long, so an entry of 40 runs past it.
    EXPECT_EQ(view_outcome([](uint8_t* e) { put_le16(e + 4, 40); }), "Attribute list corrupted");
    // Two characters at offset 30 end at 34, beyond the 32-byte entry.
    EXPECT_EQ(view_outcome([](uint8_t* e) {
                  e[6] = 2;
                  e[7] = 30;
              }),
              "Attribute list corrupted")
        << "a name offset past the entry";
    // The record number is right but sequence 9 does not match the record's 7, so the reference is
    // stale.
    EXPECT_EQ(view_outcome([](uint8_t* e) { put_le64(e + 0x10, uint64_t(9) << 48 | 7); }), "Invalid file reference");
    EXPECT_EQ(view_outcome([](uint8_t* e) { put_le16(e + 0x18, 4); }), "Attribute list corrupted")
        << "no attribute with the entry's identifier";
}

namespace {

std::string open_boot_sector(uint64_t partition_sectors, const std::function<void(uint8_t*)>& edit,
                             uint32_t* record_sectors = nullptr) {
    // The disk is declared before the processor that is given its address, so it is destroyed
    // after it.
    memory_disk d(partition_sectors);
    uint8_t* b = d.sector(0);
    b[0] = 0xEB;
    std::memcpy(b + 3, "NTFS    ", 8);
    put_le16(b + 0x0B, 512);
    b[0x0D] = 8;
    // The volume is one sector shorter than its partition, because NTFS keeps the backup boot
    // sector in the last one.
    put_le64(b + 0x28, partition_sectors - 1);
    // The file table starts at cluster 4 and its mirror, in the next field, at cluster 100.
    put_le64(b + 0x30, 4);
    put_le64(b + 0x38, 100);
    // A negative value is a power of two in bytes: 0xF6 is -10, so a record has 2^10 = 1024 bytes.
    b[0x40] = 0xF6;
    b[0x44] = 1;
    b[0x1FE] = 0x55;
    b[0x1FF] = 0xAA;
    // The edit runs last, so it changes one field of an otherwise valid sector.
    edit(b);
    NTFSProcessor p;
    p.Setup(&d, 512, 0, partition_sectors, nullptr, nullptr, nullptr);
    const std::string message = failure([&] { p.Open(); });
    if (record_sectors) *record_sectors = p.record_sectors;
    return message;
}

} // namespace

TEST(NtfsRecords, BootSectorChecks) {
    uint32_t rs = 0;
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t*) {}, &rs), "");
    EXPECT_EQ(rs, 2u) << "0xF6 gives 1 KiB records";
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t* b) { b[0x40] = 0xF0; }, &rs), "");
    EXPECT_EQ(rs, 128u) << "0xF0 gives 64 KiB records";
    // 0xEF is -17 and would mean 128 KiB records, one step above the largest size accepted.
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t* b) { b[0x40] = 0xEF; }), "Invalid format");
    // Three sectors per cluster is not a power of two.
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t* b) { b[0x0D] = 3; }), "Invalid format");
    // The mirror would start on the same cluster as the file table.
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t* b) { put_le64(b + 0x38, 4); }), "Invalid format");
    // The 7999 sectors hold 999 whole clusters, so cluster 1000 is outside the volume.
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t* b) { put_le64(b + 0x30, 1000); }), "Invalid format");
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t* b) { b[0x1FF] = 0; }), "Invalid format");
    // 2^32 sectors is a format error, although it is also larger than the partition.
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t* b) { put_le64(b + 0x28, uint64_t(1) << 32); }), "Invalid format");
    // This count is plausible in itself but exceeds the 8000 sectors of the partition, so the
    // message is about the size and not the format.
    EXPECT_EQ(open_boot_sector(8000, [](uint8_t* b) { put_le64(b + 0x28, 8008); }), "Invalid partition size");
}
