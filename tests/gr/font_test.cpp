// The font file: the generated file against its BDF sources, the width functions, glyph look-up
// with the default glyph, text drawing, and a corruption table and fuzz of the container's reader.
#include "files/byte_order.h"
#include "tests/gr/canvas.h"
#include "tests/gr/test_font.h"
#include "tools/bdf.h"

#include <fstream>
#include <map>
#include <random>
#include <set>

namespace {

// Compares the loaded faces with the BDF glyphs they came from, then follows them through handles,
// measured widths and pixels on a canvas. Those tests begin with load_test_font, because the
// look-ups in GrFontContainer() and the handles from GrOpenFont depend on it. The reader's tests
// need no generated file: small_file builds 266 bytes in memory, and a local QGF_Container loads
// them whole, spoiled in one chosen way, or changed at random. Drawing tests compare canvas words
// with a white word read back from the same canvas, so they hold whatever the pixel format.
struct Face {
    int id;
    const char* bdf;
};
// The ids must match those stored in the font file, since findFontById looks the face up by them;
// HandlesAndWidths expects the same numbers for normal, bold and fixed.
const Face Faces[] = {{1, "helvR12.bdf"}, {2, "helvB12.bdf"}, {3, "6x13.bdf"}};

TEST(FontFile, GlyphsAgreeWithTheirSources) {
    ASSERT_TRUE(load_test_font());
    for (const Face& face : Faces) {
        SCOPED_TRACE(face.bdf);
        BdfFont bdf;
        ASSERT_TRUE(read_bdf(std::string(GR_FONT_BDF_DIR) + "/" + face.bdf, bdf));
        const QGF_Font* font = GrFontContainer().findFontById(face.id);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->ascent, bdf.ascent);
        EXPECT_EQ(font->lineHeight, bdf.ascent + bdf.descent);
        // A page whose glyphs span all 256 codes keeps 255: page 0 and 0xFF lose their first code,
        // the others their last.
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> span;
        // First pass: the lowest and highest code of each page. emplace leaves an existing entry
        // alone, so the min and max below widen it; codes 0x141 and 0x150 give page 1 the span
        // 0x141 to 0x150. The second pass needs complete spans to tell which codes were dropped.
        for (const auto& entry : bdf.glyphs) {
            auto [it, added] = span.emplace(entry.first >> 8, std::make_pair(entry.first, entry.first));
            it->second.first = std::min(it->second.first, entry.first);
            it->second.second = std::max(it->second.second, entry.first);
        }
        int compared = 0;
        for (const auto& [code, g] : bdf.glyphs) {
            const uint32_t page = code >> 8;
            // A set stores its entry count in one byte (see small_file), so 256 codes cannot fit.
            // A page spanning 0x100 to 0x1FF counts 256 and drops 0x1FF; page 0 drops code 0
            // instead, which keeps 0xFF for the Latin-1 check below.
            const bool full = span[page].second - span[page].first + 1 > 255;
            const bool dropped = full && (code & 0xFF) == ((page == 0 || page == 0xFF) ? 0 : 0xFF);
            if (code > 0xFFFF || dropped || g.advance == 0) continue; // not kept
            // ownGlyph rather than getGlyph: the latter would answer with the default glyph and
            // hide a missing one.
            const QGF_Glyph* q = font->ownGlyph(code);
            ASSERT_NE(q, nullptr) << code;
            ASSERT_EQ(q->advance, g.advance) << code;
            ASSERT_EQ(q->width, g.width) << code;
            ASSERT_EQ(q->height, g.height) << code;
            ASSERT_EQ(q->xOffset, g.xoff) << code;
            // BDF gives the offset of the bitmap's bottom edge from the baseline, the font file
            // the height of its top. A glyph 12 high with yoff -3 has its top at 9.
            ASSERT_EQ(q->top, g.yoff + g.height) << code;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    ASSERT_EQ(QGF_GetPixel(q->bitmap, 1, false, g.width, x, y), g.pixels[y * g.width + x])
                        << code << " at " << x << "," << y;
            // Counted so that a face whose glyphs were nearly all skipped cannot pass unnoticed.
            ++compared;
        }
        // Latin-1 and more.
        EXPECT_GT(compared, 300);
        // The control codes below 0x20 and from 0x7F to 0x9F are left out; the other codes up to
        // 0xFF must have a glyph of their own.
        for (uint32_t c = 0x20; c <= 0xFF; ++c)
            if (c < 0x7F || c >= 0xA0) {
                EXPECT_NE(font->ownGlyph(c), nullptr) << c;
            }
    }
}

