/*
 * Checks the Windows path rules as work on text, with a fake directory supplying the starting path
 * in place of real storage. Full normalisation, the check of a single name and the split into
 * parent and last name are each driven through that fake. Two smaller tests cover the iterator for
 * the drive-letter root and the lifetime of the bytes that cloned identifiers share.
 */
#include "files/binary_identifier.h"
#include "files/windows_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes UTF-16 text printable in test messages. Anything outside ASCII becomes '?', so two
// different such characters would compare equal; the inputs compared through it here are plain
// ASCII.
std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
    return out;
}

// A drive-letter directory with no storage: enough for the path rules, and it records which
// directory open_parent asked for.
class fake_windows_dir : public windows_dir {
public:
    using windows_dir::windows_dir;
    // Holds the name given to the latest open_dir call; a further call overwrites it, so a test
    // reads it before opening the next parent.
    std::u16string opened;

    si_file* open_file(const char16_t*) override { return nullptr; }
    si_file* open_file(i_dir::iterator*) override { return nullptr; }
    // Returns a new object that the caller must delete; the open_parent test does so through its
    // unique_ptr.
    si_dir* open_dir(const char16_t* name) override {
        opened = name;
        return new fake_windows_dir(name);
    }
    si_dir* open_dir(i_dir::iterator*) override { return nullptr; }
    i_dir::iterator* iterate() override { return nullptr; }
    i_dir::iterator* find(const char16_t*) override { return nullptr; }
    i_dir::iterator* find(const i_dir::identifier*) override { return nullptr; }
    i_dir::iterator* self() override { return nullptr; }
    int relation(i_dir*) override { return 2; }
    int compare(const i_dir::identifier*, const i_dir::identifier*) override { return 0; }
    ro_file* open_file_w(const char16_t*) override { return nullptr; }
    ro_file* open_file_w(i_dir::iterator*) override { return nullptr; }
    rio_file* open_file_rw(const char16_t*) override { return nullptr; }
    rio_file* open_file_rw(i_dir::iterator*) override { return nullptr; }
    ro_file* create_file(const char16_t*) override { return nullptr; }
    bool remove_file(const char16_t*) override { return false; }
    bool rename(const char16_t*, const char16_t*) override { return false; }
    bool make_dir(const char16_t*) override { return false; }
    bool remove_dir(const char16_t*) override { return false; }
};

// The three ways normalisation can end: it returns true, it returns false, or it throws a
// file_error, which is how device names such as con are refused.
enum outcome { ok, rejected, reserved };

struct norm_case {
    std::u16string input;
    outcome expect;
    // Compared only when the outcome is ok, so the refused cases leave it empty.
    std::u16string result;
};

// Folds return value and exception into one outcome, so a single table can hold every case. The
// code of a caught file_error must be FO_CREATE; an exception of another type passes through and
// fails the test.
outcome normalize(const windows_dir& dir, const std::u16string& in, std::u16string& out) {
    try {
        return normalize_windows_path(&dir, out, in.c_str()) ? ok : rejected;
    } catch (const file_error& e) {
        EXPECT_EQ(e.code, FO_CREATE);
        return reserved;
    }
}

} // namespace

TEST(WindowsPath, NormalisesFromADriveDirectory) {
    fake_windows_dir dir(u"C:\\DATA\\");
    const std::u16string long_prefix = u"\\\\?\\";
    // Trailing dots and blanks are dropped before the 255-unit limit applies, so 255 letters
    // followed by " . " still pass while 256 letters do not. Device names match in either case and
    // with an extension, yet com0 and cons are ordinary names. The literal with \x01 is split in
    // two because the following b would otherwise be read as another hex digit.
    std::vector<norm_case> cases = {
        {u"x.txt", ok, u"C:\\DATA\\x.txt\\"},
        {u"..\\y", ok, u"C:\\y\\"},
        {u"\\z", ok, u"C:\\z\\"},
        {u"D:w", ok, u"D:\\w\\"},
        {u"C:w", ok, u"C:\\DATA\\w\\"},
        {u"c:/a//b/./c", ok, u"C:\\a\\b\\c\\"},
        {u"\\\\host\\share\\dir", ok, u"\\\\host\\share\\dir\\"},
        {long_prefix + u"UNC\\host\\share", ok, u"\\\\host\\share\\"},
        {long_prefix + u"unc/host/share", ok, u"\\\\host\\share\\"},
        {long_prefix + u"C:\\x", rejected, u""},
        {u"\\\\", rejected, u""},
        {u"", rejected, u""},
        {u"C:\\con", reserved, u""},
        {u"C:\\Com1.txt", reserved, u""},
        {u"C:\\lpt9 .log", reserved, u""},
        {u"C:\\nul.", reserved, u""},
        {u"C:\\aux  ", reserved, u""},
        {u"prn", reserved, u""},
        {u"C:\\cons", ok, u"C:\\cons\\"},
        {u"C:\\com0", ok, u"C:\\com0\\"},
        {u"C:\\con x", ok, u"C:\\con x\\"},
        {u"C:\\a:b", rejected, u""},
        {u"C:\\a*b", rejected, u""},
        {u"C:\\a|b", rejected, u""},
        {u"C:\\a\x01" u"b", rejected, u""},
        {u"C:\\...\\x", rejected, u""},
        {u"C:\\a.\\", ok, u"C:\\a\\"},
        {u"C:\\..", ok, u""},
        {u"C:\\..\\x", rejected, u""},
        {u"C:\\..\\..", ok, u""},
        {u"C:\\a\\.\\..\\b", ok, u"C:\\b\\"},
        {u"C:\\" + std::u16string(255, u'n'), ok, u"C:\\" + std::u16string(255, u'n') + u"\\"},
        {u"C:\\" + std::u16string(256, u'n'), rejected, u""},
        {u"C:\\" + std::u16string(255, u'n') + u" . ", ok, u"C:\\" + std::u16string(255, u'n') + u"\\"},
    };
    for (const norm_case& c : cases) {
        // A marker that matches no expected result, so a call that reports success without writing
        // its output is caught.
        std::u16string out = u"unchanged";
        outcome got = normalize(dir, c.input, out);
        EXPECT_EQ(got, c.expect) << narrow(c.input);
        if (got == ok && c.expect == ok) {
            EXPECT_EQ(narrow(out), narrow(c.result)) << narrow(c.input);
        }
    }
}

