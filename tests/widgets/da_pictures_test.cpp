// The disk-selection widgets' compiled-in pictures, read back by libpng: each decodes, has the
// size its users lay out with, carries an alpha channel, and a picture of three stacked frames
// really holds three different looks (normal, shaded, sunken).
#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/FXQDaPictures.h"
#include "widgets_da_pictures.h"

namespace {

// One expected picture: its symbol name for failure messages, the compiled-in bytes with their
// count, and its size in pixels. The height is that of the whole image, so a picture of three
// stacked 16 x 16 frames is listed as 16 x 48.
struct picture {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
    unsigned width;
    unsigned height;
    bool three_frames;
};

// Builds an entry from the symbol alone: PICTURE(da_disk_16_png, 16, 48, true) takes the name
// "da_disk_16_png", the array da_disk_16_png and the length da_disk_16_png_size. A new picture
// therefore needs both symbols under this naming.
#define PICTURE(id, w, h, frames) picture{#id, id, id##_size, w, h, frames}

// The order matters: nine subjects in three sizes fill entries 0 to 26, which puts check_boxes_png
// at 27, where the check box test picks it by position. Add new pictures behind it.
const picture pictures[] = {
    PICTURE(da_computer_16_png, 16, 48, true),
    PICTURE(da_computer_32_png, 32, 32, false),
    PICTURE(da_computer_48_png, 48, 48, false),
    PICTURE(da_disk_16_png, 16, 48, true),
    PICTURE(da_disk_32_png, 32, 96, true),
    PICTURE(da_disk_48_png, 48, 144, true),
    PICTURE(da_primary_16_png, 16, 48, true),
    PICTURE(da_primary_32_png, 32, 96, true),
    PICTURE(da_primary_48_png, 48, 144, true),
    PICTURE(da_active_16_png, 16, 48, true),
    PICTURE(da_active_32_png, 32, 96, true),
    PICTURE(da_active_48_png, 48, 144, true),
    PICTURE(da_hidden_primary_16_png, 16, 48, true),
    PICTURE(da_hidden_primary_32_png, 32, 96, true),
    PICTURE(da_hidden_primary_48_png, 48, 144, true),
    PICTURE(da_logical_16_png, 16, 48, true),
    PICTURE(da_logical_32_png, 32, 96, true),
    PICTURE(da_logical_48_png, 48, 144, true),
    PICTURE(da_hidden_16_png, 16, 48, true),
    PICTURE(da_hidden_32_png, 32, 96, true),
    PICTURE(da_hidden_48_png, 48, 144, true),
    PICTURE(da_free_16_png, 16, 48, true),
    PICTURE(da_free_32_png, 32, 96, true),
    PICTURE(da_free_48_png, 48, 144, true),
    PICTURE(da_extended_16_png, 16, 48, true),
    PICTURE(da_extended_32_png, 32, 96, true),
    PICTURE(da_extended_48_png, 48, 144, true),
    PICTURE(check_boxes_png, 16, 192, false),
    PICTURE(lock_repeat_png, 24, 72, true),
    PICTURE(lock_force_png, 24, 72, true),
    PICTURE(lock_go_on_png, 24, 72, true),
    PICTURE(lock_back_png, 24, 72, true),
    PICTURE(followbox_move_png, 23, 31, false),
    PICTURE(map_holder_back_png, 60, 116, false),
    PICTURE(map_color_bar_png, 11, 11, false),
    PICTURE(map_fs_warning_png, 12, 12, false),
    PICTURE(map_cross_mark_png, 14, 12, false),
    PICTURE(map_tick_mark_png, 13, 13, false),
    PICTURE(map_free_space_bar_png, 9, 30, false),
    PICTURE(map_color_bar_frame_png, 11, 22, false),
    PICTURE(map_selection_strip_png, 60, 4, false),
    PICTURE(map_disk_back_png, 60, 174, false),
};

#undef PICTURE

// Decodes with libpng's simplified reader; false when the bytes are no PNG.
bool decode(const picture& p, png_image& image, std::vector<std::uint8_t>& rgba, bool& had_alpha) {
    // libpng's simplified reader requires a zeroed structure with the version set before the first
    // call.
    image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, p.bytes, p.size))
        return false;
    // Must be read before the next line overwrites the format. Once RGBA is requested the output
    // has an alpha channel in any case, so a later look would tell nothing about the picture
    // itself.
    had_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE works from the format as well as the dimensions, so it has to follow the
    // switch to RGBA: 16 x 48 pixels at 4 bytes give 3072 bytes.
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means tightly packed rows, which the tests rely on when they cut frames
    // out by byte offset.
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

TEST(DiskPictures, EachDecodesAtItsSizeWithAlpha) {
    for (const picture& p : pictures) {
        SCOPED_TRACE(p.name);
        png_image image;
        std::vector<std::uint8_t> rgba;
        bool alpha = false;
        // A picture that fails to decode ends the whole test here with libpng's message, as its
        // dimensions would mean nothing; a wrong size or missing alpha is only noted, and the loop
        // goes on.
        ASSERT_TRUE(decode(p, image, rgba, alpha)) << image.message;
        EXPECT_EQ(image.width, p.width);
        EXPECT_EQ(image.height, p.height);
        EXPECT_TRUE(alpha);
    }
}

