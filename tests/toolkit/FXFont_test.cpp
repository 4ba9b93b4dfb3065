// Fonts: the settings text of a description (a table of good and bad texts), text widths against
// the graphics layer's own width function, synthetic bold, and fitting texts into a width.
#include "gr/font.h"
#include "tests/support/text_support.h"
#include "tests/toolkit/drawing_app.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

FXWString face_of(const FXFontDesc& desc) {
    return desc.faceText();
}

// The defaults let a rejected text be written with two fields; its other members are not compared.
struct DescCase {
    const char16_t* text;
    bool ok;
    const char16_t* face = nullptr;
    FXuint size = 0, weight = 0, slant = 0, encoding = 0, setwidth = 0, hints = 0;
};

// The numbers stand in the order of the text: size, weight, slant, encoding, set width, hints. In
// the cut case the face has 62 letters, and the 47 kept are one whole alphabet of 26 and the 21
// letters from a to u.
const DescCase desc_cases[] = {
    {u"[helvetica] 90 700 1 0 0 0", true, u"helvetica", 90, 700, 1, 0, 0, 0},
    {u"[Lucida Sans] 110 400 1 1 5 1", true, u"Lucida Sans", 110, 400, 1, 1, 5, 1},
    // Blanks between the fields may be any run of white space, or none after the bracket.
    {u"[x]1 2 3 4 5 6", true, u"x", 1, 2, 3, 4, 5, 6},
    {u"[x] \t 1  2 3 4 5 6", true, u"x", 1, 2, 3, 4, 5, 6},
    // What follows the seventh number is not looked at.
    {u"[x] 1 2 3 4 5 6 trailing", true, u"x", 1, 2, 3, 4, 5, 6},
    {u"[x] 4294967295 2 3 4 5 6", true, u"x", 4294967295u, 2, 3, 4, 5, 6},
    // A face longer than the record is cut to 47 units and the terminator.
    {u"[abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghij] 1 2 3 4 5 6", true,
     u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu", 1, 2, 3, 4, 5, 6},
    {u"", false},
    {u"[helvetica] 90 700 1 0 0", false},           // six numbers
    {u"helvetica 90 700 1 0 0 0", false},           // no bracket
    {u" [helvetica] 90 700 1 0 0 0", false},        // the bracket must come first
    {u"[] 90 700 1 0 0 0", false},                  // empty face
    {u"[helvetica 90 700 1 0 0 0", false},          // no closing bracket
    {u"[helvetica] 90 seven 1 0 0 0", false},       // not a number
    {u"[helvetica] 90 700 1 0 0 -1", false},        // a sign that would wrap round
    {u"[helvetica] 4294967296 700 1 0 0 0", false}, // does not fit 32 bits
    {u"[helvetica] 99999999999999999999 1 1 0 0 0", false},
};

TEST(FXFontDesc, ParsesTheSettingsTextWithBoundedLengths) {
    for (const DescCase& c : desc_cases) {
        SCOPED_TRACE(utf8(FXWString(c.text)));
        FXFontDesc desc;
        // A marker value that none of the texts contains, so a parse that fails after storing its
        // first number would show.
        desc.size = 12345;
        ASSERT_EQ(fxparsefontdesc(desc, FXWString(c.text)), c.ok);
        if (!c.ok) {
            EXPECT_EQ(desc.size, 12345u) << "a failed parse leaves the record alone";
            continue;
        }
        EXPECT_EQ(face_of(desc), FXWString(c.face));
        EXPECT_EQ(desc.size, c.size);
        EXPECT_EQ(desc.weight, c.weight);
        EXPECT_EQ(desc.slant, c.slant);
        EXPECT_EQ(desc.encoding, c.encoding);
        EXPECT_EQ(desc.setwidth, c.setwidth);
        EXPECT_EQ(desc.flags, c.hints);
    }
}

// Texts shaped like descriptions with random faces, numbers, blanks and junk: whatever reads must
// print back to a text that reads to the same record, and nothing may read past the text.
TEST(FXFontDesc, RandomTextsReadSafelyAndRoundTrip) {
    // A fixed seed, so the same 3000 texts come up on each run.
    std::mt19937 rng(33);
    // There is no ']' among these units, so the face is not closed early by a random pick. The
    // counts 12 and 18 passed to pick leave out the terminating zero of each array.
    const char16_t face_units[] = u"abcXYZ 09-[\t";
    const char16_t junk[] = u"[] 0123456789-+\tab";
    auto pick = [&](const char16_t* from, size_t n) { return UChar(from[rng() % n]); };
    int parsed = 0;
    for (int i = 0; i < 3000; ++i) {
        FXWString text;
        if (rng() % 8) text.append(UChar('['));
        // Up to 69 units, beyond the 47 the record holds, so cutting is exercised; about one unit
        // in fifty is a zero, which makes the parser refuse the face.
        for (size_t k = rng() % 70; k > 0; --k)
            text.append(rng() % 50 ? pick(face_units, 12) : UChar(0));
        if (rng() % 8) text.append(UChar(']'));
        // Five to seven numbers where six are needed, so both too few and trailing text occur. A
        // run of no blanks joins two numbers into one, which can also leave too few.
        for (size_t n = 5 + rng() % 3; n > 0; --n) {
            for (size_t k = rng() % 3; k > 0; --k)
                text.append(UChar(rng() % 2 ? ' ' : '\t'));
            if (rng() % 30 == 0) text.append(pick(junk, 18));
            // Mostly up to 9 digits, which fit 32 bits (999999999 is below 4294967296), and now
            // and then up to 12, which may not.
            for (size_t k = 1 + rng() % (rng() % 20 ? 9 : 12); k > 0; --k)
                text.append(UChar('0' + rng() % 10));
        }
        FXFontDesc desc;
        // A refusal is a valid outcome for a random text; the checks below are for texts that were
        // accepted.
        if (!fxparsefontdesc(desc, text)) continue;
        ++parsed;
        // Strictly less, since FACE_UNITS counts the terminator as well as the units of the face.
        EXPECT_LT(desc.faceText().length(), FXFontDesc::FACE_UNITS);
        FXWString printed;
        fxunparsefontdesc(printed, desc);
        FXFontDesc again;
        ASSERT_TRUE(fxparsefontdesc(again, printed)) << utf8(printed);
        EXPECT_EQ(again.faceText(), desc.faceText());
        EXPECT_EQ(again.size, desc.size);
        EXPECT_EQ(again.weight, desc.weight);
        EXPECT_EQ(again.flags, desc.flags);
    }
    // Guards against an empty success: if nearly all texts were refused, the round trip above
    // would hardly be tested.
    EXPECT_GT(parsed, 100);
}

TEST(FXFontDesc, AFaceHoldingAZeroUnitIsRefused) {
    const char16_t text[] = u"[a\0b] 1 2 3 4 5 6";
    FXFontDesc desc;
    // The length is passed explicitly, less the terminator, because a zero-terminated read would
    // stop after "[a" and test a missing bracket instead of the zero unit.
    EXPECT_FALSE(
        fxparsefontdesc(desc, FXWString(reinterpret_cast<const UChar*>(text), FXint(std::size(text) - 1))));
}

TEST(FXFontDesc, PrintsWhatItParses) {
    FXFontDesc desc;
    ASSERT_TRUE(fxparsefontdesc(desc, FXWString(u"[Fixed] 80 700 1 0 0 1")));
    FXWString text;
    EXPECT_TRUE(fxunparsefontdesc(text, desc));
    EXPECT_EQ(text, FXWString(u"[Fixed] 80 700 1 0 0 1"));
    FXFontDesc again;
    ASSERT_TRUE(fxparsefontdesc(again, text));
    EXPECT_EQ(face_of(again), FXWString(u"Fixed"));
    EXPECT_EQ(again.flags, 1u);
}

TEST(FXFontDesc, RecordConstructorTakesTheFieldsAsTheyAre) {
    FXFontDesc desc;
    ASSERT_TRUE(fxparsefontdesc(desc, FXWString(u"[face] 110 700 2 3 4 257")));
    // A typed null rather than nullptr, so that the constructors taking an FXApp* are chosen; the
    // fields can be read without an application as long as the font is not created.
    FXApp* none = nullptr;
    FXFont font(none, desc);
    EXPECT_EQ(font.getName(), FXWString(u"face"));
    EXPECT_EQ(font.getSize(), 110u);
    EXPECT_EQ(font.getHints(), 257u) << "the record keeps even the refused hint";
    // The size is given in points here and in tenths in a record, so 11 becomes 110. The hints
    // 0x101 are 257, the value the record constructor kept above; here the 0x100 bit is dropped
    // and 1 remains.
    FXFont sized(none, FXWString(u"face"), 11, 700, 1, 0, 0, 0x101);
    EXPECT_EQ(sized.getSize(), 110u) << "points are kept in tenths";
    EXPECT_EQ(sized.getHints(), 1u) << "the size constructor drops the refused hint";
    FXFontDesc back;
    sized.getFontDesc(back);
    EXPECT_EQ(face_of(back), FXWString(u"face"));
    EXPECT_EQ(back.size, 110u);
    EXPECT_EQ(back.weight, 700u);
}

TEST(FXFontDesc, SavesAndLoadsTheDescription) {
    FXApp* none = nullptr;
    FXFont font(none, FXWString(u"courier"), 10, 700, 1, 2, 3, 1);
    FXMemoryStream out;
    ASSERT_TRUE(out.open(FXStreamSave));
    font.save(out);
    // The number of bytes written is read before the buffer is taken out of the stream, and it is
    // what the loading stream gets as its length.
    FXulong size = FXulong(out.position());
    FXuchar* bytes = nullptr;
    FXulong space = 0;
    out.takeBuffer(bytes, space);
    FXFont loaded(none, FXWString(u""));
    FXMemoryStream in;
    // The loading stream reads from the bytes taken above, so they are freed after it is closed.
    // The size returns as 100 because 10 points were stored as tenths.
    ASSERT_TRUE(in.open(FXStreamLoad, bytes, size));
    loaded.load(in);
    EXPECT_EQ(in.status(), FXStreamOK);
    EXPECT_EQ(loaded.getName(), FXWString(u"courier"));
    EXPECT_EQ(loaded.getSize(), 100u);
    EXPECT_EQ(loaded.getWeight(), 700u);
    EXPECT_EQ(loaded.getEncoding(), 2u);
    EXPECT_EQ(loaded.getSetWidth(), 3u);
    EXPECT_EQ(loaded.getHints(), 1u);
    in.close();
    fxfree(&bytes);
}

// Opens a small display for each test, so that the application's normal and bold fonts exist;
// fonts a test makes itself still need create().
class FontTest : public DrawingApp {
protected:
    void SetUp() override { open("160x120x32"); }
};

TEST_F(FontTest, NotCreatedAnswersOneAndZero) {
    // create() is left out on purpose: the metrics must answer with fixed values, and not through
    // the missing handle.
    FXFont font(app.get(), FXWString(u"helvetica"), 11);
    EXPECT_EQ(font.getFontHeight(), 1);
    EXPECT_EQ(font.getFontAscent(), 1);
    EXPECT_EQ(font.getTextWidth(FXWString(u"Wipe")), 0);
    EXPECT_EQ(font.getGrFont(), nullptr);
}

TEST_F(FontTest, WidthsAreTheGraphicsLayersWidths) {
    FXFont* normal = app->getNormalFont();
    FXFont* bold = app->getBoldFont();
    ASSERT_NE(normal->getGrFont(), nullptr);
    ASSERT_NE(bold->getGrFont(), nullptr);
    const FXWString texts[] = {FXWString(u""), FXWString(u"W"), FXWString(u"Wipe the disk"),
                               FXWString(u"Größe: 4 GB…"), FXWString(u"\u4e2d\u6587 with no glyph")};
    for (FXFont* font : {normal, bold})
        for (const FXWString& text : texts) {
            SCOPED_TRACE(utf8(text));
            GrFontHandle own;
            // A second handle is opened straight from the graphics layer with the weight of the
            // toolkit's font, so the expected width does not pass through FXFont.
            GrOpenFont(own, nullptr, false, FXint(font->getWeight()), true);
            EXPECT_EQ(font->getTextWidth(text),
                      GrTextWidth(own, reinterpret_cast<const uint16_t*>(text.getBuffer()), text.length()));
        }
    EXPECT_EQ(normal->getFontHeight(), normal->getGrFont()->lineHeight);
    EXPECT_EQ(normal->getFontAscent(), normal->getGrFont()->ascent);
    // A height of 1 is what a font without a handle answers, so a greater one shows that real
    // metrics were read.
    EXPECT_GT(normal->getFontHeight(), 1);
}

TEST_F(FontTest, BoldIsAFontOfItsOwnOrSyntheticBold) {
    const GrFontHandle* bold = app->getBoldFont()->getGrFont();
    ASSERT_NE(bold, nullptr);
    // Either outcome is right, depending on what the font file holds: a face that is bold itself,
    // or a lighter one with the synthetic flag set.
    EXPECT_TRUE(bold->font->weight >= 700 || bold->syntheticBold);
    FXWString text(u"Disk 1");
    EXPECT_GT(app->getBoldFont()->getTextWidth(text), 0);
}

TEST_F(FontTest, FixedPitchHintChoosesTheFixedFont) {
    FXFont fixed(app.get(), FXWString(u"courier"), 10, FONTWEIGHT_NORMAL, FONTSLANT_REGULAR, 0, 0,
                 FONTPITCH_FIXED);
    fixed.create();
    ASSERT_NE(fixed.getGrFont(), nullptr);
    // The expected face is looked up in the container directly, so the test follows whatever
    // fixed-pitch font is present and skips when there is none.
    const QGF_Font* expected = GrFontContainer().findFont(true, 400);
    if (!expected) GTEST_SKIP() << "the font file has no fixed-pitch font";
    EXPECT_EQ(fixed.getGrFont()->font, expected);
    // The narrowest and the widest letters come out equal, which a proportional font would not
    // give.
    EXPECT_EQ(fixed.getTextWidth(FXWString(u"iiii")), fixed.getTextWidth(FXWString(u"WWWW")));
}

TEST_F(FontTest, SettingsFontTakesEffectAtCreate) {
    FXFont font(app.get(), FXWString(u"helvetica"), 11);
    FXFontDesc desc;
    ASSERT_TRUE(fxparsefontdesc(desc, FXWString(u"[helvetica] 110 700 1 0 0 0")));
    // The description has to be changed before create(); on a created font the same call ends the
    // program, as the death test below checks.
    font.setFontDesc(desc);
    font.create();
    EXPECT_EQ(font.getWeight(), 700u);
    const GrFontHandle* handle = font.getGrFont();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->font->weight >= 700 || handle->syntheticBold);
    font.destroy();
    // destroy() gives up the handle, and the metrics return to the answers of a font never
    // created.
    EXPECT_EQ(font.getGrFont(), nullptr);
    EXPECT_EQ(font.getFontHeight(), 1);
}

