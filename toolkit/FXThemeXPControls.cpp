// The image theme's drawing of the small controls: progress bars, drag corners, check and radio
// boxes.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXDragCorner.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/FXThemeXP.h"
#include "toolkit/FXThemeXPTarget.h"

#include <algorithm>

namespace {

constexpr int PROGRESS_BLOCK = 18;
constexpr int PROGRESS_TROUGH = 19;
constexpr int DRAG_CORNER = 26;

// Blocks of a horizontal bar: the inset of the trough's edge, the inner length, and how many
// blocks fit; 0 blocks when the inside is narrower than one.
struct BlockRow {
    FXint m = 0, inner = 0, n = 0;
    // Blocks filled for a value; none for a total of 0.
    FXint filled(FXuint value, FXuint total) const {
        // n is 0 when no block fits, and the total is the divisor below, so both cases end here.
        if (n == 0 || total == 0) return 0;
        // The product is taken in the wider type because value times n can pass 32 bits, and the
        // minimum caps a value above the total at a full row. With n = 12, 50 of 100 fills 6
        // blocks and 99 of 100 fills 11, so the last block appears once the total is reached.
        return FXint(std::min<FXulong>(FXulong(value) * FXulong(n) / total, FXulong(n)));
    }
    // Left edge of block k (k = n is the right end of the last block).
    FXint edge(FXint k) const { return n ? FXint(FXlong(inner) * k / n) : 0; }
};

// A trough 6 wide and a block 8 wide on a bar of 106 give m = 3, inner = 100 and n = 12. The 4
// spare pixels are spread by edge(): the first edges fall at 0, 8, 16 and 25, so some blocks are a
// pixel wider.
BlockRow block_row(const FXImage* trough, const FXImage* block, FXint width) {
    BlockRow row;
    row.m = trough->getWidth() / 2;
    row.inner = width - 2 * row.m;
    const FXint bwid = block->getWidth();
    if (bwid > 0 && bwid <= row.inner) row.n = row.inner / bwid;
    return row;
}

} // namespace

FXbool FXThemeXP::drawProgressBar(FXDC& dc, FXProgressBar* bar) {
    if (bar->getOptions() & PROGRESSBAR_VERTICAL) return FALSE;
    const FXImage* trough = sprites[PROGRESS_TROUGH];
    const FXImage* block = sprites[PROGRESS_BLOCK];
    if (!trough || !block || !trough->id() || !block->id()) return FALSE;
    auto& wdc = static_cast<FXDCWindow&>(dc);
    const FXint W = bar->getWidth(), H = bar->getHeight();
    // An empty bar counts as drawn, and no off-screen picture of zero size is made.
    if (W < 1 || H < 1) return TRUE;
    // Drawn off screen and copied once, so the bar never shows half-drawn.
    FXImage picture(app, nullptr, IMAGE_OWNED, W, H);
    picture.create();
    {
        // The inner scope ends the context on the picture before the picture is copied to the
        // window.
        FXDCWindow pdc(&picture);
        pdc.setForeground(app->getBaseColor());
        pdc.fillRectangle(0, 0, W, H);
        pdc.setBackground(app->getBaseColor());
        FXDCNinePartTarget target(pdc);
        fxDrawStretchedImage(target, 0, 0, W, H, FXImageSprite(trough), 0, 0, trough->getWidth(),
                             trough->getHeight());
        const BlockRow row = block_row(trough, block, W);
        const FXint filled = row.filled(bar->getProgress(), bar->getTotal());
        // Each block runs from its own edge to the next one's, so neighbours meet without gaps
        // whatever the rounding.
        for (FXint k = 0; k < filled; ++k)
            fxDrawStretchedImageParts(target, row.m + row.edge(k), row.m, row.edge(k + 1) - row.edge(k), H - 2 * row.m,
                                      FXImageSprite(block), 0, 0, block->getWidth(), block->getHeight(),
                                      NINEPART_ALL);
    }
    // Only the part inside the recorded clip is copied. Picture and bar share their origin, so the
    // clip's corner serves as source and destination alike.
    FXRectangle clip = wdc.getRecordedClip();
    clip.intersect(FXRectangle(0, 0, W, H));
    if (!clip.empty()) wdc.drawImageRect(clip, &picture, clip.x, clip.y);
    return TRUE;
}

FXbool FXThemeXP::updateProgressBar(FXProgressBar* bar, FXuint newValue, FXuint oldValue) {
    // The bar keeps every value, however little of it shows.
    bar->storeProgress(newValue);
    if (bar->getOptions() & PROGRESSBAR_VERTICAL) return FALSE;  // drawn classically: repaint it all
    const FXImage* trough = sprites[PROGRESS_TROUGH];
    const FXImage* block = sprites[PROGRESS_BLOCK];
    if (!trough || !block) return FALSE;
    // The row must be computed exactly as in drawProgressBar, or the strip repainted would not
    // match the blocks on screen.
    const BlockRow row = block_row(trough, block, bar->getWidth());
    const FXint a = row.filled(oldValue, bar->getTotal()), b = row.filled(newValue, bar->getTotal());
    // Values that fill the same number of blocks need no repaint. With inner = 100 and n = 12,
    // going from 6 to 7 blocks repaints the 8 pixels from m + 50 to m + 58; the minimum and the
    // absolute value make a falling value work too.
    if (a != b) {
        const FXint ea = row.edge(a), eb = row.edge(b);
        bar->update(row.m + std::min(ea, eb), row.m, std::abs(ea - eb), bar->getHeight() - 2 * row.m);
    }
    return TRUE;
}

