// The check an algorithm list gets when it is loaded: which algorithms are left out and why, and
// that the ones kept are found by the numbers the algorithm page gives its entries (1, 2, 3 ...).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wipe/algorithm_check.h"
#include "wipe/w_container.h"

namespace {

const char* const Good = "[Zeros]\nwrite = 0x00\n";

struct CheckCase {
    const char* name;
    std::string text;           // the file
    std::vector<int> renumber;  // numbers given afterwards, in order (empty: as read)
    std::vector<std::string> refused; // "number:fault:name"
    std::vector<std::string> kept;    // names, in order, numbered 1, 2 ...
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

const char* fault_word(algorithm_fault f) {
    switch (f) {
    case algorithm_fault::empty_pattern: return "empty";
    case algorithm_fault::not_usable: return "unusable";
    case algorithm_fault::missing: return "missing";
    default: return "duplicate";
    }
}

const CheckCase cases[] = {
    {"every algorithm usable", std::string(Good) + "[Ones]\nwrite = 0xFF\nverify = previous\n", {}, {},
     {"Zeros", "Ones"}},
    {"a random pattern of no bytes in the middle",
     std::string(Good) + "[Empty]\nwrite = 0x11\nwrite = random, 0\n[Ones]\nwrite = 0xFF\n", {},
     {"2:empty:Empty"}, {"Zeros", "Ones"}},
    {"a verify before any write", "[Check]\nverify = previous\nwrite = 0x00\n" + std::string(Good), {},
     {"1:unusable:Check"}, {"Zeros"}},
    {"no repetitions", "[Never]\nwrite = 0x00, 0\n" + std::string(Good), {}, {"1:unusable:Never"}, {"Zeros"}},
    {"no passes", "[Nothing]\n;says what it would do\n" + std::string(Good), {}, {"1:unusable:Nothing"},
     {"Zeros"}},
    {"numbers 1, 3 and 4: 2 is missing", std::string(Good) + "[B]\nwrite = 1\n[C]\nwrite = 2\n", {1, 3, 4},
     {"2:missing:"}, {"Zeros", "B", "C"}},
    {"a number given twice", std::string(Good) + "[Again]\nwrite = 1\n[C]\nwrite = 2\n", {1, 1, 2},
     {"1:duplicate:Again"}, {"Zeros", "C"}},
    {"nothing usable at all", "[A]\nwrite = random, 0\n", {}, {"1:empty:A"}, {}},
};

class AlgorithmCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AlgorithmCheck, LeavesOutWhatCannotWipeAndNumbersTheRestInOrder) {
    const CheckCase& c = GetParam();
    WContainer container;
    ASSERT_TRUE(container.parse(c.text.data(), c.text.size(), nullptr)) << c.text;
    for (size_t i = 0; i < c.renumber.size() && i < container.count(); ++i)
        container.algorithms()[i]->setNumber(c.renumber[i]);
    std::vector<std::string> refused;
    for (const algorithm_refusal& r : refuseUnfitAlgorithms(container))
        refused.push_back(std::to_string(r.number) + ":" + fault_word(r.fault) + ":" + r.name);
    EXPECT_EQ(refused, c.refused);
    std::vector<std::string> kept;
    for (const auto& a : container.algorithms()) kept.push_back(a->name());
    EXPECT_EQ(kept, c.kept);
    for (size_t i = 0; i < c.kept.size(); ++i) {
        WAlgorithm* found = container.findAlgorithm(int(i) + 1);
        ASSERT_NE(found, nullptr) << "entry " << i << " has no algorithm";
        EXPECT_EQ(found->name(), c.kept[i]);
        EXPECT_TRUE(found->isUsable());
    }
    EXPECT_EQ(container.findAlgorithm(int(c.kept.size()) + 1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lists, AlgorithmCheck, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(unsigned(*p)) ? *p : '_';
    return name;
});

} // namespace
