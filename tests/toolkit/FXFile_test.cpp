// File-system helpers against python's os.path and a tree walk, on temporary trees.
#include "toolkit/FXFile.h"
#include "toolkit/fxwsyscalls.h"
#include "tests/support/second_user.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {



// Sets an environment variable for one test and puts the old value back afterwards.
class scoped_env {
public:
    // The old value is copied into old_ before setenv runs, because the pointer getenv returns may
    // no longer be valid once the environment changes. A null value removes the variable for the
    // scope instead of setting it.
    scoped_env(const char* name, const char* value) : name_(name) {
        const char* old = getenv(name);
        // Tells a variable that was unset from one set to the empty text, so that the destructor
        // can bring back either state.
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Objects for the same name must end in the reverse order of their making, as nested scopes
    // do; otherwise an older value would overwrite the one to be kept.
    ~scoped_env() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the tests here pass string
    // literals.
    const char* name_;
    bool had_;
    std::string old_;
};

// Every entry under a directory with its type, mode and contents (or link target), sorted.
std::string tree_listing(const std::string& root) {
    // lstat and the order of the branches matter: a link is reported by its target without being
    // followed, and a FIFO is caught before the last branch, where open() would wait for a writer.
    // Permission bits are listed for regular files, not for folders or FIFOs.
    return python_output(
        "import os,sys,stat\nroot=sys.argv[1]\nout=[]\n"
        "for d,dirs,files in os.walk(root):\n"
        "  for n in sorted(dirs+files):\n"
        "    p=os.path.join(d,n); s=os.lstat(p); r=os.path.relpath(p,root)\n"
        "    if stat.S_ISLNK(s.st_mode): out.append((r,'link',os.readlink(p)))\n"
        "    elif stat.S_ISDIR(s.st_mode): out.append((r,'dir',''))\n"
        "    elif stat.S_ISFIFO(s.st_mode): out.append((r,'fifo',''))\n"
        "    else: out.append((r,'file %o' % (s.st_mode & 0o777),open(p,'rb').read().hex()))\n"
        "print(sorted(out))",
        shell_quote(root));
}

// Builds one entry of each kind a copy can get wrong: random bytes, a mode of 640, an empty file,
// a live and a dangling link, a FIFO and a name beyond ASCII. ASSERT_EQ needs a void function and
// leaves just this helper, so after a failure the calling test still goes on.
void make_tree(const std::string& root) {
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(root + "/sub/deeper") + " && cd " + shell_quote(root) +
                          " && printf 'hello' > a.txt && head -c 10000 /dev/urandom > sub/big.bin &&"
                          " chmod 640 sub/big.bin && printf '' > sub/deeper/empty && ln -s a.txt link &&"
                          " ln -s /nowhere dangling && mkfifo pipe && printf '\\xc3\\xa9' > 'na\xc3\xafve'"),
              0);
}

