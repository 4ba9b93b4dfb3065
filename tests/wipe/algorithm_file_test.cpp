// The algorithm file: what each kind of line reads as, what the writer makes of it, and that saving
// and reading back gives passes that write the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "files/file_object.h"
#include "files/posix_dir.h"
#include "files/zip_file.h"
#include "tests/support/test_support.h"
#include "tests/wipe/algorithm_fixtures.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"

namespace {

// A random source that counts, so random patterns are predictable.
class counting_random : public WRandom {
public:
    uint32_t next() override { return value_++; }

private:
    uint32_t value_ = 0x01020304;
};

std::string describe_pattern(WPattern* p) {
    if (!p) return "-";
    switch (p->kind()) {
    case WPATTERN_RANDOM:
        return "r" + std::to_string(p->size());
    case WPATTERN_INVERSE:
        return "!" + describe_pattern(p->base());
    default:
        return p->bytes() ? hex(p->bytes(), p->size()) : "";
    }
}

// "W 55 x2 | V 55 x1": kind, the pattern the pass holds, repetitions.
std::string describe(const WAlgorithm& a) {
    std::string out;
    for (const auto& pass : a.passes()) {
        if (!out.empty()) out += " | ";
        out += pass->kind() == WPASS_VERIFY ? "V " : "W ";
        out += describe_pattern(pass->storedPattern());
        out += " x" + std::to_string(pass->repetitions());
    }
    return out;
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool parse_text(WContainer& c, const std::string& text) {
    static counting_random source;
    return c.parse(text.data(), text.size(), &source);
}

const std::string HEAD = "[COMMON]\nCP = windows-1252\n[A]\n";

// Output file that takes only so many bytes.
class short_file : public o_file {
public:
    explicit short_file(size_t room) : room_(room) {}
    void write(const void* buffer, uint32_t length, uint32_t& done) override {
        done = uint32_t(std::min<size_t>(length, room_));
        data.append(static_cast<const char*>(buffer), done);
        room_ -= done;
    }
    std::string data;

private:
    size_t room_;
};

class string_file : public si_file {
public:
    explicit string_file(std::string data, uint64_t claimed = UINT64_MAX)
        : data_(std::move(data)), claimed_(claimed == UINT64_MAX ? data_.size() : claimed) {}
    void read(void* buffer, uint32_t length, uint32_t& done) override {
        done = uint32_t(std::min<uint64_t>(length, data_.size() - position_));
        std::memcpy(buffer, data_.data() + position_, done);
        position_ += done;
    }
    uint64_t rewind() override { return position_ = 0; }
    uint64_t size() override { return claimed_; }

private:
    std::string data_;
    uint64_t claimed_;
    size_t position_ = 0;
};

} // namespace

struct line_case {
    const char* lines; // inside one algorithm section
    bool ok;
    const char* passes;
};

void PrintTo(const line_case& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.lines));
}

class AlgorithmLines : public testing::TestWithParam<line_case> {};

TEST_P(AlgorithmLines, ReadAsExpected) {
    const line_case& c = GetParam();
    WContainer container;
    bool ok = parse_text(container, crlf(HEAD + c.lines));
    EXPECT_EQ(ok, c.ok) << c.lines;
    ASSERT_EQ(container.count(), 1u);
    EXPECT_EQ(describe(*container.algorithms()[0]), c.passes) << c.lines;
}

