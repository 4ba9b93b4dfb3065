// Images and icons: client pixels and their bounds, the transforms, create/render into the Gr image,
// drawing into an image through its context, the icon masks, and the PNG image and icon classes.
#include "tests/toolkit/fake_display.h"
#include "tests/toolkit/png_bytes.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXPNGImage.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxpng.h"
#include "toolkit/fxutils.h"

#include "gr/context.h"
#include "gr/image.h"

#include "toolkit_pictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// An application whose display is open (on a fake display).
class Images : public ::testing::Test {
protected:
    void SetUp() override {
        // The display must be set before openDisplay, which opens the one the application holds. A
        // failed assertion here makes gtest skip the test body, so the tests can rely on an open
        // display.
        app.setDisplay(&display);
        ASSERT_TRUE(app.openDisplay());
    }
    void TearDown() override { app.closeDisplay(); }

    // An owned RGB image of w x h whose pixel (x, y) is (x, y, 7).
    std::unique_ptr<FXImage> gradient(FXint w, FXint h, FXuint opts = 0) {
        // With IMAGE_OWNED and a null data pointer the image allocates a buffer of its own, which
        // setPixel then fills. Without IMAGE_OWNED there would be no buffer and the writes below
        // would have no effect.
        auto image = std::make_unique<FXImage>(&app, nullptr, opts | IMAGE_OWNED, w, h);
        for (FXint y = 0; y < h; ++y)
            for (FXint x = 0; x < w; ++x)
                image->setPixel(x, y, FXRGB(x, y, 7));
        return image;
    }
    // The Gr image's pixels as colour words (alpha byte cleared).
    static std::vector<FXColor> gr_pixels(FXImage& image) {
        // The image must have been created first: the result of getGrImage is used without a null
        // check.
        GrImage* gr = image.getGrImage();
        std::vector<FXColor> words(size_t(gr->width) * size_t(gr->height));
        gr->getPixels(reinterpret_cast<uint8_t*>(words.data()), 4);
        // Only the low three bytes are compared, so the tests mask their expected FXRGB values
        // with 0xFFFFFF as well.
        for (FXColor& c : words)
            c &= 0xFFFFFF;
        return words;
    }

    // Members are destroyed in reverse order, so app goes first, while the display whose address
    // it was given still exists. Keep the two in this order.
    FakeDisplay display;
    FXApp app;
};

TEST_F(Images, ConstructionSetsChannelsAndOwnedBuffer) {
    FXImage rgb(&app, nullptr, IMAGE_OWNED, 3, 2);
    EXPECT_EQ(rgb.getChannels(), 3);
    ASSERT_NE(rgb.getData(), nullptr);
    EXPECT_EQ(rgb.getPixel(2, 1), FXRGB(0, 0, 0));
    // Sizes below 1 are raised to 1, so 0 x -5 gives a 1 x 1 image. The new buffer is zeroed,
    // alpha included, which is why the pixel reads 0 and not FXRGB(0, 0, 0).
    FXImage rgba(&app, nullptr, IMAGE_ALPHA | IMAGE_OWNED, 0, -5);
    EXPECT_EQ(rgba.getChannels(), 4);
    EXPECT_EQ(rgba.getWidth(), 1);
    EXPECT_EQ(rgba.getHeight(), 1);
    EXPECT_EQ(rgba.getPixel(0, 0), 0u);
    // Without IMAGE_OWNED and without data the image has a size but no pixels.
    FXImage none(&app, nullptr, 0, 4, 4);
    EXPECT_EQ(none.getData(), nullptr);
}

