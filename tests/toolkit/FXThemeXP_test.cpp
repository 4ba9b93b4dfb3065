// The image theme's life cycle: one sprite table per process, built by the first theme and freed
// by the last; and the choice of theme by colour depth.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "toolkit/FXThemeSprites.h"
#include "toolkit/FXThemeXP.h"

namespace {

// The hooks are plain functions without a context argument, so they can only report through these
// counters, which SetUp sets back to zero before each fixture test.
int made = 0, freed = 0, created = 0, destroyed = 0;
// Holds each fake from makeFake until freeFake takes it out, so an empty set after a theme is gone
// means that nothing leaked.
std::set<FXImage*> alive;

FXImage* makeFake(FXApp*, int index, FXSpriteBytes bytes, FXuint) {
    ++made;
    // Any distinct non-null pointer serves: the hooks never look into it.
    auto* image = reinterpret_cast<FXImage*>(new char[1]);
    EXPECT_TRUE(alive.insert(image).second);
    // The logo is the one entry that comes without bytes; every other index must bring its own.
    if (index == FXThemeLogoSprite) EXPECT_EQ(bytes.data, nullptr);
    else EXPECT_NE(bytes.data, nullptr);
    return image;
}
void freeFake(FXImage* image) {
    ++freed;
    // erase returns 0 for a pointer that is not in the set, which catches a second free as well as
    // a foreign pointer.
    EXPECT_EQ(alive.erase(image), 1u) << "freed twice or never made";
    delete[] reinterpret_cast<char*>(image);
}
void createFake(FXImage*) {
    ++created;
}
void destroyFake(FXImage*) {
    ++destroyed;
}

class ThemeSprites : public ::testing::Test {
  protected:
    void SetUp() override {
        made = freed = created = destroyed = 0;
        // Static, because setHooks is given the address and the hooks are used long after SetUp
        // has returned.
        static const FXThemeSpriteHooks hooks{makeFake, freeFake, createFake, destroyFake};
        FXThemeSprites::setHooks(&hooks);
    }
    void TearDown() override {
        // The count must be back at zero before the hooks go: sprites made by makeFake are bare
        // char arrays that only freeFake can delete.
        EXPECT_EQ(FXThemeSprites::users(), 0);
        FXThemeSprites::setHooks(nullptr);
    }
};

TEST_F(ThemeSprites, MadeAndDeletedTwiceDecodesAndFreesOnceEachTime) {
    for (int round = 1; round <= 2; ++round) {
        auto theme = std::make_unique<FXThemeXP>(nullptr);
        // The counters run on over both rounds, so twice the count after the second round shows
        // that the table was built afresh and not left over.
        EXPECT_EQ(made, FXThemeSpriteCount * round);
        theme.reset();
        EXPECT_EQ(freed, FXThemeSpriteCount * round);
        EXPECT_TRUE(alive.empty());
        EXPECT_EQ(FXThemeSprites::table(), nullptr);
    }
}

TEST_F(ThemeSprites, ASecondThemeSharesTheTableAndOutlivesTheFirst) {
    auto first = std::make_unique<FXThemeXP>(nullptr);
    auto second = std::make_unique<FXThemeXP>(nullptr);
    EXPECT_EQ(made, FXThemeSpriteCount);
    EXPECT_EQ(first->sprite(3), second->sprite(3));
    first.reset();
    // The second theme still holds the table, so the first one's end must free nothing.
    EXPECT_EQ(freed, 0);
    EXPECT_NE(FXThemeSprites::table(), nullptr);
    second->create();
    // Each sprite is created once, although two themes have used the table.
    EXPECT_EQ(created, FXThemeSpriteCount);
    second->destroy();
    EXPECT_EQ(destroyed, FXThemeSpriteCount);
    second.reset();
    EXPECT_EQ(freed, FXThemeSpriteCount);
}

TEST_F(ThemeSprites, AStrayReleaseIsRefused) {
    // No theme exists here, so the count is already 0 and must stay there instead of going to -1.
    FXThemeSprites::release();
    EXPECT_EQ(FXThemeSprites::users(), 0);
    EXPECT_EQ(freed, 0);
}

TEST(ThemeChoice, PlainBelowNineBitsImageFromNine) {
    struct Case {
        FXint bpp;
        bool image;
    } cases[] = {{4, false}, {8, false}, {15, true}, {16, true}, {24, true}, {32, true}};
    for (const auto& c : cases) {
        std::unique_ptr<FXTheme> theme(fxMakeTheme(nullptr, c.bpp));
        EXPECT_EQ(dynamic_cast<FXThemeXP*>(theme.get()) != nullptr, c.image) << c.bpp;
        EXPECT_EQ(bool(theme->isThemed()), c.image) << c.bpp;
        FXint arrow = 0;
        // Both themes answer this one, whereas for the colour and the check box below the plain
        // theme returns false and leaves the argument as it was: 0x01020304 and 13.
        EXPECT_TRUE(theme->getScrollArrowSize(arrow));
        EXPECT_EQ(arrow, c.image ? 17 : 15) << c.bpp;
        FXColor base = 0x01020304;
        EXPECT_EQ(bool(theme->getColor(base, 0)), c.image);
        EXPECT_EQ(base, c.image ? 0xFFE6F6F8u : 0x01020304u);
        FXint box = 13;
        EXPECT_EQ(bool(theme->getCheckBoxSize(box, TRUE)), c.image);
        EXPECT_EQ(box, c.image ? 16 : 13);
    }
}

}  // namespace

#include "toolkit/FXApp.h"
#include "toolkit/FXImage.h"

namespace {

// Outside the fixture no hooks are set, so the real images are built, and that takes a real
// application.
TEST(ThemeSpritesDecoded, EverySpriteHasTheTableSizeAndOptions) {
    FXApp app(FXWString(u"sprites"), FXWString(u"wiper"));
    // Declared after the application and therefore destroyed before it.
    FXThemeXP theme(&app);
    for (int i = 0; i < FXThemeSpriteCount; ++i) {
        FXImage* image = theme.sprite(i);
        ASSERT_NE(image, nullptr) << i;
        const FXSpriteSpec& s = FXThemeSpriteSpecs[i];
        if (i == FXThemeLogoSprite) {
            // No logo bytes were given: an empty 1 × 1 picture.
            EXPECT_EQ(image->getWidth(), 1);
            EXPECT_EQ(image->getHeight(), 1);
            continue;
        }
        EXPECT_EQ(image->getWidth(), s.width) << i;
        EXPECT_EQ(image->getHeight(), s.height) << i;
        // The mask keeps bits 3 and 4. Bit 3 is expected whatever the table says: options of 0
        // must give 0x8, and 0x10 must give 0x18.
        EXPECT_EQ(image->getOptions() & 0x18u, s.options | 0x8u) << i;
        EXPECT_NE(image->getData(), nullptr) << i;
    }
}

}  // namespace