INSTANTIATE_TEST_SUITE_P(
    Passes, AlgorithmLines,
    testing::Values(
        line_case{"write = random, 512", true, "W r512 x1"},
        line_case{"write = random, 512, 3", true, "W r512 x3"}, line_case{"write = random", true, "W r1 x1"},
        line_case{"write = RANDOM, 4000", true, "W r512 x1"},
        line_case{"write = 0xAA:0x55, 3", true, "W AA55 x3"},
        line_case{"X=0x55\nwrite = X, 2\nwrite = !X", true, "W 55 x2 | W !55 x1"},
        line_case{"zero = 0x00\nwrite = z", true, "W 00 x1"},
        line_case{"write = 0x11, 1000", true, "W 11 x255"}, line_case{"write = 0x11, -3", true, "W 11 x0"},
        line_case{"write = 0x11\nwrite = !p", true, "W 11 x1 | W !11 x1"},
        line_case{"write = 0x11\nwrite = !", true, "W 11 x1 | W !11 x1"},
        line_case{"write = 0x11\nwrite = previous, 4", true, "W 11 x1 | W 11 x4"},
        line_case{"write = 1:2:3", true, "W 010203 x1"}, line_case{"write = 010", true, "W 08 x1"},
        // The compact list form the writer falls back on: negatives count down from 256, and an
        // element left empty is a zero.
        line_case{"write = -1::0xFF:-128:255", true, "W FF00FF80FF x1"},
        line_case{"write = 0\nX = 1::-2\nwrite = X", true, "W 00 x1 | W 0100FE x1"},
        line_case{"= 0x07", true, "W 07 x1"},
        line_case{"w = 0x01\nv = previous\nVERIFY = previous,2", true, "W 01 x1 | V 01 x1 | V 01 x2"},
        line_case{"Y = !nothing\nwrite = 0x01", true, "W 01 x1"},
        line_case{"   \nwrite = 0x01", true, "W 01 x1"},
        line_case{"# note\n/ note\nwrite = 0x01", true, "W 01 x1"},
        line_case{"verify = previous", true, "V 00 x1"},
        // Failing lines: the passes read until then stay.
        line_case{"write = !previous", false, ""},
        line_case{"write = 0x01\nwrite = !nothing", false, "W 01 x1"},
        line_case{"write 0x01", false, ""},
        // A value that is no pattern is not read as some byte: the line fails.
        line_case{"write = junk", false, ""}, line_case{"write = 0xZZ", false, ""},
        line_case{"write = 0x1FF", false, ""}, line_case{"write = 256", false, ""},
        line_case{"write = -1", false, ""},
        line_case{"write = abc:0x10", false, ""}, line_case{"write = 1:256", false, ""},
        line_case{"write = 1:-256", false, ""}, line_case{"write = 0x01\nwrite = previous", true, "W 01 x1 | W 01 x1"},
        line_case{"write = previous", false, ""},
        line_case{"X = junk\nwrite = X", false, ""}, line_case{"write = 0x01\nX = 0x1FF", false, "W 01 x1"},
        // A random pattern of no bytes is read (as 0 bytes); using it makes the algorithm unusable.
        line_case{"write = random, 0", true, "W r0 x1"}, line_case{"write = random, -5", true, "W r0 x1"},
        line_case{"R = random, 0\nwrite = 0x01", true, "W 01 x1"}));

TEST(AlgorithmLines, AValueOver255CharactersFailsTheLine) {
    WContainer c;
    // 128 bytes of 1 in the compact list form: 255 characters, then one digit more.
    std::string list = "1";
    for (int i = 1; i < 128; ++i)
        list += ":1";
    ASSERT_EQ(list.size(), 255u);
    EXPECT_TRUE(parse_text(c, HEAD + "write = " + list));
    WContainer d;
    EXPECT_FALSE(parse_text(d, HEAD + "write = " + list + "1"));
}

struct file_case {
    const char* text;
    bool ok;
    size_t algorithms;
};

void PrintTo(const file_case& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.text));
}

class AlgorithmFiles : public testing::TestWithParam<file_case> {};

TEST_P(AlgorithmFiles, ReadAsExpected) {
    WContainer c;
    EXPECT_EQ(parse_text(c, crlf(GetParam().text)), GetParam().ok) << GetParam().text;
    EXPECT_EQ(c.count(), GetParam().algorithms) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, AlgorithmFiles,
    testing::Values(file_case{"\n[COMMON]\nCP = windows-1252\n[A]\nwrite = 0", false, 0},
                    file_case{"[COMMON]\n   \n[A]\nwrite = 0", false, 0},
                    file_case{"[COMMON\nCP = x", false, 0}, file_case{";a description\n[A]", false, 0},
                    file_case{"write = 0\n[A]", false, 0},
                    file_case{"[COMMON]\nCP = windows-1252\nother = y\n[A]\nwrite = 0\n[B]\nwrite = 1\n", true, 2},
                    file_case{"[common]\n[A]\nwrite = 0\n[COMMON]\n;late\n", true, 1},
                    file_case{"[A]\nwrite = 0\n\n\n\t\t[B]\n\twrite = 1", true, 2}));

TEST(AlgorithmFile, LineFeedsAloneAreLineEnds) {
    WContainer c;
    ASSERT_TRUE(parse_text(c, "[COMMON]\ncp = UTF-8\n[One]\nwrite = 0x01\n"));
    EXPECT_EQ(c.codePage(), "UTF-8");
    EXPECT_EQ(c.algorithms()[0]->codePage(), "UTF-8");
    EXPECT_EQ(c.algorithms()[0]->name(), "One");
}

