// Saving gives back what was loaded: generated algorithm files (every kind of line the reader
// takes, in random order) are read, saved and read again, and every pass must lay down and compare
// the same bytes in every repetition, with the same usability. Large files of chained inverses are
// read and expanded without walking the chain again and again (their speed is in bench/).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/wipe/algorithm_fixtures.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"

namespace {

// A predictable random source; two of them with the same start give the same values.
class lcg_random : public WRandom {
public:
    uint32_t next() override { return value_ = value_ * 1664525u + 1013904223u; }

private:
    uint32_t value_ = 12345;
};

// What a run of the algorithm lays down and compares, repetition by repetition, as the wipe engine
// does it: a write repetition draws new random bytes; a verify compares with the nearest earlier
// pass that wrote.
std::vector<std::string> run_bytes(const WAlgorithm& a) {
    std::vector<std::string> out;
    const auto& passes = a.passes();
    for (size_t p = 0; p < passes.size(); ++p) {
        WPass& pass = *passes[p];
        if (pass.repetitions() < 1) continue;
        if (pass.kind() == WPASS_WRITE) {
            for (int i = 0; i < pass.repetitions(); ++i) {
                WPattern* pattern = pass.pattern();
                pattern->dropRandomBytes();
                out.push_back("W" + hex(pattern->bytes(), pattern->size()));
            }
        } else if (pass.kind() == WPASS_VERIFY) {
            WPattern* against = nullptr;
            for (size_t q = p; q-- > 0;)
                if (passes[q]->kind() == WPASS_WRITE && passes[q]->repetitions() > 0 && passes[q]->pattern()) {
                    against = passes[q]->pattern();
                    break;
                }
            out.push_back("V" + std::to_string(pass.repetitions()) +
                          (against ? hex(against->bytes(), against->size()) : "-"));
        }
    }
    return out;
}

// Kind, repetitions and the pattern's kind, size and sense of every pass.
std::string shape(const WAlgorithm& a) {
    std::string out = a.name() + "|" + a.description() + "|" + (a.isUsable() ? "usable" : "unusable");
    for (const auto& pass : a.passes()) {
        out += "\n" + std::to_string(pass->kind()) + " x" + std::to_string(pass->repetitions());
        if (WPattern* p = pass->pattern())
            out += " k" + std::to_string(p->kind()) + " s" + std::to_string(p->size()) +
                   (p->invertsRoot() ? " inverted" : "") + " root" + std::to_string(p->root() ? p->root()->kind() : -1);
    }
    return out;
}

// Random lines of every kind the reader takes.
class file_maker {
public:
    explicit file_maker(uint32_t seed) : rng_(seed) {}