TEST(WindowsPath, RootOfTheCurrentShareOrDrive) {
    std::u16string out;
    fake_windows_dir share(u"\\\\host\\share\\dir\\");
    ASSERT_TRUE(normalize_windows_path(&share, out, u"\\x"));
    EXPECT_EQ(narrow(out), "\\\\host\\share\\x\\");
    // Going up from a share passes its server part, then reaches the drive-letter root.
    ASSERT_TRUE(normalize_windows_path(&share, out, u"..\\..\\.."));
    EXPECT_EQ(narrow(out), "");

    fake_windows_dir root(u"");
    // At the drive-letter root there is no current drive to complete a path from, so a rooted path
    // and a bare name both fail; only a path naming its drive works, and its letter comes out in
    // upper case.
    EXPECT_FALSE(normalize_windows_path(&root, out, u"\\x"));
    EXPECT_FALSE(normalize_windows_path(&root, out, u"name"));
    ASSERT_TRUE(normalize_windows_path(&root, out, u"e:\\f"));
    EXPECT_EQ(narrow(out), "E:\\f\\");
}

// The same name can be valid in one place and not in another: at the root only a letter with a
// colon passes, while inside a drive a colon is refused.
TEST(WindowsPath, NameCheck) {
    fake_windows_dir root(u"");
    fake_windows_dir inside(u"C:\\");
    struct {
        const windows_dir* dir;
        const char16_t* name;
        bool valid;
    } cases[] = {
        {&root, u"C:", true},       {&root, u"z:", true},       {&root, u"C:\\", false},
        {&root, u"CD:", false},     {&root, u"C", false},       {&inside, u" . ", false},
        {&inside, u"a b", true},    {&inside, u"", false},      {&inside, u"...", false},
        {&inside, u"a?b", false},   {&inside, u"a/b", false},   {&inside, u"a\\b", false},
        {&inside, u"a\tb", false},  {&inside, u".profile", true}, {&inside, u"x:", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_windows_name(c.dir, c.name), c.valid) << narrow(c.name);
    }
}

TEST(WindowsPath, OpenParentSplitsAtTheLastSeparatorOrColon) {
    fake_windows_dir dir(u"C:\\");
    const char16_t* path = u"sub\\dir/file.txt";
    // Kept because open_parent moves the caller's pointer forward to the last name instead of
    // copying it; the distance moved is checked below.
    const char16_t* original = path;
    std::unique_ptr<si_dir> parent(dir.open_parent(path));
    ASSERT_TRUE(parent);
    EXPECT_EQ(narrow(dir.opened), "sub\\dir/");
    // The last separator is at index 7, so the name starts at index 8 and the parent keeps its
    // separator.
    EXPECT_EQ(path, original + 8);

    path = u"D:name";
    parent.reset(dir.open_parent(path));
    EXPECT_EQ(narrow(dir.opened), "D:");
    EXPECT_EQ(narrow(path), "name");

    path = u"plain";
    parent.reset(dir.open_parent(path));
    // With neither separator nor colon, the parent is the directory itself, asked for as ".", and
    // the pointer stays where it was.
    EXPECT_EQ(narrow(dir.opened), ".");
    EXPECT_EQ(narrow(path), "plain");
}

TEST(WindowsDir, RootIteratorDescribesTheDriveLetterRoot) {
    windows_dir::root_iterator it;
    it.next();
    EXPECT_EQ(it.error, FO_OK);
    EXPECT_EQ(it.kind(), KIND_DRIVE_ROOT);
    EXPECT_EQ(std::u16string(it.name()), u"");
    EXPECT_EQ(it.identifier(), nullptr);
    EXPECT_EQ(it.size(), 0u);
}

TEST(BinaryIdentifier, CloneSharesBytesThatOutliveTheOriginal) {
    // The length 5 counts the terminating zero, which lets the bytes be compared as a C string
    // below.
    auto* first = new binary_identifier("name", 5);
    std::unique_ptr<i_dir::identifier> copy(first->clone());
    // Deleted before the clone is read, so the check fails if the clone merely pointed at bytes
    // the first object owned alone.
    delete first;
    auto* clone = dynamic_cast<binary_identifier*>(copy.get());
    ASSERT_TRUE(clone);
    ASSERT_EQ(clone->length(), 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(clone->bytes()), "name");
    binary_identifier empty("", 0);
    EXPECT_EQ(empty.bytes(), nullptr);
}
