// The image theme's framed windows: the title bar with its text, the border, where the title
// buttons and the content go, the title buttons and the window-menu button, the title height,
// border width, button size and the rounded window shape.
#include <algorithm>

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXMDIButton.h"
#include "toolkit/FXMDIChild.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXThemeXP.h"
#include "toolkit/FXThemeXPGeometry.h"
#include "toolkit/FXThemeXPPieces.h"

using namespace fxthemexp;

namespace {

// The strip values are bases to which drawMDIButton adds the button's kind, so the strips must
// stay in the sprite table in the order of the kinds.
enum : int {
    kBorderSprite = 0,
    kTitleSprite = 1,
    kPlainTitleSprite = 2,  // top-maximised or minimised
    kCloseStrip = 3,
    kRestoreStrip = 6,
    kSmallTitleSprite = 22,
    kSmallCloseStrip = 23,
};
// Frames of a title-button strip: four looks, active then inactive.
constexpr FXint kButtonFrames = 8;

// Null when the button's parent is not an MDI child; the callers then treat the button as one of
// an active frame with an ordinary title.
FXMDIChild* frameOf(const FXWindow* button) {
    return button ? dynamic_cast<FXMDIChild*>(button->getParent()) : nullptr;
}

// A null picture and one without an id yet both count as absent, which makes the drawing methods
// return FALSE.
bool created(FXImage* image) {
    return image && image->id();
}

// 2 while the button is held down, 3 disabled, 1 under the pointer, else 0.
FXint titleButtonLook(FXButton* button) {
    // The order decides: a button held down shows as pressed before the disabled and pointer tests
    // are reached.
    if (button->getState() == STATE_DOWN) return 2;
    if (!button->isEnabled()) return 3;
    return button->underCursor() ? 1 : 0;
}

}  // namespace

FXbool FXThemeXP::getMDITitleHeight(FXMDIChild* frame, FXint& out) {
    out = fxThemeXPTitleHeight(frame->getOptions(), frame->getFont() ? frame->getFont()->getFontHeight() : 0);
    return TRUE;
}

FXbool FXThemeXP::getMDIBorderWidth(FXMDIChild* frame, FXint& out) {
    out = fxThemeXPBorderWidth(frame->getOptions());
    return TRUE;
}

FXbool FXThemeXP::getWindowShape(FXWindow* frame, FXRegion& out) {
    const std::vector<FXRectangle> rows =
        fxThemeXPWindowShape(frame->getOptions(), frame->getWidth(), frame->getHeight());
    // No rows means a plain rectangle, as for maximised, minimised and small-title frames.
    if (rows.empty()) {
        out = FXRegion(0, 0, frame->getWidth(), frame->getHeight());
        return TRUE;
    }
    // The caller's region is emptied first, since the rows are added to it one by one.
    out = FXRegion();
    for (const FXRectangle& r : rows) out += FXRegion(r);
    return TRUE;
}

FXbool FXThemeXP::getMDIButtonWidth(FXButton* button, FXint& out) {
    FXMDIChild* frame = frameOf(button);
    // A button outside an MDI child gets the ordinary size, as options of 0 lack the small-title
    // flag.
    out = fxThemeXPButtonSize(frame ? frame->getOptions() : 0);
    return TRUE;
}

FXbool FXThemeXP::getMDIButtonHeight(FXButton* button, FXint& out) {
    // The title buttons are square.
    return getMDIButtonWidth(button, out);
}

// Gathers the measures, lets fxThemeXPTitleLayout compute the positions without touching a window,
// then applies them. The delete button is measured for all title buttons, because their size
// depends on the frame's options alone.
FXbool FXThemeXP::layoutMDITitle(FXMDIChild* frame) {
    const FXuint o = frame->getOptions();
    FXint T = 0, B = 0, bw = 0, bh = 0;
    // Without a title T stays 0, so the content starts at the top edge.
    if (o & DECOR_TITLE) getMDITitleHeight(frame, T);
    getMDIBorderWidth(frame, B);
    getMDIButtonWidth(frame->getDeleteButton(), bw);
    getMDIButtonHeight(frame->getDeleteButton(), bh);
    FXWindow* menu = frame->getWindowButton();
    const FXThemeTitleInput in{o, frame->getWidth(), frame->getHeight(), T, B, bw, bh, menu->getDefaultWidth(),
                               menu->getDefaultHeight()};
    const FXThemeTitleLayout layout = fxThemeXPTitleLayout(in);
    frame->applyTitleLayout(layout);
    if (layout.menuShown)
        menu->show();
    else
        menu->hide();
    return TRUE;
}

