// The zip reader against archives made by python's zipfile and Info-ZIP's zip, and against
// archives damaged on purpose.
#include "files/zip_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/byte_order.h"
#include "tests/files/memory_file.h"
#include "tests/support/test_support.h"

namespace {

// The archives of zip_fixtures.py, made once for the whole program.
const temp_dir& fixtures() {
    // Both statics are set up on the first call, dir first, because made's initialiser runs the
    // script that writes into it; its value means nothing. ADD_FAILURE is non-fatal and lands in
    // whichever test calls first, so look there when the script fails.
    static temp_dir dir;
    static bool made = [] {
        int rc =
            run_command("python3 " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/files/zip_fixtures.py") +
                        " " + shell_quote(dir.path()));
        if (rc != 0) ADD_FAILURE() << "zip_fixtures.py failed with " << rc;
        return true;
    }();
    (void)made;
    return dir;
}

std::string fixture(const std::string& name) {
    return read_file(fixtures() / name);
}

std::string payload(const std::string& member) {
    return read_file(fixtures() / ("payload/" + member));
}

// The listing test compares the entry count of py_deflated.zip with this list's length, so the
// list and the fixtures must change together.
const std::vector<std::string> MEMBERS = {"small.txt", "big.bin", "empty.txt", "Dir/Mixed.Case.txt"};

// An archive over a memory file; the zip_file goes first, as the file must outlive it.
struct archive {
    // Must stay declared before zip: members are built in this order, and zip's initialiser
    // already calls file.get().
    std::unique_ptr<memory_file> file;
    std::unique_ptr<zip_file> zip;

    explicit archive(std::string bytes)
        : file(std::make_unique<memory_file>(std::move(bytes))), zip(std::make_unique<zip_file>(file.get())) {
    }
};

// Widens char by char, so it is right for ASCII only: UTF-8 is not decoded, and where char is
// signed a byte of 0x80 would become 0xFF80.
std::u16string wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out.push_back(char(*text));
    return out;
}

// Reads until read gives 0 bytes, chunk bytes at a time.
std::string read_all(si_file* file, uint32_t chunk) {
    std::string out;
    std::vector<char> buffer(chunk);
    for (;;) {
        // Zeroed on each turn, so a read that fails without setting it also ends the loop. An end
        // and a failure look alike here; the caller tells them apart by file->error.
        uint32_t done = 0;
        file->read(buffer.data(), chunk, done);
        if (done == 0) break;
        EXPECT_LE(done, chunk);
        out.append(buffer.data(), done);
    }
    return out;
}

// Opens the member and reads it whole; the member's final error comes back in error.
std::string read_member(zip_file& zip, const std::string& name, int32_t& error, uint32_t chunk = 4096) {
    // The temporary from wide lives until the end of this statement, long enough for the call to
    // use its pointer.
    std::unique_ptr<si_file> file(zip.open_file(wide(name).c_str()));
    if (!file) {
        error = -1;
        return {};
    }
    std::string data = read_all(file.get(), chunk);
    // Taken after the last read, as damage may come to light only there, for example in the CRC.
    error = file->error;
    return data;
}

// base is the position in the file from which the archive's stored offsets count. A failed ASSERT
// leaves only this helper, so the caller goes on with its next archive.
void expect_reads_every_member(const std::string& archive_name, int64_t base) {
    SCOPED_TRACE(archive_name);
    archive a(fixture(archive_name));
    ASSERT_EQ(a.zip->error, FO_OK);
    EXPECT_EQ(a.zip->base_offset(), base);
    for (const std::string& name : MEMBERS) {
        for (uint32_t chunk : {1u, 1000u, 65536u, 1u << 20}) {
            if (chunk == 1 && name == "big.bin") continue;
            SCOPED_TRACE(name + " in chunks of " + std::to_string(chunk));
            int32_t error = 0;
            std::string data = read_member(*a.zip, name, error, chunk);
            EXPECT_EQ(error, FO_OK);
            // EXPECT_TRUE on a comparison, since EXPECT_EQ would print the contents themselves on
            // failure.
            EXPECT_TRUE(data == payload(name)) << "content differs, " << data.size() << " bytes read";
        }
    }
}

