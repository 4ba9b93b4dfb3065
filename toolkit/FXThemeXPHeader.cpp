// The image theme's list header: each shown caption on the item face of its state, drawn off
// screen and copied in one piece, then the empty face over the room after the last caption.
// Vertical headers keep their classic look.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXHeader.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXThemeXP.h"
#include "toolkit/FXThemeXPPieces.h"

using namespace fxthemexp;

namespace {

constexpr int ITEM_FACE = 20;
constexpr int EMPTY_FACE = 21;

// 4 disabled, 2 a button item held down under the pointer, else 0.
int item_look(const FXHeader* header, FXint index) {
    if (!header->isEnabled()) return 4;
    if ((header->getOptions() & HEADER_BUTTON_ITEMS) && header->isItemPressed(index)) return 2;
    return 0;
}

} // namespace

FXbool FXThemeXP::drawHeaderItem(FXDC& dc, FXHeader* header) {
    if (header->getOptions() & HEADER_VERTICAL) return FALSE;
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    const FXImage* face = sprites[ITEM_FACE];
    const FXImage* empty = sprites[EMPTY_FACE];
    if (!wdc || !face || !face->id() || !empty || !empty->id()) return FALSE;
    const FXint W = header->getWidth(), H = header->getHeight();
    if (W < 1 || H < 1) return TRUE;
    const FXRectangle clip = wdc->getRecordedClip();
    const FXSpriteSpec& f = FXThemeSpriteSpecs[ITEM_FACE];
    wdc->setForeground(header->getBackColor());
    FXint sum = 0;
    for (FXint i = 0; i < header->getNumItems(); ++i) {
        if (!header->isItemShown(i)) continue;
        FXHeaderItem* item = header->retrieveItem(i);
        const FXint d = item->getWidth(header);
        if (d > 0 && sum < clip.x + clip.w && clip.x < sum + d) {
            FXImage picture(app, nullptr, IMAGE_OWNED, d, H);
            picture.create();
            {
                FXDCWindow pdc(&picture);
                pdc.setBackground(header->getBackColor());
                pdc.setForeground(header->getBackColor());
                pdc.fillRectangle(0, 0, d, H);
                drawStretchedImageParts(pdc, 0, 0, d, H, face, 0, item_look(header, i) * f.frameHeight, f.frameWidth,
                                        f.frameHeight, NINEPART_ALL);
                item->draw(header, pdc, 0, 0, d, H);
            }
            wdc->drawImage(&picture, sum, 0);
        }
        sum += d;
    }
    if (sum < W) {
        wdc->setBackground(header->getBackColor());
        drawStretchedImageParts(*wdc, sum, 0, W - sum, H, empty, 0, 0, empty->getWidth(), empty->getHeight(),
                                NINEPART_ALL);
    }
    return TRUE;
}
