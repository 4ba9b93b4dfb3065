// A directory listing under faults that a real disk and a real user bring: entries removed
// between readdir and lstat, a directory stream that fails, memory that runs out. readdir is
// replaced at link time (--wrap) and the global allocator can be made to fail, so this test has
// its own program.
#include "files/posix_dir.h"

#include "tests/support/test_support.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <new>
#include <set>
#include <string>

namespace {

// readdir fails (errno EIO) once this many more entries have been read; -1: never.
int readdir_fails_after = -1;
// Every allocation through operator new fails while set.
std::atomic<bool> allocations_fail{false};

} // namespace

// With 64-bit file offsets the library calls readdir64; both names are wrapped.
extern "C" {
struct dirent* __real_readdir64(DIR* stream);
struct dirent* __real_readdir(DIR* stream);
static bool readdir_fails() {
    if (readdir_fails_after == 0) {
        errno = EIO;
        return true;
    }
    if (readdir_fails_after > 0) --readdir_fails_after;
    return false;
}
struct dirent* __wrap_readdir64(DIR* stream) {
    return readdir_fails() ? nullptr : __real_readdir64(stream);
}
struct dirent* __wrap_readdir(DIR* stream) {
    return readdir_fails() ? nullptr : __real_readdir(stream);
}
}

// The replacement pair below allocates with malloc and frees with free, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    if (allocations_fail.load()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Every other form goes through the one above, also under a sanitizer that brings its own.
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

template <typename T>
std::unique_ptr<T> own(T* p) {
    return std::unique_ptr<T>(p);
}

std::string narrow(const char16_t* name) {
    std::string out;
    for (; name && *name; ++name)
        out += char(*name);
    return out;
}

// The process's open descriptors, counted from within: a child that listed them could do so before
// its parent had closed its own copy of the pipe that brings the count back. The real readdir, past
// the faults this program injects.
int open_descriptors() {
    DIR* listing = opendir("/proc/self/fd");
    if (!listing) return -1;
    int count = 0;
    while (const dirent* entry = __real_readdir(listing))
        if (entry->d_name[0] != '.') ++count;
    closedir(listing);
    return count - 1; // the listing's own descriptor
}

// While alive, every allocation fails.
struct no_memory {
    no_memory() { allocations_fail = true; }
    ~no_memory() { allocations_fail = false; }
};

const std::set<std::string> five = {"a1", "b2", "c3", "d4", "e5"};

// A directory of five small files.
class ListingFaults : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& name : five)
            write_file(tmp / name, name);
    }
    temp_dir tmp;
    posix_dir dir{tmp.path()};
};

TEST_F(ListingFaults, EntriesRemovedAfterReaddirAreStillListedAndSoIsEveryLaterOne) {
    auto it = own(dir.iterate());
    ASSERT_TRUE(it);
    // The stream has read its entries; now they vanish before anyone asks for their status.
    for (const auto& name : five)
        ASSERT_EQ(::unlink((tmp / name).c_str()), 0);

    std::set<std::string> listed;
    for (; it->error == FO_OK; it->next()) {
        listed.insert(narrow(it->name()));
        EXPECT_EQ(it->size(), 0u);
        EXPECT_EQ(it->error, FO_READ) << "the status of a removed entry cannot be read";
        EXPECT_EQ(it->mode(), -1);
        // What the listing itself said stays known.
        EXPECT_EQ(it->kind(), KIND_FILE);
        EXPECT_NE(it->name(), nullptr);
        EXPECT_FALSE(it->hidden());
    }
    EXPECT_EQ(listed, five);
    EXPECT_EQ(it->error, FO_SHORT);
}

TEST_F(ListingFaults, AnEntryThatVanishesMidwayDoesNotStopTheRest) {
    auto it = own(dir.iterate());
    ASSERT_TRUE(it);
    std::set<std::string> listed, sized;
    bool removed = false;
    for (; it->error == FO_OK; it->next()) {
        std::string name = narrow(it->name());
        listed.insert(name);
        if (!removed) {
            ASSERT_EQ(::unlink((tmp / name).c_str()), 0);
            removed = true;
            EXPECT_EQ(it->size(), 0u);
            continue;
        }
        EXPECT_EQ(it->size(), 2u) << name;
        EXPECT_EQ(it->error, FO_OK);
        sized.insert(name);
    }
    EXPECT_EQ(listed, five);
    EXPECT_EQ(sized.size(), 4u);
    EXPECT_EQ(it->error, FO_SHORT);
}

TEST_F(ListingFaults, AFailingReaddirIsAReadErrorNotTheEnd) {
    readdir_fails_after = 4; // ".", ".." and two names at most before it fails
    auto it = own(dir.iterate());
    ASSERT_TRUE(it);
    int listed = 0;
    for (; it->error == FO_OK; it->next())
        ++listed;
    readdir_fails_after = -1;
    EXPECT_LE(listed, 4);
    EXPECT_EQ(it->error, FO_READ);
    // A failed stream stays failed: nothing more is listed.
    it->next();
    EXPECT_EQ(it->error, FO_READ);
    EXPECT_EQ(it->name(), nullptr);
}

TEST_F(ListingFaults, OutOfMemoryIsErrorSixAndNoStreamOrDescriptorLeaks) {
    auto entry = own(dir.find(u"a1"));
    ASSERT_TRUE(entry);
    const int before = open_descriptors();
    struct {
        const char* what;
        bool (*call)(posix_dir&, i_dir::iterator&);
    } cases[] = {
        {"iterate", [](posix_dir& d, i_dir::iterator&) { return own(d.iterate()) == nullptr; }},
        {"open_file", [](posix_dir& d, i_dir::iterator&) { return own(d.open_file(u"a1")) == nullptr; }},
        {"open_file by entry", [](posix_dir& d, i_dir::iterator& e) { return own(d.open_file(&e)) == nullptr; }},
        {"create_file", [](posix_dir& d, i_dir::iterator&) { return own(d.create_file(u"new")) == nullptr; }},
        {"open_dir", [](posix_dir& d, i_dir::iterator&) { return own(d.open_dir(u"sub")) == nullptr; }},
        {"find", [](posix_dir& d, i_dir::iterator&) { return own(d.find(u"b2")) == nullptr; }},
        {"self", [](posix_dir& d, i_dir::iterator&) { return own(d.self()) == nullptr; }},
        {"openWritable", [](posix_dir& d, i_dir::iterator&) { return own(d.openWritable()) == nullptr; }},
        {"rename", [](posix_dir& d, i_dir::iterator&) { return !d.rename(u"a1", u"z9"); }},
        {"identifier", [](posix_dir&, i_dir::iterator& e) { return own(e.identifier()) == nullptr; }},
    };
    for (const auto& c : cases) {
        dir.error = FO_OK;
        entry->error = FO_OK;
        bool failed = false;
        bool threw = false;
        try {
            no_memory none;
            failed = c.call(dir, *entry);
        } catch (...) {
            threw = true;
        }
        EXPECT_FALSE(threw) << c.what;
        EXPECT_TRUE(failed) << c.what;
        EXPECT_EQ(std::string(c.what) == "identifier" ? entry->error : dir.error, FO_MEMORY) << c.what;
        EXPECT_EQ(open_descriptors(), before) << c.what;
    }
    // Nothing was changed on the way.
    EXPECT_EQ(read_file(tmp / "a1"), "a1");
}

} // namespace