// Where the records of an archive lie, found the way any reader finds them.
struct layout {
    uint64_t end;       // end record
    uint64_t directory; // first central entry
    uint64_t local;     // first local header
};

// bytes must be a sound archive of at least 22 bytes: if no end record turns up, l.end stays 0 and
// the fields below are read from the wrong place.
layout find_layout(const std::string& bytes) {
    layout l{};
    // Starts at size - 22, the last place where an end record without a comment fits, and goes
    // down to 0. For 22 bytes, at starts as 1 and the condition lowers it to 0 before the only
    // comparison.
    for (size_t at = bytes.size() - 22 + 1; at-- > 0;) {
        if (get_le32(bytes.data() + at) == 0x06054b50) {
            l.end = at;
            break;
        }
    }
    // The end record gives the directory's size at +12, and the directory ends where the end
    // record starts, so no stored offset is needed. With the end record at 500 and a size of 120
    // the directory starts at 380.
    l.directory = l.end - get_le32(bytes.data() + l.end + 12);
    // Taken as it stands, without a base, so this holds only for archives whose offsets count from
    // the first byte.
    l.local = get_le32(bytes.data() + l.directory + 42);
    return l;
}

// Overwrites in place and keeps the length, so positions from find_layout stay valid afterwards.
// The two bytes from at on must lie inside bytes.
void put16(std::string& bytes, uint64_t at, uint16_t value) {
    put_le16(bytes.data() + at, value);
}
void put32(std::string& bytes, uint64_t at, uint32_t value) {
    put_le32(bytes.data() + at, value);
}

} // namespace

TEST(ZipReader, ReadsArchivesMadeByPythonZipfile) {
    expect_reads_every_member("py_deflated.zip", 0);
    expect_reads_every_member("py_stored.zip", 0);
}

TEST(ZipReader, ReadsArchivesMadeByInfoZip) {
    SKIP_UNLESS_TOOL("zip");
    expect_reads_every_member("iz_deflated.zip", 0);
    expect_reads_every_member("iz_stored.zip", 0);
    // Data descriptors: forced, and from writing to a pipe.
    expect_reads_every_member("iz_descriptors.zip", 0);
    expect_reads_every_member("iz_streamed.zip", 0);

    // Data that zip reads from a pipe has no file name and is stored as "-", so this archive can't
    // go through the MEMBERS loop.
    archive piped(fixture("iz_piped.zip"));
    int32_t error = 0;
    EXPECT_TRUE(read_member(*piped.zip, "-", error) == payload("big.bin"));
    EXPECT_EQ(error, FO_OK);
}

TEST(ZipReader, ReadsAnArchiveAppendedToOtherDataWithOrWithoutAdjustedOffsets) {
    SKIP_UNLESS_TOOL("zip");
    // The archive follows front.bin, so the base that the reader has to work out is front.bin's
    // size.
    uint64_t front = fixture("front.bin").size();
    // cat: offsets still count from the archive's own start.
    expect_reads_every_member("iz_appended.bin", int64_t(front));
    // zip -A: offsets count from the start of the file.
    expect_reads_every_member("iz_adjusted.bin", 0);
}

TEST(ZipReader, ListsMembersInDirectoryOrderWithTheirSizes) {
    archive a(fixture("py_deflated.zip"));
    // One line a member: name, size, compressed size. The loop below builds the same text, so one
    // comparison covers order, names and both sizes.
    std::string expected = python_output(R"(
import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    print(i.filename, i.file_size, i.compress_size)
)",
                                         shell_quote(fixtures() / "py_deflated.zip"));
    std::unique_ptr<i_dir::iterator> it(a.zip->iterate());
    ASSERT_TRUE(it);
    EXPECT_EQ(a.zip->entry_count(), MEMBERS.size());
    std::string listed;
    // The iterator stands on the first entry as soon as it is made, so next comes last in the
    // loop. FO_SHORT is how it reports the end.
    while (it->error == FO_OK) {
        EXPECT_EQ(it->kind(), KIND_FILE);
        EXPECT_EQ(it->identifier(), nullptr);
        listed += narrow(it->name()) + " " + std::to_string(it->size()) + " " +
                  std::to_string(it->allocated_size()) + "\n";
        it->next();
    }
    EXPECT_EQ(it->error, FO_SHORT);
    it->next();
    EXPECT_EQ(it->error, FO_SHORT);
    EXPECT_EQ(listed, expected);
}