// The source of a file copy is opened as the regular file it is, through its folder: a FIFO at its
// name (put there after the copy looked) is refused at once instead of waiting for a writer for
// ever, a link is not followed to another file, and a folder of another user's on the way is
// refused; nothing is made at the destination then.
TEST(FXFile, TheSourceOfAFileCopyIsARegularFileReachedByTheRule) {
    temp_dir dir;
    ASSERT_EQ(run_command("cd " + shell_quote(dir.path()) +
                          " && echo secret > secret && chmod 600 secret && ln -s secret link && mkfifo fifo"
                          " && mkdir folder && echo plain > plain"),
              0);
    const struct {
        const char* source;
        int error; // 0: opened
    } cases[] = {{"fifo", EINVAL}, {"link", ELOOP}, {"folder", EISDIR}, {"missing", ENOENT}, {"plain", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Cleared in each round, so that an error left by the case before cannot pass for this
        // one.
        errno = 0;
        const int fd = fxwopen_copy_source(w(dir / c.source));
        EXPECT_EQ(fd >= 0, c.error == 0);
        if (fd >= 0) {
            // Reading one byte shows that the descriptor is open for reading and has data, not
            // merely that a number came back.
            char byte = 0;
            EXPECT_EQ(read(fd, &byte, 1), 1);
            close(fd);
        } else {
            EXPECT_EQ(errno, c.error);
        }
    }
    ASSERT_TRUE(FXFile::copy(w(dir / "plain"), w(dir / "copy-of-plain")));
    EXPECT_EQ(read_file(dir / "copy-of-plain"), "plain\n");

    second_user her;
    // The skip comes this late so that the checks needing no second user have already run.
    if (!her.why_not().empty()) GTEST_SKIP() << her.why_not();
    // Her folder on the way: she could swap what it holds between the look and the open.
    ASSERT_EQ(run_command("chmod 755 " + shell_quote(dir.path()) + " && mkdir -m 755 " + shell_quote(dir / "hers") +
                          " && chown " + std::to_string(her.uid()) + " " + shell_quote(dir / "hers")),
              0);
    if (run_command(her.as("echo hers > " + shell_quote(dir / "hers/file"))) != 0)
        GTEST_SKIP() << "the second user cannot reach " << dir.path();
    // The file itself is a plain regular one, so EPERM here can come from the owner of the folder
    // and not from the kind of file.
    EXPECT_EQ(fxwopen_copy_source(w(dir / "hers/file")), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_FALSE(FXFile::copy(w(dir / "hers/file"), w(dir / "copy-of-hers")));
    struct stat status {};
    // lstat rather than stat, so that even a dangling link left at the destination would be
    // noticed.
    EXPECT_NE(lstat((dir / "copy-of-hers").c_str(), &status), 0);
}

} // namespace

TEST(FXFile, SimplifyAgreesWithNormpath) {
    // The fixed seed gives the same paths on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const char* parts[] = {"a", "b", "..", ".", "", "c.d"};
    std::vector<std::string> paths;
    for (int i = 0; i < 400; ++i) {
        // One to six parts are joined with '/', and an empty part makes doubled slashes: a leading
        // "/" followed by the parts "" and "a" gives "//a".
        std::string p = random() % 2 ? "/" : "";
        int n = int(random() % 6) + 1;
        for (int k = 0; k < n; ++k)
            p += std::string(k ? "/" : "") + parts[random() % 6];
        // python keeps exactly two leading slashes, which POSIX leaves to the system.
        if (p.rfind("//", 0) == 0 && p.rfind("///", 0) != 0) continue;
        // An empty path is left out because the two differ there: normpath turns it into ".",
        // while simplify leaves it empty, as the table below checks.
        if (!p.empty()) paths.push_back(p);
    }
    temp_dir dir;
    std::string list;
    for (const std::string& p : paths)
        list += p + "\n";
    // The paths go through one file, one to a line, so a single python run answers for the whole
    // list. The [:-1] in the script drops the empty piece after the last newline.
    write_file(dir / "paths", list);
    std::string expected = python_output(
        "import os,sys\nfor p in open(sys.argv[1]).read().split('\\n')[:-1]: print(os.path.normpath(p))",
        shell_quote(dir / "paths"));
    std::string got;
    for (const std::string& p : paths) {
        std::string s = utf8(FXFile::simplify(w(p)));
        // A trailing '/' stays here; normpath drops it.
        if (s.size() > 1 && s.back() == '/') s.pop_back();
        got += s + "\n";
    }
    EXPECT_EQ(got, expected);
    // Fixed answers for the rules the random paths blur. In "a/../.." the first ".." cancels "a"
    // and the second has nothing left to cancel, so ".." stays; in "/.." it vanishes, as nothing
    // lies above the root.
    const std::pair<const char*, const char*> cases[] = {
        {"a/../..", ".."}, {"/..", "/"}, {"a/b/", "a/b/"}, {".", "."}, {"", ""}, {"../../x/../y", "../../y"},
        {"//a//b", "/a/b"}, {"a/..", "."},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(utf8(FXFile::simplify(w(in))), out) << in;
}

TEST(FXFile, AbsoluteAgreesWithAbspath) {
    temp_dir dir;
    for (const char* p : {"x", "x/../y", "./a/b/", "../q", "/abs/../olute"}) {
        // Relative names are resolved against the working directory, so the python process has to
        // run in the same one as the test.
        std::string expected =
            python_output("import os,sys\nprint(os.path.abspath(sys.argv[1]))", shell_quote(p));
        std::string got = utf8(FXFile::absolute(w(p)));
        if (got.size() > 1 && got.back() == '/') got.pop_back();
        EXPECT_EQ(got + "\n", expected) << p;
    }
    // With a base given, "../x" climbs out of "dir" to "/base/x", and a name that is already
    // absolute ignores the base. An empty name stays empty, where abspath would give the working
    // directory.
    EXPECT_EQ(utf8(FXFile::absolute(w("/base/dir"), w("../x"))), "/base/x");
    EXPECT_EQ(utf8(FXFile::absolute(w("/base"), w("/other"))), "/other");
    EXPECT_EQ(utf8(FXFile::absolute(w(""))), "");
}

TEST(FXFile, ExpandsHomeAndVariables) {
    scoped_env home("HOME", "/home/tester");
    scoped_env one("FX_TEST_ONE", "1");
    // The variable really is set under its UTF-8 name, so the "." expected below shows that the
    // lookup passes it over and not that it was missing.
    scoped_env word("FX_TEST_W\xC3\x96RD", "w");
    scoped_env unset("FX_TEST_UNSET", nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"~", "/home/tester"},
        {"~/x", "/home/tester/x"},
        {"a~b", "a~b"},
        {"$FX_TEST_ONE/x", "1/x"},
        {"${FX_TEST_ONE}x", "1x"},
        {"$(FX_TEST_ONE)x", "1x"},
        {"$FX_TEST_UNSET/x", "/x"},
        // The environment's names are ASCII: a name beyond it is read whole and is never set.
        {"$FX_TEST_W\xC3\x96RD.", "."},
        {"$", ""},
        {"$/", "/"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(utf8(FXFile::expand(w(in))), out) << in;
    std::string root_home = python_output("import pwd\nprint(pwd.getpwnam('root').pw_dir)");
    // root's home comes from the password database, not from HOME, which is "/home/tester" here.
    // The substr takes off the newline that print added before "/x" is joined on.
    EXPECT_EQ(utf8(FXFile::expand(w("~root/x"))) + "\n", root_home.substr(0, root_home.size() - 1) + "/x\n");
}

TEST(FXFile, HomeIsAlwaysAbsolute) {
    // USER and LOGNAME are removed too, so the answer without a usable HOME cannot depend on the
    // names set by whoever runs the test.
    scoped_env user("USER", nullptr);
    scoped_env logname("LOGNAME", nullptr);
    for (const char* value : {"", "relative/home", ".fxrc"}) {
        scoped_env home("HOME", value);
        std::string got = utf8(FXFile::getHomeDirectory());
        // An empty answer fails here without reading out of bounds, since index 0 of an empty
        // std::string is its terminating zero.
        EXPECT_EQ(got[0], '/') << "HOME=" << value << " gave " << got;
    }
    {
        scoped_env home("HOME", nullptr);
        EXPECT_EQ(utf8(FXFile::getHomeDirectory()).substr(0, 1), "/");
    }
    scoped_env home("HOME", "/somewhere/else");
    EXPECT_EQ(utf8(FXFile::getHomeDirectory()), "/somewhere/else");
}

TEST(FXFile, SearchesADirectoryList) {
    temp_dir dir;
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(dir / "one") + " " + shell_quote(dir / "two/fxrc")), 0);
    // Empty entries at both ends, a missing folder and a folder without the name must be passed
    // over before "two" gives the match.
    std::string list = "::" + dir / "missing" + ":" + dir / "one" + ":" + dir / "two" + ":";
    EXPECT_EQ(utf8(FXFile::search(w(list), w("fxrc"))), dir / "two/fxrc");
    EXPECT_EQ(utf8(FXFile::search(w(list), w("nothing"))), "");
    // With an empty list an absolute name is still checked by itself: found if it exists, empty
    // text if not.
    EXPECT_EQ(utf8(FXFile::search(w(""), w(dir / "two/fxrc"))), dir / "two/fxrc");
    EXPECT_EQ(utf8(FXFile::search(w(""), w(dir / "two/none"))), "");
    EXPECT_TRUE(FXFile::isDirectory(w(dir / "two/fxrc")));
    EXPECT_FALSE(FXFile::isDirectory(w("")));
    EXPECT_FALSE(FXFile::exists(w("")));
}

TEST(FXFile, CopiesWholeTrees) {
    temp_dir dir;
    make_tree(dir / "src");
    ASSERT_TRUE(FXFile::copy(w(dir / "src"), w(dir / "dst")));
    EXPECT_EQ(tree_listing(dir / "dst"), tree_listing(dir / "src"));
    // Again without overwrite: the files exist.
    EXPECT_FALSE(FXFile::copy(w(dir / "src"), w(dir / "dst")));
    // With overwrite the copy meets its own earlier files, links and FIFO, and the result must
    // still list the same as the source.
    EXPECT_TRUE(FXFile::copy(w(dir / "src"), w(dir / "dst"), TRUE));
    EXPECT_EQ(tree_listing(dir / "dst"), tree_listing(dir / "src"));
    EXPECT_FALSE(FXFile::copy(w(dir / "src"), w(dir / "src")));
    EXPECT_FALSE(FXFile::copy(w(dir / "missing"), w(dir / "x")));
}

TEST(FXFile, NeverCopiesAFileOntoItself) {
    temp_dir dir;
    write_file(dir / "f", "precious");
    // The extra "/./" makes the two names differ as text, so comparing the strings would not
    // reveal that they are one file.
    EXPECT_FALSE(FXFile::copy(w(dir / "f"), w(dir.path() + "/./f"), TRUE));
    EXPECT_EQ(read_file(dir / "f"), "precious");
    // A hard link gives two real names to one file; truncating the destination would destroy the
    // source before it was read.
    ASSERT_EQ(link((dir / "f").c_str(), (dir / "g").c_str()), 0);
    EXPECT_FALSE(FXFile::copy(w(dir / "f"), w(dir / "g"), TRUE));
    EXPECT_EQ(read_file(dir / "f"), "precious");
}

TEST(FXFile, CopiesATreeIntoItselfOnce) {
    temp_dir dir;
    make_tree(dir / "src");
    // The destination appears inside the folder being walked, so a copy that took in its own
    // output would never come to an end.
    ASSERT_TRUE(FXFile::copy(w(dir / "src"), w(dir / "src/inner")));
    // The copy holds the tree as it was, plus the (empty) copy of itself at most once.
    std::string inner = tree_listing(dir / "src/inner");
    EXPECT_NE(inner.find("'sub/big.bin'"), std::string::npos);
    // Names are relative to src/inner, so 'inner' is the one allowed copy within the copy, while
    // 'inner/inner/' would mean it went on descending.
    EXPECT_EQ(inner.find("inner/inner/"), std::string::npos);
}

TEST(FXFile, RemovesTreesWithoutFollowingLinks) {
    temp_dir dir;
    make_tree(dir / "src");
    write_file(dir / "outside", "keep");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "src/sub/out").c_str()), 0);
    // This link leads back up to the folder holding the tree; following it would delete "outside"
    // and lead into the tree again.
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "src/up").c_str()), 0);
    EXPECT_TRUE(FXFile::remove(w(dir / "src")));
    EXPECT_FALSE(FXFile::exists(w(dir / "src")));
    EXPECT_EQ(read_file(dir / "outside"), "keep");
    EXPECT_FALSE(FXFile::remove(w(dir / "src")));
}

