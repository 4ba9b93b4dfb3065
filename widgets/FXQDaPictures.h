// The disk-selection widgets' compiled-in pictures by role, so the disk browser, the icon list, the
// volume lock question and the follow box name a picture by what it shows, not by its array.
#pragma once

#include <cstddef>

struct FXQPicture {
    const unsigned char* bytes;  // PNG data, or null for none
    std::size_t size;
};

// The disk browser's 27 icons in its index order: nine subjects (0 computer, 3 disk, 6 primary
// partition, 9 active primary, 12 hidden primary, 15 logical or other holder, 18 hidden partition,
// 21 free space, 24 extended partition), each in 16, 32 and 48 pixels (index + 0, 1, 2). Every
// picture holds three frames stacked (normal, shaded, sunken) except the 32- and 48-pixel
// computers. An index outside 0..26 gives none.
FXQPicture daBrowserIconPicture(int index);

// The icon list's check boxes: 16 x 192, twelve 16 x 16 frames (0 unchecked, 1 focused, 3
// disabled; 4, 5, 7 the same checked; 2 and 6 pressed; 8-11 half checked).
FXQPicture checkBoxesPicture();

// The volume lock question's button pictures, 24 x 72 with three frames stacked.
enum class FXQLockPicture { Repeat, Force, GoOn, Back };
FXQPicture lockButtonPicture(FXQLockPicture which);

// The follow box's move cursor: 23 x 31, hot spot (10, 10).
FXQPicture followBoxMoveCursorPicture();