TEST(ZipReader, FindsNamesWithoutRegardToCaseAndSlashKind) {
    archive a(fixture("py_deflated.zip"));
    for (const char16_t* name : {u"SMALL.TXT", u"dir\\mixed.case.txt", u"Dir/Mixed.Case.txt"}) {
        std::unique_ptr<i_dir::iterator> it(a.zip->find(name));
        ASSERT_TRUE(it) << narrow(name);
        EXPECT_EQ(a.zip->error, FO_OK);
    }
    EXPECT_EQ(a.zip->find(u"small.tx"), nullptr);
    EXPECT_EQ(a.zip->error, FO_SHORT);
    // Dir occurs only as the front of a member's path. No entry has that name, so it is not found.
    EXPECT_EQ(a.zip->open_file(u"Dir"), nullptr);
    EXPECT_EQ(a.zip->error, FO_SHORT);

    // The error is the outcome of the last operation, not sticky.
    std::unique_ptr<si_file> file(a.zip->open_file(u"small.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(a.zip->error, FO_OK);
    EXPECT_EQ(file->size(), payload("small.txt").size());
}

TEST(ZipReader, RefusesDirectoriesIdentifiersAndForeignOrSpentIterators) {
    archive a(fixture("py_deflated.zip"));
    archive other(fixture("py_stored.zip"));
    const char16_t* path = u"Dir/Mixed.Case.txt";
    std::unique_ptr<i_dir::iterator> it(a.zip->iterate());

    struct refusal {
        const char* what;
        std::function<void*()> call;
        int32_t error;
    };
    // it still stands on its first entry here, so the other archive refuses it for whose it is and
    // not for being spent.
    const std::vector<refusal> cases = {
        {"open_dir by name", [&] { return (void*)a.zip->open_dir(u"Dir"); }, FO_UNSUPPORTED},
        {"open_dir by iterator", [&] { return (void*)a.zip->open_dir(it.get()); }, FO_UNSUPPORTED},
        {"open_parent", [&] { return (void*)a.zip->open_parent(path); }, FO_UNSUPPORTED},
        {"find by identifier", [&] { return (void*)a.zip->find((const i_dir::identifier*)nullptr); },
         FO_UNSUPPORTED},
        {"self", [&] { return (void*)a.zip->self(); }, FO_UNSUPPORTED},
        {"another archive's iterator", [&] { return (void*)other.zip->open_file(it.get()); }, FO_NOT_FOUND},
    };
    for (const refusal& c : cases) {
        a.zip->error = other.zip->error = FO_OK;
        EXPECT_EQ(c.call(), nullptr) << c.what;
        // Only one of the two archives is called and the other stays at FO_OK, which is zero, so
        // the OR gives the called one's code without the table naming it.
        EXPECT_EQ(a.zip->error | other.zip->error, c.error) << c.what;
    }
    // Run to the end, the iterator names no member any more, and even its own archive must refuse
    // it.
    while (it->error == FO_OK)
        it->next();
    EXPECT_EQ(a.zip->open_file(it.get()), nullptr);
    EXPECT_EQ(a.zip->error, FO_NOT_FOUND);

    EXPECT_EQ(a.zip->relation(a.zip.get()), 0);
    EXPECT_EQ(a.zip->relation(other.zip.get()), 2);
}

TEST(ZipReader, FindsTheEndRecordWhereverTheCommentPutsIt) {
    // The end record starts 22 + length bytes before the end of the file: 1002 puts it at 1024,
    // and the lengths around it shift it by single bytes. 65535 is the largest length the 16-bit
    // comment field can state.
    for (int length : {0, 1000, 1001, 1002, 1003, 1004, 1005, 2023, 2024, 2025, 65535}) {
        std::string name = "py_comment_" + std::to_string(length) + ".zip";
        SCOPED_TRACE(name);
        archive a(fixture(name));
        ASSERT_EQ(a.zip->error, FO_OK);
        int32_t error = 0;
        EXPECT_EQ(read_member(*a.zip, "small.txt", error), payload("small.txt"));
        EXPECT_EQ(error, FO_OK);
    }
}

TEST(ZipReader, TheEndRecordNearestTheEndWins) {
    // The comment of this archive is a whole second archive, which is what gets read.
    std::string outer = fixture("py_nested.zip");
    std::string inner = fixture("py_small_stored.zip");
    archive a(outer);
    ASSERT_EQ(a.zip->error, FO_OK);
    // The inner archive's bytes are the tail of the outer one's, and its offsets count from its
    // own start, so that start is the base: for sizes 900 and 300 it would be 600.
    EXPECT_EQ(a.zip->base_offset(), int64_t(outer.size() - inner.size()));
    int32_t error = 0;
    EXPECT_EQ(read_member(*a.zip, "Dir/Mixed.Case.txt", error), payload("Dir/Mixed.Case.txt"));
    EXPECT_EQ(error, FO_OK);
    // The inner archive has no big.bin, so finding one would mean that the outer directory had
    // been used.
    EXPECT_EQ(a.zip->open_file(u"big.bin"), nullptr);
}

TEST(ZipReader, WhatIsNoArchiveFindsNothing) {
    // A complete end record, with all counts and sizes zero and no comment. An archive without
    // entries is refused like the rest.
    std::string end_alone(22, '\0');
    put32(end_alone, 0, 0x06054b50);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"21 bytes", std::string(21, 'x')},
        {"23 bytes", std::string(23, 'x')},
        {"plain text", std::string(5000, 'a')},
        {"an end record of no entries", end_alone},
        {"the front of an executable", fixture("front.bin")},
    };
    for (const auto& [what, bytes] : cases) {
        archive a(bytes);
        EXPECT_EQ(a.zip->error, FO_FORMAT) << what;
        EXPECT_FALSE(a.zip->has_directory()) << what;
        EXPECT_EQ(a.zip->iterate(), nullptr) << what;
        EXPECT_EQ(a.zip->error, FO_FORMAT) << what;
        EXPECT_EQ(a.zip->open_file(u"small.txt"), nullptr) << what;
    }
}

