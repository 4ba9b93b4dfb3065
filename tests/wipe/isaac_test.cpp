// The program's random source against an ISAAC implementation nobody here wrote: Debian's
// Math::Random::ISAAC, fed the same seed words.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/support/test_support.h"
#include "wipe/w_random.h"

namespace {

// Perl exits with a nonzero status when it cannot load the module, and the shell does so when
// there is no perl, so only 0 means the reference can run.
bool have_perl_isaac() {
    return run_command("perl -MMath::Random::ISAAC -e 1 >/dev/null 2>&1") == 0;
}

// Perl prints one decimal number per line and the stream is read until something is not a number,
// so a failed run gives a short or empty vector, not an error.
std::vector<uint32_t> perl_sequence(const std::vector<uint32_t>& seed, int count) {
    std::string words;
    // The comma left after the last word is legal in a Perl list; an empty seed gives a plain
    // new().
    for (uint32_t w : seed)
        words += std::to_string(w) + ",";
    std::string program = "my $r = Math::Random::ISAAC->new(" + words +
                          "); print $r->irand(), qq(\\n) for 1.." + std::to_string(count) + ";";
    std::istringstream out(command_output("perl -MMath::Random::ISAAC -e " + shell_quote(program)));
    std::vector<uint32_t> values;
    for (unsigned long v; out >> v;)
        values.push_back(uint32_t(v));
    return values;
}

} // namespace

TEST(ProgramRandom, MatchesTheReferenceSequenceFromTheSameSeed) {
    if (!have_perl_isaac()) GTEST_SKIP() << "needs perl's Math::Random::ISAAC (libmath-random-isaac-perl)";
    std::vector<std::vector<uint32_t>> seeds = {{}, {1, 2, 3}, {}};
    // A full seed of 256 words with every bit position in use.
    for (uint32_t i = 0; i < 256; ++i)
        seeds[2].push_back(i * 0x9E3779B9u ^ (i << 24));
    const int count = 1000; // several generations of 256
    for (const auto& seed : seeds) {
        std::vector<uint32_t> expected = perl_sequence(seed, count);
        // A short reference output stops here, before the loop would index past its end.
        ASSERT_EQ(expected.size(), size_t(count));
        WProgramRandom ours(seed.data(), seed.size());
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(ours.next(), expected[size_t(i)]) << "value " << i << " of seed size " << seed.size();
    }
}

TEST(ProgramRandom, SeedsFromTheMachine) {
    WProgramRandom a, b;
    std::vector<uint32_t> first, second;
    for (int i = 0; i < 8; ++i) {
        first.push_back(a.next());
        second.push_back(b.next());
    }
    // Eight 32-bit words each make a chance match negligible.
    EXPECT_NE(first, second) << "two sources seeded from the kernel's random bytes";
}