TEST(AlgorithmFile, DescriptionLinesAreJoinedWithBlanks) {
    WContainer c;
    ASSERT_TRUE(parse_text(c, crlf(HEAD + ";first\n;second\n;two\\nlines\t\n")));
    EXPECT_EQ(c.algorithms()[0]->description(), "first second two\nlines ");
}

TEST(AlgorithmFile, AlgorithmNumbersCountOnPast127) {
    std::string text = "[COMMON]\n";
    for (int i = 1; i <= 130; ++i)
        text += "[A" + std::to_string(i) + "]\nwrite = 0\n";
    WContainer c;
    ASSERT_TRUE(parse_text(c, text));
    ASSERT_EQ(c.count(), 130u);
    EXPECT_EQ(c.algorithms()[127]->number(), 128);
    ASSERT_NE(c.findAlgorithm(128), nullptr);
    EXPECT_EQ(c.findAlgorithm(128)->name(), "A128");
    EXPECT_EQ(c.findAlgorithm(-128), nullptr);
}

TEST(AlgorithmFile, UsableAlgorithms) {
    struct {
        const char* lines;
        bool usable;
    } cases[] = {
        {"write = 0x00", true},
        {"write = 0x00\nverify = previous", true},
        {"verify = previous", false},                  // nothing written to compare with
        {"X = 0x0F\nwrite = !X", false},               // the first pass inverts
        {"write = 0x00, 0", false},                    // no work at all
        {"write = 0x00, 0\nverify = previous", false}, // the write never happens
        {"write = 0x00\nwrite = 0xFF, 0\nverify = previous", true},
        {"R = random, 0\nwrite = 0x01", true},         // defined, never used
        {"R = random, 0\nwrite = 0x01\nwrite = R", false},
        {"write = random, 0", false},
        {"X = 0x0F\nwrite = 0x00\nwrite = !X", true}, // an inverse after the first pass
    };
    for (const auto& c : cases) {
        WContainer container;
        ASSERT_TRUE(parse_text(container, crlf(HEAD + c.lines))) << c.lines;
        EXPECT_EQ(container.algorithms()[0]->isUsable(), c.usable) << c.lines;
    }
    // A random pattern with no source cannot make its bytes.
    WAlgorithm lonely(1, "lonely", nullptr);
    WPattern* p = lonely.randomPattern(16, {});
    lonely.addPattern(p);
    auto* pass = new WPass(1);
    pass->setPattern(p, 1);
    lonely.addPass(pass);
    EXPECT_FALSE(lonely.isUsable());
    EXPECT_EQ(p->bytes(), nullptr);
}

TEST(AlgorithmFile, TotalRepetitionsCountWriteAndVerifyPasses) {
    WContainer c;
    ASSERT_TRUE(parse_text(c, crlf(HEAD + "write = 0, 3\nverify = previous, 2\nwrite = 1")));
    EXPECT_EQ(c.algorithms()[0]->totalRepetitions(), 6);
}

TEST(Patterns, RandomBytesAreWholeValuesThenTheFirstBytesOfOneMore) {
    counting_random source; // 0x01020304, 0x01020305, ...
    WPattern p("r", 6, &source);
    EXPECT_EQ(hex(p.bytes(), 6), "040302010503");
    EXPECT_EQ(hex(p.bytes(), 6), "040302010503") << "kept until dropped";
    p.dropRandomBytes();
    EXPECT_EQ(hex(p.bytes(), 6), "060302010703");
    std::unique_ptr<WPattern> inverse(WPattern::inverse("i", &p));
    EXPECT_EQ(hex(inverse->bytes(), 6), "F9FCFDFEF8FC");
    p.dropRandomBytes();
    EXPECT_EQ(hex(inverse->bytes(), 6), "F7FCFDFEF6FC") << "follows its base's new bytes";
}

// Saving ----------------------------------------------------------------------------------------

TEST(AlgorithmSave, WritesTheFileForm) {
    WContainer c;
    ASSERT_TRUE(parse_text(c, crlf("[COMMON]\nCP = windows-1252\n[Mixed]\n;Some words\n"
                                   "write = 0xAA:0x55, 3\nwrite = 0xAA\nwrite = random, 512\n"
                                   "write = random, 512, 3\nwrite = !previous\nverify = previous, 2\n")));
    EXPECT_EQ(c.text(), crlf("[COMMON]\nCP = windows-1252\n\n[Mixed]\n;Some words\n"
                             "write  =0xAA:0x55 ,3\nwrite  =0xAA\nwrite  =random, 512\n"
                             "write  =random, 512 ,3\nwrite  =!previous\nverify = previous ,2\n"));
}

