/*
 * Checks the directory and file objects against a real temporary tree, using Python's own stat
 * calls as an independent answer for listings and volume size. The fixture builds the tree afresh
 * for each of its tests and holds one directory object, from which entries are reached by name,
 * iterator, identifier or resolved link. A call reports its outcome in the error field of the
 * object it was made on, so a failed open is looked up on the directory and a failed transfer on
 * the file. Checks that involve another user or a possible endless wait use a separate planting
 * ground or a child process.
 */
#include "files/binary_identifier.h"
#include "files/codepage.h"
#include "files/posix_dir.h"
#include "files/posix_file.h"

#include "tests/support/test_support.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds a small tree of every kind of entry the listing must describe.
const char* make_tree = R"PY(
import os, sys
root = sys.argv[1]
os.chdir(root)
with open("file.txt", "w") as f: f.write("hello world")
os.mkdir("sub")
with open("sub/inner.bin", "wb") as f: f.write(b"\0" * 5000)
os.mkdir("empty")
open(".hidden", "w").close()
open("..a", "w").close()
os.symlink("file.txt", "link_rel")
os.symlink("chain2", "chain1")
os.symlink("sub/../sub/chain3", "chain2")
os.symlink("../file.txt", "sub/chain3")
os.symlink(os.path.join(root, "sub"), "abs_link")
os.symlink("nowhere", "dangling")
os.symlink("loop2", "loop1")
os.symlink("loop1", "loop2")
with open(b"bad\xffname", "w") as f: f.write("x")
os.mkfifo("fifo")
os.utime("file.txt", (1000000000, 1234567890))
)PY";

// One line per entry: hex name, kind, size, mode, mtime, atime, uid, gid, nlink, blocks*512.
const char* describe_tree = R"PY(
import os, stat, sys
def kind(m):
    if stat.S_ISFIFO(m): return 3
    if stat.S_ISCHR(m): return 1
    if stat.S_ISDIR(m): return 7
    if stat.S_ISBLK(m): return 2
    if stat.S_ISLNK(m): return 5
    if stat.S_ISSOCK(m): return 4
    return 0
for e in os.scandir(os.fsencode(sys.argv[1])):
    s = e.stat(follow_symlinks=False)
    print(e.name.hex(), kind(s.st_mode), s.st_size, s.st_mode, int(s.st_mtime), int(s.st_atime),
          s.st_uid, s.st_gid, s.st_nlink, s.st_blocks * 512)
)PY";

// Gives the same lower-case digits as Python's bytes.hex(), so names with invalid bytes can serve
// as keys on both sides. The loop variable must be unsigned: a signed 0xff shifted right would be
// a negative index into digits.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The converted array belongs to the caller and is freed here. A null result becomes an empty
// string, which then fails the comparison instead of crashing it.
std::u16string wide(const char* bytes) {
    std::unique_ptr<char16_t[]> w(from_codepage(bytes));
    return w ? std::u16string(w.get()) : std::u16string();
}

// Tests may change the tree freely, since the next one gets a new one.
class PosixDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run_python(make_tree, shell_quote(tmp.path())), 0) << "fixture script failed";
        dir = std::make_unique<posix_dir>(tmp.path());
    }
    // Takes over a raw pointer returned by the directory calls, with the type deduced. A null
    // pointer gives an empty owner, so ASSERT_TRUE on the result tests whether the call succeeded.
    template <typename T>
    static std::unique_ptr<T> own(T* p) {
        return std::unique_ptr<T>(p);
    }
    temp_dir tmp;
    std::unique_ptr<posix_dir> dir;
};

} // namespace