TEST(DiskPictures, ThreeFramePicturesHoldThreeDifferentLooks) {
    for (const picture& p : pictures) {
        if (!p.three_frames)
            continue;
        SCOPED_TRACE(p.name);
        png_image image;
        std::vector<std::uint8_t> rgba;
        bool alpha = false;
        ASSERT_TRUE(decode(p, image, rgba, alpha));
        // Bytes in one frame, a third of the height: for 16 x 48 that is 16 * 16 * 4 = 1024, so
        // the frames start at 0, 1024 and 2048. The height in the table has to be a multiple of
        // three for the cuts to fall between frames.
        const std::size_t frame = std::size_t(p.width) * (p.height / 3) * 4;
        const std::vector<std::uint8_t> normal(rgba.begin(), rgba.begin() + frame);
        const std::vector<std::uint8_t> shaded(rgba.begin() + frame, rgba.begin() + 2 * frame);
        const std::vector<std::uint8_t> sunken(rgba.begin() + 2 * frame, rgba.end());
        EXPECT_NE(normal, shaded);
        EXPECT_NE(normal, sunken);
        EXPECT_NE(shaded, sunken);
        // Something is drawn: not every pixel of the normal frame is transparent.
        bool drawn = false;
        // Index 3 is the alpha byte of the first RGBA pixel, and steps of 4 visit the alpha of
        // each further one.
        for (std::size_t i = 3; i < normal.size(); i += 4)
            drawn = drawn || normal[i] != 0;
        EXPECT_TRUE(drawn);
    }
}

// The check image's twelve 16 x 16 frames: the list picks 0/1 (unchecked, focused), 4/5 (checked),
// 3 and 7 (disabled); these six must all differ, or a state would look like another.
TEST(DiskPictures, TheCheckBoxFramesTheListUsesAllDiffer) {
    const picture& p = pictures[27];
    // Guards the fixed position: if the table is reordered the test stops here instead of
    // comparing parts of another picture.
    ASSERT_STREQ(p.name, "check_boxes_png");
    png_image image;
    std::vector<std::uint8_t> rgba;
    bool alpha = false;
    ASSERT_TRUE(decode(p, image, rgba, alpha));
    const std::size_t frame = 16 * 16 * 4;
    const int used[] = {0, 1, 3, 4, 5, 7};
    // With a < b each pair is compared once and no frame with itself, which makes 15 comparisons
    // for the six frames. Frame 3, for example, covers bytes 3072 to 4095.
    for (int a : used)
        for (int b : used)
            if (a < b) {
                EXPECT_NE(std::vector<std::uint8_t>(rgba.begin() + a * frame, rgba.begin() + (a + 1) * frame),
                          std::vector<std::uint8_t>(rgba.begin() + b * frame, rgba.begin() + (b + 1) * frame))
                    << "frames " << a << " and " << b;
            }
}

// The browser's icon index names subject and size: index / 3 the subject, index % 3 the size.
TEST(DiskPictures, TheBrowserIconIndexGivesSubjectAndSize) {
    struct row {
        int index;
        const unsigned char* bytes;
    };
    // Index 13, for example, is subject 13 / 3 = 4 (hidden primary) and size 13 % 3 = 1 (32
    // pixels). The last two rows lie just outside the valid range of 0 to 26 on either side.
    const row rows[] = {
        {0, da_computer_16_png}, {1, da_computer_32_png},  {2, da_computer_48_png},
        {4, da_disk_32_png},     {9, da_active_16_png},    {13, da_hidden_primary_32_png},
        {17, da_logical_48_png}, {21, da_free_16_png},     {26, da_extended_48_png},
        {-1, nullptr},           {27, nullptr},
    };
    for (const row& r : rows) {
        FXQPicture p = daBrowserIconPicture(r.index);
        // Compares addresses, not contents: the function has to hand out the compiled-in array
        // itself.
        EXPECT_EQ(p.bytes, r.bytes) << r.index;
        // An index out of range must give size zero along with null bytes, and a valid one must
        // not have size zero.
        EXPECT_EQ(p.size == 0, r.bytes == nullptr) << r.index;
    }
    EXPECT_EQ(checkBoxesPicture().bytes, check_boxes_png);
    EXPECT_EQ(lockButtonPicture(FXQLockPicture::Repeat).bytes, lock_repeat_png);
    EXPECT_EQ(lockButtonPicture(FXQLockPicture::Force).bytes, lock_force_png);
    EXPECT_EQ(lockButtonPicture(FXQLockPicture::GoOn).bytes, lock_go_on_png);
    EXPECT_EQ(lockButtonPicture(FXQLockPicture::Back).bytes, lock_back_png);
    EXPECT_EQ(followBoxMoveCursorPicture().bytes, followbox_move_png);
}