TEST(FontFile, HandlesAndWidths) {
    ASSERT_TRUE(load_test_font());
    GrFontHandle normal, bold, fixed;
    GrOpenFont(normal, "", false, 400, false);
    GrOpenFont(bold, "", false, 700, false);
    GrOpenFont(fixed, "", true, 400, false);
    ASSERT_TRUE(normal.valid && bold.valid && fixed.valid);
    EXPECT_EQ(normal.font->id, 1);
    EXPECT_EQ(bold.font->id, 2);
    EXPECT_EQ(fixed.font->id, 3);
    EXPECT_FALSE(bold.syntheticBold);
    // Units from more than one page: 0x0151 lies in page 1, the rest in page 0, so the sum crosses
    // from one set to another.
    const uint16_t text[] = {u'W', u'i', 0xE9, 0x0151, u' '};
    int sum = 0;
    for (uint16_t u : text)
        sum += normal.font->getGlyph(u)->advance;
    EXPECT_EQ(GrTextWidth(normal, text, 5), sum);
    EXPECT_EQ(GrTextWidth(fixed, text, 5), 5 * 6);
    // A weight no font has: font 1 with synthetic bold, one pixel more a unit.
    GrFontHandle heavy;
    GrOpenFont(heavy, "", false, 900, false);
    EXPECT_TRUE(heavy.syntheticBold);
    EXPECT_EQ(heavy.weight, 900);
    // Three units, so three pixels more than the same text in the normal font.
    EXPECT_EQ(GrTextWidth(heavy, text, 3), GrTextWidth(normal, text, 3) + 3);
    const uint8_t latin[] = {'W', 'i', 0xE9};
    // The 8-bit measure adds no pixel for synthetic bold: under the same heavy handle it equals
    // the normal width, three less than the 16-bit measure above.
    EXPECT_EQ(GrTextWidth8(heavy, latin, 3), GrTextWidth(normal, text, 3));
    // A code point in no set draws the default glyph.
    const QGF_Glyph* missing = normal.font->getGlyph(0xE000);
    EXPECT_EQ(missing, normal.font->defaultGlyph);
    // Needed beside the comparison above, which two null pointers would also satisfy.
    ASSERT_NE(missing, nullptr);
    GrFontHandle invalid;
    // An invalid handle measures one pixel a unit, so five units give 5.
    EXPECT_EQ(GrTextWidth(invalid, text, 5), 5);
}

// The characters of the catalogue's texts, UTF-8 decoded (comment lines included: they cost nothing).
std::set<uint32_t> catalogueCharacters() {
    std::ifstream in(GR_MESSAGES_FILE, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // The lead byte tells how many continuation bytes follow, and the mask on the next line
        // keeps its payload: 0x1F, 0x0F or 0x07 for one, two or three. E2 80 A6 has two: 0xE2 &
        // 0x0F is 2, then 2 << 6 | 0 is 0x80, and 0x80 << 6 | 0x26 is 0x2026.
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        // The size check stops a sequence cut off by the end of the file from reading past the
        // text.
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            c = c << 6 | (uint8_t(text[i + k]) & 0x3F);
        i += std::size_t(extra) + 1;
        // Line ends and other control codes need no glyph.
        if (c >= 0x20) out.insert(c);
    }
    return out;
}