TEST(ZipReader, AnUnsupportedMethodFailsTheMemberWithUnsupported) {
    archive a(fixture("py_bzip2.zip"));
    ASSERT_EQ(a.zip->error, FO_OK);
    std::unique_ptr<si_file> file(a.zip->open_file(u"small.txt"));
    // Opening succeeds as far as the archive goes: there is a file and zip->error is FO_OK. The
    // refusal is in the member's own error, so a caller has to look at both.
    ASSERT_TRUE(file);
    EXPECT_EQ(a.zip->error, FO_OK);
    EXPECT_EQ(file->error, FO_UNSUPPORTED);
    char buffer[16];
    uint32_t done = 99;
    file->read(buffer, sizeof buffer, done);
    EXPECT_EQ(done, 0u);
}

// Each case damages py_small_stored.zip (small.txt, then Dir/Mixed.Case.txt, both stored) in
// one place; the archive or the member must refuse it with FO_FORMAT, never read past its data.
TEST(ZipReader, DamagedRecordsGiveFormatErrors) {
    const std::string good = fixture("py_small_stored.zip");
    const layout l = find_layout(good);
    const uint32_t small_size = uint32_t(payload("small.txt").size());
    struct damage {
        const char* what;
        std::function<void(std::string&)> apply;
        // The directory is read when the archive is constructed, so damage there refuses the whole
        // archive. Damage in a local header shows when the member is opened and costs that member
        // alone.
        bool archive_refuses; // else the member small.txt does
    };
    // The offsets are those of the fixed zip records. The archive holds two entries: the first
    // case says 3 in both counts, so only the directory itself betrays it, while the second
    // changes one count, so that the two contradict each other.
    const std::vector<damage> cases = {
        {"more entries than the directory holds",
         [&](std::string& b) { put16(b, l.end + 8, 3), put16(b, l.end + 10, 3); }, true},
        {"entry counts disagree", [&](std::string& b) { put16(b, l.end + 10, 3); }, true},
        {"another disk", [&](std::string& b) { put16(b, l.end + 4, 1); }, true},
        {"directory larger than what precedes the end",
         [&](std::string& b) { put32(b, l.end + 12, uint32_t(l.end + 1)); }, true},
        {"directory offset past the end", [&](std::string& b) { put32(b, l.end + 16, 0xFFFFFF00); }, true},
        {"name length past the directory", [&](std::string& b) { put16(b, l.directory + 28, 0xFFFF); }, true},
        {"comment length past the directory", [&](std::string& b) { put16(b, l.directory + 32, 0x8000); },
         true},
        {"central signature", [&](std::string& b) { b[l.directory] = 'X'; }, true},
        {"local header offset into the directory",
         [&](std::string& b) { put32(b, l.directory + 42, uint32_t(l.directory)); }, true},
        {"local header offset far away", [&](std::string& b) { put32(b, l.directory + 42, 0xFFFFFFF0); },
         true},
        {"compressed size past the directory",
         [&](std::string& b) { put32(b, l.directory + 20, 0x7FFFFFFF); }, true},
        {"local signature", [&](std::string& b) { b[l.local] = 'X'; }, false},
        {"local method", [&](std::string& b) { put16(b, l.local + 8, 8); }, false},
        {"local CRC", [&](std::string& b) { b[l.local + 14] ^= 1; }, false},
        {"local name length pushes the data into the directory",
         [&](std::string& b) { put16(b, l.local + 26, 0xFFFF); }, false},
        {"stored sizes that differ",
         [&](std::string& b) {
             // Both headers get the same lowered size, so they still agree with each other. What
             // is left to notice is that a stored member's compressed and plain sizes differ.
             put32(b, l.directory + 20, small_size - 1), put32(b, l.local + 18, small_size - 1);
         },
         false},
    };
    for (const damage& c : cases) {
        std::string bytes = good;
        c.apply(bytes);
        archive a(bytes);
        if (c.archive_refuses) {
            EXPECT_EQ(a.zip->error, FO_FORMAT) << c.what;
            EXPECT_EQ(a.zip->open_file(u"small.txt"), nullptr) << c.what;
            continue;
        }
        ASSERT_EQ(a.zip->error, FO_OK) << c.what;
        std::unique_ptr<si_file> file(a.zip->open_file(u"small.txt"));
        ASSERT_TRUE(file) << c.what;
        EXPECT_EQ(file->error, FO_FORMAT) << c.what;
        // The other member is untouched and still reads.
        int32_t error = 0;
        EXPECT_EQ(read_member(*a.zip, "Dir/Mixed.Case.txt", error), payload("Dir/Mixed.Case.txt")) << c.what;
        EXPECT_EQ(error, FO_OK) << c.what;
    }
}