// Pixels outside the picture are neither read nor written.
TEST_F(Images, PixelAccessIsCheckedAgainstThePicture) {
    auto image = gradient(4, 3);
    // The list holds the first position past each edge, then extreme values for which an offset
    // worked out before the bounds check would overflow.
    const FXint outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, INT_MAX}};
    // 4 wide, 3 high, 3 channels: 36 bytes. The whole buffer is compared because a missing x check
    // would not leave it: (4, 0) has the same offset as pixel (0, 1), so the stray write would
    // show up there.
    const std::vector<FXuchar> before(image->getData(), image->getData() + 4 * 3 * 3);
    for (auto [x, y] : outside) {
        EXPECT_EQ(image->getPixel(x, y), 0u) << x << "," << y;
        image->setPixel(x, y, FXRGB(255, 255, 255));
    }
    EXPECT_EQ(std::vector<FXuchar>(image->getData(), image->getData() + 4 * 3 * 3), before);
    EXPECT_EQ(image->getPixel(3, 2), FXRGB(3, 2, 7));
    FXImage empty(&app, nullptr, 0, 4, 3);
    empty.setPixel(1, 1, 5);
    EXPECT_EQ(empty.getPixel(1, 1), 0u);
}

TEST_F(Images, ScaleAveragesAreasAndReachesOnePixel) {
    FXImage row(&app, nullptr, IMAGE_OWNED, 4, 1);
    const FXuchar values[4] = {10, 101, 7, 255};
    for (int x = 0; x < 4; ++x)
        row.setPixel(x, 0, FXRGB(values[x], 0, 0));
    // Each new pixel covers 4/3 old ones, so the weights in quarters are 3 and 1, then 2 and 2,
    // then 1 and 3. The reds come to 131 / 4 = 32, 216 / 4 = 54 and 772 / 4 = 193, rounded down.
    row.scale(3, 1);
    EXPECT_EQ(row.getWidth(), 3);
    EXPECT_EQ(FXREDVAL(row.getPixel(0, 0)), (3u * 10 + 101) / 4);
    EXPECT_EQ(FXREDVAL(row.getPixel(1, 0)), (2u * 101 + 2 * 7) / 4);
    EXPECT_EQ(FXREDVAL(row.getPixel(2, 0)), (7u + 3 * 255) / 4);
    auto image = gradient(5, 4);
    image->scale(0, -3); // sizes below 1 become 1
    EXPECT_EQ(image->getWidth(), 1);
    EXPECT_EQ(image->getHeight(), 1);
    // Over the 5 x 4 gradient x averages 10 / 5 = 2 and y averages 6 / 4 = 1.5, which is cut to 1.
    EXPECT_EQ(image->getPixel(0, 0), FXRGB(2, 1, 7)); // averages, truncated
    image->scale(3, 2);
    EXPECT_EQ(image->getPixel(2, 1), FXRGB(2, 1, 7));
}

TEST_F(Images, RotateAnglesAndOneWideImages) {
    // The four corners of the gradient differ in colour, so the pixel that lands at the top left
    // is enough to tell the four rotations apart.
    struct Case {
        FXint degrees;
        FXint width, height;
        FXColor top_left;
    };
    // A 3 x 2 gradient: (0,0) (1,0) (2,0) / (0,1) (1,1) (2,1).
    const Case cases[] = {
        {90, 2, 3, FXRGB(2, 0, 7)},  {-270, 2, 3, FXRGB(2, 0, 7)}, {450, 2, 3, FXRGB(2, 0, 7)},
        {270, 2, 3, FXRGB(0, 1, 7)}, {-90, 2, 3, FXRGB(0, 1, 7)},  {180, 3, 2, FXRGB(2, 1, 7)},
        {-180, 3, 2, FXRGB(2, 1, 7)}, {0, 3, 2, FXRGB(0, 0, 7)},   {720, 3, 2, FXRGB(0, 0, 7)},
    };
    for (const Case& c : cases) {
        auto image = gradient(3, 2);
        // Positive angles turn counterclockwise: 90 degrees brings the old top right pixel (2, 0)
        // to the top left, and 270 brings the bottom left one (0, 1). Full turns drop out, so 450
        // gives the same as 90, and 720 the same as 0.
        image->rotate(c.degrees);
        EXPECT_EQ(image->getWidth(), c.width) << c.degrees;
        EXPECT_EQ(image->getHeight(), c.height) << c.degrees;
        EXPECT_EQ(image->getPixel(0, 0), c.top_left) << c.degrees;
    }
    // A column one pixel wide turns into a row one pixel high.
    auto column = gradient(1, 3);
    column->rotate(90);
    EXPECT_EQ(column->getWidth(), 3);
    EXPECT_EQ(column->getHeight(), 1);
    // Counterclockwise, the top of the column becomes the left end of the row, so the bottom pixel
    // (0, 2) ends at x = 2.
    EXPECT_EQ(column->getPixel(2, 0), FXRGB(0, 2, 7));
    auto dot = gradient(1, 1);
    dot->rotate(270);
    EXPECT_EQ(dot->getPixel(0, 0), FXRGB(0, 0, 7));
}