FXbool FXThemeXP::drawMDITitle(FXDC& dc, FXMDIChild* frame) {
    const FXuint o = frame->getOptions();
    // TRUE with nothing drawn: a maximised frame has neither title nor border here, and the
    // classic drawing is not wanted either.
    if (o & MDI_MAXIMIZED) return TRUE;
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    // The small title is tested first, so it wins even when the frame is also minimised or
    // top-maximised.
    const int titleSprite = (o & MDI_SMALLTITLE) ? kSmallTitleSprite
                            : (o & (MDI_TOPMAXIMIZED | MDI_MINIMIZED)) ? kPlainTitleSprite
                                                                       : kTitleSprite;
    // Without the pictures the frame keeps its classic look.
    if (!wdc || !created(sprites[titleSprite]) || !created(sprites[kBorderSprite])) return FALSE;
    const FXint W = frame->getWidth(), H = frame->getHeight();
    const FXint inactive = frame->isActive() ? 0 : 1;
    FXint T = 0;
    if (o & DECOR_TITLE) getMDITitleHeight(frame, T);
    // A frame without a title has no title strip: only its border is drawn.
    if (T > 0 && W > 0) {
        FXImage picture(app, nullptr, IMAGE_OWNED, W, T);
        picture.create();
        {
            FXDCWindow pdc(&picture);
            pdc.setBackground(frame->getBaseColor());
            DCTarget target(pdc);
            ImageSprite sprite(sprites[titleSprite]);
            // The sprite holds the active title above the inactive one. In a sprite 58 high each
            // half is 29, and the inactive half starts at row 29.
            const FXint half = sprite.height() / 2;
            fxDrawStretchedImageParts(target, 0, 0, W, T, sprite, 0, inactive * half, sprite.width(), half,
                                      NINEPART_ALL);
            FXFont* font = frame->getFont();
            if (!frame->getTitle().isEmpty() && font) {
                const FXThemeTitleText place = fxThemeXPTitleText(
                    o, W, frame->getWindowButton()->getDefaultWidth(), frame->getDeleteButton()->getDefaultWidth());
                // Centres the line of text and then moves down to its baseline: T = 29 with a font
                // 13 high and an ascent of 11 gives 8 + 11 = 19.
                const FXint y = (T - font->getFontHeight()) / 2 + font->getFontAscent();
                FXint room = place.room;
                const FXWString text = fxshortentext(frame->getTitle(), font, room, TRUE);
                pdc.setTextFont(font);
                // The shadow goes first, one pixel right and down, so that the title drawn next
                // lies over it.
                pdc.setForeground(FXThemeXPTitleShadow);
                pdc.drawText(place.x + 1, y + 1, text.getBuffer(), text.length());
                pdc.setForeground(frame->getTitleColor());
                pdc.drawText(place.x, y, text.getBuffer(), text.length());
            }
        }
        dc.drawImage(&picture, 0, 0);
    }
    // The comparison holds when the border flag is set and both the maximised and minimised flags
    // are clear.
    if ((o & (DECOR_BORDER | MDI_MAXIMIZED | MDI_MINIMIZED)) == DECOR_BORDER) {
        ImageSprite border(sprites[kBorderSprite]);
        // h0 is the height of one state's half and h1 half of that. The border's rectangle starts
        // h1 above the title's lower edge, with the top part left out of the mask: a sprite 20
        // high gives h0 = 10 and h1 = 5, so under a title of 29 it starts at 24.
        const FXint h0 = border.height() / 2, h1 = h0 / 2;
        DCTarget target(*wdc);
        fxDrawStretchedImageParts(target, 0, T - h1, W, H - T + h1, border, 0, inactive * h0, border.width(), h0,
                                  NINEPART_LEFT | NINEPART_RIGHT | NINEPART_BOTTOM);
    }
    return TRUE;
}

FXbool FXThemeXP::drawMDIButton(FXDC& dc, FXButton* button, FXint kind) {
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    FXMDIChild* frame = frameOf(button);
    const bool small = frame && (frame->getOptions() & MDI_SMALLTITLE);
    // Small titles have strips for close, maximise and minimise only; their restore button shows
    // the middle of the ordinary restore strip.
    const bool smallRestore = small && kind == MDI_BUTTON_RESTORE;
    const int strip = smallRestore ? kRestoreStrip : (small ? kSmallCloseStrip : kCloseStrip) + kind;
    // The range of kind is tested before the table is indexed, so a kind outside it ends here.
    if (!wdc || kind < 0 || kind > MDI_BUTTON_RESTORE || !created(sprites[strip])) return FALSE;
    const FXImage* image = sprites[strip];
    const FXint F = image->getHeight() / kButtonFrames;
    // The inactive looks follow the four active ones: a disabled button on an inactive frame takes
    // 3 + 4 = 7, the last frame of the strip.
    const FXint look = titleButtonLook(button) + ((frame && !frame->isActive()) ? 4 : 0);
    const FXint W = button->getWidth(), H = button->getHeight();
    // The restore picture is cropped evenly rather than scaled: a strip 21 wide on a button 13
    // wide starts at column 4.
    const FXint sx = smallRestore ? std::max(0, (image->getWidth() - W) / 2) : 0;
    const FXint sy = smallRestore ? std::max(0, (F - H) / 2) : 0;
    wdc->drawImageRect({0, 0, fxclamp16(std::min(W, image->getWidth() - sx)), fxclamp16(std::min(H, F - sy))},
                       image, sx, look * F + sy);
    return TRUE;
}

FXbool FXThemeXP::drawMDIWindowButton(FXDC& dc, FXMDIWindowButton* button) {
    FXIcon* icon = button->getIcon();
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    if (!icon || !wdc || !created(sprites[kTitleSprite])) return FALSE;
    FXMDIChild* frame = frameOf(button);
    const FXImage* title = sprites[kTitleSprite];
    const FXint inactive = (frame && !frame->isActive()) ? 1 : 0;
    // The title bar's picture behind the button, so the icon stands on the bar.
    const FXint sx = std::clamp(button->getX(), 0, title->getWidth() - 1);
    // The position is clamped within one half before the inactive half's offset is added, so a
    // button placed below the title's picture still starts in the half for its state.
    const FXint sy = std::clamp(button->getY(), 0, title->getHeight() / 2 - 1) + inactive * (title->getHeight() / 2);
    wdc->drawImageRect({0, 0, fxclamp16(std::min(button->getWidth(), title->getWidth() - sx)),
                        fxclamp16(std::min(button->getHeight(), title->getHeight() - sy))},
                       title, sx, sy);
    // The icon comes after the title picture, which would otherwise cover it.
    dc.drawIcon(icon, 0, 0);
    return TRUE;
}
