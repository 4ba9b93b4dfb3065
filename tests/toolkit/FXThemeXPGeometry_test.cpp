// The image theme's numbers: colours, frame metrics, the window shape, the title layout, the title
// text room, the scroll-bar pieces, and the two nine-part drawing forms over a pixel buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/rectangle_text.h"
#include "toolkit/FXNinePart.h"
#include "toolkit/FXTheme.h"
#include "toolkit/FXThemeXPGeometry.h"

namespace {

// Pins the exact numbers the theme's geometry functions return for given option flags and sizes,
// then runs the two nine-part drawing functions against memory instead of a window. Sprite
// supplies source pixels and Buffer records what is drawn, both through the interfaces the drawing
// code expects. The drawing tests build a sprite with framed, draw it into a Buffer filled with a
// colour the sprite lacks, and read single pixels back, so an untouched pixel can be told from a
// drawn one.
TEST(ThemeXP, ColourTable) {
    struct Case {
        FXuint index;
        FXbool answer;
        FXColor out;
    } cases[] = {{0, TRUE, 0xFFE6F6F8}, {1, TRUE, 0xFF743C00}, {2, TRUE, 0xFFFFFFFF}, {3, TRUE, 0x12345678},
                 {7, TRUE, 0x12345678}, {8, TRUE, 0xFFB99D7F}, {9, FALSE, 0x12345678}};
    for (const auto& c : cases) {
        // A marker that shows whether the function wrote to out. Indices 3 and 7 answer TRUE yet
        // leave it alone, so a TRUE answer does not mean that a colour was stored.
        FXColor out = 0x12345678;
        EXPECT_EQ(fxThemeXPColor(c.index, out), c.answer) << c.index;
        EXPECT_EQ(out, c.out) << c.index;
    }
}

TEST(ThemeXP, PlainThemeAnswersOnlyTheArrowSize) {
    FXTheme plain;
    FXColor c = 7;
    // Starts at a value other than 15, so the last check proves that getScrollArrowSize stored its
    // answer.
    FXint n = 3;
    EXPECT_FALSE(plain.getColor(c, 0));
    EXPECT_EQ(c, 7u);
    EXPECT_FALSE(plain.getCheckBoxSize(n, TRUE));
    EXPECT_FALSE(plain.isThemed());
    EXPECT_TRUE(plain.getScrollArrowSize(n));
    EXPECT_EQ(n, 15);
}

TEST(ThemeXP, FrameMetrics) {
    EXPECT_EQ(fxThemeXPTitleHeight(DECOR_TITLE, 13), 29);
    EXPECT_EQ(fxThemeXPTitleHeight(DECOR_TITLE | MDI_TOPMAXIMIZED, 13), 29);
    // The small title is neither a fixed height nor a fixed margin around the last argument: 13
    // gives 19, which is 6 more, while 20 gives 22, only 2 more.
    EXPECT_EQ(fxThemeXPTitleHeight(MDI_SMALLTITLE, 13), 19);
    EXPECT_EQ(fxThemeXPTitleHeight(MDI_SMALLTITLE, 20), 22);
    EXPECT_EQ(fxThemeXPBorderWidth(DECOR_BORDER), 5);
    EXPECT_EQ(fxThemeXPBorderWidth(DECOR_TITLE), 0);
    EXPECT_EQ(fxThemeXPButtonSize(0), 21);
    EXPECT_EQ(fxThemeXPButtonSize(MDI_SMALLTITLE), 13);
}

TEST(ThemeXP, RoundedTopOnlyForNormalFrames) {
    // Each rectangle is a band of rows with the same inset: 5 pixels on both sides in row 0, then
    // 3, 2, and 1 for rows 3 and 4, with the full width from row 5 down (5 + 45 = 50). At a width
    // of 6 the first two insets would leave -4 and 0 pixels, so those bands have to be dropped.
    std::vector<FXRectangle> want = {{5, 0, 90, 1}, {3, 1, 94, 1}, {2, 2, 96, 1}, {1, 3, 98, 2}, {0, 5, 100, 45}};
    for (FXuint o : {0u, FXuint(DECOR_BORDER)}) {
        auto shape = fxThemeXPWindowShape(o, 100, 50);
        // Fatal, because the loop below indexes shape by the length of want.
        ASSERT_EQ(shape.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(shape[i] == want[i]) << str(shape[i]);
    }
    for (FXuint o : {FXuint(MDI_MAXIMIZED), FXuint(MDI_TOPMAXIMIZED), FXuint(MDI_MINIMIZED), FXuint(MDI_SMALLTITLE)})
        EXPECT_TRUE(fxThemeXPWindowShape(o, 100, 50).empty()) << o;
    // A frame narrower than the cut keeps only the rows that have room.
    for (const FXRectangle& r : fxThemeXPWindowShape(0, 6, 4)) EXPECT_GT(r.w, 0) << str(r);
}

TEST(ThemeXP, TitleLayout) {
    const FXuint all = DECOR_TITLE | DECOR_CLOSE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_BORDER | DECOR_MENU;
    FXThemeTitleInput in{all, 300, 200, 29, 5, 21, 21, 16, 16};
    FXThemeTitleLayout n = fxThemeXPTitleLayout(in);
    EXPECT_TRUE(n.menuShown);
    EXPECT_TRUE(n.menu == (FXRectangle{10, 6, 16, 16})) << str(n.menu);
    // Buttons are placed from the right: 300 - 5 for the border - 21 gives 274, and each further
    // one lies 24 to the left, its 21 pixels plus a gap of 3. Their y centres them in the title,
    // (29 - 21) / 2 = 4.
    EXPECT_TRUE(n.close == (FXRectangle{274, 4, 21, 21})) << str(n.close);
    EXPECT_TRUE(n.maximize == (FXRectangle{250, 4, 21, 21})) << str(n.maximize);
    EXPECT_TRUE(n.minimize == (FXRectangle{226, 4, 21, 21})) << str(n.minimize);
    // A width of 0 means that the button is not placed.
    EXPECT_EQ(n.restore.w, 0);
    // The width loses both borders, 300 - 10 = 290; the height loses the title and the bottom
    // border, 200 - 29 - 5 = 166.
    EXPECT_TRUE(n.content == (FXRectangle{5, 29, 290, 166})) << str(n.content);

    in.options = all | MDI_MINIMIZED;
    FXThemeTitleLayout m = fxThemeXPTitleLayout(in);
    EXPECT_FALSE(m.contentShown);
    // Restore takes the place of the button it stands in for: here minimize's x of 226, and in the
    // top-maximized case below maximize's place, one step of 24 left of close.
    EXPECT_TRUE(m.restore == (FXRectangle{226, 4, 21, 21})) << str(m.restore);
    EXPECT_EQ(m.minimize.w, 0);

    in.options = (all & ~DECOR_BORDER) | MDI_TOPMAXIMIZED;
    in.borderWidth = 0;
    FXThemeTitleLayout t = fxThemeXPTitleLayout(in);
    EXPECT_TRUE(t.close == (FXRectangle{277, 4, 21, 21})) << str(t.close);  // 2 pixels in without a border
    EXPECT_TRUE(t.restore == (FXRectangle{253, 4, 21, 21})) << str(t.restore);
    EXPECT_TRUE(t.content == (FXRectangle{0, 29, 300, 171})) << str(t.content);

    // The input is shared by all the cases, so borderWidth is still 0 from the one above. With no
    // title or buttons the content covers the whole 300 by 200 frame.
    in.options = all | MDI_MAXIMIZED;
    FXThemeTitleLayout x = fxThemeXPTitleLayout(in);
    EXPECT_FALSE(x.menuShown);
    EXPECT_EQ(x.close.w, 0);
    EXPECT_TRUE(x.content == (FXRectangle{0, 0, 300, 200})) << str(x.content);
}

TEST(ThemeXP, TitleTextRoom) {
    // A menu icon moves the text right by 21 (16 plus 5) and takes the same from the room. Close
    // alone costs 24, 285 - 24 = 261. Minimize costs two more steps of 24, 285 - 72 = 213, and
    // adding maximize costs nothing further: 213 - 21 for the menu is 192.
    struct Case {
        FXuint options;
        FXint x, room;
    } cases[] = {{0, 10, 285},
                 {DECOR_MENU, 31, 264},
                 {DECOR_CLOSE, 10, 261},
                 {DECOR_CLOSE | DECOR_MINIMIZE, 10, 213},
                 {DECOR_CLOSE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_MENU, 31, 192}};
    for (const auto& c : cases) {
        FXThemeTitleText t = fxThemeXPTitleText(c.options, 300, 16, 21);
        EXPECT_EQ(t.x, c.x) << c.options;
        EXPECT_EQ(t.room, c.room) << c.options;
    }
}

TEST(ThemeXP, ScrollbarWithAFullThumbShowsOnlyItsButtons) {
    // The thumb is given as length 66 at position 17, so it ends at 83, where the second 17 pixel
    // button begins. What remains is two buttons, each with its glyph.
    auto pieces = fxThemeXPScrollbarPieces(true, 100, 17, 0, 66, 17, true, false);
    for (const auto& p : pieces) EXPECT_TRUE(p.sprite == 9 || p.sprite == 10) << p.sprite;
    EXPECT_EQ(pieces.size(), 4u);
}

TEST(ThemeXP, PressingTheRightArrowPressesOnlyTheRightButtonAndGlyph) {
    auto pieces = fxThemeXPScrollbarPieces(true, 100, 17, 1, 20, 30, true, false);
    ASSERT_EQ(pieces.size(), 8u);
    for (const auto& p : pieces) {
        bool rightButton = p.sprite == 10 && p.dest.x == 83;
        bool rightGlyph = p.sprite == 9 && p.frame >= 12;
        // Glyph frames come in groups of four states per direction, the right arrow's starting at
        // 12, so frame 14 is right and pressed (14 % 4 = 2). The other pieces seen here use the
        // frame number as the state itself.
        FXint state = p.sprite == 9 ? p.frame % 4 : p.frame;
        EXPECT_EQ(state, rightButton || rightGlyph ? 2 : 0) << p.sprite << " " << str(p.dest);
    }
}

TEST(ThemeXP, VerticalScrollbarPieces) {
    auto pieces = fxThemeXPScrollbarPieces(false, 17, 200, 16, 40, 60, true, true);
    ASSERT_EQ(pieces.size(), 8u);
    // The checks rely on the order of the pieces. A thumb of length 40 at 60 ends at 100, and the
    // lower button starts at 200 - 17 = 183, which leaves 83 pixels after the thumb and 60 - 17 =
    // 43 before it.
    EXPECT_TRUE(pieces[0].dest == (FXRectangle{0, 100, 17, 83})) << str(pieces[0].dest);  // after the thumb
    EXPECT_TRUE(pieces[1].dest == (FXRectangle{0, 17, 17, 43})) << str(pieces[1].dest);   // before
    EXPECT_EQ(pieces[2].sprite, 13);
    EXPECT_EQ(pieces[2].frame, 2);  // the dragged thumb
    EXPECT_EQ(pieces[0].frame, 1);  // hot
    // The 8 pixel grip is centred on the thumb: 60 + (40 - 8) / 2 = 76 down and (17 - 8) / 2 = 4
    // across.
    EXPECT_TRUE(pieces[3].dest == (FXRectangle{4, 76, 8, 8})) << str(pieces[3].dest);  // grip
    EXPECT_TRUE(pieces[7].dest == (FXRectangle{3, 186, 10, 10})) << str(pieces[7].dest);
    // Disabled wins over the drag and the hot state: with the other arguments unchanged, every
    // piece shows state 3.
    auto disabled = fxThemeXPScrollbarPieces(false, 17, 200, 16, 40, 60, false, true);
    for (const auto& p : disabled) EXPECT_EQ(p.sprite == 9 ? p.frame % 4 : p.frame, 3);
}

// ---- nine-part drawing over a pixel buffer -----------------------------------------------------

struct Sprite : FXNinePartSprite {
    FXint w, h;
    std::vector<FXColor> px;
    // Set by hand and not worked out from px, so a test that clears a pixel has to change this as
    // well.
    bool isOpaque = true;
    Sprite(FXint w_, FXint h_) : w(w_), h(h_), px(size_t(w_) * h_) {}
    FXint width() const override { return w; }
    FXint height() const override { return h; }
    bool opaque() const override { return isOpaque; }
    FXColor colorOver(FXint x, FXint y, FXColor back) const override {
        // Alpha is all or nothing here: a pixel with any alpha is returned unmixed, and only alpha
        // 0 gives the colour behind.
        FXColor c = px[size_t(y) * w + x];
        return (c >> 24) ? c : back;
    }
};

// Drawing goes through put, which drops pixels outside the buffer, while at does no range check
// and is for coordinates known to be inside. Clipping is only counted, not applied.
struct Buffer : FXNinePartTarget {
    FXint w, h;
    std::vector<FXColor> px;
    FXColor fore = 0xFF000001, back = 0xFF0000AA;
    int clipSaves = 0, clipRestores = 0;
    Buffer(FXint w_, FXint h_, FXColor fill) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    FXColor& at(FXint x, FXint y) { return px[size_t(y) * w + x]; }
    void put(FXint x, FXint y, FXColor c) {
        if (x >= 0 && y >= 0 && x < w && y < h) at(x, y) = c;
    }
    FXColor readPixel(FXint x, FXint y) override { return (x >= 0 && y >= 0 && x < w && y < h) ? at(x, y) : 0; }
    FXColor getForeground() const override { return fore; }
    void setForeground(FXColor c) override { fore = c; }
    FXColor getBackground() const override { return back; }
    void drawLine(FXint x1, FXint y1, FXint x2, FXint y2) override {
        // Handles vertical and horizontal lines only, with both end points drawn. A line of a
        // single point takes the first branch and sets one pixel.
        if (x1 == x2)
            for (FXint y = std::min(y1, y2); y <= std::max(y1, y2); ++y) put(x1, y, fore);
        else
            for (FXint x = std::min(x1, x2); x <= std::max(x1, x2); ++x) put(x, y1, fore);
    }
    void fillRectangle(FXint x, FXint y, FXint rw, FXint rh) override {
        for (FXint j = y; j < y + rh; ++j)
            for (FXint i = x; i < x + rw; ++i) put(i, j, fore);
    }
    void saveAndClearClip() override { ++clipSaves; }
    void restoreClip() override { ++clipRestores; }
    void copySprite(const FXNinePartSprite& s, FXint sx, FXint sy, FXint dx, FXint dy, FXint cw, FXint ch,
                    bool) override {
        // Pixels past the sprite's right or bottom edge are skipped, so the target keeps what it
        // had there. Clear sprite pixels are written as the background colour.
        for (FXint j = 0; j < ch; ++j)
            for (FXint i = 0; i < cw; ++i)
                if (sx + i < s.width() && sy + j < s.height()) put(dx + i, dy + j, s.colorOver(sx + i, sy + j, back));
    }
};

// A 6 × 6 sprite: a red frame, a green ring inside, a blue middle; one white corner pixel.
Sprite framed() {
    Sprite s(6, 6);
    for (FXint y = 0; y < 6; ++y)
        for (FXint x = 0; x < 6; ++x) {
            // The distance to the nearest edge: (0, 3) gives 0 for the frame, (1, 4) gives 1 for
            // the ring and (2, 3) gives 2 for the middle.
            FXint ring = std::min({x, y, 5 - x, 5 - y});
            s.px[size_t(y) * 6 + x] = ring == 0 ? 0xFF0000FF : ring == 1 ? 0xFF00FF00 : 0xFFFF0000;
        }
    // Makes the top left corner unlike the other three, so a test can tell that it landed in the
    // right place.
    s.px[0] = 0xFFFFFFFF;
    return s;
}

TEST(NinePart, StretchedPieceKeepsCornersAndExtendsEdges) {
    Sprite s = framed();
    for (bool partial : {false, true}) {
        Buffer b(20, 12, 0xFF777777);
        if (partial) fxDrawStretchedImageParts(b, 0, 0, 20, 12, s, 0, 0, 6, 6, NINEPART_ALL);
        else fxDrawStretchedImage(b, 0, 0, 20, 12, s, 0, 0, 6, 6);
        EXPECT_EQ(b.at(0, 0), 0xFFFFFFFFu) << partial;   // the corner is copied
        EXPECT_EQ(b.at(10, 0), 0xFF0000FFu) << partial;  // top edge
        EXPECT_EQ(b.at(0, 6), 0xFF0000FFu) << partial;   // left edge
        EXPECT_EQ(b.at(19, 6), 0xFF0000FFu) << partial;  // right edge
        EXPECT_EQ(b.at(10, 11), 0xFF0000FFu) << partial; // bottom edge
        EXPECT_EQ(b.at(10, 1), 0xFF00FF00u) << partial;  // inner ring along the top
        EXPECT_EQ(b.at(10, 6), 0xFFFF0000u) << partial;  // middle
        EXPECT_EQ(b.at(19, 11), 0xFF0000FFu) << partial;
        EXPECT_EQ(b.fore, 0xFF000001u) << partial;       // the foreground is given back
        // No pixel may keep the fill colour, which would mean a gap between the stretched parts.
        for (FXColor c : b.px) EXPECT_NE(c, 0xFF777777u) << partial;
    }
}

TEST(NinePart, TooSmallDestinationsDrawNothing) {
    Sprite s = framed();
    struct Case {
        bool partial;
        FXint w, h;
    } cases[] = {{false, 20, 1}, {false, 1, 20}, {true, 3, 3}, {true, 3, 20}, {true, 20, 3}};
    // The buffer is larger than each destination, so drawing outside the given size would show
    // too. No clip may be saved either, so the size has to be checked before the clip is touched.
    for (const auto& c : cases) {
        Buffer b(20, 20, 0xFF777777);
        if (c.partial) fxDrawStretchedImageParts(b, 0, 0, c.w, c.h, s, 0, 0, 6, 6, NINEPART_ALL);
        else fxDrawStretchedImage(b, 0, 0, c.w, c.h, s, 0, 0, 6, 6);
        for (FXColor px : b.px) ASSERT_EQ(px, 0xFF777777u) << c.partial << " " << c.w << "x" << c.h;
        EXPECT_EQ(b.clipSaves, 0);
    }
}

TEST(NinePart, PartialMaskLeavesTheTopAlone) {
    Sprite s = framed();
    Buffer b(20, 40, 0xFF777777);
    fxDrawStretchedImageParts(b, 0, 10, 20, 30, s, 0, 0, 6, 6, NINEPART_LEFT | NINEPART_RIGHT | NINEPART_BOTTOM);
    for (FXint x = 0; x < 20; ++x) EXPECT_EQ(b.at(x, 10), 0xFF777777u) << x;  // no top edge, no top corners
    EXPECT_EQ(b.at(10, 20), 0xFF777777u);                                     // no middle
    EXPECT_EQ(b.at(0, 20), 0xFF0000FFu);
    // The last row is 10 + 30 - 1 = 39. The bottom right corner is drawn although the top is
    // masked out.
    EXPECT_EQ(b.at(19, 39), 0xFF0000FFu);
}

TEST(NinePart, TransparentSpritePixelsTakeTheBackgroundInThePartialForm) {
    Sprite s = framed();
    s.px[size_t(3) * 6 + 3] = 0;  // a clear middle
    s.isOpaque = false;
    Buffer b(20, 20, 0xFF777777);
    fxDrawStretchedImageParts(b, 0, 0, 20, 20, s, 0, 0, 6, 6, NINEPART_ALL);
    // The background colour occurs in neither the sprite nor the fill, so it can only come from
    // the cleared pixel.
    EXPECT_EQ(b.at(10, 10), b.back);
}

TEST(NinePart, BlendedFormRestoresTheClip) {
    Sprite s = framed();
    Buffer b(20, 20, 0xFF777777);
    fxDrawStretchedImage(b, 2, 2, 10, 10, s, 0, 0, 6, 6);
    EXPECT_EQ(b.clipSaves, 1);
    EXPECT_EQ(b.clipRestores, 1);
    EXPECT_EQ(b.at(0, 0), 0xFF777777u);  // outside the destination rectangle
    EXPECT_EQ(b.at(2, 2), 0xFFFFFFFFu);
}

}  // namespace