TEST_F(Images, RotateByAnOddAngleWarnsAndKeepsThePicture) {
    auto image = gradient(3, 2);
    // One capture spans both calls, so both messages are looked up in the same string.
    testing::internal::CaptureStderr();
    image->rotate(-450);
    image->rotate(45);
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("FXImage::rotate: rotation by -90 degrees not implemented.\n"), std::string::npos);
    EXPECT_NE(warnings.find("FXImage::rotate: rotation by 45 degrees not implemented.\n"), std::string::npos);
    EXPECT_EQ(image->getWidth(), 3);
    EXPECT_EQ(image->getPixel(1, 0), FXRGB(1, 0, 7));
}

TEST_F(Images, RotateWithoutPixelsOnlyResizes) {
    FXImage image(&app, nullptr, 0, 5, 2);
    // With neither pixels nor a Gr image there is nothing to turn: width and height are swapped
    // and no buffer is allocated.
    image.rotate(90);
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getHeight(), 5);
    EXPECT_EQ(image.getData(), nullptr);
}

TEST_F(Images, MirrorAndCrop) {
    auto image = gradient(3, 2);
    image->mirror(TRUE, FALSE);
    EXPECT_EQ(image->getPixel(0, 0), FXRGB(2, 0, 7));
    // The flips add up. The first brought (2, 0) to the top left; flipping the rows of that result
    // brings (2, 1) there.
    image->mirror(FALSE, TRUE);
    EXPECT_EQ(image->getPixel(0, 0), FXRGB(2, 1, 7));
    auto wide = gradient(4, 3);
    // The rectangle is x, y, width, height, so old pixel (1, 1) becomes the new origin and old (2,
    // 2) becomes (1, 1).
    wide->crop(1, 1, 2, 2);
    EXPECT_EQ(wide->getWidth(), 2);
    EXPECT_EQ(wide->getPixel(0, 0), FXRGB(1, 1, 7));
    EXPECT_EQ(wide->getPixel(1, 1), FXRGB(2, 2, 7));
    auto origin = gradient(4, 3);
    origin->crop(0, 0, 0, 0); // becomes 1 x 1 at the origin
    EXPECT_EQ(origin->getWidth(), 1);
    EXPECT_EQ(origin->getHeight(), 1);
    EXPECT_EQ(origin->getPixel(0, 0), FXRGB(0, 0, 7));
}

TEST_F(Images, CropOutsideThePictureIsAProgrammingError) {
    // The picture is 4 x 3. {3, 0, 2, 2} ends at column 5 and {0, 2, 4, 2} at row 4, both too far.
    // In the rows with INT_MAX, x + w overflows an int, so a check that simply compares that sum
    // with the width could let them through.
    const FXint outside[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {3, 0, 2, 2}, {0, 2, 4, 2},
                                {INT_MAX, 0, INT_MAX, 1}, {1, 1, INT_MAX, 1}};
    for (auto [x, y, w, h] : outside) {
        EXPECT_DEATH(
            {
                auto image = gradient(4, 3);
                image->crop(x, y, w, h);
            },
            "FXImage::crop: rectangle outside of image")
            << x << "," << y << "," << w << "," << h;
    }
}