TEST(AlgorithmSave, LongDescriptionsAreCutAtBlanksAfter70Characters) {
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "word" + std::to_string(i) + " ";
    WContainer c;
    ASSERT_TRUE(parse_text(c, crlf(HEAD + ";" + words + "\nwrite = 0")));
    std::string saved = c.text();
    size_t start = saved.find("\r\n;");
    ASSERT_NE(start, std::string::npos);
    size_t first_end = saved.find("\r\n", start + 2);
    std::string first_line = saved.substr(start + 3, first_end - start - 3);
    EXPECT_GE(first_line.size(), 70u);
    EXPECT_LT(first_line.size(), 80u);
    EXPECT_NE(first_line.back(), ' ');
}

// Each text is read, saved, read and saved again: the passes write the same bytes, and the second
// save is the first one (nothing grows).
class AlgorithmRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(AlgorithmRoundTrip, SameBytesAndStableText) {
    WContainer first;
    ASSERT_TRUE(parse_text(first, crlf(HEAD + GetParam())));
    std::string saved = first.text();
    WContainer second;
    ASSERT_TRUE(parse_text(second, saved)) << saved;
    ASSERT_EQ(second.count(), 1u);
    const WAlgorithm& a = *first.algorithms()[0];
    const WAlgorithm& b = *second.algorithms()[0];
    EXPECT_EQ(a.description(), b.description());
    ASSERT_EQ(a.passCount(), b.passCount()) << saved;
    for (size_t i = 0; i < a.passCount(); ++i) {
        WPass& pa = *a.passes()[i];
        WPass& pb = *b.passes()[i];
        EXPECT_EQ(pa.kind(), pb.kind()) << i;
        EXPECT_EQ(pa.repetitions(), pb.repetitions()) << i;
        if (pa.kind() != WPASS_WRITE) continue;
        WPattern* x = pa.pattern();
        WPattern* y = pb.pattern();
        ASSERT_EQ(x->size(), y->size()) << i << "\n" << saved;
        bool random_a = x->kind() == WPATTERN_RANDOM || (x->base() && x->base()->kind() == WPATTERN_RANDOM);
        if (!random_a) {
            EXPECT_EQ(hex(x->bytes(), x->size()), hex(y->bytes(), y->size())) << i << "\n" << saved;
        }
    }
    EXPECT_EQ(second.text(), saved);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AlgorithmRoundTrip,
    testing::Values("write = 0x00", ";A short description\nwrite = 0xAA:0x55, 3\nverify = previous",
                    ";ends in a blank \nwrite = 1",
                    ";line one\\nline two with more words in it so that it runs well past seventy "
                    "characters and is cut\nwrite = 0",
                    "write = 0x0F\nwrite = !previous\nwrite = random, 100, 2\nverify = previous",
                    // An inverse of a pattern that is not the previous pass's.
                    "X = 0x0F:0x01\nwrite = X\nwrite = 0x00\nwrite = !X\nverify = previous",
                    "X = 0x0F\nwrite = 0x00\nwrite = !X",
                    "write = 0x01\nverify = previous\nwrite = !previous"));

TEST(AlgorithmRoundTrip, AnInverseOfAnEarlierRandomPatternStillInvertsIt) {
    WContainer first;
    ASSERT_TRUE(parse_text(first, crlf(HEAD + "R = random, 64\nwrite = R\nwrite = 0x00\nwrite = !R")));
    WContainer second;
    ASSERT_TRUE(parse_text(second, first.text())) << first.text();
    const WAlgorithm& b = *second.algorithms()[0];
    ASSERT_EQ(b.passCount(), 3u);
    WPattern* random = b.passes()[0]->pattern();
    WPattern* inverse = b.passes()[2]->pattern();
    EXPECT_EQ(random->kind(), WPATTERN_RANDOM);
    EXPECT_EQ(random->size(), 64);
    ASSERT_EQ(inverse->kind(), WPATTERN_INVERSE);
    EXPECT_EQ(inverse->base(), random);
}

TEST(AlgorithmSave, AShortWriteSetsTheWriteError) {
    WContainer c;
    ASSERT_TRUE(parse_text(c, crlf(HEAD + "write = 0")));
    short_file file(10);
    EXPECT_FALSE(c.save(&file));
    EXPECT_EQ(file.error, FO_WRITE);
    short_file roomy(1 << 20);
    EXPECT_TRUE(roomy.error == FO_OK && c.save(&roomy));
    EXPECT_EQ(roomy.data, c.text());
}

// Loading ---------------------------------------------------------------------------------------