TEST_F(PosixDirTest, ListingAgreesWithLstat) {
    std::map<std::string, std::string> expected;
    // Each line is stored whole under its first field, the hex name, so one string comparison
    // later covers every attribute at once.
    std::istringstream lines(python_output(describe_tree, shell_quote(tmp.path())));
    std::string line;
    while (std::getline(lines, line)) expected[line.substr(0, line.find(' '))] = line;
    // The fourteen are the top level only; inner.bin and chain3 lie in sub and are not listed. The
    // count also catches a script that printed nothing, which would leave little to compare.
    ASSERT_EQ(expected.size(), 14u);

    auto it = own(dir->iterate());
    ASSERT_TRUE(it);
    EXPECT_EQ(dir->error, FO_OK);
    // The raw bytes of a name are offered only by the concrete iterator. This points to the same
    // object as it, so advancing one moves both.
    auto* entry = dynamic_cast<posix_dir::stat_iterator*>(it.get());
    ASSERT_TRUE(entry);
    size_t seen = 0;
    for (; it->error == FO_OK; it->next()) {
        std::string name = entry->narrow_name();
        ASSERT_NE(name, ".");
        ASSERT_NE(name, "..");
        int32_t kind = it->kind(); // asked first, while only the listing's entry type is known
        std::ostringstream got;
        // The fields follow the order of the Python script exactly. Times are in milliseconds here
        // and in whole seconds there, hence the division by 1000.
        got << hex(name) << ' ' << kind << ' ' << it->size() << ' ' << it->mode() << ' '
            << it->modification_time() / 1000 << ' ' << it->access_time() / 1000 << ' ' << it->uid() << ' '
            << it->gid() << ' ' << it->link_count() << ' ' << it->allocated_size();
        // A name the script did not print makes the map return an empty string, so an extra entry
        // fails here.
        EXPECT_EQ(got.str(), expected[hex(name)]);
        EXPECT_EQ(it->hidden(), name[0] == '.') << name;
        ++seen;
    }
    // The end of the listing has its own code, which tells it from a listing broken off by a read
    // failure.
    EXPECT_EQ(it->error, FO_SHORT);
    // The loop judges only what was listed; an entry left out shows up in this count alone.
    EXPECT_EQ(seen, expected.size());
}

TEST_F(PosixDirTest, TimesAreMillisecondsAndSizesAre64Bit) {
    auto it = own(dir->find(u"file.txt"));
    ASSERT_TRUE(it);
    // os.utime takes the access time first, so 1000000000 is the access time and 1234567890 the
    // modification time, both in seconds. Times a thousand they no longer fit 32 bits.
    EXPECT_EQ(it->modification_time(), 1234567890000LL);
    EXPECT_EQ(it->access_time(), 1000000000000LL);

    // A sparse file past 4 GiB reports its whole size.
    auto file = own(dir->create_file(u"big"));
    ASSERT_TRUE(file);
    // The cast comes before the shift, which would overflow an int. A size cut to 32 bits would
    // read 1073741831 instead of 5368709127.
    file->truncate((uint64_t(5) << 30) + 7);
    ASSERT_EQ(file->error, FO_OK);
    auto big = own(dir->find(u"big"));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), (uint64_t(5) << 30) + 7);
    EXPECT_EQ(file->size(), (uint64_t(5) << 30) + 7);
}

TEST_F(PosixDirTest, InvalidlyEncodedNameReopensByItsListedName) {
    auto it = own(dir->find(u"file.txt"));
    std::u16string listed;
    auto listing = own(dir->iterate());
    for (; listing->error == FO_OK; listing->next()) {
        std::string narrow = dynamic_cast<posix_dir::stat_iterator*>(listing.get())->narrow_name();
        if (narrow == "bad\xffname") listed = listing->name();
    }
    // The byte 0xff is no valid UTF-8 and is listed as the private-use character U+F8FF. The name
    // stays distinct and can be turned back into the same byte.
    ASSERT_EQ(listed, (std::u16string{u'b', u'a', u'd', 0xF8FF, u'n', u'a', u'm', u'e'}));
    auto file = own(dir->open_file(listed.c_str()));
    ASSERT_TRUE(file) << "error " << dir->error;
    char buffer[4];
    uint32_t done = 0;
    file->read(buffer, sizeof buffer, done);
    // The file holds the single byte "x", so a request for four gives one.
    EXPECT_EQ(done, 1u);
    auto found = own(dir->find(listed.c_str()));
    EXPECT_TRUE(found);
    // And it can be renamed back and forth by that name.
    EXPECT_TRUE(dir->rename(listed.c_str(), u"plain"));
    EXPECT_TRUE(dir->rename(u"plain", listed.c_str()));
    // Looking for the raw name on disk proves that the byte itself came back; a rename to some
    // other spelling would have satisfied the two checks above.
    EXPECT_EQ(access((tmp / "bad\xffname").c_str(), F_OK), 0);
}