FXbool FXThemeXP::drawDragCorner(FXDC& dc, FXDragCorner* corner) {
    FXImage* grip = sprites[DRAG_CORNER];
    if (!grip || !grip->id()) return FALSE;
    auto& wdc = static_cast<FXDCWindow&>(dc);
    const FXint W = corner->getWidth(), H = corner->getHeight();
    // The grip is centred: a 20 × 20 corner puts it at (2, 1). In a corner smaller than the grip
    // the position goes negative, which is why the fills below clamp their sizes at 0.
    const FXRectangle at((W - 16) / 2, (H - 17) / 2, 16, 17);
    wdc.setBackground(corner->getBackColor());
    if (corner->isWindowless()) {
        // Over the parent's own background: the grip's transparent pixels must stay transparent.
        if (grip->getOptions() & IMAGE_OPAQUE) grip->setOptions(grip->getOptions() & ~IMAGE_OPAQUE);
        static const FXuchar over[4] = {1, 0, 0, 0};
        wdc.drawImageRectBlended(at, grip, 0, 0, over);
        return TRUE;
    }
    wdc.drawImageRect(at, grip, 0, 0);
    // Four bands above, below, left and right of the grip fill the remainder without touching the
    // grip itself.
    wdc.setForeground(corner->getBackColor());
    wdc.fillRectangle(0, 0, W, std::max(0, FXint(at.y)));
    wdc.fillRectangle(0, at.y + at.h, W, std::max(0, H - at.y - at.h));
    wdc.fillRectangle(0, at.y, std::max(0, FXint(at.x)), at.h);
    wdc.fillRectangle(at.x + at.w, at.y, std::max(0, W - at.x - at.w), at.h);
    return TRUE;
}

// Draws the box, then the label, and last fills what neither of them covered, so the background is
// not painted under them first. The focus rectangle and the frame follow, as they lie over that
// fill.
FXbool FXThemeXP::drawCheckBox(FXDC& dc, FXLabel* button, FXbool check, FXuchar value) {
    FXImage* box = sprites[check ? 8 : 7];
    if (!box || !box->id()) return FALSE;
    auto& wdc = static_cast<FXDCWindow&>(dc);
    const FXRectangle clip = wdc.getRecordedClip();
    // Starts as the whole clip; the box and the label's rectangle are taken out as they are drawn.
    FXRegion rest(clip);
    wdc.setBackground(button->getBackColor());
    const FXbool windowless = button->isWindowless();
    // Pressed wins over disabled, and disabled over the pointer being on the button.
    FXint index = (button->getFlags() & FLAG_PRESSED) ? 2 : !button->isEnabled() ? 3 : button->underCursor() ? 1 : 0;
    // The second four frames repeat the looks for a set value, so a disabled set box shows frame 3
    // + 4 = 7. Any nonzero value counts as set.
    if (value != 0) index += 4;
    const FXRectangle& ir = button->getIconRect();
    const FXRectangle frame = fxThemeSpriteFrame(check ? 8 : 7, index);
    const FXRectangle at(ir.x, ir.y, frame.w, frame.h);
    if (windowless) {
        static const FXuchar over[4] = {1, 0, 0, 0};
        wdc.drawImageRectBlended(at, box, frame.x, frame.y, over);
    } else {
        wdc.drawImageRect(at, box, frame.x, frame.y);
    }
    rest -= FXRegion(at);
    const FXRectangle& t = button->getTextRect();
    const FXWString& label = button->getText();
    if (!label.isEmpty()) {
        wdc.setTextFont(button->getFont());
        if (button->isEnabled()) {
            wdc.setForeground(button->getTextColor());
            button->drawLabel(wdc, clip, label, button->getHotOff(), t.x, t.y, t.w, t.h, TRUE);
        } else {
            // A disabled label is drawn twice, in the highlight colour one pixel right and down,
            // then in the shadow colour in place, which makes it look engraved.
            wdc.setForeground(button->getHiliteColor());
            button->drawLabel(wdc, clip, label, button->getHotOff(), t.x + 1, t.y + 1, t.w, t.h, TRUE);
            if (!windowless) {
                wdc.setForeground(button->getBackColor());
                // The shifted copy starts one pixel in, and the text rectangle is left out of the
                // final fill, so its top row and left column are filled here.
                wdc.fillRectangle(t.x, t.y, t.w, 1);
                wdc.fillRectangle(t.x, t.y, 1, t.h);
            }
            wdc.setForeground(button->getShadowColor());
            button->drawLabel(wdc, clip, label, button->getHotOff(), t.x, t.y, t.w, t.h, TRUE);
        }
        rest -= FXRegion(t);
    }
    if (!windowless) {
        // The clip is narrowed to the uncovered part just for this fill and then put back for the
        // focus rectangle and the frame. A windowless button skips the fill, leaving what is
        // behind it visible.
        wdc.setClipRegion(rest);
        wdc.setForeground(button->getBackColor());
        wdc.fillRectangle(clip.x, clip.y, clip.w, clip.h);
        wdc.setClipRectangle(clip);
    }
    if (button->isEnabled() && button->hasFocus()) {
        FXRectangle focus = label.isEmpty() ? FXRectangle(ir.x - 2, ir.y - 2, ir.w + 4, ir.h + 4)
                                            : FXRectangle(t.x - 1, t.y - 1, t.w + 2, t.h + 2);
        focus.intersect(clip);
        if (!focus.empty()) button->drawFocusRectangle(wdc, focus.x, focus.y, focus.w, focus.h);
    }
    button->drawFrame(wdc, 0, 0, button->getWidth(), button->getHeight());
    return TRUE;
}