using FontDeathTest = FontTest;

TEST_F(FontDeathTest, MisusesEndTheProgram) {
    // In this style the child process runs the test binary afresh up to the statement instead of
    // going on from a bare fork, which matters once other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each fatal call runs in a child process, so this font stays usable in the parent for the
    // next one.
    FXFont* font = app->getNormalFont();
    EXPECT_DEATH(font->hasChar('a'), "FXFont::hasChar called!");
    EXPECT_DEATH(font->getFontWidth(), "FXFont::getFontWidth called!");
    EXPECT_DEATH(font->getFontDescent(), "FXFont::getFontDescent called!");
    EXPECT_DEATH(font->getTextHeight(u"a", 1), "FXFont::getTextHeight called!");
    EXPECT_DEATH(font->getTextWidth(nullptr, 1), "FXFont::getTextWidth: NULL string argument");
    FXFontDesc desc;
    // The normal font has already been created, so even an untouched description is refused.
    EXPECT_DEATH(font->setFontDesc(desc), "FXFont::setFontDesc: trying to change font after creation");
    FXFontDesc refused;
    // The hint 256 passes the parser and the record constructor; the refusal comes at create().
    ASSERT_TRUE(fxparsefontdesc(refused, FXWString(u"[x] 110 400 1 0 0 256")));
    FXFont other(app.get(), refused);
    EXPECT_DEATH(other.create(), "FXFont::create: this method of font specification not supported");
}

