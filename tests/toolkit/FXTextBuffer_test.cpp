// The text widget's gap buffer against a plain string: seeded random edits, the growth steps,
// out-of-range positions and the size limit.
#include "toolkit/FXTextBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// Reads the whole text through extract, which has to join the parts before and after the gap. The
// length is passed on explicitly, so the copy does not stop at a zero unit.
std::u16string contents(const FXTextBuffer& b) {
    FXWString all = b.extract(0, b.length());
    return std::u16string(all.getBuffer(), size_t(all.length()));
}

TEST(FXTextBuffer, RandomEditsAgreeWithAPlainString) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::mt19937 rng(seed);
        FXTextBuffer b;
        std::u16string model;
        for (int step = 0; step < 2000; ++step) {
            const FXint len = FXint(model.size());
            // Both bounds are inclusive, so a position equal to the length, an append, does occur.
            const FXint pos = std::uniform_int_distribution<FXint>(0, len)(rng);
            // Deletes at most 12 units and never more than follow the position, because the model
            // and the buffer must be given the same valid edit.
            const FXint del = std::uniform_int_distribution<FXint>(0, std::min(len - pos, 12))(rng);
            // Every seventh step may insert up to 200 units, the others up to 9. This makes the
            // text grow over time and forces the buffer to be enlarged.
            std::u16string ins(size_t(std::uniform_int_distribution<int>(0, step % 7 == 0 ? 200 : 9)(rng)), u'x');
            for (char16_t& c : ins)
                c = char16_t(u'a' + std::uniform_int_distribution<int>(0, 25)(rng));
            ASSERT_TRUE(b.replace(pos, del, reinterpret_cast<const UChar*>(ins.data()), FXint(ins.size())));
            model.replace(size_t(pos), size_t(del), ins);
            ASSERT_EQ(b.length(), FXint(model.size())) << seed << " " << step;
            ASSERT_LE(b.gapStart(), b.gapEnd());
            // The invariant of the gap buffer: all units outside the gap are text. It is checked
            // after each edit, the full contents only now and then because that copies everything.
            ASSERT_EQ(b.capacity() - (b.gapEnd() - b.gapStart()), b.length());
            if (step % 50 == 0) {
                ASSERT_EQ(contents(b), model) << seed << " " << step;
                const FXint probe = std::uniform_int_distribution<FXint>(0, FXint(model.size()))(rng);
                // The probe may equal the length, where at() must return 0.
                ASSERT_EQ(b.at(probe), probe < FXint(model.size()) ? model[size_t(probe)] : 0);
            }
            if (step % 97 == 0) {
                // Moves the gap behind the text so that data() can be read as one run. The edits
                // after it continue from that layout.
                b.squeezeGap();
                ASSERT_EQ(b.gapStart(), b.length());
                ASSERT_EQ(std::u16string(reinterpret_cast<const char16_t*>(b.data()), model.size()), model);
            }
        }
        EXPECT_EQ(contents(b), model);
    }
}

TEST(FXTextBuffer, TypingGrowsTheBufferAtTheEightiethUnit) {
    FXTextBuffer b;
    EXPECT_EQ(b.capacity(), 80);
    const UChar a = u'a';
    for (int i = 0; i < 79; ++i)
        ASSERT_TRUE(b.replace(i, 0, &a, 1));
    EXPECT_EQ(b.capacity(), 80);
    // After 79 insertions a single free unit is left. The eightieth would close the gap, so the
    // buffer grows first: 80 units of text and a new gap of 80 make 160.
    EXPECT_EQ(b.gapEnd() - b.gapStart(), 1);
    ASSERT_TRUE(b.replace(79, 0, &a, 1));
    EXPECT_EQ(b.capacity(), 160);
    EXPECT_EQ(b.gapEnd() - b.gapStart(), 80);
}

TEST(FXTextBuffer, PositionsOutsideTheTextAreClamped) {
    struct Case {
        FXint pos, del;
        const char16_t* ins;
        const char16_t* after;
    } cases[] = {
        {-5, 2, u"X", u"Xcdef"},      {-1, 0, u"X", u"Xabcdef"},   {6, 0, u"X", u"abcdefX"},
        {100, 3, u"X", u"abcdefX"},   {4, 100, u"X", u"abcdX"},    {2, -3, u"X", u"abXcdef"},
        {INT32_MAX, INT32_MAX, u"", u"abcdef"}, {INT32_MIN, INT32_MAX, u"", u""},
    };
    // The position is clamped before the deletion is counted: -5 with 2 removes "ab" at the start.
    // A count running past the end is cut, 4 with 100 removing "ef", and a negative one removes
    // nothing.
    for (const Case& c : cases) {
        FXTextBuffer b;
        const std::u16string start = u"abcdef";
        b.assign(reinterpret_cast<const UChar*>(start.data()), FXint(start.size()));
        const std::u16string ins = c.ins;
        ASSERT_TRUE(b.replace(c.pos, c.del, reinterpret_cast<const UChar*>(ins.data()), FXint(ins.size())));
        EXPECT_EQ(contents(b), std::u16string(c.after)) << c.pos << " " << c.del;
    }
    FXTextBuffer b;
    const std::u16string start = u"abc";
    b.assign(reinterpret_cast<const UChar*>(start.data()), 3);
    EXPECT_EQ(b.at(-1), 0);
    EXPECT_EQ(b.at(3), 0);
    // Writes outside the text are ignored, so only the middle unit changes.
    b.set(-1, u'x');
    b.set(3, u'x');
    b.set(1, u'B');
    EXPECT_EQ(contents(b), u"aBc");
    EXPECT_EQ(b.extract(-4, 2).length(), 2);
    EXPECT_EQ(b.extract(2, 100).length(), 1);
    EXPECT_EQ(b.extract(7, 2).length(), 0);
    EXPECT_EQ(b.extract(1, -2).length(), 0);
}

TEST(FXTextBuffer, GrowthBeyondTheLimitIsRefusedWithoutOverflow) {
    // Refusal is -1; otherwise the result is the sum plus a gap of 80. The fields are 64 bits wide
    // because the sums at the limit may not fit an int32.
    struct Case {
        FXlong length, request, capacity;
    } cases[] = {
        {0, 0, 80},
        {0, 1, 81},
        {FXTextBuffer::MAX_LENGTH - 1, 1, FXlong(FXTextBuffer::MAX_LENGTH) + 80},
        {FXTextBuffer::MAX_LENGTH, 1, -1},
        {INT32_MAX, INT32_MAX, -1},
        {INT32_MAX, 0, -1},
        {-1, 5, -1},
        {5, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FXTextBuffer::grownCapacity(c.length, c.request), c.capacity) << c.length << " + " << c.request;
    // Every capacity the limit allows fits a 32-bit size in bytes and an int32 in units.
    const FXlong most = FXTextBuffer::grownCapacity(FXTextBuffer::MAX_LENGTH, 0);
    EXPECT_LE(most, INT32_MAX);
    EXPECT_LE(FXulong(most) * sizeof(UChar), FXulong(UINT32_MAX));
}

} // namespace