TEST(ZipReader, TheCrcIsCheckedAsSoonAsTheLastByteIsRead) {
    const std::string good = fixture("py_small_stored.zip");
    const layout l = find_layout(good);
    const std::string expected = payload("small.txt");
    // A local header has 30 fixed bytes, then the name and the extra field, then the data. With
    // the 9-byte name small.txt and no extra field the data is at l.local + 39. The lengths come
    // from the local header, as the central entry's extra field may be longer or shorter.
    uint64_t data =
        l.local + 30 + get_le16(good.data() + l.local + 26) + get_le16(good.data() + l.local + 28);

    std::string changed = good;
    // Flips one bit of a stored byte. Sizes and headers still agree, so nothing but the CRC can
    // show it.
    changed[data + 3] ^= 0x20;
    // A const name for changed: the braced list below needs both pointers to be of one type, const
    // std::string*.
    const std::string& damaged = changed;
    for (const std::string* bytes : {&good, &damaged}) {
        archive a(*bytes);
        std::unique_ptr<si_file> file(a.zip->open_file(u"small.txt"));
        ASSERT_TRUE(file);
        std::string buffer(expected.size() + 10, '\0');
        uint32_t done = 0;
        // Asks for exactly the stated size, so the check can't wait for a later read that returns
        // 0.
        file->read(buffer.data(), uint32_t(expected.size()), done);
        EXPECT_EQ(done, expected.size());
        // A reader that stops at the size learns of the mismatch all the same.
        EXPECT_EQ(file->error, bytes == &good ? FO_OK : FO_FORMAT);
        file->read(buffer.data(), 10, done);
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(file->error, bytes == &good ? FO_OK : FO_FORMAT);
    }
}