TEST(FXFile, MovesByRename) {
    temp_dir dir;
    write_file(dir / "a", "A");
    write_file(dir / "b", "B");
    EXPECT_FALSE(FXFile::move(w(dir / "a"), w(dir / "b")));
    EXPECT_EQ(read_file(dir / "b"), "B");
    EXPECT_TRUE(FXFile::move(w(dir / "a"), w(dir / "b"), TRUE));
    EXPECT_EQ(read_file(dir / "b"), "A");
    EXPECT_FALSE(FXFile::exists(w(dir / "a")));
    EXPECT_FALSE(FXFile::move(w(dir / "a"), w(dir / "c"), TRUE));
    EXPECT_FALSE(FXFile::move(w(dir / "b"), w(dir / "b"), TRUE));
    // Moving a file onto itself fails even with overwrite, also under another spelling; clearing
    // the destination first would lose the file.
    EXPECT_FALSE(FXFile::move(w(dir / "b"), w(dir.path() + "/./b"), TRUE));
    EXPECT_EQ(read_file(dir / "b"), "A");
    // A directory onto a full directory, with overwrite.
    make_tree(dir / "t1");
    make_tree(dir / "t2");
    write_file(dir / "t1/marker", "1");
    // Taken before the move, since t1 is gone afterwards. The marker and the random bytes of
    // big.bin tell the two trees apart.
    std::string listing = tree_listing(dir / "t1");
    EXPECT_FALSE(FXFile::move(w(dir / "t1"), w(dir / "t2")));
    // rename() does not replace a directory that has entries, so the old t2 has to be out of the
    // way for this to succeed.
    EXPECT_TRUE(FXFile::move(w(dir / "t1"), w(dir / "t2"), TRUE));
    EXPECT_EQ(tree_listing(dir / "t2"), listing);
}