TEST_F(Images, CreateRendersAndFreesPixelsUnlessKept) {
    auto kept = gradient(3, 2, IMAGE_KEEP);
    kept->create();
    ASSERT_NE(kept->getGrImage(), nullptr);
    ASSERT_NE(kept->getData(), nullptr);
    EXPECT_EQ(gr_pixels(*kept), (std::vector<FXColor>{FXRGB(0, 0, 7) & 0xFFFFFF, FXRGB(1, 0, 7) & 0xFFFFFF,
                                                      FXRGB(2, 0, 7) & 0xFFFFFF, FXRGB(0, 1, 7) & 0xFFFFFF,
                                                      FXRGB(1, 1, 7) & 0xFFFFFF, FXRGB(2, 1, 7) & 0xFFFFFF}));
    // Transforms of a created image with pixels render again at once.
    kept->mirror(TRUE, FALSE);
    // No render call is needed here: mirror has already brought the Gr image up to date from the
    // kept pixels.
    EXPECT_EQ(gr_pixels(*kept)[0], FXRGB(2, 0, 7) & 0xFFFFFF);
    auto dropped = gradient(3, 2);
    dropped->create();
    EXPECT_EQ(dropped->getData(), nullptr);
    // The ownership flag goes together with the freed buffer, so it does not claim pixels that are
    // gone.
    EXPECT_FALSE(dropped->getOptions() & IMAGE_OWNED);
    dropped->create(); // a second create does nothing
    dropped->scale(6, 4); // without pixels only the Gr image changes size
    EXPECT_EQ(dropped->getGrImage()->width, 6);
    dropped->destroy();
    EXPECT_EQ(dropped->getGrImage(), nullptr);
}

TEST_F(Images, DrawingIntoAnImageThroughItsContext) {
    FXImage image(&app, nullptr, IMAGE_OWNED | IMAGE_KEEP, 4, 4);
    EXPECT_EQ(image.getContext(), nullptr); // not created yet
    image.create();
    GrContext* context = image.getContext();
    ASSERT_NE(context, nullptr);
    context->setForeground(FXRGB(10, 20, 30));
    // The right and bottom edges are exclusive: the rectangle covers columns and rows 1 and 2.
    // With 4 pixels to a row, word 5 is (1, 1), inside, and word 15 is (3, 3), just outside.
    context->fillRegion(GrRegion(GrRect{1, 1, 3, 3}));
    image.releaseContext(context);
    const auto words = gr_pixels(image);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[5], FXRGB(10, 20, 30) & 0xFFFFFF);
    EXPECT_EQ(words[15], 0u);
}

// This uses plain TEST, not the fixture, because its application must have no open display. The
// death check runs in a child process, so the test carries on with the icon afterwards.
TEST(ImagesWithoutDisplay, CreateBeforeTheDisplayOpensIsAProgrammingError) {
    FXApp app;
    FXImage image(&app, nullptr, IMAGE_OWNED, 2, 2);
    EXPECT_DEATH(image.create(), "FXImage::create: trying to create image before opening display");
    FXIcon icon(&app, nullptr, 0, IMAGE_OWNED, 2, 2);
    icon.create(); // icons wait for the display without a message
    EXPECT_EQ(icon.getGrImage(), nullptr);
}

TEST_F(Images, SetOptionsConvertsBetweenThreeAndFourChannels) {
    auto image = gradient(2, 1);
    image->setOptions(IMAGE_ALPHA);
    EXPECT_EQ(image->getChannels(), 4);
    EXPECT_TRUE(image->getOptions() & IMAGE_OWNED); // ownership is not changed by hand
    // Going from three channels to four gives every pixel full alpha, 255.
    EXPECT_EQ(image->getPixel(1, 0), FXRGBA(1, 0, 7, 255));
    image->setPixel(1, 0, FXRGBA(1, 2, 3, 4));
    image->setOptions(IMAGE_OPAQUE);
    EXPECT_EQ(image->getChannels(), 3);
    // Going back to three channels drops the alpha of 4 and leaves the colour bytes alone; the
    // colour is not blended with it.
    EXPECT_EQ(image->getPixel(1, 0), FXRGB(1, 2, 3));
    EXPECT_EQ(image->getOptions(), FXuint(IMAGE_OPAQUE | IMAGE_OWNED));
}

