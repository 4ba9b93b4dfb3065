/*
 * An in-memory file exercises what the file interfaces supply themselves: the default control,
 * size and rewind, and deletion through a base pointer. Once the shared error is set, its reads,
 * writes and truncation do nothing, while seeks still move the position.
 */
#include "files/file_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int live_files = 0;

// A file in memory with the sticky-error rules, enough to exercise the interface defaults.
class memory_file : public rio_file {
public:
    std::string data;
    uint64_t pos = 0;
    memory_file() { ++live_files; }
    ~memory_file() override { --live_files; }

    void read(void* buffer, uint32_t length, uint32_t& done) override {
        done = 0;
        if (error) return;
        // At or past the end this gives 0 bytes and no error; with 10 bytes, position 8 and length
        // 5, n is 2.
        uint64_t n = pos < data.size() ? std::min<uint64_t>(length, data.size() - pos) : 0;
        std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        done = uint32_t(n);
    }
    void write(const void* buffer, uint32_t length, uint32_t& done) override {
        done = 0;
        if (error) return;
        // Growing first also zero-fills a gap: 3 bytes, position 5 and length 2 give 7 bytes.
        if (data.size() < pos + length) data.resize(pos + length);
        std::memcpy(data.data() + pos, buffer, length);
        pos += length;
        done = length;
    }
    void truncate(uint64_t length) override {
        if (!error) data.resize(length);
    }
    uint64_t seek_set(int64_t offset) override { return pos = uint64_t(offset); }
    // A negative offset works through unsigned wraparound: position 5 and -2 give 3.
    uint64_t seek_cur(int64_t offset) override { return pos += offset; }
    uint64_t seek_end(int64_t offset) override { return pos = data.size() + offset; }
};

} // namespace

TEST(FileObject, DefaultControlRefusesButKeepsAnEarlierError) {
    memory_file f;
    f.control("DMNT");
    EXPECT_EQ(f.error, FO_UNSUPPORTED);
    f.error = FO_SEEK;
    f.control("DMNT");
    EXPECT_EQ(f.error, FO_SEEK);
}

TEST(FileObject, SizeLeavesThePositionAndRewindGoesToStart) {
    memory_file f;
    f.data = "0123456789";
    // Neither start nor end, so a size that moved the position to either would show.
    f.seek_set(4);
    raccess_file& r = f;
    EXPECT_EQ(r.size(), 10u);
    EXPECT_EQ(f.pos, 4u);
    EXPECT_EQ(r.rewind(), 0u);
    EXPECT_EQ(f.pos, 0u);
}

TEST(FileObject, SizedFileSeenThroughTheReadablePart) {
    memory_file f;
    f.data = "abc";
    si_file& s = f;
    EXPECT_EQ(s.size(), 3u);
}

TEST(FileObject, DeletingThroughEitherPartReleasesTheOneObject) {
    ASSERT_EQ(live_files, 0);
    ro_file* w = new memory_file;
    ri_file* r = new memory_file;
    EXPECT_EQ(live_files, 2);
    // Each delete goes through a different base, so both need a virtual destructor for the count
    // to reach 0.
    delete w;
    delete r;
    EXPECT_EQ(live_files, 0);
    // Both parts share the one error code.
    memory_file f;
    static_cast<ro_file&>(f).error = FO_WRITE;
    EXPECT_EQ(static_cast<ri_file&>(f).error, FO_WRITE);
}