// ---------------------------------------------------------------------------------------------
// fxshortentext, with widths measured through the same font.

class ShortenTest : public FontTest {
protected:
    // Expected widths are measured with the font handed to fxshortentext, so the tests hold for
    // whatever font file is in use.
    FXint width(const FXWString& text) const { return font()->getTextWidth(text); }
    FXFont* font() const { return app->getNormalFont(); }
};

TEST_F(ShortenTest, ATextThatFitsExactlyIsReturnedWhole) {
    FXWString text(u"Wipe disk");
    FXint w = width(text);
    FXbool cut = TRUE;
    // The width goes both ways: the space on entry, the width of the returned text on exit. cut
    // starts as TRUE so that the call has to clear it.
    EXPECT_EQ(fxshortentext(text, font(), w, TRUE, &cut), text);
    EXPECT_FALSE(cut);
    EXPECT_EQ(w, width(text));
}

TEST_F(ShortenTest, APrefixAsWideAsTheSpaceIsRejected) {
    FXWString text(u"abcdefgh");
    // Without dots the space is the width: the prefix "abcd" exactly as wide does not fit.
    FXint w = width(FXWString(u"abcd"));
    FXbool cut = FALSE;
    FXWString got = fxshortentext(text, font(), w, FALSE, &cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(got, FXWString(u"abc"));
    EXPECT_EQ(w, width(FXWString(u"abc")));
}

TEST_F(ShortenTest, DotsTakeTheirWidthFromTheSpace) {
    FXWString text(u"abcdefghijkl");
    const FXint dots = width(FXWString(u"..."));
    // Less the dots, the space is the width of "abcde" plus 1. That one extra lets "abcde" pass
    // the strict comparison, and w comes back 1 smaller than it went in.
    FXint w = width(FXWString(u"abcde")) + dots + 1;
    FXWString got = fxshortentext(text, font(), w, TRUE);
    EXPECT_EQ(got, FXWString(u"abcde..."));
    EXPECT_EQ(w, width(FXWString(u"abcde")) + dots);
}

TEST_F(ShortenTest, BlanksBeforeTheCutAreDropped) {
    // The longest prefix is "word" and two blanks; the next unit is a third blank.
    FXWString text(u"word   tail");
    // The unit after the longest prefix decides: it is a blank, so the cut falls inside a run of
    // blanks and the two before it go as well.
    FXint w = width(FXWString(u"word  ")) + 1;
    FXWString got = fxshortentext(text, font(), w, FALSE);
    EXPECT_EQ(got, FXWString(u"word"));
    EXPECT_EQ(w, width(FXWString(u"word")));
}

TEST_F(ShortenTest, ABlankBeforeALetterIsKept) {
    FXWString text(u"word tail");
    // Here the unit after the prefix "word " is the letter t, so the blank before it is not
    // trimmed.
    FXint w = width(FXWString(u"word ")) + 1;
    FXWString got = fxshortentext(text, font(), w, FALSE);
    EXPECT_EQ(got, FXWString(u"word "));
    EXPECT_EQ(w, width(FXWString(u"word ")));
}

TEST_F(ShortenTest, TheFirstUnitStaysWhenNothingFits) {
    FXWString text(u"Wipe");
    // At least one unit is kept however small the space, so the width handed back can be larger
    // than the one passed in, with the dots added on top when they are asked for.
    FXint w = 0;
    EXPECT_EQ(fxshortentext(text, font(), w, FALSE), FXWString(u"W"));
    EXPECT_EQ(w, width(FXWString(u"W")));
    w = 1;
    EXPECT_EQ(fxshortentext(text, font(), w, TRUE), FXWString(u"W..."));
    EXPECT_EQ(w, width(FXWString(u"W")) + width(FXWString(u"...")));
}

TEST_F(ShortenTest, AllBlanksLeaveAnEmptyPrefix) {
    FXWString text(u"      x");
    // The prefix of two blanks does fit, so the rule that keeps the first unit does not apply; the
    // next unit is a blank too, and trimming leaves nothing, with width 0.
    FXint w = width(FXWString(u"  ")) + 1;
    EXPECT_EQ(fxshortentext(text, font(), w, FALSE), FXWString());
    EXPECT_EQ(w, 0);
}

TEST_F(ShortenTest, AnEmptyTextInANegativeWidthStaysEmpty) {
    FXint w = -5;
    // The empty text is 0 wide, which is more than -5, so it counts as too long: there is no first
    // unit to keep, and the dots alone come back.
    EXPECT_EQ(fxshortentext(FXWString(), font(), w, TRUE), FXWString(u"..."));
    EXPECT_EQ(w, width(FXWString(u"...")));
}

} // namespace
