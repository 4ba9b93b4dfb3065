// The image theme's drop-down button (the combo box's and every themed menu button): the face of
// its state stretched over the button, the down arrow of that state in the middle. No label.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXNinePart.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXThemeXP.h"

namespace {

constexpr int faceSprite = 27;
constexpr int glyphSprite = 9;
constexpr int downGlyphs = 4; // the first of the down arrow's four looks

// 2 while its popup is shown, else 3 disabled, else 1 under the pointer, else 0.
int dropDownLook(FXMenuButton* button) {
    if (button->getState() != 0) return 2;
    if (!button->isEnabled()) return 3;
    return button->underCursor() ? 1 : 0;
}

} // namespace

FXbool FXThemeXP::drawMenuButton(FXDC& dc, FXMenuButton* button) {
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    const FXImage* face = sprites[faceSprite];
    const FXImage* glyphs = sprites[glyphSprite];
    // Without a window context or the pictures, the button draws its classic look.
    if (!wdc || !face || !face->id() || !glyphs || !glyphs->id()) return FALSE;
    const FXint W = button->getWidth(), H = button->getHeight();
    const int look = dropDownLook(button);
    const FXSpriteSpec& f = FXThemeSpriteSpecs[faceSprite];
    drawStretchedImageParts(*wdc, 0, 0, W, H, face, 0, look * f.frameHeight, f.frameWidth, f.frameHeight,
                            NINEPART_ALL);
    const FXSpriteSpec& g = FXThemeSpriteSpecs[glyphSprite];
    const FXRectangle at{FXshort((W - g.frameWidth) / 2), FXshort((H - g.frameHeight + 1) / 2), FXshort(g.frameWidth),
                         FXshort(g.frameHeight)};
    static const FXuchar over[4] = {1, 0, 0, 0};
    wdc->drawImageRectBlended(at, glyphs, 0, (downGlyphs + look) * g.frameHeight, over);
    return TRUE;
}
