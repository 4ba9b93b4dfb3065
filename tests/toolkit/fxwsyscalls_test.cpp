// The wide-string system calls against the C library on a tree of names made here, with ICU as
// the independent converter of the expected names.
#include "toolkit/fxutils.h"
#include "toolkit/fxwsyscalls.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

#include <unicode/unistr.h>

namespace {

// ICU replaces invalid bytes with U+FFFD, so this helper suits valid UTF-8 only; the name with the
// stray byte is built by hand where it is needed.
FXWString from_utf8(const std::string& bytes) {
    return FXWString(icu::UnicodeString::fromUTF8(bytes));
}

// The names cover characters of one to four bytes and a blank. The literal is split after \x9F
// because the following 'e' would otherwise be read as another digit of the hex escape.
const char* const NAMES_UTF8[] = {"plain.txt",
                                  "Gr\xC3\xB6\xC3\x9F"
                                  "e.txt",
                                  "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "emoji-\xF0\x9F\x98\x80", "sp ace"};

// A directory holding one file per name, a file whose name is not valid UTF-8 and a link.
class WideSyscalls : public ::testing::Test {
protected:
    // Each file holds its own name as content, so sizes are known: plain.txt has 9 bytes. The
    // link's target is relative and resolves inside the same directory.
    void SetUp() override {
        for (const char* name : NAMES_UTF8)
            write_file(dir / name, name);
        write_file(dir / "bad\xFF", "bad");
        ASSERT_EQ(symlink("Gr\xC3\xB6\xC3\x9F"
                          "e.txt",
                          (dir / "link").c_str()),
                  0);
        ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    }

    // Takes the name in UTF-8 and gives the full path in UTF-16.
    FXWString wide(const std::string& name) const { return from_utf8(dir / name); }

    temp_dir dir;
};

} // namespace

TEST_F(WideSyscalls, StatSeesTheSameFilesAsTheCLibrary) {
    for (const char* name : NAMES_UTF8) {
        SCOPED_TRACE(name);
        struct stat mine, theirs;
        ASSERT_EQ(fxwstat(wide(name), &mine), 0);
        ASSERT_EQ(stat((dir / name).c_str(), &theirs), 0);
        // Equal inode numbers show that both calls reached the same file, not just files that look
        // alike.
        EXPECT_EQ(mine.st_ino, theirs.st_ino);
        EXPECT_EQ(mine.st_size, theirs.st_size);
    }
    struct stat info;
    // lstat describes the link itself, stat the file it points to.
    ASSERT_EQ(fxwlstat(wide("link"), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(fxwstat(wide("link"), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Successful calls need not reset errno, so it is cleared to be sure the value comes from the
    // next call.
    errno = 0;
    EXPECT_EQ(fxwstat(wide("missing"), &info), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(WideSyscalls, ReadDirListsEveryNameSoItOpensAgain) {
    DIR* d = fxwopendir(from_utf8(dir.path()));
    ASSERT_NE(d, nullptr);
    std::map<std::string, FXulong> listed_bytes;
    {
        // A second, separate stream over the same directory: it has its own position and so does
        // not disturb the one under test.
        DIR* c = opendir(dir.path().c_str());
        ASSERT_NE(c, nullptr);
        while (struct dirent* e = readdir(c))
            listed_bytes[e->d_name] = e->d_ino;
        closedir(c);
    }
    size_t count = 0;
    FXWDirEntry entry;
    while (fxwreaddir(d, entry)) {
        ++count;
        struct stat info;
        FXWString full = from_utf8(dir.path() + "/") + entry.name;
        // The two dot entries count towards the total but are not compared, since the inode listed
        // for a parent need not match stat's where a file system is mounted.
        if (entry.name != FXWString(u".") && entry.name != FXWString(u"..")) {
            // lstat is needed here: stat would follow the link and report its target's inode.
            ASSERT_EQ(fxwlstat(full, &info), 0) << "a listed name must open again";
            EXPECT_EQ(FXulong(info.st_ino), entry.inode);
        }
    }
    // At the end of the directory further reads keep returning false.
    EXPECT_FALSE(fxwreaddir(d, entry));
    closedir(d);
    EXPECT_EQ(count, listed_bytes.size());
    // Valid UTF-8 names read exactly as ICU reads them; the invalid byte arrives as a carried unit.
    for (const char* name : NAMES_UTF8) {
        ASSERT_TRUE(listed_bytes.count(name));
    }
    struct stat info;
    // The byte 0xFF, never valid in UTF-8, is carried as the unit 0xF800 + 0xFF = 0xF8FF. The file
    // is found only if that unit turns back into the single byte and not into the three bytes of
    // its UTF-8 form.
    EXPECT_EQ(fxwstat(from_utf8(dir.path() + "/bad") + UChar(0xF8FF), &info), 0);
    EXPECT_FALSE(fxwreaddir(nullptr, entry));
}

TEST_F(WideSyscalls, EmptyAndInvalidPathsFailWithoutReachingTheKernel) {
    const FXWString file = wide("plain.txt");
    struct bad_path {
        FXWString path;
        int error;
    };
    FXWString with_nul = from_utf8(dir / "plain.txt");
    // The zero goes in front of ".txt". A C call would stop there and act on a file called
    // "plain", so the whole path has to be refused.
    with_nul.insert(with_nul.length() - 4, UChar(0));
    // Each path is paired with the errno it must give. The last two hold half a surrogate pair,
    // one at the end and one before another character; neither half has a UTF-8 form.
    const bad_path bad[] = {
        {FXWString(), ENOENT},
        {with_nul, EINVAL},
        {from_utf8(dir.path() + "/") + UChar(0xD800), EILSEQ},
        {from_utf8(dir.path() + "/") + UChar(0xDC00) + FXWString(u"x"), EILSEQ},
    };
    // Each entry returns true when its call failed in its own way, by -1 or by a null pointer.
    // Calls with two paths appear twice, with the bad path on either side and a usable one on the
    // other, so the failure can only come from the bad one.
    const std::pair<const char*, std::function<bool(const FXWString&)>> calls[] = {
        {"stat",
         [](const FXWString& p) {
             struct stat s;
             return fxwstat(p, &s) == -1;
         }},
        {"lstat",
         [](const FXWString& p) {
             struct stat s;
             return fxwlstat(p, &s) == -1;
         }},
        {"chmod", [](const FXWString& p) { return fxwchmod(p, 0600) == -1; }},
        {"access", [](const FXWString& p) { return fxwaccess(p, F_OK) == -1; }},
        {"rename from", [&](const FXWString& p) { return fxwrename(p, file) == -1; }},
        {"rename to", [&](const FXWString& p) { return fxwrename(file, p) == -1; }},
        {"remove", [](const FXWString& p) { return fxwremove(p) == -1; }},
        {"chdir", [](const FXWString& p) { return fxwchdir(p) == -1; }},
        {"mkdir", [](const FXWString& p) { return fxwmkdir(p, 0755) == -1; }},
        {"rmdir", [](const FXWString& p) { return fxwrmdir(p) == -1; }},
        {"opendir", [](const FXWString& p) { return fxwopendir(p) == nullptr; }},
        {"mkfifo", [](const FXWString& p) { return fxwmkfifo(p, 0600) == -1; }},
        {"mknod", [](const FXWString& p) { return fxwmknod(p, S_IFIFO | 0600, 0) == -1; }},
        {"link from", [&](const FXWString& p) { return fxwlink(p, wide("new")) == -1; }},
        {"link to", [&](const FXWString& p) { return fxwlink(file, p) == -1; }},
        {"symlink", [&](const FXWString& p) { return fxwsymlink(file, p) == -1; }},
        {"open", [](const FXWString& p) { return fxwopen(p, O_RDONLY) == -1; }},
        {"open create", [](const FXWString& p) { return fxwopen(p, O_WRONLY | O_CREAT, 0600) == -1; }},
        {"fopen", [](const FXWString& p) { return fxwfopen(p, FXWString(u"r")) == nullptr; }},
        {"readlink",
         [](const FXWString& p) {
             UChar out[64];
             return fxwreadlink(p, out, 64) == -1;
         }},
    };
    for (const auto& b : bad) {
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(::testing::Message() << name << " of a path of " << b.path.length() << " units");
            // Cleared for every call, or the value left by the one before could pass the check.
            errno = 0;
            EXPECT_TRUE(call(b.path));
            EXPECT_EQ(errno, b.error);
        }
    }
    // Nothing was made or changed by any of them.
    struct stat info;
    ASSERT_EQ(stat((dir / "plain.txt").c_str(), &info), 0);
    // The size of the name that SetUp wrote, so the creating and renaming calls left the file
    // alone.
    EXPECT_EQ(info.st_size, 9);
    EXPECT_NE(stat((dir / "new").c_str(), &info), 0);
}

TEST_F(WideSyscalls, PathsOfThreeByteCharactersFitTheirConversion) {
    // 200 units that each take three bytes: 600 bytes, within one name's 255-byte limit per
    // component only when split, so three components of 80 characters each.
    FXWString path = from_utf8(dir.path());
    for (int part = 0; part < 3; ++part) {
        // One part is 80 times U+65E5, three bytes each, so 240 bytes and within the limit for a
        // name. All three add 243 units but 723 bytes to the path: a buffer sized by units would
        // be far too small.
        path.append(UChar(u'/'));
        for (int i = 0; i < 80; ++i)
            path.append(UChar(0x65E5));
        // Made at each level because mkdir creates only the last component.
        ASSERT_EQ(fxwmkdir(path, 0755), 0);
    }
    struct stat info;
    EXPECT_EQ(fxwstat(path, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(WideSyscalls, FileCallsChangeTheTree) {
    FILE* f = fxwfopen(wide("neu-\xC3\xA9.txt"), FXWString(u"w"));
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::fclose(f);
    // Read back under the UTF-8 name, which shows that the file was created under exactly those
    // bytes.
    EXPECT_EQ(read_file(dir / "neu-\xC3\xA9.txt"), "hello");
    errno = 0;
    // The file exists, so the failure is due to the empty mode string.
    EXPECT_EQ(fxwfopen(wide("neu-\xC3\xA9.txt"), FXWString()), nullptr);
    EXPECT_EQ(errno, EINVAL);

    int fd = fxwopen(wide("\xE6\x97\xA5"), O_WRONLY | O_CREAT | O_EXCL, 0640);
    ASSERT_GE(fd, 0);
    close(fd);
    // O_EXCL refuses an existing file, which proves that the first call created it.
    EXPECT_EQ(fxwopen(wide("\xE6\x97\xA5"), O_WRONLY | O_CREAT | O_EXCL, 0640), -1);
    fd = fxwopen(wide("\xE6\x97\xA5"), O_RDONLY);
    ASSERT_GE(fd, 0);
    close(fd);

    // The mode is checked only after chmod, since the one given at creation is subject to the
    // process's umask.
    EXPECT_EQ(fxwchmod(wide("\xE6\x97\xA5"), 0600), 0);
    struct stat info;
    ASSERT_EQ(stat((dir / "\xE6\x97\xA5").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(fxwaccess(wide("\xE6\x97\xA5"), R_OK), 0);

    EXPECT_EQ(fxwrename(wide("\xE6\x97\xA5"), wide("\xE6\x9C\xAC")), 0);
    EXPECT_NE(stat((dir / "\xE6\x97\xA5").c_str(), &info), 0);
    EXPECT_EQ(fxwlink(wide("\xE6\x9C\xAC"), wide("hard")), 0);
    ASSERT_EQ(stat((dir / "hard").c_str(), &info), 0);
    // Two names now share one inode. Removing one of them below leaves the file reachable as
    // "hard".
    EXPECT_EQ(info.st_nlink, 2u);
    // The target is stored as given and need not be a full path, so it is passed without the
    // directory.
    EXPECT_EQ(fxwsymlink(from_utf8("\xE6\x9C\xAC"), wide("soft")), 0);
    EXPECT_EQ(fxwremove(wide("\xE6\x9C\xAC")), 0);
    // The name is already gone, so a second removal has to fail.
    EXPECT_EQ(fxwremove(wide("\xE6\x9C\xAC")), -1);
    EXPECT_EQ(fxwmkfifo(wide("fifo-\xC3\xA9"), 0600), 0);
    ASSERT_EQ(lstat((dir / "fifo-\xC3\xA9").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(fxwmkdir(wide("d\xC3\xAF"), 0700), 0);
    EXPECT_EQ(fxwrmdir(wide("d\xC3\xAF")), 0);
    EXPECT_EQ(fxwrmdir(wide("d\xC3\xAF")), -1);
}

TEST_F(WideSyscalls, ReadLinkFillsTheCallersBufferOrFails) {
    const FXWString target = from_utf8("Gr\xC3\xB6\xC3\x9F"
                                       "e.txt");
    UChar out[64];
    // The result counts UTF-16 units without the terminator: this target has 9 units but 11 bytes
    // in UTF-8.
    ASSERT_EQ(fxwreadlink(wide("link"), out, 64), target.length());
    // Building the string from the bare pointer relies on the terminating zero, so this checks
    // that it was stored.
    EXPECT_EQ(FXWString(out), target);
    // Exactly room for the target and its terminator.
    UChar exact[10];
    ASSERT_EQ(target.length(), 9);
    EXPECT_EQ(fxwreadlink(wide("link"), exact, 10), 9);
    EXPECT_EQ(FXWString(exact), target);
    // One unit short: refused, and the buffer is untouched.
    UChar short_buffer[9];
    for (auto& u : short_buffer)
        u = u'#';
    errno = 0;
    // The C call would silently cut a long target short; this one fails, because a shortened path
    // could name another file.
    EXPECT_EQ(fxwreadlink(wide("link"), short_buffer, 9), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    for (auto u : short_buffer)
        EXPECT_EQ(u, u'#');
    // A plain file has no target, and a null buffer or one without room cannot take the result.
    EXPECT_EQ(fxwreadlink(wide("plain.txt"), out, 64), -1);
    EXPECT_EQ(fxwreadlink(wide("link"), nullptr, 64), -1);
    EXPECT_EQ(fxwreadlink(wide("link"), out, 0), -1);
}

TEST_F(WideSyscalls, GetcwdAndChdirFollowTheCLibrary) {
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow. Called with a null buffer, getcwd allocates the result, which
    // std::free releases.
    char* saved = getcwd(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(fxwchdir(wide("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E")), -1) << "a file, not a directory";
    ASSERT_EQ(mkdir((dir / "\xE6\x97\xA5").c_str(), 0755), 0);
    ASSERT_EQ(fxwchdir(wide("\xE6\x97\xA5")), 0);
    // The C library is asked again because the temporary directory's path may run through a link,
    // and getcwd reports the resolved one.
    char* real = getcwd(nullptr, 0);
    const FXWString expected = from_utf8(real);
    std::free(real);

    // With a null buffer the result is allocated and belongs to the caller, who releases it with
    // fxfree.
    UChar* made = fxwgetcwd(nullptr, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FXWString(made), expected);
    fxfree(&made);
    EXPECT_EQ(fxwgetcwd(), expected);

    // Exactly the length of the path plus one unit for the terminator, the smallest buffer that
    // may succeed.
    std::vector<UChar> buffer(size_t(expected.length()) + 1, u'#');
    EXPECT_EQ(fxwgetcwd(buffer.data(), FXint(buffer.size())), buffer.data());
    EXPECT_EQ(FXWString(buffer.data()), expected);
    errno = 0;
    // One unit less leaves no room for the terminator, so the call fails with ERANGE, as getcwd
    // does.
    EXPECT_EQ(fxwgetcwd(buffer.data(), expected.length()), nullptr);
    EXPECT_EQ(errno, ERANGE);
    // A null buffer with a size still allocates, but the size then acts as a limit: 4096 is
    // enough, 3 below is not.
    made = fxwgetcwd(nullptr, 4096);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FXWString(made), expected);
    fxfree(&made);
    EXPECT_EQ(fxwgetcwd(nullptr, 3), nullptr);

    ASSERT_EQ(chdir(saved), 0);
    std::free(saved);
}

TEST(WideGetenv, ReturnsValuesThatLaterCallsLeaveAlone) {
    setenv("WIPER_TEST_FIRST",
           "Gr\xC3\xB6\xC3\x9F"
           "e",
           1);
    setenv("WIPER_TEST_SECOND", "second", 1);
    setenv("WIPER_TEST_EMPTY", "", 1);
    unsetenv("WIPER_TEST_UNSET");
    FXbool set = FALSE;
    FXWString first = fxwgetenv(FXWString(u"WIPER_TEST_FIRST"), &set);
    EXPECT_TRUE(set);
    // Read before the first value is compared, so a result kept in a buffer shared between calls
    // would show up as overwritten.
    FXWString second = fxwgetenv(FXWString(u"WIPER_TEST_SECOND"));
    EXPECT_EQ(first, from_utf8("Gr\xC3\xB6\xC3\x9F"
                               "e"));
    EXPECT_EQ(second, FXWString(u"second"));
    // Empty and unset variables both give an empty string; only the flag tells them apart.
    EXPECT_EQ(fxwgetenv(FXWString(u"WIPER_TEST_EMPTY"), &set), FXWString());
    EXPECT_TRUE(set);
    EXPECT_EQ(fxwgetenv(FXWString(u"WIPER_TEST_UNSET"), &set), FXWString());
    EXPECT_FALSE(set);
    for (const char16_t* bad : {u"", u"A=B", u"Gr\u00F6\u00DFe", u"\U0001F600"}) {
        // Set beforehand so that the call has to write FALSE itself.
        set = TRUE;
        EXPECT_EQ(fxwgetenv(FXWString(bad), &set), FXWString());
        EXPECT_FALSE(set);
    }
    FXWString nul_name(u"WIPER_TEST_FIRST");
    // Cut at the zero, this name would match the variable set above, so finding nothing shows that
    // it is refused and not shortened.
    nul_name.append(UChar(0));
    EXPECT_EQ(fxwgetenv(nul_name, &set), FXWString());
    EXPECT_FALSE(set);
    // Far beyond any fixed buffer: the whole value comes back.
    std::string long_value(5000, 'v');
    // The two-byte character at the very end is lost or broken if the value is cut anywhere.
    long_value += "\xC3\xA9";
    setenv("WIPER_TEST_LONG", long_value.c_str(), 1);
    EXPECT_EQ(fxwgetenv(FXWString(u"WIPER_TEST_LONG")), from_utf8(long_value));
}

TEST(WideStrftime, AgreesWithTheCLibrary) {
    struct tm t = {};
    // Years count from 1900 and months from 0, so this is Monday, 14 December 2026. strftime takes
    // the weekday and day of the year as given: 334 days before December plus 13 make 347, which
    // %j prints as 348.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 17;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_wday = 1;
    t.tm_yday = 347;
    const char* formats[] = {"%Y-%m-%d %H:%M:%S", "%a %b %e", "literal \xC3\xA9 %%", "%j"};
    for (const char* format : formats) {
        char expected[128];
        size_t n = strftime(expected, sizeof expected, format, &t);
        ASSERT_GT(n, 0u);
        UChar out[128];
        FXint units = fxwstrftime(out, 128, from_utf8(format), &t);
        // Built with the returned count because the output has no terminator to stop at.
        EXPECT_EQ(FXWString(out, units), from_utf8(std::string(expected, n))) << format;
        // Exactly enough room (no terminator is stored) and one unit too little.
        EXPECT_EQ(fxwstrftime(out, units, from_utf8(format), &t), units);
        // A result that does not fit gives 0, as with strftime; so do an empty format and a
        // missing time below.
        EXPECT_EQ(fxwstrftime(out, units - 1, from_utf8(format), &t), 0);
    }
    UChar out[8];
    EXPECT_EQ(fxwstrftime(out, 0, FXWString(u"%Y"), &t), 0);
    EXPECT_EQ(fxwstrftime(out, 8, FXWString(), &t), 0);
    EXPECT_EQ(fxwstrftime(out, 8, FXWString(u"%Y"), nullptr), 0);
}

TEST(WideSscanf, ScansWhenTheFormatMatchesThePointers) {
    double real = 0;
    EXPECT_EQ(fxwsscanf(u"12.5", L"%lf", &real), 1);
    EXPECT_EQ(real, 12.5);
    unsigned r = 0, g = 0, b = 0;
    // Each field takes at most two hex digits, so ff8000 splits into ff, 80 and 00, giving 255,
    // 128 and 0.
    EXPECT_EQ(fxwsscanf(u"#ff8000", L"#%2x%2x%2x", &r, &g, &b), 3);
    EXPECT_EQ(r, 255u);
    EXPECT_EQ(g, 128u);
    EXPECT_EQ(b, 0u);
    wchar_t face[16] = {};
    int size = 0;
    // A closing bracket placed right after the caret belongs to the set, so the scan stops at the
    // first ']' in the text. The width of 15 leaves one of the 16 elements for the terminator.
    EXPECT_EQ(fxwsscanf(u"[helvetica],120", L"[%15l[^]]],%d", face, &size), 2);
    EXPECT_EQ(std::wstring(face), L"helvetica");
    EXPECT_EQ(size, 120);
    char narrow[8] = {};
    EXPECT_EQ(fxwsscanf(u"word rest", L"%7s", narrow), 1);
    EXPECT_STREQ(narrow, "word");
    // Input that ends before the first conversion gives -1, the same value as a refused format.
    EXPECT_EQ(fxwsscanf(u"", L"%d", &size), -1);
    float single = 0;
    EXPECT_EQ(fxwsscanf(u"2.25", L"%f", &single), 1);
    EXPECT_EQ(single, 2.25f);
    short small = 0;
    long long big = 0;
    // The second number is 2^33 and fits only a 64-bit target, so the length modifiers have to be
    // honoured.
    EXPECT_EQ(fxwsscanf(u"7 8589934592", L"%hd %lld", &small, &big), 2);
    EXPECT_EQ(small, 7);
    EXPECT_EQ(big, 8589934592LL);
    // A starred field is read but not stored: it needs no pointer and does not count, hence 1.
    EXPECT_EQ(fxwsscanf(u"skip 5", L"%*s %d", &size), 1);
    EXPECT_EQ(size, 5);
}

TEST(WideSscanf, RefusesFormatsThatDoNotMatch) {
    int number = 42;
    double real = 4.5;
    float single = 1.5f;
    char narrow[4] = "abc";
    long long big = 9;
    // Each would write through a pointer of the wrong type or size, or past a buffer.
    EXPECT_EQ(fxwsscanf(u"12.5", L"%lf", &number), -1);
    EXPECT_EQ(fxwsscanf(u"12.5", L"%f", &real), -1);
    EXPECT_EQ(fxwsscanf(u"12", L"%d", &big), -1);
    EXPECT_EQ(fxwsscanf(u"12", L"%lld", &number), -1);
    // There must be exactly one pointer for each stored field; too few and, on the next line, too
    // many are both refused.
    EXPECT_EQ(fxwsscanf(u"12", L"%d %d", &number), -1);
    EXPECT_EQ(fxwsscanf(u"12", L"%d", &number, &number), -1);
    // Without a width the text could be any length. Four bytes hold at most three characters and
    // the terminator, so a string field needs a width that fits its array.
    EXPECT_EQ(fxwsscanf(u"a very long word", L"%s", narrow), -1);
    EXPECT_EQ(fxwsscanf(u"a very long word", L"%[a-z]", narrow), -1);
    // The width would fit, but the l modifier stores wide characters and the target is a narrow
    // array.
    EXPECT_EQ(fxwsscanf(u"abc", L"%3ls", narrow), -1);
    // The pointer types are right here; %n, numbered arguments and %Ld are refused as such.
    EXPECT_EQ(fxwsscanf(u"12", L"%d%n", &number, &number), -1);
    EXPECT_EQ(fxwsscanf(u"12", L"%1$d", &number), -1);
    EXPECT_EQ(fxwsscanf(u"12", L"%Ld", &number), -1);
    // A lone percent sign and, on the next line, a set without its closing bracket are incomplete
    // formats.
    EXPECT_EQ(fxwsscanf(u"12", L"%", &number), -1);
    EXPECT_EQ(fxwsscanf(u"12", L"%3[abc", narrow), -1);
    EXPECT_EQ(fxwsscanf(u"12", L"%lf", &single), -1);
    EXPECT_EQ(fxwsscanf(nullptr, L"%d", &number), -1);
    // Nothing was written, even where the first field alone would have matched: "%d %d" with one
    // pointer leaves 42 and does not store 12. The format is therefore judged as a whole before
    // anything is stored.
    EXPECT_EQ(number, 42);
    EXPECT_EQ(real, 4.5);
    EXPECT_EQ(big, 9);
    EXPECT_STREQ(narrow, "abc");
}