TEST_F(Images, SaveAndLoadThroughAStream) {
    auto image = gradient(3, 2, IMAGE_KEEP);
    FXMemoryStream out(&app);
    out.open(FXStreamSave);
    image->save(out);
    std::string saved = saved_bytes(out);
    // The whole stream must load. One byte short fails only at the very end, and 9 bytes fail
    // early on.
    for (size_t cut : {saved.size(), saved.size() - 1, size_t(9)}) {
        FXMemoryStream in(&app);
        in.open(FXStreamLoad, reinterpret_cast<FXuchar*>(saved.data()), cut);
        // The instance comes from the meta class, without an application or a size, so everything
        // checked below must come from the stream. The test owns it and deletes it by hand.
        FXImage* loaded = static_cast<FXImage*>(FXImage::metaClass.makeInstance());
        loaded->load(in);
        if (cut == saved.size()) {
            EXPECT_EQ(in.status(), FXStreamOK);
            EXPECT_EQ(loaded->getWidth(), 3);
            EXPECT_EQ(loaded->getChannels(), 3);
            EXPECT_EQ(loaded->getPixel(2, 1), FXRGB(2, 1, 7));
        } else {
            EXPECT_NE(in.status(), FXStreamOK) << cut;
        }
        in.close();
        // This also runs after the two failed loads, so a partly loaded image must still be
        // destructible.
        delete loaded;
    }
}

// ---- icons ----

TEST_F(Images, IconMasksFollowTheTransparentColour) {
    // 3 x 1: magenta (transparent), black, light grey.
    FXIcon icon(&app, nullptr, FXRGB(255, 0, 255), IMAGE_OWNED, 3, 1);
    icon.setPixel(0, 0, FXRGB(255, 0, 255));
    icon.setPixel(1, 0, FXRGB(0, 0, 0));
    icon.setPixel(2, 0, FXRGB(192, 192, 192));
    icon.create();
    ASSERT_NE(icon.getShapeMask(), nullptr);
    // Bit 0 is the leftmost pixel. The magenta pixel 0 is left out of the shape while pixels 1 and
    // 2 are in it, giving 0b110. The etch mask takes only the dark one, black at pixel 1, hence
    // 0b010.
    EXPECT_EQ(icon.getShapeMask()->bits[0], 0b110);
    EXPECT_EQ(icon.getEtchMask()->bits[0], 0b010);
    EXPECT_EQ(icon.getData(), nullptr);
}

TEST_F(Images, IconMasksByAlphaAndOpaqueIcons) {
    for (FXuint extra : {0u, FXuint(IMAGE_OPAQUE)}) {
        FXIcon icon(&app, nullptr, 0, IMAGE_ALPHA | IMAGE_OWNED | extra, 2, 1);
        icon.setPixel(0, 0, FXRGBA(0, 0, 0, 0));       // transparent and dark
        icon.setPixel(1, 0, FXRGBA(255, 255, 255, 9)); // a little opaque and light
        icon.create();
        // An alpha above 0 is enough to be in the shape, so 9 counts and 0 does not. With
        // IMAGE_OPAQUE the shape mask stays empty.
        EXPECT_EQ(icon.getShapeMask()->bits[0], extra ? 0 : 0b10);
        // The etch mask goes by brightness, not by alpha: pixel 0 is dark and set although its
        // alpha is 0.
        EXPECT_EQ(icon.getEtchMask()->bits[0], 0b01);
    }
}