TEST(ZipReader, DamagedDeflatedDataIsAFormatError) {
    const std::string good = fixture("py_deflated.zip");
    const layout l = find_layout(good); // the first member is small.txt, then big.bin
    // The next central entry follows 46 fixed bytes plus the first one's name, extra field and
    // comment; with a 9-byte name and nothing else that is 55 bytes on.
    uint64_t central_big = l.directory + 46 + get_le16(good.data() + l.directory + 28) +
                           get_le16(good.data() + l.directory + 30) +
                           get_le16(good.data() + l.directory + 32);
    uint64_t local_big = get_le32(good.data() + central_big + 42);
    uint32_t compressed = get_le32(good.data() + central_big + 20);
    uint64_t data =
        local_big + 30 + get_le16(good.data() + local_big + 26) + get_le16(good.data() + local_big + 28);

    struct damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    // The archive itself must still open in each case, and the damage show in big.bin. Cutting the
    // stream lowers the size in both headers alike, so that the two don't contradict each other
    // before the data is unpacked.
    const std::vector<damage> cases = {
        {"a byte in the middle of the stream", [&](std::string& b) { b[data + compressed / 2] ^= 0x55; }},
        {"a byte near the end of the stream", [&](std::string& b) { b[data + compressed - 3] ^= 0x01; }},
        {"the stream cut short",
         [&](std::string& b) {
             put32(b, central_big + 20, compressed / 2), put32(b, local_big + 18, compressed / 2);
         }},
        {"the central CRC", [&](std::string& b) { b[central_big + 16] ^= 0x80; }},
    };
    for (const damage& c : cases) {
        std::string bytes = good;
        c.apply(bytes);
        archive a(bytes);
        ASSERT_EQ(a.zip->error, FO_OK) << c.what;
        int32_t error = 0;
        std::string got = read_member(*a.zip, "big.bin", error, 65536);
        EXPECT_EQ(error, FO_FORMAT) << c.what << ", " << got.size() << " bytes read";
    }
}

// One byte changed anywhere in a small archive, or the archive cut anywhere, must never give a
// member's data wrongly without an error: either the right bytes with error 0, or an error.
TEST(ZipReader, NoDamageGivesWrongDataSilently) {
    for (const char* name : {"py_small_stored.zip", "py_small_deflated.zip"}) {
        const std::string good = fixture(name);
        // Four variants for each byte of the archive: three changes and one cut. An archive of 300
        // bytes gives 1200.
        std::vector<std::string> variants;
        for (size_t at = 0; at < good.size(); ++at) {
            for (uint8_t mask : {0x01, 0x80, 0xFF}) {
                std::string bytes = good;
                bytes[at] = char(uint8_t(bytes[at]) ^ mask);
                variants.push_back(bytes);
            }
        }
        for (size_t length = 0; length < good.size(); ++length)
            variants.push_back(good.substr(0, length));
        int silent_wrong = 0;
        for (const std::string& bytes : variants) {
            archive a(bytes);
            for (const std::string& member : {std::string("small.txt"), std::string("Dir/Mixed.Case.txt")}) {
                int32_t error = 0;
                std::string data = read_member(*a.zip, member, error, 7);
                // A byte that the reader has no need of may change unnoticed, so right data with
                // FO_OK passes. A member that did not open has error -1 and counts as refused.
                if (error == FO_OK && data != payload(member)) ++silent_wrong;
            }
        }
        EXPECT_EQ(silent_wrong, 0) << name;
    }
}