TEST(FXFile, MovesAcrossFileSystems) {
    temp_dir dir;
    struct stat here, shm;
    // rename() cannot cross devices, so the two st_dev values must differ or the test would merely
    // repeat the plain rename.
    if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "needs a writable /dev/shm on another file system than the temporary directory";
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/dev/shm/fxfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string other = pattern;
    make_tree(dir / "src");
    std::string listing = tree_listing(dir / "src");
    write_file(other + "/old", "old");
    // The old entry "x" must be gone after the move: the listing compared below would show it if
    // the trees were merged.
    ASSERT_EQ(run_command("mkdir " + shell_quote(other + "/dst") + " && touch " + shell_quote(other + "/dst/x")), 0);
    EXPECT_TRUE(FXFile::move(w(dir / "src"), w(other + "/dst"), TRUE));
    EXPECT_EQ(tree_listing(other + "/dst"), listing);
    EXPECT_FALSE(FXFile::exists(w(dir / "src")));
    write_file(dir / "file", "new");
    EXPECT_FALSE(FXFile::move(w(dir / "file"), w(other + "/old")));
    EXPECT_TRUE(FXFile::move(w(dir / "file"), w(other + "/old"), TRUE));
    EXPECT_EQ(read_file(other + "/old"), "new");
    // Nothing was left behind beside the destination.
    EXPECT_EQ(command_output("ls " + shell_quote(other)), "dst\nold\n");
    // This folder lies outside the temp_dir, whose cleanup does not reach it.
    run_command("rm -rf " + shell_quote(other));
}
