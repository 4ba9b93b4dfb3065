// The arrow button's two looks: the classic bevel and triangle, and the themed face and glyph.
#include "toolkit/FXArrowButton.h"
#include "toolkit/FXArrowButtonPictures.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXNinePart.h"
#include "toolkit/FXThemeXP.h"

#include <algorithm>

// Draws the background and bevel for the frame style and state, then the triangle on top. The
// whole button is redrawn; the rectangle passed in is not used.
void FXArrowButton::paint(FXDCWindow& dc, const FXRectangle&) {
    const FXint W = width, H = height, b = border;
    const bool pressed = isEnabled() && state;
    if (!(options & (FRAME_RAISED | FRAME_SUNKEN))) {
        dc.setForeground(pressed ? hiliteColor : backColor);
        dc.fillRectangle(0, 0, W, H);
    } else if (options & ARROW_TOOLBAR) {
        // A toolbar button is flat at rest, raised under the pointer and sunken while pressed.
        if (isEnabled() && underCursor() && !state) {
            dc.setForeground(backColor);
            dc.fillRectangle(b, b, W - 2 * b, H - 2 * b);
            fxdrawframe(dc, (options & FRAME_THICK) | FRAME_RAISED, frameColors(), 0, 0, W, H);
        } else if (pressed) {
            dc.setForeground(hiliteColor);
            dc.fillRectangle(b, b, W - 2 * b, H - 2 * b);
            fxdrawframe(dc, (options & FRAME_THICK) | FRAME_SUNKEN, frameColors(), 0, 0, W, H);
        } else {
            dc.setForeground(backColor);
            // The flat look fills the border area too, which wipes out a bevel drawn earlier; the
            // bevelled cases fill just the inside and leave the border to fxdrawframe.
            dc.fillRectangle(0, 0, W, H);
        }
    } else if (pressed) {
        dc.setForeground(hiliteColor);
        dc.fillRectangle(b, b, W - 2 * b, H - 2 * b);
        fxdrawframe(dc, (options & FRAME_THICK) | FRAME_SUNKEN, frameColors(), 0, 0, W, H);
    } else {
        dc.setForeground(backColor);
        dc.fillRectangle(b, b, W - 2 * b, H - 2 * b);
        fxdrawframe(dc, (options & FRAME_THICK) | FRAME_RAISED, frameColors(), 0, 0, W, H);
    }

    if (!(options & (ARROW_UP | ARROW_DOWN | ARROW_LEFT | ARROW_RIGHT))) return;
    dc.setForeground(isEnabled() ? arrowColor : shadowColor);
    const FXint ww = W - padleft - padright - 2 * b, hh = H - padtop - padbottom - 2 * b;
    FXint aw, ah;
    if (options & (ARROW_UP | ARROW_DOWN)) {
        // Both bounds are odd, so the triangle has a middle column for its tip, and its height is
        // half its base. A space of 12 by 12 gives min(13, 23) = 13 wide and 6 high; 12 by 4 gives
        // min(13, 7) = 7 wide and 3 high.
        aw = std::min(ww | 1, 2 * hh - 1);
        ah = aw / 2;
    } else {
        ah = std::min(hh | 1, 2 * ww - 1);
        aw = ah / 2;
    }
    // Left wins over right, and top over bottom, when both bits are set. With neither, the arrow
    // is centred in the whole button and the pads do not shift it.
    FXint x = (options & JUSTIFY_LEFT) ? padleft + b : (options & JUSTIFY_RIGHT) ? W - aw - padright - b : (W - aw) / 2;
    FXint y = (options & JUSTIFY_TOP) ? padtop + b : (options & JUSTIFY_BOTTOM) ? H - ah - padbottom - b : (H - ah) / 2;
    if (state) {
        x += 1;
        y += 1;
    }
    // Points hold 16-bit coordinates, so larger values are clamped instead of wrapping round.
    auto pt = [](FXint px, FXint py) { return FXPoint{fxclamp16(px), fxclamp16(py)}; };
    FXPoint points[3];
    if (options & ARROW_UP) {
        // The corners are not mirror images of those of the down arrow. For x = 4, y = 7, aw = 13,
        // ah = 6, up gives (10,6), (4,13), (17,13) and down gives (5,7), (16,7), (10,13).
        points[0] = pt(x + aw / 2, y - 1), points[1] = pt(x, y + ah), points[2] = pt(x + aw, y + ah);
    } else if (options & ARROW_DOWN) {
        points[0] = pt(x + 1, y), points[1] = pt(x + aw - 1, y), points[2] = pt(x + aw / 2, y + ah);
    } else if (options & ARROW_LEFT) {
        points[0] = pt(x + aw, y), points[1] = pt(x + aw, y + ah - 1), points[2] = pt(x, y + ah / 2);
    } else {
        points[0] = pt(x, y), points[1] = pt(x, y + ah - 1), points[2] = pt(x + aw, y + ah / 2);
    }
    dc.fillPolygon(points, 3);
}

void FXArrowButton::paintThemed(FXDCWindow& dc, const FXRectangle& r) {
    if (!(options & (FRAME_RAISED | FRAME_SUNKEN)) || (options & ARROW_TOOLBAR)) paint(dc, r);
    // If several direction bits are set, down comes first, then up, then left; with none set the
    // picture is the right arrow.
    const FXArrowDirection d = (options & ARROW_DOWN)   ? ARROW_DIR_DOWN
                               : (options & ARROW_UP)   ? ARROW_DIR_UP
                               : (options & ARROW_LEFT) ? ARROW_DIR_LEFT
                                                        : ARROW_DIR_RIGHT;
    FXArrowButtonPictures& pictures = fxArrowButtonPictures();
    FXImage* face = pictures.face(getApp(), d);
    FXImage* arrow = pictures.arrow(getApp(), d);
    // The index picks a picture in the strips, so it must follow their order: normal 0, under the
    // pointer 1, pressed 2, disabled 3. The pressed look is tested first and so wins over the
    // disabled one.
    const FXint index = state ? 2 : !isEnabled() ? 3 : underCursor() ? 1 : 0;
    // A strip stacks four pictures of equal height. A face strip of 64 rows gives 16 for each, and
    // the pressed one starts at row 2 * 16 = 32.
    const FXint fh = face->getHeight() / 4, ah = arrow->getHeight() / 4;
    dc.setBackground(backColor);
    FXThemeXP::drawStretchedImageParts(dc, 0, 0, width, height, face, 0, index * fh, face->getWidth(), fh,
                                       NINEPART_ALL);
    // The glyph keeps its own size and is centred, while the face is stretched over the button: in
    // a width of 15 a glyph 7 wide starts at x = 4.
    const FXRectangle place{fxclamp16((width - arrow->getWidth()) / 2), fxclamp16((height - ah) / 2),
                            FXshort(arrow->getWidth()), FXshort(ah)};
    static const FXuchar over[4] = {1, 0, 0, 0};
    dc.drawImageRectBlended(place, arrow, 0, index * ah, over);
}