    std::string file() {
        std::string text = "[COMMON]\r\nCP = windows-1252\r\n";
        int algorithms = pick(1, 3);
        for (int a = 0; a < algorithms; ++a) {
            names_.clear();
            text += "[Algo " + std::to_string(a) + "]\r\n";
            int lines = pick(1, 14);
            for (int i = 0; i < lines; ++i)
                text += line() + "\r\n";
        }
        return text;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    template <typename T>
    const T& one_of(const std::vector<T>& items) {
        return items[size_t(pick(0, int(items.size()) - 1))];
    }

    std::string element() {
        // Empty and negative elements are the writer's compact list form (alone, they are no
        // pattern, and the file is refused).
        static const std::vector<std::string> elements = {"",    "0",    "7",   "-1",   "0x1F", "255",
                                                          "-99", "0xAA", "010", "-128", "0xFF", "0X7f"};
        return one_of(elements);
    }
    std::string byte_list() {
        std::string out = element();
        int count = pick(0, 3) == 0 ? pick(40, 130) : pick(0, 4);
        for (int i = 0; i < count; ++i) {
            std::string next = out + ":" + element();
            if (next.size() > 255) break;
            out = next;
        }
        return out;
    }
    std::string repetitions() {
        static const std::vector<std::string> counts = {"", ", 0", ", 1", ", 2", ", 3", ", -2", ", 300", ", x"};
        return one_of(counts);
    }
    std::string name_ref() {
        if (names_.empty()) return "nothing";
        std::string name = one_of(names_);
        return name.substr(0, size_t(pick(1, int(name.size()))));
    }
    std::string value() {
        switch (pick(0, 9)) {
        case 0: return "previous";
        case 1: return names_.empty() ? "0x00" : name_ref();
        case 2: return "random, " + std::to_string(pick(-2, 600)) + (pick(0, 1) ? repetitions() : "");
        case 3: return "random";
        case 4: return one_of(std::vector<std::string>{"0x00", "0xFF", "0x55", "170", "-1:-1"});
        case 5: return "!previous";
        case 6: return "!";
        case 7: return "!" + name_ref();
        default: return byte_list();
        }
    }
    std::string line() {
        switch (pick(0, 9)) {
        case 0: return ";" + one_of(std::vector<std::string>{"words here", "a\\nb", "", " lead", "tab\tin",
                                                                std::string(90, 'w') + " tail"});
        case 1:
        case 2: {
            static const std::vector<std::string> stems = {"ab", "abc", "a", "zero", "R", "X"};
            std::string name = one_of(stems) + std::to_string(pick(0, 3));
            std::string definition;
            switch (pick(0, 3)) {
            case 0: definition = "random, " + std::to_string(pick(-1, 40)); break;
            case 1: definition = "!" + name_ref(); break;
            case 2: definition = one_of(std::vector<std::string>{"0x11", "3", "-7:7"}); break;
            default: definition = byte_list(); break;
            }
            names_.push_back(name);
            return name + " = " + definition;
        }
        case 3: return "verify = previous" + repetitions();
        case 4: return "# a comment";
        default: {
            std::string v = value();
            // A pass line with a fixed value may carry a count; random carries its own.
            return "write = " + v + (v.rfind("random", 0) == 0 ? "" : repetitions());
        }
        }
    }

    std::mt19937 rng_;
    std::vector<std::string> names_;
};

} // namespace

TEST(AlgorithmRoundTrip, GeneratedFilesLoadSaveAndLoadToTheSamePasses) {
    int accepted = 0;
    // A value that is no pattern (a name nothing defines, "previous" before any pass) fails its
    // file: more seeds keep the number of files that go round as it was.
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        std::string text = file_maker(seed).file();
        lcg_random first_source;
        WContainer first;
        if (!first.parse(text.data(), text.size(), &first_source)) continue;
        ++accepted;
        std::string saved = first.text();
        lcg_random second_source;
        WContainer second;
        ASSERT_TRUE(second.parse(saved.data(), saved.size(), &second_source)) << text << "\n--- saved:\n" << saved;
        ASSERT_EQ(first.count(), second.count()) << saved;
        for (size_t i = 0; i < first.count(); ++i) {
            const WAlgorithm& a = *first.algorithms()[i];
            const WAlgorithm& b = *second.algorithms()[i];
            ASSERT_EQ(shape(a), shape(b)) << text << "\n--- saved:\n" << saved;
            ASSERT_EQ(run_bytes(a), run_bytes(b)) << text << "\n--- saved:\n" << saved;
        }
        // Saving again changes nothing.
        ASSERT_EQ(second.text(), saved) << text;
    }
    EXPECT_GT(accepted, 700) << "the generator should make many readable files";
}