TEST(FontFile, EveryFaceDrawsWhatTheProgramWrites) {
    ASSERT_TRUE(load_test_font());
    // Beside the catalogue's own characters: what ICU's number and time formats put in (the
    // narrow no-break space before "AM", thin and no-break spaces, dashes, the ellipsis), the
    // password field's dot, names in Cyrillic and Greek, and the code pages' line drawing.
    std::set<uint32_t> wanted = catalogueCharacters();
    // A catalogue that could not be opened yields an empty set, and the loop below would then
    // hardly test anything.
    ASSERT_GT(wanted.size(), 60u);
    for (uint32_t c : {0x202F, 0x2009, 0x00A0, 0x2013, 0x2026, 0x2212, 0x25CF, 0x0414, 0x0436, 0x044F, 0x0401,
                       0x0391, 0x03A9, 0x03BB, 0x03C9, 0x2500, 0x2502, 0x2588, 0x00AB, 0x20AC})
        wanted.insert(c);
    for (int id : {1, 2, 3}) {
        const QGF_Font* font = GrFontContainer().findFontById(id);
        ASSERT_NE(font, nullptr);
        for (uint32_t c : wanted) {
            const QGF_Glyph* g = font->ownGlyph(c);
            // A glyph without advance counts as missing too, since the pen would not move past it.
            EXPECT_TRUE(g && g->advance > 0) << "font " << id << " has no U+" << std::hex << c;
        }
    }
}

TEST(FontFile, ACharacterNoFaceHasIsDrawnAsABox) {
    ASSERT_TRUE(load_test_font());
    for (bool fixed : {false, true})
        for (int weight : {400, 700}) {
            SCOPED_TRACE(std::string(fixed ? "fixed " : "") + std::to_string(weight));
            GrFontHandle font;
            GrOpenFont(font, "", fixed, weight, false);
            ASSERT_TRUE(font.valid);
            // A CJK ideograph and a Yi syllable: no face has either.
            for (uint16_t missing : {uint16_t(0x4E00), uint16_t(0xA000)}) {
                Canvas canvas(32, 40, 20);
                canvas.c->setForeground(0xFFFFFF);
                canvas.c->fillRegion(GrRegion(GrRect{0, 0, 40, 20}));
                // White as this canvas stores it; any word that differs counts as ink below.
                const uint32_t white = canvas.word(0, 0);
                canvas.c->setForeground(0);
                canvas.c->drawText16(2, 15, &missing, 1, &font, true);
                // The ink's bounding box, then its rim and inside.
                int x0 = 40, y0 = 20, x1 = -1, y1 = -1;
                // The box starts inside out (40, 20, -1, -1), so a blank canvas leaves x1 - x0 at
                // -41 and the assertions below stop the test before the rim loops use those
                // coordinates.
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 40; ++x)
                        if (canvas.word(x, y) != white)
                            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                ASSERT_GE(x1 - x0, 3) << "no box drawn for U+" << std::hex << missing;
                ASSERT_GE(y1 - y0, 6);
                // The text is drawn with its baseline at 15, so the lowest inked row is the one
                // just above it, 14.
                EXPECT_EQ(y1, 14) << "the box stands on the baseline";
                // A closed rim (two pixels thick under synthetic bold) round an empty middle.
                for (int x = x0; x <= x1; ++x) {
                    EXPECT_NE(canvas.word(x, y0), white) << x;
                    EXPECT_NE(canvas.word(x, y1), white) << x;
                }
                for (int y = y0; y <= y1; ++y) {
                    EXPECT_NE(canvas.word(x0, y), white) << y;
                    EXPECT_NE(canvas.word(x1, y), white) << y;
                }
                // Runs down the middle column and skips two rows at top and bottom, the thickest
                // the rim may be.
                for (int y = y0 + 2; y <= y1 - 2; ++y)
                    EXPECT_EQ(canvas.word((x0 + x1) / 2, y), white) << "inside at " << y;
                // And the width measured for it is the box's advance, not one pixel.
                EXPECT_GT(GrTextWidth(font, &missing, 1), x1 - x0);
            }
        }
}

