/*
 * Hands out the PNG data compiled into the program as pairs of a pointer and a byte count, without
 * copying or decoding it; a request that matches no picture gets a null pointer and size 0.
 */
#include "widgets/FXQDaPictures.h"

#include "widgets_da_pictures.h"

namespace {

// Builds the name of the size from the name of the array, so a picture can't be paired with
// another one's size.
#define PICTURE(id) FXQPicture{id, id##_size}

// The position is the index callers pass: 10 is subject 9 plus 1, da_active_32_png. A picture put
// in or moved shifts the meaning of those after it.
const FXQPicture browserIcons[27] = {
    PICTURE(da_computer_16_png),       PICTURE(da_computer_32_png),       PICTURE(da_computer_48_png),
    PICTURE(da_disk_16_png),           PICTURE(da_disk_32_png),           PICTURE(da_disk_48_png),
    PICTURE(da_primary_16_png),        PICTURE(da_primary_32_png),        PICTURE(da_primary_48_png),
    PICTURE(da_active_16_png),         PICTURE(da_active_32_png),         PICTURE(da_active_48_png),
    PICTURE(da_hidden_primary_16_png), PICTURE(da_hidden_primary_32_png), PICTURE(da_hidden_primary_48_png),
    PICTURE(da_logical_16_png),        PICTURE(da_logical_32_png),        PICTURE(da_logical_48_png),
    PICTURE(da_hidden_16_png),         PICTURE(da_hidden_32_png),         PICTURE(da_hidden_48_png),
    PICTURE(da_free_16_png),           PICTURE(da_free_32_png),           PICTURE(da_free_48_png),
    PICTURE(da_extended_16_png),       PICTURE(da_extended_32_png),       PICTURE(da_extended_48_png),
};

}  // namespace

FXQPicture daBrowserIconPicture(int index) {
    if (index < 0 || index >= 27)
        return {nullptr, 0};
    return browserIcons[index];
}

FXQPicture checkBoxesPicture() { return PICTURE(check_boxes_png); }

FXQPicture lockButtonPicture(FXQLockPicture which) {
    switch (which) {
    case FXQLockPicture::Repeat:
        return PICTURE(lock_repeat_png);
    case FXQLockPicture::Force:
        return PICTURE(lock_force_png);
    case FXQLockPicture::GoOn:
        return PICTURE(lock_go_on_png);
    case FXQLockPicture::Back:
        return PICTURE(lock_back_png);
    }
    // Reached only by a value that is none of the four enumerators.
    return {nullptr, 0};
}

FXQPicture followBoxMoveCursorPicture() { return PICTURE(followbox_move_png); }