TEST_F(Images, IconFrameHeightAndCornerGuess) {
    FXIcon strip(&app, nullptr, 0, ICON_STRIP3, 32, 100);
    // The strip is cut into three frames by integer division: 100 / 3 = 33.
    EXPECT_EQ(strip.getFrameHeight(), 33);
    FXIcon plain(&app, nullptr, 0, 0, 32, 100);
    EXPECT_EQ(plain.getFrameHeight(), 100);
    // With no pixels to look at, the guess falls back to light grey.
    EXPECT_EQ(plain.guessTransparentColor(), FXRGB(192, 192, 192));
    FXIcon icon(&app, nullptr, 0, IMAGE_OWNED, 2, 2);
    icon.setPixel(0, 0, FXRGB(1, 1, 1));
    icon.setPixel(1, 0, FXRGB(1, 1, 1));
    icon.setPixel(0, 1, FXRGB(2, 2, 2));
    icon.setPixel(1, 1, FXRGB(2, 2, 2));
    // Each colour holds two of the four corners; the tie goes to the colour of the top ones.
    EXPECT_EQ(icon.guessTransparentColor(), FXRGB(1, 1, 1));
}

TEST_F(Images, IconResizeRemakesTheMasksAndAdoptKeepsAGrImage) {
    FXIcon icon(&app, nullptr, 0, IMAGE_OWNED | IMAGE_KEEP, 2, 2);
    icon.create();
    icon.resize(20, 3);
    ASSERT_NE(icon.getShapeMask(), nullptr);
    // The resize of a created icon replaces the masks as well, since masks of the old 2 x 2 size
    // would no longer match the picture.
    EXPECT_EQ(icon.getShapeMask()->width, 20);
    EXPECT_EQ(icon.getGrImage()->height, 3);
    icon.render();
    auto* outside = new GrImage;
    ASSERT_TRUE(outside->create(5, 5, 0));
    icon.adoptGrImage(outside);
    // The pointers are compared because the icon must hold this very object, not a copy. The masks
    // made for the old picture go away with it.
    EXPECT_EQ(icon.getGrImage(), outside);
    EXPECT_EQ(icon.getShapeMask(), nullptr);
    EXPECT_TRUE(icon.getOptions() & ICON_ADOPTED);
    icon.adoptGrImage(nullptr); // nothing
    EXPECT_EQ(icon.getGrImage(), outside);
}

// ---- PNG images and icons ----

std::string png_of(const std::vector<FXColor>& words, FXint w, FXint h) {
    // The words run row by row, w to a row, so the vector must hold w * h of them.
    return png_bytes(rgba_of(words), w, h);
}

TEST_F(Images, PngImageHoldsFourChannelsWhateverTheOptions) {
    const std::string png = png_of({FXRGBA(1, 2, 3, 4), FXRGBA(5, 6, 7, 8)}, 2, 1);
    FXPNGImage image(&app, png.data(), png.size(), IMAGE_OPAQUE);
    // In a plain FXImage, IMAGE_OPAQUE means three channels. Here the decoded pixels stay at four,
    // and the alpha of 8 can still be read back below.
    EXPECT_EQ(image.getChannels(), 4);
    EXPECT_EQ(image.getOptions(), FXuint(IMAGE_OPAQUE | IMAGE_OWNED));
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getPixel(1, 0), FXRGBA(5, 6, 7, 8));
    image.create(); // without IMAGE_ALPHA the Gr image has no alpha plane
    EXPECT_EQ(image.getGrImage()->alpha, nullptr);
}

TEST_F(Images, PngImageFromBadBytesKeepsItsNominalSize) {
    const std::string png = png_of({FXRGBA(1, 2, 3, 4)}, 1, 1);
    // No bytes at all, the 8-byte PNG signature alone, and a nearly whole picture: the closing
    // IEND chunk takes 12 bytes, so dropping 13 also damages the chunk before it.
    for (size_t cut : {size_t(0), size_t(8), png.size() - 13}) {
        testing::internal::CaptureStderr();
        FXPNGImage image(&app, png.data(), cut, IMAGE_ALPHA, 7, 5);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(image.getData(), nullptr) << cut;
        // The size stays at the 7 x 5 passed in, not the 1 x 1 of the PNG, even when the cut
        // leaves the PNG header readable.
        EXPECT_EQ(image.getWidth(), 7);
        EXPECT_EQ(image.getHeight(), 5);
    }
}

