// The resource opener: lookup order (run as a separate program beside archives the tests make)
// and reading whole resources.
#include "files/resource.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "files/zip_file.h"
#include "tests/files/memory_file.h"
#include "tests/files/resource_probe_tree.h"
#include "tests/support/test_support.h"

using namespace std::string_literals;

TEST(ResourceLookup, TheWorkingDirectoryComesFirstThenTheDat) {
    probe_tree t;
    write_file(t / "work/res.txt", "from-cwd");
    run_command("mkdir -p " + shell_quote(t / "work/sub") + " " + shell_quote(t / "work/only-dat.txt"));
    write_file(t / "work/sub/rel.txt", "cwd-sub");
    write_file(t / "outside.txt", "absolute");
    make_zip(t.probe() + ".dat",
             {{"res.txt", "from-dat"}, {"only-dat.txt", "dat-only"}, {"Sub/Upper.TXT", "dat-sub"}});

    EXPECT_EQ(
        t.open({"res.txt", "sub/rel.txt", t / "outside.txt", "only-dat.txt", "SUB\\upper.txt", "none.txt"}),
        "res.txt: from-cwd\n"
        "sub/rel.txt: cwd-sub\n" +
            (t / "outside.txt") +
            ": absolute\n"
            // A directory of that name in the working directory does not hide the member.
            "only-dat.txt: dat-only\n"
            "SUB\\upper.txt: dat-sub\n"
            "none.txt: missing\n");
}

TEST(ResourceLookup, TheExecutableIsNeverSearchedWhenADatExists) {
    probe_tree t;
    t.append_zip({{"exe-only.txt", "in-exe"}, {"res.txt", "from-exe"}});
    make_zip(t.probe() + ".dat", {{"res.txt", "from-dat"}});
    EXPECT_EQ(t.open({"res.txt", "exe-only.txt"}), "res.txt: from-dat\nexe-only.txt: missing\n");

    // Even a ".dat" that is no archive takes the executable's place.
    write_file(t.probe() + ".dat", "not a zip archive");
    EXPECT_EQ(t.open({"res.txt", "exe-only.txt"}), "res.txt: missing\nexe-only.txt: missing\n");
}

TEST(ResourceLookup, WithoutADatTheExecutableItselfIsTheArchive) {
    probe_tree t;
    EXPECT_EQ(t.open({"exe-only.txt"}), "exe-only.txt: missing\n");
    t.append_zip({{"exe-only.txt", "in-exe"}, {"Dir/Deep.txt", "deep"}});
    EXPECT_EQ(t.open({"exe-only.txt", "dir/deep.txt"}), "exe-only.txt: in-exe\ndir/deep.txt: deep\n");
}

TEST(ResourceLookup, AnExecutableWithAdjustedOffsetsReadsToo) {
    SKIP_UNLESS_TOOL("zip");
    probe_tree t;
    t.append_zip({{"exe-only.txt", "in-exe"}});
    ASSERT_EQ(run_command("zip -q -A " + shell_quote(t.probe())), 0);
    EXPECT_EQ(t.open({"exe-only.txt"}), "exe-only.txt: in-exe\n");
}

TEST(ResourceLookup, AnArchiveThatCouldNotBeReadIsTriedAgain) {
    probe_tree t;
    make_zip(t / "ready.zip", {{"res.txt", "from-dat"}});
    // A directory where the archive belongs opens but fails every read, as a failing disk would.
    ASSERT_EQ(run_command("mkdir " + shell_quote(t.probe() + ".dat")), 0);
    EXPECT_EQ(t.open({"res.txt", "--replace", t / "ready.zip", t.probe() + ".dat", "res.txt"}),
              "res.txt: missing\nres.txt: from-dat\n");
}

namespace {

// Serves resources from memory in place of the real opener while a test runs.
std::map<std::string, std::function<si_file*()>> served;

si_file* serve(const char* name) {
    auto it = served.find(name);
    return it == served.end() ? nullptr : it->second();
}

class ResourceLoading : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = resource_open_hook;
        resource_open_hook = serve;
    }
    void TearDown() override {
        resource_open_hook = previous_;
        served.clear();
    }

private:
    resource_open_function previous_ = nullptr;
};

// A file whose size promises more than its reads deliver.
class shrinking_file : public memory_file {
public:
    using memory_file::memory_file;
    uint64_t seek_end(int64_t offset) override { return seek_set(int64_t(data.size()) + 100 + offset); }
};