// A small file: font 1 (default '?') with one set of page 0 ('?' and 'A').
std::vector<uint8_t> small_file() {
    // The header takes 148 bytes, the font chunk 87 and the set chunk 31 (12 of head, 6 of
    // offsets, 13 of glyphs), 266 in all. Sizes and totals are written last, once the vectors have
    // their final lengths.
    std::vector<uint8_t> f(148, 0);
    const char16_t magic[6] = {u'Q', u'G', u'F', u'1', u'0', 0};
    for (int i = 0; i < 6; ++i)
        put_le16(&f[2 * i], uint16_t(magic[i]));
    std::vector<uint8_t> font(87, 0);
    put_le32(&font[0], 87);
    font[4] = 1;
    font[5] = 1;
    font[6 + 4] = 10;
    put_le16(&font[6 + 6], 400);
    put_le32(&font[6 + 10], '?');
    font[6 + 14] = 8;
    font[6 + 15] = 1;
    // Set: first '?', 3 entries: '?', '@' (none), 'A'.
    std::vector<uint8_t> set(12 + 6, 0);
    set[4] = 2;
    set[5] = 1;
    set[6] = 0;
    put_le32(&set[7], '?');
    set[11] = 3;
    // Offsets count from the start of the glyph bytes: '?' is at 0 and takes 6 bytes (5 of head,
    // one for 2 x 3 bits), so 'A' starts at 6. Its 3 x 3 bits need two bytes.
    put_le16(&set[12], 0);
    put_le16(&set[14], 0xFFFF);
    put_le16(&set[16], 6);
    const uint8_t glyphs[] = {0, 8, 5, 2, 3, 0x2F, 1, 8, 6, 3, 3, 0xFF, 0x01};
    set.insert(set.end(), std::begin(glyphs), std::end(glyphs));
    put_le32(&set[0], uint32_t(set.size()));
    f.insert(f.end(), font.begin(), font.end());
    f.insert(f.end(), set.begin(), set.end());
    put_le32(&f[16], uint32_t(f.size()));
    put_le32(&f[140], 2);
    // The total covers the two chunks without the header: 87 + 31 = 118.
    put_le32(&f[144], uint32_t(font.size() + set.size()));
    return f;
}

TEST(FontFile, SmallFileLoads) {
    std::vector<uint8_t> f = small_file();
    QGF_Container c;
    ASSERT_TRUE(c.load(f.data(), f.size()));
    const QGF_Font* font = c.findFontById(1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getGlyph('A')->advance, 6);
    EXPECT_EQ(font->getGlyph('@'), font->defaultGlyph); // 0xFFFF entry
    EXPECT_EQ(font->getGlyph('B'), font->defaultGlyph); // beyond the count
    EXPECT_EQ(font->defaultGlyph->advance, 5);
}

TEST(FontFile, CorruptFilesAreRefused) {
    const std::vector<uint8_t> good = small_file();
    // Where the set chunk starts, 235; its offsets begin 12 bytes further on and its glyph bytes
    // 18.
    const std::size_t set_at = 148 + 87;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"short header", [](auto& f) { f.resize(100); }},
        {"wrong magic", [](auto& f) { f[0] = 'X'; }},
        {"chunk past the file", [&](auto& f) { put_le32(&f[set_at], 5000); }},
        {"chunk size below its head", [&](auto& f) { put_le32(&f[set_at], 3); }},
        {"glyph offset past the data", [&](auto& f) { put_le16(&f[set_at + 16], 200); }},
        {"glyph bitmap past the data", [&](auto& f) { f[set_at + 18 + 6 + 3] = 40; }},
        {"set beyond its page",
         [&](auto& f) {
             // 250 codes from 0x10 would end at 265, past the page's last code, 255.
             f[set_at + 11] = 250;
             put_le32(&f[set_at + 7], 0x10);
         }},
        {"set in another page", [&](auto& f) { f[set_at + 6] = 1; }},
        {"more entries than the chunk holds", [&](auto& f) { f[set_at + 11] = 200; }},
        {"font id 0", [](auto& f) { f[148 + 5] = 0; }},
        {"set of a missing font", [&](auto& f) { f[set_at + 5] = 7; }},
        {"totals that do not add up", [](auto& f) { put_le32(&f[144], 87); }},
        {"more chunks than bytes", [](auto& f) { put_le32(&f[140], 3); }},
        {"font chunk too short", [](auto& f) { put_le32(&f[148], 20); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one spoiling does not carry over. The unspoiled file
        // loads, as SmallFileLoads shows, so a refusal comes from the change.
        std::vector<uint8_t> f = good;
        c.spoil(f);
        QGF_Container container;
        EXPECT_FALSE(container.load(f.data(), f.size())) << c.what;
    }
}