TEST(AlgorithmRoundTrip, WhatTheWriterOnceLostComesBack) {
    std::string long_list;
    for (int i = 0; i < 128; ++i)
        long_list += (i ? ":" : "") + std::string(i % 2 ? "1" : "");
    const char* cases[] = {
        "write = 0x11, 0\nwrite = 0x22\nverify = previous, 0", // zero repetitions stay zero
        "write = random, 16, 0\nwrite = 0x01",
        "X = 0x0F\nwrite = !X\nwrite = 0x00", // a first pass that inverts: unusable, before and after
        "X = random, 8\nwrite = !X",
        "X = 0x0F\nY = !X\nZ = !Y\nwrite = 0x00\nwrite = Z\nwrite = 0x01\nwrite = !Z",
    };
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    texts.push_back("write = " + long_list);                      // 128 bytes: no hexadecimal form fits
    texts.push_back("L = " + long_list + "\nwrite = 0\nwrite = !L"); // ... and as a definition
    for (const std::string& lines : texts) {
        std::string text = "[COMMON]\r\n[A]\r\n" + lines + "\n";
        lcg_random s1, s2;
        WContainer first, second;
        ASSERT_TRUE(first.parse(text.data(), text.size(), &s1)) << lines;
        std::string saved = first.text();
        ASSERT_TRUE(second.parse(saved.data(), saved.size(), &s2)) << lines << "\n--- saved:\n" << saved;
        EXPECT_EQ(shape(*first.algorithms()[0]), shape(*second.algorithms()[0])) << saved;
        EXPECT_EQ(run_bytes(*first.algorithms()[0]), run_bytes(*second.algorithms()[0])) << saved;
    }
}

// The code page is written back as it was read, so a name holding a control character (which the
// reader keeps where it stands before a comma or inside the name, but drops at a line's end) would
// come back different from the second read on: such a name is refused, and whatever is taken saves
// to a text that reads and saves to itself.
TEST(AlgorithmRoundTrip, TheCodePageLoadsAndSavesToItself) {
    const struct {
        std::string value;
        bool taken;
    } cases[] = {
        {"windows-1252", true},
        {"windows-1252\t", true}, // a line's trailing control characters go
        {"windows-1252 , 0", true},
        {"windows-1252\r, 0", false},
        {"windows-1252\t,0", false},
        {"windows\x01-1252", false},
        {"ibm-850\x1b, 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = "[COMMON]\r\nCP = " + c.value + "\r\n[A]\r\nwrite = 0x01\r\n";
        lcg_random s1, s2;
        WContainer first, second;
        const bool taken = first.parse(text.data(), text.size(), &s1);
        EXPECT_EQ(taken, c.taken);
        if (!taken) {
            EXPECT_EQ(first.failedLine(), 2u);
            continue;
        }
        const std::string saved = first.text();
        ASSERT_TRUE(second.parse(saved.data(), saved.size(), &s2)) << saved;
        EXPECT_EQ(second.codePage(), first.codePage());
        EXPECT_EQ(second.text(), saved);
    }
}

TEST(AlgorithmFileSize, ChainsOfInversesOfAMegabyteReadAndExpand) {
    for (const std::string& text : {chained_definitions(WContainer::MAX_FILE_SIZE), chained_passes(WContainer::MAX_FILE_SIZE)}) {
        lcg_random source;
        WContainer c;
        ASSERT_TRUE(c.parse(text.data(), text.size(), &source));
        const WAlgorithm& a = *c.algorithms()[0];
        EXPECT_TRUE(a.isUsable());
        // Every pass's bytes, each the right sense of the chain's root.
        size_t inverted = 0;
        for (const auto& pass : a.passes()) {
            WPattern* p = pass->pattern();
            if (!p) continue;
            std::string bytes = hex(p->bytes(), p->size());
            if (bytes == "A5FE") ++inverted;
            else if (bytes != "5A01" && bytes != "00") ADD_FAILURE() << bytes;
        }
        EXPECT_GT(inverted, 0u);
        // And it saves and reads back.
        std::string saved = c.text();
        lcg_random again;
        WContainer d;
        ASSERT_TRUE(d.parse(saved.data(), saved.size(), &again));
        EXPECT_EQ(run_bytes(a), run_bytes(*d.algorithms()[0]));
    }
}
