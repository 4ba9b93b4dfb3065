// The image theme's slider. Horizontal slot-style sliders get a head and a slot from the sprites;
// vertical sliders and sliders with the head inside a bar keep the classic slot and head inside
// the frame.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXNinePart.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXThemeXP.h"

namespace {

constexpr int slotSprite = 29;
constexpr int pointedHeadSprite = 32;
constexpr int headSprite = 33;
constexpr FXint slotPictureHeight = 7;

// 3 disabled, else 1 under the pointer, else 2 with the focus, else 0.
int headLook(const FXSlider* slider) {
    if (!slider->isEnabled()) return 3;
    if (slider->underCursor()) return 1;
    return slider->hasFocus() ? 2 : 0;
}

} // namespace

FXbool FXThemeXP::drawSlider(FXDC& dc, const FXRectangle& clip, FXSlider* slider) {
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    const FXuint opts = slider->getOptions();
    const int headIndex = (opts & SLIDER_HEAD_UP) ? pointedHeadSprite : headSprite;
    const FXImage* head = sprites[headIndex];
    const FXImage* slot = sprites[slotSprite];
    // Without a window context or the pictures, the slider draws its classic look.
    if (!wdc || !head || !head->id() || !slot || !slot->id()) return FALSE;
    const FXint W = slider->getWidth(), H = slider->getHeight(), B = slider->getBorderWidth();
    slider->drawFrame(dc, 0, 0, W, H);
    const FXRectangle content = slider->contentRect();
    if (opts & (SLIDER_VERTICAL | SLIDER_HEAD_INSIDE)) {
        slider->drawSlotAndHead(dc, content);
        return TRUE;
    }
    // The sprites' translucent pixels blend over the slider's back colour.
    dc.setBackground(slider->getBackColor());
    FXRegion around(FXRectangle(B, B, W - 2 * B, H - 2 * B));
    around *= FXRegion(clip);
    const FXSpriteSpec& h = FXThemeSpriteSpecs[headIndex];
    const FXRectangle headRect(slider->getHeadPos(), content.y, slider->getHeadSize(), content.h);
    drawStretchedImageParts(*wdc, headRect.x, headRect.y, headRect.w, headRect.h, head, 0,
                            headLook(slider) * h.frameHeight, h.frameWidth, h.frameHeight, NINEPART_ALL);
    around -= FXRegion(headRect);
    wdc->setClipRegion(around);
    const FXRectangle slotRect(B, (H - 2 * B - slotPictureHeight) / 2, W - 2 * B, slider->getSlotSize());
    drawStretchedImageParts(*wdc, slotRect.x, slotRect.y, slotRect.w, slotRect.h, slot, 0, 0, slot->getWidth(),
                            slot->getHeight(), NINEPART_ALL);
    around -= FXRegion(slotRect);
    wdc->setClipRegion(around);
    dc.setForeground(slider->getBackColor());
    dc.fillRectangle(B, B, W - 2 * B, H - 2 * B);
    wdc->setClipRectangle(clip);
    slider->drawTickRows(dc, content);
    return TRUE;
}