TEST(AlgorithmLoad, RefusesFilesOverTheLimitAndShortReads) {
    WContainer c;
    string_file big(crlf(HEAD + "write = 0"), WContainer::MAX_FILE_SIZE + 1);
    EXPECT_FALSE(c.load(&big, nullptr));
    EXPECT_EQ(big.error, FO_FORMAT);

    string_file short_read(crlf(HEAD + "write = 0"), 1000);
    EXPECT_FALSE(c.load(&short_read, nullptr));
    EXPECT_EQ(short_read.error, FO_SHORT);

    string_file no_algorithm("[COMMON]\r\nCP = windows-1252\r\n");
    EXPECT_FALSE(c.load(&no_algorithm, nullptr));

    string_file good(crlf(HEAD + "write = random, 8"));
    EXPECT_TRUE(c.load(&good, nullptr));
    ASSERT_NE(c.random(), nullptr) << "the container made a random source";
    EXPECT_NE(c.algorithms()[0]->passes()[0]->pattern()->bytes(), nullptr);
    c.clear();
    EXPECT_EQ(c.count(), 0u);
    EXPECT_EQ(c.random(), nullptr);
}

TEST(ShippedAlgorithms, TheArchiveHoldsAUsableAlgorithmFile) {
    const std::string path = WIPER_RESOURCE_ARCHIVE;
    std::unique_ptr<si_file> archive(
        posix_cwd()->open_file(std::u16string(path.begin(), path.end()).c_str()));
    ASSERT_TRUE(archive) << path;
    zip_file zip(dynamic_cast<ri_file*>(archive.get()));
    std::unique_ptr<si_file> member(zip.open_file(u"algoritm.ini"));
    ASSERT_TRUE(member) << "no algoritm.ini in " << path;
    WContainer c;
    ASSERT_TRUE(c.load(member.get(), nullptr));
    EXPECT_GE(c.count(), 4u);
    for (const auto& a : c.algorithms()) {
        EXPECT_TRUE(a->isUsable()) << a->name();
        EXPECT_FALSE(a->description().empty()) << a->name();
    }

    std::string source = read_file(WIPER_ALGORITHM_SOURCE);
    EXPECT_EQ(source.rfind("[COMMON]\r\nCP =", 0), 0u)
        << "starts with the common section, no byte-order mark";
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\n') {
            ASSERT_TRUE(i > 0 && source[i - 1] == '\r') << "a line end without CR at " << i;
        }
    }
}

// A file refused by its reader names the line that failed it, counted as the file's lines (blank
// lines and CR LF ends included), with at most 80 characters of its text.
TEST(AlgorithmFiles, AFailedReadNamesTheLineThatFailedIt) {
    const struct {
        std::string text;
        size_t line;
        std::string quoted;
    } cases[] = {
        {"[A]\nwrite 0x01\n", 2, "write 0x01"},
        {"[COMMON]\r\nCP = windows-1252\r\n\r\n\r\n[A]\r\nwrite = 0x01\r\nbad\r\nwrite = 0x02\r\n", 7, "bad"},
        {";a description before any algorithm\n[A]\n", 1, ";a description before any algorithm"},
        {"[A]\n\twrite = !previous\n", 2, "write = !previous"},
        {"[COMMON]\r\nCP = windows-1252\r\n[A]\r\nwrite = 0x00\r\nwrite = 0xZZ, 2\r\n", 5, "write = 0xZZ, 2"},
        {"[A]\nwrite = junk\n", 2, "write = junk"},
        {std::string(300, 'x'), 1, std::string(80, 'x')},
        {"[A]\nwrite = 0x01\n", 0, ""},
        // A code page that cannot be opened would leave every name and description blank.
        {"[COMMON]\r\nCP = no-such-code-page\r\n[A]\r\n;described\r\nwrite = 0x01\r\n", 2, "CP = no-such-code-page"},
        {"[COMMON]\nCP = ibm-850\n[A]\nwrite = 0x01\n", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WContainer container;
        EXPECT_EQ(container.parse(c.text.data(), c.text.size(), nullptr), c.line == 0);
        EXPECT_EQ(container.failedLine(), c.line);
        EXPECT_EQ(container.failedLineText(), c.quoted);
        // The next read starts afresh.
        const std::string good = "[B]\nwrite = 0x03\n";
        EXPECT_TRUE(container.parse(good.data(), good.size(), nullptr));
        EXPECT_EQ(container.failedLine(), 0u);
        EXPECT_EQ(container.failedLineText(), "");
    }
}