// A zip member that owns its archive, as the resource opener's callers see one.
class owned_member : public si_file {
public:
    explicit owned_member(std::string bytes, const char16_t* name = u"small.txt")
        : file_(std::move(bytes)), zip_(&file_) {
        member_.reset(zip_.open_file(name));
    }
    void read(void* buffer, uint32_t length, uint32_t& done) override {
        member_->read(buffer, length, done);
        error = member_->error;
    }
    uint64_t size() override { return member_->size(); }
    uint64_t rewind() override { return member_->rewind(); }

private:
    memory_file file_;
    zip_file zip_;
    std::unique_ptr<si_file> member_;
};

std::string zip_bytes(const std::string& content) {
    temp_dir d;
    make_zip(d / "a.zip", {{"small.txt", content}}, "ZIP_STORED");
    return read_file(d / "a.zip");
}

} // namespace

TEST_F(ResourceLoading, GivesTheBytesAndTheirCountWithAZeroAfter) {
    served["a"] = [] { return new memory_file("alpha\0beta"s); };
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data(load_resource("a", &size));
    ASSERT_TRUE(data);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size), "alpha\0beta"s);
    EXPECT_EQ(data[size], 0);

    resource_data owned = load_resource_data("a");
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned.size, 10u);
}

TEST_F(ResourceLoading, EveryIncompleteReadGivesNothing) {
    std::string damaged = zip_bytes("some member text");
    damaged[damaged.find("some")] = 'S'; // the CRC no longer matches
    const std::map<std::string, std::function<si_file*()>> cases = {
        {"missing", [] { return nullptr; }},
        {"empty", [] { return new memory_file(""); }},
        {"shorter than its size", [] { return new shrinking_file("twelve bytes"); }},
        {"read failure",
         [] {
             auto* f = new memory_file("twelve bytes");
             f->fail_from = 5;
             return f;
         }},
        {"member with a bad CRC", [damaged] { return new owned_member(damaged); }},
    };
    for (const auto& [what, make] : cases) {
        served["r"] = make;
        uint32_t size = 77;
        std::unique_ptr<uint8_t[]> data(load_resource("r", &size));
        EXPECT_EQ(data, nullptr) << what;
        EXPECT_EQ(size, 0u) << what;
    }
    // The same member undamaged reads whole.
    std::string good = zip_bytes("some member text");
    served["r"] = [good] { return new owned_member(good); };
    resource_data data = load_resource_data("r");
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.bytes.get()), data.size), "some member text");
}

// A member whose stated size is far above what its data gives: the buffer follows the bytes that
// arrive, not the claim. Run in a child whose address space is too small for the claim, so that
// trusting it would fail for want of memory (6) instead of finding the lie (13).
TEST_F(ResourceLoading, AStatedSizeIsNotTrustedForTheBuffer) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address-space limit does not work under the address sanitizer";
#endif
    temp_dir d;
    ASSERT_EQ(run_python(R"(
import sys, zlib, struct
data = b"only a few bytes"
stream = zlib.compressobj(9, zlib.DEFLATED, -15)
packed = stream.compress(data) + stream.flush()
stated, crc, name = 0xF0000000, zlib.crc32(data), b"big.bin"
local = struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 8, 0, 0, crc, len(packed), stated, len(name), 0) + name
central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 8, 0, 0, crc, len(packed), stated,
                      len(name), 0, 0, 0, 0, 0, 0) + name
body = local + packed
end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 1, 1, len(central), len(body), 0)
open(sys.argv[1], "wb").write(body + central + end)
)",
                         shell_quote(d / "big.zip")),
              0);
    const std::string bytes = read_file(d / "big.zip");
    served["big"] = [bytes] { return new owned_member(bytes, u"big.bin"); };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(1) << 30;
        setrlimit(RLIMIT_AS, &limit);
        std::unique_ptr<si_file> file(resource_open_hook("big"));
        resource_data data = read_resource(file.get());
        _exit(data ? 1 : file->error == FO_FORMAT ? 0 : 10 + file->error);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + the error when it is not 13; 1 when the lie was read";
}

TEST(ResourceOpener, OpensAnAbsoluteNameAndRefusesAnEmptyOne) {
    temp_dir d;
    write_file(d / "file.txt", "content");
    std::unique_ptr<si_file> file(open_resource((d / "file.txt").c_str()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 7u);
    EXPECT_EQ(open_resource(""), nullptr);
    EXPECT_EQ(open_resource(nullptr), nullptr);
}