TEST_F(Images, PngIconTransparentColourRules) {
    const std::string png = png_of({FXRGBA(9, 9, 9, 255), FXRGBA(9, 9, 9, 0), FXRGBA(4, 4, 4, 255),
                                    FXRGBA(9, 9, 9, 255)},
                                   2, 2);
    FXPNGIcon plain(&app, png.data(), png.size(), FXRGB(1, 2, 3));
    // With neither IMAGE_ALPHACOLOR nor IMAGE_ALPHAGUESS the colour passed in is ignored and
    // becomes 0.
    EXPECT_EQ(plain.getTransparentColor(), 0u);
    EXPECT_TRUE(plain.getOptions() & IMAGE_ALPHA);
    FXPNGIcon kept(&app, png.data(), png.size(), FXRGB(1, 2, 3), IMAGE_ALPHACOLOR);
    EXPECT_EQ(kept.getTransparentColor(), FXRGB(1, 2, 3));
    FXPNGIcon guessed(&app, png.data(), png.size(), FXRGB(1, 2, 3), IMAGE_ALPHAGUESS);
    // In a 2 x 2 picture every pixel is a corner, and 9, 9, 9 outnumbers 4, 4, 4.
    EXPECT_EQ(guessed.getTransparentColor(), FXRGB(9, 9, 9));
    // The alpha decides the shape; the Gr image keeps its colour pixels.
    guessed.create();
    // Only the top right pixel has alpha 0, so row 0 is 0b01 and row 1 is 0b11. The opaque 9, 9, 9
    // pixels stay in the shape although they match the guessed transparent colour.
    EXPECT_EQ(guessed.getShapeMask()->bits[0], 0b01);
    EXPECT_EQ(guessed.getShapeMask()->bits[1], 0b11);
    kept.create();
    EXPECT_NE(kept.getGrImage()->pixels, nullptr);
}

TEST_F(Images, EmbeddedPictureAsAnIcon) {
    FXPNGIcon icon(&app, drive16_png, drive16_png_size);
    EXPECT_EQ(icon.getWidth(), 16);
    EXPECT_EQ(icon.getPixel(0, 0), 0u);
    EXPECT_EQ(icon.getPixel(11, 10), FXRGBA(40, 200, 60, 255));
    icon.create();
    EXPECT_EQ(icon.getShapeMask()->bits[0], 0); // transparent top row
    // A row of 16 pixels takes 2 bytes, so row 4 starts at byte 8. 0xFE sets bits 1 to 7, columns
    // 1 to 7; 0x7F in the next byte sets columns 8 to 14.
    EXPECT_EQ(icon.getShapeMask()->bits[2 * 4], 0xFE); // row 4: columns 1 to 14
    EXPECT_EQ(icon.getShapeMask()->bits[2 * 4 + 1], 0x7F);
}

TEST_F(Images, PngPixelsSaveAndLoadAsPng) {
    const std::string png = png_of({FXRGBA(1, 2, 3, 4), FXRGBA(5, 6, 7, 8)}, 2, 1);
    FXPNGImage image(&app, png.data(), png.size(), IMAGE_ALPHA);
    FXMemoryStream out(&app);
    out.open(FXStreamSave);
    image.savePixels(out);
    std::string saved = saved_bytes(out);
    ASSERT_GT(saved.size(), 8u);
    // The PNG signature is one non-ASCII byte followed by these letters, so savePixels starts
    // directly with the PNG data. The size check above keeps substr within the string.
    EXPECT_EQ(saved.substr(1, 3), "PNG");
    FXMemoryStream in(&app);
    in.open(FXStreamLoad, reinterpret_cast<FXuchar*>(saved.data()), saved.size());
    // The copy starts with no picture; loadPixels takes both size and pixels from the PNG data,
    // and the alpha of 4 survives the round trip.
    FXPNGImage copy(&app);
    copy.loadPixels(in);
    EXPECT_EQ(copy.getWidth(), 2);
    EXPECT_EQ(copy.getPixel(0, 0), FXRGBA(1, 2, 3, 4));
    in.close();
}

} // namespace