TEST(ZipReader, AFailingArchiveFileGivesReadErrors) {
    const std::string bytes = fixture("py_stored.zip");
    {
        memory_file file(bytes);
        // Nothing can be read, not even the directory. That must come out as a read error and not
        // as FO_FORMAT, since the bytes were never seen.
        file.fail_from = 0;
        zip_file zip(&file);
        EXPECT_EQ(zip.error, FO_READ);
        EXPECT_EQ(zip.iterate(), nullptr);
    }
    {
        // The directory reads, then the file fails inside big.bin's data.
        memory_file file(bytes);
        zip_file zip(&file);
        ASSERT_EQ(zip.error, FO_OK);
        // Set only after zip is constructed, since the directory at the end of the file lies
        // beyond this point and would fail too.
        file.fail_from = bytes.size() / 2;
        std::unique_ptr<si_file> member(zip.open_file(u"big.bin"));
        ASSERT_TRUE(member);
        EXPECT_EQ(member->error, FO_OK);
        read_all(member.get(), 65536);
        EXPECT_EQ(member->error, FO_READ);
    }
}

TEST(ZipReader, MembersAreReadOnceFrontToBack) {
    archive a(fixture("py_deflated.zip"));
    std::unique_ptr<si_file> empty(a.zip->open_file(u"empty.txt"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);
    char c;
    uint32_t done = 1;
    empty->read(&c, 1, done);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(empty->error, FO_OK);

    std::unique_ptr<si_file> small(a.zip->open_file(u"small.txt"));
    // A member can't go back to its start; reading it again takes a new open_file.
    EXPECT_EQ(small->rewind(), 0u);
    EXPECT_EQ(small->error, FO_UNSUPPORTED);
}

TEST(ZipReader, MembersOfOneArchiveInterleave) {
    // Members share the archive file and seek before each read, so reading them by turns works.
    for (const char* name : {"py_deflated.zip", "py_stored.zip"}) {
        archive a(fixture(name));
        std::unique_ptr<si_file> big(a.zip->open_file(u"big.bin"));
        std::unique_ptr<si_file> small(a.zip->open_file(u"small.txt"));
        ASSERT_TRUE(big && small);
        std::string got_big, got_small;
        char buffer[5000];
        // Goes on until both give 0 in the same turn, so the member that runs out first must keep
        // answering 0, without an error, while the other finishes.
        for (bool more = true; more;) {
            uint32_t done_big = 0, done_small = 0;
            big->read(buffer, sizeof buffer, done_big);
            got_big.append(buffer, done_big);
            small->read(buffer, 3, done_small);
            got_small.append(buffer, done_small);
            more = done_big || done_small;
        }
        EXPECT_TRUE(got_big == payload("big.bin")) << name;
        EXPECT_EQ(got_small, payload("small.txt")) << name;
        EXPECT_EQ(big->error | small->error, FO_OK) << name;
    }
}

namespace {

// Archives whose records lie in ways a CRC cannot catch, written record by record.
const char* lying_archives = R"PY(
import sys, zlib, struct
out = sys.argv[1]

def local(name, method, crc, csize, usize):
    return struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, method, 0, 0, crc, csize, usize, len(name), 0) + name

def central(name, method, crc, csize, usize, offset):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, method, 0, 0, crc, csize, usize,
                       len(name), 0, 0, 0, 0, 0, offset) + name

def archive(path, body, entries):
    directory = b"".join(entries)
    end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(entries), len(entries), len(directory), len(body), 0)
    open(path, "wb").write(body + directory + end)

def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()

# The stream holds 1000 bytes; the records say 100 and give the CRC of those 100.
data = bytes(range(256)) * 3 + b"x" * 232
packed = deflate(data)
short = data[:100]
body = local(b"short.bin", 8, zlib.crc32(short), len(packed), len(short)) + packed
archive(out + "/short.zip", body, [central(b"short.bin", 8, zlib.crc32(short), len(packed), len(short), 0)])