TEST_F(PosixDirTest, OpensThroughTheListing) {
    auto it = own(dir->iterate());
    for (; it->error == FO_OK; it->next())
        if (std::u16string(it->name()) == u"sub") break;
    // Still FO_OK means the loop stopped at sub; had it run out of entries, the error would be
    // FO_SHORT. The order of a listing is not fixed, so the entry has to be searched for.
    ASSERT_EQ(it->error, FO_OK);
    auto sub = own(dir->open_dir(it.get()));
    ASSERT_TRUE(sub);
    auto inner = own(sub->open_file(u"inner.bin"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->size(), 5000u);
    // An iterator past its end names nothing.
    while (it->error == FO_OK) it->next();
    EXPECT_EQ(dir->open_file(it.get()), nullptr);
    EXPECT_EQ(dir->error, FO_NOT_FOUND);
}

// A FIFO would hold a reading open until some writer came: a name listed as a file and swapped for
// a FIFO before the program opens it (in another user's folder) must not stop the program. The
// open runs in a child whose alarm turns a wait into a failure; a guard only.
TEST_F(PosixDirTest, AFifoIsNotOpenedForReadingAndNothingWaitsForAWriter) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports by exit code alone, since a failed expectation in it would not reach the
    // parent's results. It must leave by _exit: returning would run the rest of the tests a second
    // time and remove the parent's temporary tree.
    if (child == 0) {
        // The signal's default action ends the child, which the parent then sees as WIFEXITED
        // being false.
        alarm(60);
        auto it = own(dir->iterate());
        while (it->error == FO_OK && std::u16string(it->name()) != u"fifo") it->next();
        auto by_name = own(dir->open_file(u"fifo"));
        // The error is read at once, before the next open on the same directory overwrites it.
        const bool refused_by_name = !by_name && dir->error == FO_NOT_FOUND;
        auto by_entry = own(dir->open_file(it.get()));
        const bool refused_by_entry = !by_entry && dir->error == FO_NOT_FOUND;
        _exit(refused_by_name && refused_by_entry ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the open waited for a writer";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the FIFO was opened";
    // A file is read as ever, its reads waiting as on any file.
    auto file = own(dir->open_file(u"file.txt"));
    ASSERT_TRUE(file);
    char buffer[16] = {};
    uint32_t done = 0;
    file->read(buffer, sizeof buffer, done);
    EXPECT_EQ(std::string(buffer, done), "hello world");
    auto* posix = dynamic_cast<posix_file*>(file.get());
    ASSERT_NE(posix, nullptr);
    // Opening without blocking is one way not to hang on a FIFO. If it is used, the flag must be
    // gone again by the time the file is handed out.
    EXPECT_EQ(fcntl(posix->descriptor(), F_GETFL) & O_NONBLOCK, 0);
}

// What is read through a folder others may make names in (an algorithm file the file browser
// loads, say) is root's own: her file, her link to root's file and a second name of root's file
// that she made are not opened; root's own file there and in root's folder are.
TEST(PosixDirInput, WhatAnotherUserLeavesWhereOthersMakeNamesIsNotRead) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    const std::string shared = ground.shared(), safe = ground.safe();
    // linked and own are two names of one file, so owner, mode and link count are the same for
    // both. Only the folder differs, and yet the first must be refused and the second opened.
    ASSERT_EQ(run_command("echo own > " + shell_quote(safe + "/own") + " && echo mine > " + shell_quote(shared + "/mine") +
                          " && ln " + shell_quote(safe + "/own") + " " + shell_quote(shared + "/linked")),
              0);
    // Run as nobody, so that both the file and the symbolic link belong to another user than the
    // one running the test.
    ASSERT_EQ(run_command(as_nobody("cd " + shell_quote(shared) + " && echo hers > hers && ln -s ../safe/own her-link")), 0);
    const struct {
        std::string folder, name, text; // text empty: refused
    } cases[] = {
        {shared, "hers", ""}, {shared, "her-link", ""}, {shared, "linked", ""},
        {shared, "mine", "mine\n"}, {safe, "own", "own\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        posix_dir folder(c.folder);
        // Copying byte by byte is a valid conversion because all the names are ASCII.
        const std::u16string name(c.name.begin(), c.name.end());
        std::unique_ptr<si_file> file(folder.open_file(name.c_str()));
        // One assertion for both outcomes: a file where text is expected, none where it is empty.
        ASSERT_EQ(file != nullptr, !c.text.empty());
        if (!file) {
            EXPECT_EQ(folder.error, FO_NOT_FOUND);
            continue;
        }
        char buffer[16] = {};
        uint32_t done = 0;
        file->read(buffer, sizeof buffer, done);
        EXPECT_EQ(std::string(buffer, done), c.text);
    }
}

TEST(PosixDirJoin, LexicalRules) {
    struct {
        const char* dir;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/a/b", "c", "/a/b/c"},        {"/a/b", "./c/", "/a/b/c"},   {"/a/b", "c//", "/a/b/c"},
        {"/a/b", "../b/c", "/a/b/c"},   {"/a/b", "/a/b/c", "/a/b/c"}, {"/a/b", "../../..", "/"},
        {"/", "x", "/x"},               {"/", "..", "/"},             {"/a", "", "/a"},
        {"/a/b", "/", "/"},             {"/a", "..b", "/a/..b"},      {"/a/b", "x/../../y", "/a/y"},
    };
    // The joining works on text alone, so none of these paths has to exist. For /a/b and x/../../y
    // it goes to /a/b/x, back to /a/b, back to /a and ends at /a/y. Steps above the root stay at
    // the root, an absolute name replaces the directory, and "..b" is an ordinary name.
    for (const auto& c : cases) EXPECT_EQ(posix_dir::join(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

TEST_F(PosixDirTest, Failures) {
    // A directory object for a missing directory can be made; listing it fails.
    auto missing = own(dir->open_dir(u"no-such-dir"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(dir->error, FO_OK);
    EXPECT_EQ(missing->iterate(), nullptr);
    EXPECT_EQ(missing->error, FO_NOT_FOUND);

    // Creating files is not part of the interface that open_dir returns, hence the cast to the
    // concrete class.
    auto* writable = dynamic_cast<posix_dir*>(missing.get());
    EXPECT_EQ(writable->create_file(u"x"), nullptr);
    EXPECT_EQ(writable->error, FO_CREATE);

    EXPECT_EQ(dir->open_file(u"no-such-file"), nullptr);
    EXPECT_EQ(dir->error, FO_NOT_FOUND);
    // The codes differ by case: looking up a missing name gives FO_READ, while an empty name or a
    // null identifier gives FO_NOT_FOUND, as does opening a missing file.
    EXPECT_EQ(dir->find(u"no-such-file"), nullptr);
    EXPECT_EQ(dir->error, FO_READ);
    EXPECT_EQ(dir->find(u""), nullptr);
    EXPECT_EQ(dir->error, FO_NOT_FOUND);
    // The cast picks the overload; a bare nullptr would fit the name version as well.
    EXPECT_EQ(dir->find(static_cast<const i_dir::identifier*>(nullptr)), nullptr);
    EXPECT_EQ(dir->error, FO_NOT_FOUND);

    EXPECT_FALSE(dir->remove_file(u"no-such-file"));
    EXPECT_EQ(dir->error, FO_DELETE);
    EXPECT_FALSE(dir->rename(u"no-such-file", u"other"));
    EXPECT_EQ(dir->error, FO_RENAME);
    EXPECT_FALSE(dir->make_dir(u"sub"));
    EXPECT_EQ(dir->error, FO_CREATE);
    EXPECT_FALSE(dir->remove_dir(u"sub")); // not empty
    EXPECT_EQ(dir->error, FO_DELETE);

    // Success resets the directory's error.
    auto file = own(dir->open_file(u"file.txt"));
    // The directory still carries FO_DELETE from the removal above, so the FO_OK below must come
    // from this call.
    EXPECT_TRUE(file);
    EXPECT_EQ(dir->error, FO_OK);
}

TEST_F(PosixDirTest, EmptyDirectoryListingEndsAtOnce) {
    auto empty = own(dir->open_dir(u"empty"));
    auto it = own(empty->iterate());
    ASSERT_TRUE(it);
    // The listing succeeds and is at its end from the start. There is no name to use then, so
    // callers must look at error before name().
    EXPECT_EQ(it->error, FO_SHORT);
    EXPECT_EQ(it->name(), nullptr);
    EXPECT_TRUE(it->hidden());
}

TEST_F(PosixDirTest, ChangesOnDisk) {
    EXPECT_TRUE(dir->make_dir(u"made"));
    struct stat st {};
    ASSERT_EQ(stat((tmp / "made").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u & ~0u & 0777 & ~umask(umask(0)));
    EXPECT_TRUE(dir->rename(u"made", u"made2"));
    EXPECT_TRUE(dir->remove_dir(u"made2"));
    EXPECT_TRUE(dir->remove_file(u"..a"));
    EXPECT_NE(access((tmp / "..a").c_str(), F_OK), 0);

    // create_file empties an existing file; open_file_w neither creates nor truncates.
    EXPECT_EQ(dir->open_file_w(u"new"), nullptr);
    EXPECT_EQ(dir->error, FO_NOT_FOUND);
    // Opened at the start without being emptied: writing one byte turns "hello world" into "Jello
    // world".
    auto w = own(dir->open_file_w(u"file.txt"));
    ASSERT_TRUE(w);
    uint32_t done = 0;
    w->write("J", 1, done);
    // The file is closed before its contents are read back by path.
    w.reset();
    EXPECT_EQ(read_file(tmp / "file.txt"), "Jello world");
    auto c = own(dir->create_file(u"file.txt"));
    ASSERT_TRUE(c);
    c.reset();
    EXPECT_EQ(read_file(tmp / "file.txt"), "");
}

TEST_F(PosixDirTest, ReadWriteSeekTruncateAndStickyErrors) {
    auto f = own(dir->open_file_rw(u"file.txt"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 11u);
    // Position 6 is just after the space of "hello world", so a read of up to 16 bytes gives the
    // remaining five.
    EXPECT_EQ(f->seek_set(6), 6u);
    char buffer[16] = {};
    uint32_t done = 0;
    f->read(buffer, sizeof buffer, done);
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    f->read(buffer, sizeof buffer, done);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(f->error, FO_OK); // the end of the data is not an error
    // Five back from the end at 11 is 6 again. The six bytes written there end at 12 and make the
    // file one byte longer.
    EXPECT_EQ(f->seek_end(-5), 6u);
    f->write("WORLD!", 6, done);
    EXPECT_EQ(done, 6u);
    // A move by zero serves to ask for the position.
    EXPECT_EQ(f->seek_cur(0), 12u);
    f->truncate(5);
    f->flush();
    EXPECT_EQ(f->error, FO_OK);
    EXPECT_EQ(read_file(tmp / "file.txt"), "hello");

    // A failed seek sets the error; later seeks still move but transfers stop.
    EXPECT_EQ(f->seek_set(-1), 0u);
    EXPECT_EQ(f->error, FO_SEEK);
    EXPECT_EQ(f->seek_set(1), 1u);
    // A marker: if it is still there after the refused read, the buffer was not touched.
    buffer[0] = 'z';
    f->read(buffer, 4, done);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(buffer[0], 'z');
    f->write("x", 1, done);
    EXPECT_EQ(done, 0u);
    // The successful seek in between did not clear the first error, so a caller may do several
    // steps and look at the error once at the end.
    EXPECT_EQ(f->error, FO_SEEK);
    EXPECT_EQ(read_file(tmp / "file.txt"), "hello");

    // A read-only file refuses writes with FO_WRITE.
    auto r = own(dir->open_file(u"file.txt"));
    // The type returned for reading has no write; the concrete class does, and must refuse it by
    // itself.
    auto* ro = dynamic_cast<posix_file*>(r.get());
    ro->write("x", 1, done);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(ro->error, FO_WRITE);
}

TEST_F(PosixDirTest, Relation) {
    // The relation is 0 for the same path, 1 when b lies inside a, and 2 for anything else,
    // including b above a. A common beginning is not enough: /ab is not inside /a. The root is the
    // special case, as its path already ends in a slash.
    struct {
        const char* a;
        const char* b;
        int relation;
    } cases[] = {
        {"/a", "/ab", 2}, {"/a", "/a/b", 1}, {"/", "/x", 1}, {"/a", "/a", 0},
        {"/a/b", "/a", 2}, {"/a/b", "/a/c", 2}, {"/", "/", 0},
    };
    for (const auto& c : cases) {
        posix_dir a(c.a), b(c.b);
        EXPECT_EQ(a.relation(&b), c.relation) << c.a << " vs " << c.b;
    }
    posix_dir a("/a");
    EXPECT_EQ(a.relation(&a), 0);
    // No directory at all counts as unrelated.
    EXPECT_EQ(a.relation(nullptr), 2);
}

TEST_F(PosixDirTest, ResolvesLinks) {
    // directory and target are what the link finally leads to, split into the folder and the last
    // name. For chain1 the way goes over chain2 into sub, and chain3's "../file.txt" is taken from
    // sub, where chain3 lies, which leads back to the temporary folder.
    struct {
        const char16_t* link;
        std::string directory;
        std::string target;
    } cases[] = {
        {u"link_rel", tmp.path(), "file.txt"},
        {u"chain1", tmp.path(), "file.txt"}, // through sub/../sub/chain3 -> ../file.txt
        {u"abs_link", tmp.path(), "sub"},
        {u"dangling", tmp.path(), "nowhere"},
    };
    for (const auto& c : cases) {
        auto it = own(dir->find(c.link));
        ASSERT_TRUE(it);
        EXPECT_EQ(it->kind(), KIND_SYMLINK);
        i_dir* target_dir = nullptr;
        i_dir::identifier* id = nullptr;
        // Both results are new objects that now belong to the caller, so they are given owners
        // right away.
        ASSERT_TRUE(it->resolve_link(target_dir, id));
        auto owned_dir = own(target_dir);
        auto owned_id = std::unique_ptr<i_dir::identifier>(id);
        EXPECT_EQ(dynamic_cast<posix_dir*>(target_dir)->path(), c.directory);
        auto* binary = dynamic_cast<binary_identifier*>(id);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(binary->bytes())), c.target);
        // The length includes the terminating zero, which the string made above relies on: 9 for
        // "file.txt".
        EXPECT_EQ(binary->length(), c.target.size() + 1);
        // The identifier finds the target in the directory it came with.
        auto target = own(target_dir->find(id));
        // A dangling link still resolves to a folder and a name; it is only the target itself that
        // is not there.
        if (c.target != "nowhere") {
            EXPECT_TRUE(target);
        }
    }

    // A loop stops after a bounded number of steps instead of hanging.
    auto loop = own(dir->find(u"loop1"));
    i_dir* d = nullptr;
    i_dir::identifier* id = nullptr;
    // Only the return matters here: where in the circle the steps stop is left open. The two
    // objects are freed by hand as they have no owner.
    EXPECT_TRUE(loop->resolve_link(d, id));
    delete d;
    delete id;

    // Not a link: nothing to resolve.
    auto plain = own(dir->find(u"file.txt"));
    EXPECT_FALSE(plain->resolve_link(d, id));
}

TEST_F(PosixDirTest, IdentifiersFindAndCompare) {
    auto it = own(dir->find(u"file.txt"));
    // The identifier is a separate object owned by the caller, and it finds the entry again
    // without the iterator it came from.
    std::unique_ptr<i_dir::identifier> id(it->identifier());
    ASSERT_TRUE(id);
    auto again = own(dir->find(id.get()));
    ASSERT_TRUE(again);
    EXPECT_EQ(std::u16string(again->name()), u"file.txt");
    auto other = own(dir->find(u"sub"));
    std::unique_ptr<i_dir::identifier> other_id(other->identifier());
    EXPECT_EQ(dir->compare(id.get(), id.get()), 0);
    // "file.txt" sorts before "sub", and swapping the two must swap the sign.
    EXPECT_LT(dir->compare(id.get(), other_id.get()), 0);
    EXPECT_GT(dir->compare(other_id.get(), id.get()), 0);

    // A self iterator holds one entry only.
    it->next();
    EXPECT_EQ(it->error, FO_UNSUPPORTED);
    // Moving on leaves no entry behind, so the size of file.txt is no longer reported. This has to
    // come last in the test, as the iterator is of no use afterwards.
    EXPECT_EQ(it->size(), 0u);
}

TEST_F(PosixDirTest, SelfParentAndDisplayName) {
    auto self = own(dir->self());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->kind(), KIND_DIRECTORY);
    // The entry for the directory itself carries its last path component and not ".".
    std::string last = tmp.path().substr(tmp.path().rfind('/') + 1);
    EXPECT_EQ(std::u16string(self->name()), wide(last.c_str()));
    EXPECT_EQ(std::u16string(dir->display_name()), wide((tmp.path() + "/").c_str()));

    posix_dir root("/");
    // Other directories get a slash appended to their path; the root must not become "//".
    EXPECT_EQ(std::u16string(root.display_name()), u"/");
    auto root_self = own(root.self());
    EXPECT_EQ(std::u16string(root_self->name()), u"/");

    const char16_t* path = u"sub/inner.bin";
    auto parent = own(dir->open_parent(path));
    ASSERT_TRUE(parent);
    EXPECT_EQ(dynamic_cast<posix_dir*>(parent.get())->path(), tmp / "sub");
    // The pointer is passed by reference and moved past the folder part, so it can be used
    // directly as a name in the returned directory.
    EXPECT_EQ(std::u16string(path), u"inner.bin");
    const char16_t* bare = u"file.txt";
    auto same = own(dir->open_parent(bare));
    EXPECT_EQ(dynamic_cast<posix_dir*>(same.get())->path(), tmp.path());
    // Without a folder part the pointer stays where it was and the directory returned is the
    // starting one.
    EXPECT_EQ(std::u16string(bare), u"file.txt");
}

TEST_F(PosixDirTest, WritableHandle) {
    std::unique_ptr<o_dir> w(dir->openWritable());
    ASSERT_TRUE(w);
    std::unique_ptr<ro_file> f(w->create_file(u"saved.ini"));
    ASSERT_TRUE(f);
    uint32_t done = 0;
    f->write("[x]\n", 4, done);
    // Closing the file comes before the check of what is on disk.
    f.reset();
    EXPECT_EQ(read_file(tmp / "saved.ini"), "[x]\n");

    posix_dir missing(tmp / "missing");
    // No handle is given for a directory that is missing, and the reason is left on the directory
    // asked, since there is no other object to hold it.
    EXPECT_EQ(missing.openWritable(), nullptr);
    EXPECT_NE(missing.error, FO_OK);
}

TEST_F(PosixDirTest, ANewFileIsMadeOnlyWhereNothingIsYet) {
    std::unique_ptr<o_dir> w(dir->openWritable());
    ASSERT_TRUE(w);
    std::unique_ptr<ro_file> made(w->create_new_file(u"fresh.alg"));
    ASSERT_TRUE(made);
    uint32_t done = 0;
    made->write("kept", 4, done);
    made.reset();
    // A file, a link to one, and a dangling link are each something already there: nothing is
    // emptied, and nothing is made at the link's target.
    ASSERT_EQ(::symlink((tmp / "fresh.alg").c_str(), (tmp / "link.alg").c_str()), 0);
    ASSERT_EQ(::symlink((tmp / "nowhere.alg").c_str(), (tmp / "dangling.alg").c_str()), 0);
    for (const char16_t* name : {u"fresh.alg", u"link.alg", u"dangling.alg"}) {
        // Cleared before each try, so that FO_CREATE is shown to come from this name and not from
        // the one before.
        w->error = FO_OK;
        EXPECT_EQ(w->create_new_file(name), nullptr);
        EXPECT_EQ(w->error, FO_CREATE);
    }
    EXPECT_EQ(read_file(tmp / "fresh.alg"), "kept");
    // Following the dangling link would have created its target, which an ordinary create does.
    EXPECT_NE(::access((tmp / "nowhere.alg").c_str(), F_OK), 0);
}

TEST_F(PosixDirTest, WritabilityIsFoundOutByWritingNotByPermissionBits) {
    // Permission bits let root write anywhere; these refuse every new entry all the same.
    for (const char* path : {"/proc", "/sys"}) {
        SCOPED_TRACE(path);
        posix_dir refusing(path);
        std::unique_ptr<o_dir> w(refusing.openWritable());
        EXPECT_EQ(w, nullptr);
        EXPECT_EQ(refusing.error, FO_NOT_WRITABLE);
    }
    // A writable directory answers so and keeps nothing of the test.
    const size_t before = std::distance(std::filesystem::directory_iterator(tmp.path()),
                                        std::filesystem::directory_iterator());
    std::unique_ptr<o_dir> w(dir->openWritable());
    EXPECT_TRUE(w);
    // Counted while the handle is still open: whatever was made to try the folder must be gone by
    // the time openWritable returns, not only when the handle is closed.
    EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(tmp.path()),
                                   std::filesystem::directory_iterator())),
              before);
}

TEST_F(PosixDirTest, VolumeSpaceMatchesStatvfs) {
    uint64_t total = 0, free = 0, available = 0;
    dir->volume_space(total, free, available);
    EXPECT_EQ(dir->error, FO_OK);
    // Only the total is compared exactly, because free space can change between the two calls. It
    // is the block count times the fragment size, as statvfs counts blocks in fragments.
    std::string expected = python_output(
        "import os,sys\ns=os.statvfs(sys.argv[1])\nprint(s.f_blocks*s.f_frsize)", shell_quote(tmp.path()));
    EXPECT_EQ(std::to_string(total) + "\n", expected);
    EXPECT_GE(total, free);
    posix_dir missing(tmp / "missing");
    missing.volume_space(total, free, available);
    EXPECT_EQ(missing.error, FO_READ);
    // The variables still held the numbers of the first call, so zero shows that a failure clears
    // all three.
    EXPECT_EQ(total + free + available, 0u);
}

TEST(PosixCwd, IsTheWorkingDirectoryAtFirstUse) {
    char buffer[4096];
    ASSERT_TRUE(getcwd(buffer, sizeof buffer));
    // This holds as long as nothing has changed the working directory between the first use of
    // posix_cwd and this test.
    EXPECT_EQ(posix_cwd()->path(), buffer);
    // Each call returns the same shared object, so callers must not delete it.
    EXPECT_EQ(posix_cwd(), posix_cwd());
}
