// Colours between windows: the colour block both ways, blocks and texts from outside that are not
// colours (a corruption table), the rounding of 16-bit channels into bytes, and the two blends a
// colour well shows.
#include "toolkit/fxcolorexchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the channels in the machine's own byte order, two bytes each. The count is free, so
// blocks of a wrong size can be built as well.
std::vector<FXuchar> block_of(std::initializer_list<FXushort> channels) {
    std::vector<FXuchar> out(channels.size() * 2);
    std::memcpy(out.data(), std::data(channels), out.size());
    return out;
}

TEST(ColorExchange, EveryChannelValueSurvivesTheBlock) {
    for (FXuint v = 0; v < 256; ++v) {
        // Each formula runs through all 256 values as v does, and they differ enough to expose
        // swapped channels: v = 1 gives 1, 254, 7 and 91.
        const FXColor c = FXRGBA(v, 255 - v, (v * 7) & 255, v ^ 0x5a);
        FXuchar block[COLOR_EXCHANGE_SIZE];
        fxcolortoexchange(c, block);
        FXushort red = 0;
        std::memcpy(&red, block, 2);
        // Multiplying by 257 repeats the byte in both halves, so 0 stays 0 and 255 becomes 65535,
        // the full 16-bit range.
        EXPECT_EQ(red, v * 257);
        FXColor back = 0;
        ASSERT_TRUE(fxcolorfromexchange(block, COLOR_EXCHANGE_SIZE, back));
        EXPECT_EQ(back, c) << v;
    }
}

TEST(ColorExchange, SixteenBitChannelsRoundIntoBytes) {
    // The expected byte is the nearest multiple of 257. Halfway between 0 and 257 is 128.5, so 128
    // gives 0 and 129 gives 1; likewise 254 * 257 + 128 = 65406 still gives 254, and 65407 gives
    // 255.
    struct Case {
        FXuint value;
        FXuint byte;
    } cases[] = {{0, 0},       {128, 0},        {129, 1},        {257, 1},     {385, 1},      {386, 2},
                 {32767, 127}, {32896, 128},    {65406, 254},    {65407, 255}, {65535, 255},
                 // Wider than 16 bits never wraps.
                 {65536, 255}, {0xFFFFFFFF, 255}};
    for (const Case& c : cases) EXPECT_EQ(fxchannelbyte(c.value), c.byte) << c.value;
}

TEST(ColorExchange, BlocksThatAreNoColourAreRefused) {
    // 0x8000 is 32768, which lies 129 above 127 * 257 and so rounds up to 128.
    const std::vector<FXuchar> good = block_of({0xFFFF, 0x8000, 0, 0xFFFF});
    struct Case {
        const char* what;
        std::vector<FXuchar> block;
        bool ok;
        FXColor color;
    } cases[] = {
        {"four channels", good, true, FXRGBA(255, 128, 0, 255)},
        {"the largest values", block_of({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), true, FXRGBA(255, 255, 255, 255)},
        {"all zero", block_of({0, 0, 0, 0}), true, 0},
        {"empty", {}, false, 0},
        {"one byte", {0xFF}, false, 0},
        {"three channels", block_of({1, 2, 3}), false, 0},
        {"seven bytes", std::vector<FXuchar>(good.begin(), good.end() - 1), false, 0},
        {"nine bytes", [&] { auto b = good; b.push_back(0); return b; }(), false, 0},
        {"eight channels", block_of({1, 2, 3, 4, 5, 6, 7, 8}), false, 0},
    };
    for (const Case& c : cases) {
        // The odd starting value shows that a refused block leaves the output untouched; zero
        // would not do, since the all-zero block is accepted and yields 0.
        FXColor got = 0x12345678;
        EXPECT_EQ(fxcolorfromexchange(c.block.data(), FXuint(c.block.size()), got), c.ok) << c.what;
        EXPECT_EQ(got, c.ok ? c.color : 0x12345678u) << c.what;
    }
    // The size is right here, so only the null pointer can cause the refusal.
    FXColor got = 7;
    EXPECT_FALSE(fxcolorfromexchange(nullptr, COLOR_EXCHANGE_SIZE, got));
    EXPECT_EQ(got, 7u);
}

TEST(ColorExchange, TextsAreReadUpToTheirFirstZero) {
    struct Case {
        const char16_t* text;
        // With -1 the text ends at its terminator. The explicit lengths count embedded zeros: 7
        // units of colour, the zero and 7 of garbage make 15.
        FXint length;
        // Zero is the answer for a text that is no colour, so a caller cannot tell it from a
        // colour whose value is 0.
        FXColor color;
    } cases[] = {
        {u"#ff0000", -1, FXRGB(255, 0, 0)},
        {u"#ff0000\0garbage", 15, FXRGB(255, 0, 0)},
        {u"#00ff00\0", 8, FXRGB(0, 255, 0)},
        {u"", -1, 0},
        {u"\0#ff0000", 8, 0},
        {u"not a colour", -1, 0},
        {u"#12345", -1, 0},
        {u"#", -1, 0},
        {u"#zzzzzz", -1, 0},
    };
    for (const Case& c : cases) {
        const FXWString text(reinterpret_cast<const UChar*>(c.text), c.length);
        EXPECT_EQ(fxcolorfromtext(text), c.color) << text.length() << " " << c.length;
    }
    // A very long text is no colour either.
    EXPECT_EQ(fxcolorfromtext(FXWString(std::string(100000, '#').c_str())), 0u);
}

TEST(ColorExchange, BlendsOverWhiteAndBlack) {
    struct Case {
        // Each channel is weighted by alpha and the background by 255 - alpha. Red at alpha 128
        // over white keeps 255 in red and gets 127 in green and blue; over black it gets 128 in
        // red and nothing elsewhere.
        FXColor color, white, black;
    } cases[] = {
        {FXRGBA(255, 0, 0, 128), FXRGB(255, 127, 127), FXRGB(128, 0, 0)},
        {FXRGBA(10, 20, 30, 255), FXRGB(10, 20, 30), FXRGB(10, 20, 30)},  // opaque: the same twice
        {FXRGBA(10, 20, 30, 0), FXRGB(255, 255, 255), FXRGB(0, 0, 0)},
        {FXRGBA(255, 255, 255, 1), FXRGB(255, 255, 255), FXRGB(1, 1, 1)},
        {FXRGBA(0, 0, 0, 254), FXRGB(1, 1, 1), FXRGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fxblendoverwhite(c.color), c.white) << std::hex << c.color;
        EXPECT_EQ(fxblendoverblack(c.color), c.black) << std::hex << c.color;
    }
}

} // namespace