# The same records, honest.
body = local(b"short.bin", 8, zlib.crc32(data), len(packed), len(data)) + packed
archive(out + "/honest.zip", body, [central(b"short.bin", 8, zlib.crc32(data), len(packed), len(data), 0)])

# Two directory entries, one local member: "evil.txt" answers with "good.txt"'s bytes.
text = b"the good member"
packed = deflate(text)
body = local(b"good.txt", 8, zlib.crc32(text), len(packed), len(text)) + packed
archive(out + "/shared.zip", body, [
    central(b"good.txt", 8, zlib.crc32(text), len(packed), len(text), 0),
    central(b"evil.txt", 8, zlib.crc32(text), len(packed), len(text), 0),
    central(b"good.tx", 8, zlib.crc32(text), len(packed), len(text), 0),
])
)PY";

// Works as fixtures does: the script runs once, on the first call, with dir as its argument.
const temp_dir& lying() {
    static temp_dir dir;
    static bool made = [] {
        if (run_python(lying_archives, shell_quote(dir.path())) != 0) ADD_FAILURE() << "lying archives failed";
        return true;
    }();
    (void)made;
    return dir;
}

} // namespace

TEST(ZipReader, AMemberWhoseStreamRunsPastItsStatedSizeIsRefused) {
    // Below, at and above the stated size of 100, while the stream really holds 1000 bytes. The
    // CRC is that of the first 100, so it matches, and only the stream going on gives the member
    // away.
    for (uint32_t chunk : {7u, 100u, 4096u}) {
        archive a(read_file(lying() / "short.zip"));
        int32_t error = 0;
        std::string data = read_member(*a.zip, "short.bin", error, chunk);
        EXPECT_EQ(error, FO_FORMAT) << chunk;
    }
    // Reading exactly the stated size already tells.
    archive a(read_file(lying() / "short.zip"));
    std::unique_ptr<si_file> member(a.zip->open_file(u"short.bin"));
    ASSERT_TRUE(member);
    char buffer[100];
    uint32_t done = 0;
    member->read(buffer, 100, done);
    EXPECT_EQ(member->error, FO_FORMAT);

    archive honest(read_file(lying() / "honest.zip"));
    int32_t error = -1;
    EXPECT_EQ(read_member(*honest.zip, "short.bin", error, 100).size(), 1000u);
    EXPECT_EQ(error, FO_OK);
}

TEST(ZipReader, ADirectoryEntryMustNameItsOwnLocalMember) {
    archive a(read_file(lying() / "shared.zip"));
    int32_t error = -1;
    EXPECT_EQ(read_member(*a.zip, "good.txt", error), "the good member");
    EXPECT_EQ(error, FO_OK);
    // All three entries point at the same local header, whose name is good.txt. evil.txt is just
    // as long, so only comparing the letters finds it out; good.tx is a prefix, so only the length
    // does.
    for (const char* other : {"evil.txt", "good.tx"}) {
        std::unique_ptr<si_file> member(a.zip->open_file(wide(other).c_str()));
        ASSERT_TRUE(member) << other;
        EXPECT_EQ(member->error, FO_FORMAT) << other;
        char c;
        uint32_t done = 9;
        member->read(&c, 1, done);
        EXPECT_EQ(done, 0u) << other;
    }
}

TEST(ZipReader, OneFailedReadOfTheArchiveFileDoesNotStopLaterReads) {
    const std::string bytes = fixture("py_deflated.zip");
    memory_file file(bytes);
    zip_file zip(&file);
    ASSERT_EQ(zip.error, FO_OK);
    // The directory has been read by now, so the member is still found and a file comes back; the
    // failure is in that file's own error.
    file.fail_from = 0;
    std::unique_ptr<si_file> failed(zip.open_file(u"small.txt"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->error, FO_READ);
    // The medium recovers: the next member, and the same one opened again, read whole.
    file.fail_from = UINT64_MAX;
    int32_t error = -1;
    EXPECT_EQ(read_member(zip, "small.txt", error), payload("small.txt"));
    EXPECT_EQ(error, FO_OK);
    EXPECT_EQ(read_member(zip, "big.bin", error), payload("big.bin"));
    EXPECT_EQ(error, FO_OK);
}