TEST(FontFile, RandomCorruptionNeverReadsOutside) {
    // Under the sanitizer build an out-of-bounds read fails here.
    const std::vector<uint8_t> good = small_file();
    // A fixed seed makes a failing round repeatable.
    std::mt19937 rng(25);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> f = good;
        const int changes = 1 + int(rng() % 4);
        for (int k = 0; k < changes; ++k)
            f[rng() % f.size()] = uint8_t(rng());
        // About a quarter of the rounds also cut the file, to between 0 and 265 bytes.
        if (rng() % 4 == 0) f.resize(rng() % f.size());
        QGF_Container c;
        // The result is not checked, because a change may leave a well-formed file, for instance
        // in a bitmap byte. Whatever load accepts must then be readable: the loops below fetch
        // each pixel of the glyphs found for the codes of pages 0 and 1.
        c.load(f.data(), f.size());
        if (const QGF_Font* font = c.findFontById(1))
            for (uint32_t code = 0; code < 0x200; ++code)
                if (const QGF_Glyph* g = font->getGlyph(code))
                    for (int y = 0; y < g->height; ++y)
                        for (int x = 0; x < g->width; ++x)
                            (void)QGF_GetPixel(g->bitmap, font->bitsPerPixel, false, g->width, x, y);
    }
}

// The parameter is the canvas depth in bits a pixel.
class Text : public ::testing::TestWithParam<int> {};

TEST_P(Text, OpaqueAndTransparent) {
    ASSERT_TRUE(load_test_font());
    GrFontHandle font;
    GrOpenFont(font, "", false, 400, false);
    Canvas canvas(GetParam(), 80, 20);
    const uint32_t red = canvas.word(0, 0) == 0 ? 0x0000FF : 0;
    canvas.c->setForeground(0xFFFFFF);
    canvas.c->fillRegion(GrRegion(GrRect{0, 0, 80, 20}));
    const uint32_t white = canvas.word(0, 0);
    canvas.c->setForeground(red);
    canvas.c->setBackground(0);
    // 0xE000 has no glyph, so the default glyph stands between the letters and the opaque line
    // must run through it without a gap.
    const uint16_t text[] = {u'H', 0xE000, u'i'};
    canvas.c->drawText16(2, 14, text, 3, &font, false);
    const int end = 2 + GrTextWidth(font, text, 3) - font.font->getGlyph(0xE000)->advance +
                    font.font->getGlyph(0xE000)->advance;
    // Opaque: every pixel of the line from x to the pen's end is foreground or background.
    const int top = 14 - font.ascent;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            bool line = y >= top && y < top + font.lineHeight && x >= 2 && x < end;
            if (!line)
                EXPECT_EQ(canvas.word(x, y), white) << x << "," << y;
            else
                EXPECT_NE(canvas.word(x, y), white) << x << "," << y;
        }
    // Transparent: only set glyph bits change.
    Canvas again(GetParam(), 80, 20);
    again.c->setForeground(0xFFFFFF);
    again.c->fillRegion(GrRegion(GrRect{0, 0, 80, 20}));
    again.c->setForeground(0);
    const uint16_t h[] = {u'H'};
    again.c->drawText16(2, 14, h, 1, &font, true);
    const QGF_Glyph* g = font.font->getGlyph('H');
    int set = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            // Maps a canvas pixel back to the glyph's bitmap, with the pen at 2 and the baseline
            // at 14. With top 9, bitmap row 0 falls on canvas row 5.
            const int gx = x - 2 - g->xOffset, gy = y - (14 - g->top);
            const bool bit = gx >= 0 && gx < g->width && gy >= 0 && gy < g->height &&
                             QGF_GetPixel(g->bitmap, 1, false, g->width, gx, gy);
            EXPECT_EQ(again.word(x, y) != white, bit) << x << "," << y;
            set += bit;
        }
    // An empty glyph would agree with a blank canvas everywhere, so some ink is required.
    EXPECT_GT(set, 10);
}

INSTANTIATE_TEST_SUITE_P(Depths, Text, ::testing::Values(8, 16, 32));

} // namespace
