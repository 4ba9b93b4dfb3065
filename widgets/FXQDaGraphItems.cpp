#include "widgets/FXQDaGraphItems.h"

#include "disks/engine/schedule_text.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXNinePart.h"
#include "toolkit/FXThemeXP.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaGraphView.h"
#include "widgets/fxqtext.h"
#include "widgets_da_pictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

FXIMPLEMENT_ABSTRACT(FXQDaGraphViewItem, FXQBrowserViewItem, nullptr, 0)
FXIMPLEMENT(FXQDaGraphHolderItem, FXQDaGraphViewItem, nullptr, 0)
FXIMPLEMENT(FXQDaGraphDiskItem, FXQDaGraphViewItem, nullptr, 0)

namespace {

constexpr FXColor TEXT_COLOR = 0xff560000; // dark blue
// A disk tile's size line on a disk opened read-only ({0} the size); a disk tip's size line, and
// its line for a disk opened read-only.
constexpr int READ_ONLY_SIZE_TEXT = 2080, TIP_SIZE_TEXT = 2081, TIP_READ_ONLY_TEXT = 2082;
constexpr FXint CARD_HEIGHT = 58;
// The room a disk tile keeps at its right for the check mark (the wider mark and 2 pixels), so
// that the mark never lies over the disk's number.
constexpr FXint MARK_ROOM = 16;
// The file-system warning sits at the colour bar's left; the check mark at its right.
constexpr FXint WARNING_X = 2;

// The pictures keep their pixels (IMAGE_KEEP): the nine-part drawing reads the edges' colours
// from them.
constexpr FXuint OPAQUE_PICTURE = 20 | IMAGE_KEEP;
constexpr FXuint ALPHA_PICTURE = 12 | IMAGE_KEEP;
constexpr FXuint MASK_PICTURE = 44 | IMAGE_KEEP;

FXQDaGraphImages shared_images;
FXint image_holders = 0;

FXImage* make_picture(FXApp* app, const unsigned char* png, std::size_t size, FXuint opts) {
    FXImage* image = app->createImage(png, FXuint(size), opts);
    if (image) image->create();
    return image;
}

// The colour bar's picture in the tile's colour: the picture's alpha, the colour's channels.
FXImage* tinted(FXApp* app, const FXImage* mask, FXColor color) {
    if (!mask || !mask->getData() || !(mask->getOptions() & IMAGE_ALPHA)) return nullptr;
    const FXint w = mask->getWidth(), h = mask->getHeight();
    auto* pixels = static_cast<FXuchar*>(std::malloc(size_t(w) * h * 4));
    if (!pixels) return nullptr;
    const FXuchar* from = mask->getData();
    for (FXint i = 0; i < w * h; ++i) {
        pixels[i * 4 + 0] = FXREDVAL(color);
        pixels[i * 4 + 1] = FXGREENVAL(color);
        pixels[i * 4 + 2] = FXBLUEVAL(color);
        pixels[i * 4 + 3] = from[i * 4 + 3];
    }
    auto* image = new FXImage(app, pixels, IMAGE_OWNED | IMAGE_KEEP | IMAGE_ALPHA | IMAGE_NEAREST, w, h);
    image->create();
    return image;
}

// A line of text shortened to the width with "..."; empty when only the dots would remain.
FXWString shortened(const FXWString& text, const FXFont* font, FXint width, FXbool* cut = nullptr) {
    if (text.isEmpty() || !font) return FXWString();
    FXint w = width;
    FXWString out = fxshortentext(text, font, w, TRUE, cut);
    return out == FXWString(u"...") ? FXWString() : out;
}

void draw_text(FXDC& dc, FXint x, FXint baseline, const FXWString& text) {
    if (!text.isEmpty()) dc.drawText(x, baseline, text.getBuffer(), FXuint(text.length()));
}

FXWString column(const FXQDaBrowserItem* item, FXint n, bool* ok = nullptr) {
    FXWString text;
    const bool answered = item && item->getText(n, text);
    if (ok) *ok = answered;
    return answered ? text : FXWString();
}

// What the tile names the item: a partition by its type column, any other area as its document
// names it, since what an area that stands for the whole disk is called depends on whether the
// view offers ticks.
FXWString tile_name(const FXQDaBrowserItem* item, const FXQDaGraphView* view) {
    const FXint kind = item ? item->getKind() : 0;
    FXQDaBrowser* doc = view ? view->getDaDocument() : nullptr;
    if (!doc || kind == DAITEM_PRIMARY || kind == DAITEM_LOGICAL || !dynamic_cast<const FXQDaHolder*>(item))
        return column(item, 0);
    return doc->getItemName(item);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared pictures

void FXQDaGraphImages::acquire(FXApp* app) {
    if (image_holders++ > 0 || !app) return;
    FXQDaGraphImages& s = shared_images;
    s.holderBack = make_picture(app, map_holder_back_png, map_holder_back_png_size, OPAQUE_PICTURE);
    s.colorBar = make_picture(app, map_color_bar_png, map_color_bar_png_size, MASK_PICTURE);
    s.fsWarning = make_picture(app, map_fs_warning_png, map_fs_warning_png_size, ALPHA_PICTURE);
    s.crossMark = make_picture(app, map_cross_mark_png, map_cross_mark_png_size, ALPHA_PICTURE);
    s.tickMark = make_picture(app, map_tick_mark_png, map_tick_mark_png_size, ALPHA_PICTURE);
    s.freeSpaceBar = make_picture(app, map_free_space_bar_png, map_free_space_bar_png_size, OPAQUE_PICTURE);
    s.colorBarFrame = make_picture(app, map_color_bar_frame_png, map_color_bar_frame_png_size, ALPHA_PICTURE);
    s.selectionStrip = make_picture(app, map_selection_strip_png, map_selection_strip_png_size, OPAQUE_PICTURE);
    s.diskBack = make_picture(app, map_disk_back_png, map_disk_back_png_size, OPAQUE_PICTURE);
}

void FXQDaGraphImages::release(FXApp* app) {
    if (image_holders == 0 || --image_holders > 0) return;
    FXQDaGraphImages& s = shared_images;
    for (FXImage* image : {s.holderBack, s.colorBar, s.fsWarning, s.crossMark, s.tickMark, s.freeSpaceBar,
                           s.colorBarFrame, s.selectionStrip, s.diskBack})
        if (app && image) app->deleteImage(image);
    // Made again by the next map: an application whose deleteImage frees would otherwise leave
    // the next map drawing freed pictures.
    s = FXQDaGraphImages{};
}

const FXQDaGraphImages& FXQDaGraphImages::get() {
    return shared_images;
}

FXint FXQDaGraphImages::holders() {
    return image_holders;
}

// ---------------------------------------------------------------------------------------------
// FXQDaGraphViewItem

FXQDaGraphViewItem::FXQDaGraphViewItem(FXQContainer* line, FXQBrowserItem* copy) : FXQBrowserViewItem(line, copy) {}

FXQDaGraphViewItem::~FXQDaGraphViewItem() {
    delete renderCache;
}

const FXQDaBrowserItem* FXQDaGraphViewItem::getDaItem() const {
    return dynamic_cast<const FXQDaBrowserItem*>(browserItem);
}

FXQDaGraphView* FXQDaGraphViewItem::graphView() const {
    return dynamic_cast<FXQDaGraphView*>(getBrowserView());
}

void FXQDaGraphViewItem::position(FXint nx, FXint ny, FXint nw, FXint nh) {
    if (nw != width || nh != height) {
        delete renderCache;
        renderCache = nullptr;
    }
    FXQTerminal::position(nx, ny, nw, nh);
}

void FXQDaGraphViewItem::setColor(FXColor color) {
    if (color == tileColor) return;
    tileColor = color;
    delete renderCache;
    renderCache = nullptr;
    update();
}

void FXQDaGraphViewItem::drawCached(FXDC& dc) {
    if (width < 1 || height < 1) return;
    if (!renderCache) {
        renderCache = new FXImage(dc.getApp(), nullptr, 0, width, height);
        renderCache->create();
        FXDCWindow idc(renderCache);
        render(idc, width, height);
        ++renders;
    }
    dc.drawImage(renderCache, 0, 0);
}

void FXQDaGraphViewItem::drawDecorations(FXDC& dc) {
    FXQDaGraphView* view = graphView();
    if (!view) return;
    const FXQDaGraphImages& images = FXQDaGraphImages::get();
    auto* wdc = dynamic_cast<FXDCWindow*>(&dc);
    if (view->isItemSelected(this) && wdc && images.selectionStrip)
        FXThemeXP::drawStretchedImageParts(*wdc, 0, height - 5, width, images.selectionStrip->getHeight(),
                                           images.selectionStrip, 0, 0, images.selectionStrip->getWidth(),
                                           images.selectionStrip->getHeight(), NINEPART_ALL);
    if (view->isItemFocused(this)) {
        dc.setBackground(view->getBackColor());
        dc.setForeground(0);
        dc.drawFocusRectangle(3, 3, width - 9, height - 9);
    }
    if (isCheckShown() && view->getCheckMark()) {
        const FXRectangle mark = markRectangle();
        dc.drawImage(view->getCheckMark(), mark.x, mark.y);
    }
}

FXRectangle FXQDaGraphViewItem::markRectangle() const {
    FXQDaGraphView* view = graphView();
    const FXImage* mark = view ? view->getCheckMark() : nullptr;
    if (!mark) return FXRectangle(0, 0, 0, 0);
    return FXRectangle(width - mark->getWidth() - 2, 2, mark->getWidth(), mark->getHeight());
}

FXbool FXQDaGraphViewItem::isCheckShown() const {
    FXQDaGraphView* view = graphView();
    if (!view || !view->isItemChecked(this)) return FALSE;
    // The disk's own mark stands for all of it.
    FXQDaBrowser* doc = view->getDaDocument();
    const FXQDaBrowserItem* disk = getDaItem();
    while (disk && disk->getKind() != DAITEM_DISK) disk = disk->getParent();
    return !(doc && disk && disk != getDaItem() && doc->diskCheckKind(disk) == FXQDaBrowser::DISK_CHECKED_WHOLE);
}

// ---------------------------------------------------------------------------------------------
// FXQDaGraphHolderItem

FXQDaGraphHolderItem::FXQDaGraphHolderItem(FXQContainer* line, FXQBrowserItem* copy)
    : FXQDaGraphViewItem(line, copy) {
    if (auto* item = dynamic_cast<FXQDaBrowserItem*>(browserItem)) item->load();
}

FXint FXQDaGraphHolderItem::getDefaultWidth() {
    return FXQDaGraphViewLine::MIN_TILE_WIDTH;
}

FXulong FXQDaGraphHolderItem::getWeight() const {
    auto* holder = dynamic_cast<const FXQDaHolder*>(getDaItem());
    // A size the engine could not tell counts as nothing: the tile keeps its minimum width.
    return holder ? holder->getSizeSectors().value_or(0) : 0;
}

FXWString FXQDaGraphHolderItem::labelText() const {
    auto* holder = dynamic_cast<const FXQDaHolder*>(getDaItem());
    if (!holder) return FXWString();
    const FXWString label = holder->getLabel();
    const FXuint letter = holder->getDriveLetter();
    FXWString drive;
    if (letter) {
        drive += UChar(letter);
        drive += u':';
    }
    if (label.isEmpty()) return drive;
    if (drive.isEmpty()) return label;
    return label + FXWString(u" (") + drive + FXWString(u")");
}

FXint FXQDaGraphHolderItem::freeBarLength(FXint w) const {
    auto* holder = dynamic_cast<const FXQDaHolder*>(getDaItem());
    if (!holder || !holder->getSizeSectors() || !holder->getUsedSectors()) return 0;
    const long double size = *holder->getSizeSectors(), used = *holder->getUsedSectors();
    // A partition of no sectors, or one whose file system claims more than it holds, has no free part.
    if (size <= 0 || used >= size) return 0;
    const long double u = (long double)(w - 6) / size * (size - used);
    return u > 0 ? FXint(u) : 0;
}

void FXQDaGraphHolderItem::render(FXDC& dc, FXint w, FXint h) {
    auto& idc = static_cast<FXDCWindow&>(dc);
    FXQDaGraphView* view = graphView();
    const FXQDaGraphImages& images = FXQDaGraphImages::get();
    const FXQDaBrowserItem* item = getDaItem();
    const bool enabled = !view || view->isItemEnabled(this);
    const FXColor back = view ? view->getBackColor() : 0xffc0c0c0;
    idc.setForeground(back);
    idc.fillRectangle(0, 0, w, h);
    idc.setBackground(back);
    if (images.holderBack)
        FXThemeXP::drawStretchedImageParts(idc, 0, 0, w, h, images.holderBack, 0, enabled ? 0 : CARD_HEIGHT, 60,
                                           CARD_HEIGHT, NINEPART_ALL);
    idc.setForeground(tileColor);
    if (FXImage* bar = tinted(idc.getApp(), images.colorBar, tileColor)) {
        FXThemeXP::drawStretchedImage(idc, 2, 1, w - 6, 14, bar, 0, 0, bar->getWidth(), bar->getHeight());
        delete bar;
    }
    idc.setBackground(idc.getApp()->getBaseColor());
    if (FXImage* frame = images.colorBarFrame) {
        const FXint half = frame->getHeight() / 2;
        FXThemeXP::drawStretchedImage(idc, 2, 1, w - 6, 14, frame, 0, enabled ? 0 : half, frame->getWidth(), half);
    }
    const FXint kind = item ? item->getKind() : 0;
    const bool partition = kind == DAITEM_PRIMARY || kind == DAITEM_LOGICAL;
    // The warning only where it leaves the check mark its place: on a narrower tile the two would
    // lie over each other (the tile's tip still names the problem).
    if (showsFsWarning() && images.fsWarning &&
        WARNING_X + images.fsWarning->getWidth() + 2 <= w - MARK_ROOM)
        idc.drawImage(images.fsWarning, WARNING_X, (14 - images.fsWarning->getHeight()) / 2 + 1);
    if (partition) {
        const FXint u = freeBarLength(w);
        if (u > 0 && images.freeSpaceBar) {
            const FXint half = images.freeSpaceBar->getHeight() / 2;
            FXThemeXP::drawStretchedImageParts(idc, 3, 16, u, h - 22, images.freeSpaceBar, 0, enabled ? 0 : half,
                                               images.freeSpaceBar->getWidth(), half, NINEPART_ALL);
        }
    }
    FXFont* font = view ? view->getFont() : nullptr;
    if (!font) return;
    idc.setClipRectangle(6, 19, w - 12, h - 22);
    idc.setTextFont(font);
    idc.setForeground(TEXT_COLOR);
    FXWString line1, line2;
    textLines(font, w, line1, line2);
    const FXint baseline = 19 + font->getFontAscent();
    draw_text(idc, 6, baseline, line1);
    draw_text(idc, 6, baseline + font->getFontHeight(), line2);
}

FXbool FXQDaGraphHolderItem::showsFsWarning() const {
    const FXQDaBrowserItem* item = getDaItem();
    const FXint kind = item ? item->getKind() : 0;
    auto* holder = dynamic_cast<const FXQDaHolder*>(item);
    return (kind == DAITEM_PRIMARY || kind == DAITEM_LOGICAL) && holder && holder->hasFsProblem();
}

void FXQDaGraphHolderItem::textLines(const FXFont* font, FXint w, FXWString& line1, FXWString& line2) const {
    const FXQDaBrowserItem* item = getDaItem();
    const FXint kind = item ? item->getKind() : 0;
    const bool partition = kind == DAITEM_PRIMARY || kind == DAITEM_LOGICAL;
    auto* holder = dynamic_cast<const FXQDaHolder*>(item);
    // The area a volume claims from sector 0 on is that volume: its label is shown as a
    // partition's is, and what it is goes below.
    const bool labelled =
        holder && (holder->claimsDisk() || holder->claimedBesideTable()) && !holder->getLabel().isEmpty();
    // A volume only libblkid names (LUKS, LVM) goes by its own name on the face, as a file system
    // does; the partition's type it lies in is the tip's to say.
    const FXWString found = partition && holder ? holder->getFoundVolume() : FXWString();
    if (partition && !found.isEmpty() && labelText().isEmpty()) {
        line1 = shortened(found, font, w - 16);
        line2 = column(item, 7) + FXWString(u"  ") + typeWithCodeText(uint8_t(holder->getTypeByte().value_or(0)));
    } else if (partition || labelled) {
        FXbool cut = FALSE;
        line1 = shortened(labelText(), font, w - 16, &cut);
        if (cut && holder && holder->getDriveLetter()) {
            line1 = FXWString();
            line1 += UChar(holder->getDriveLetter());
            line1 += u':';
            line1 = shortened(line1, font, w - 16);
        }
        line2 = column(item, 7) + FXWString(u"  ") + (found.isEmpty() ? tile_name(item, graphView()) : found);
    } else {
        line1 = shortened(tile_name(item, graphView()), font, w - 16);
        line2 = column(item, 7);
    }
    // A volume the area's own name does not say (a btrfs under a GUID table's area) is named too.
    if (holder)
        for (const account_item_name& v : holder->volumesNotNamed())
            line2 += FXWString(u"  ") + accountItemShortText(v);
    line2 = shortened(line2, font, w - 16);
}

void FXQDaGraphHolderItem::draw(FXDC& dc, const FXRectangle&) {
    drawCached(dc);
    drawDecorations(dc);
}

FXWString FXQDaGraphHolderItem::getTipText() {
    const FXQDaBrowserItem* item = getDaItem();
    FXWString tip = labelText();
    if (!tip.isEmpty()) tip += u'\n';
    bool ok = false;
    column(item, 0, &ok);
    if (ok) tip += tile_name(item, graphView()) + FXWString(u" ");
    FXWString size = column(item, 7, &ok);
    if (ok) tip += size;
    // The mark on the face is explained here: what the engine found wrong.
    auto* holder = dynamic_cast<const FXQDaHolder*>(item);
    if (showsFsWarning() && !holder->getFsMessageText().isEmpty()) {
        tip += u'\n';
        tip += holder->getFsMessageText();
    }
    // Everything the disk holds in the area, each with its own size and label.
    if (holder)
        for (const account_item_name& n : holder->getAccountNames()) tip += FXWString(u"\n") + accountItemText(n);
    // Nothing of a disk opened read-only can be wiped: each of its areas says so too.
    const FXQDaBrowserItem* disk = item;
    while (disk && disk->getKind() != DAITEM_DISK) disk = disk->getParent();
    if (const auto* d = dynamic_cast<const FXQDaDisk*>(disk)) {
        d->load();
        if (d->isReadOnly()) tip += FXWString(u"\n") + fxqtext(TIP_READ_ONLY_TEXT);
    }
    return tip;
}

// ---------------------------------------------------------------------------------------------
// FXQDaGraphDiskItem

namespace {
FXint widest_disk_tile = 0;
}

FXQDaGraphDiskItem::FXQDaGraphDiskItem(FXQContainer* line, FXQBrowserItem* copy) : FXQDaGraphViewItem(line, copy) {
    auto* item = dynamic_cast<FXQDaBrowserItem*>(browserItem);
    if (!item) return;
    item->load();
    if (!(item->getFlags() & DAFLAG_ARCHIVE)) numberText = column(item, 2);
    sizeText = column(item, 1);
    // A disk that could only be opened read-only is never written: its tile says so on its face.
    if (const auto* disk = dynamic_cast<const FXQDaDisk*>(item); disk && disk->isReadOnly())
        sizeText = fxqformat(READ_ONLY_SIZE_TEXT, {icu::Formattable(sizeText)});
}

FXint FXQDaGraphDiskItem::widestDiskTile() {
    return widest_disk_tile;
}

void FXQDaGraphDiskItem::setIcon(FXIcon* i) {
    icon = i;
    if (icon) icon->create();
}

void FXQDaGraphDiskItem::layout() {
    FXQDaGraphView* view = graphView();
    FXFont* font = view ? view->getFont() : nullptr;
    const FXint fh = font ? font->getFontHeight() : 0;
    const FXint ih = icon ? icon->getFrameHeight() : 0;
    const FXint iw = icon ? icon->getWidth() : 0;
    const FXint row = std::max(fh, ih);
    textX = x + 5;
    textY = y + (height - fh - row - 9) / 2;
    const FXint w1 = (font ? font->getTextWidth(numberText) : 0) + iw + 9;
    const FXint w2 = font ? font->getTextWidth(sizeText) : 0;
    tileWidth = std::max(w1, w2) + 10 + MARK_ROOM;
    widest_disk_tile = std::max(widest_disk_tile, tileWidth);
    flags &= ~ITEM_DIRTY;
}

FXint FXQDaGraphDiskItem::getDefaultWidth() {
    if (flags & ITEM_DIRTY) layout();
    return widest_disk_tile;
}

void FXQDaGraphDiskItem::render(FXDC& dc, FXint w, FXint h) {
    auto& idc = static_cast<FXDCWindow&>(dc);
    FXQDaGraphView* view = graphView();
    const FXQDaGraphImages& images = FXQDaGraphImages::get();
    const FXColor back = view ? view->getBackColor() : 0xffc0c0c0;
    idc.setForeground(back);
    idc.fillRectangle(0, 0, w, h);
    idc.setBackground(back);
    if (images.diskBack)
        FXThemeXP::drawStretchedImageParts(idc, 0, 0, w, h, images.diskBack, 0, 0, 60, CARD_HEIGHT, NINEPART_ALL);
    FXFont* font = view ? view->getFont() : nullptr;
    const FXint fh = font ? font->getFontHeight() : 0;
    const FXint ih = icon ? icon->getFrameHeight() : 0;
    const FXint iw = icon ? icon->getWidth() : 0;
    const FXint row = std::max(fh, ih);
    // Drawn in the tile's own coordinates: the texts start 5 pixels in.
    const FXint tx = textX - x, ty = textY - y;
    if (icon && icon->id()) {
        // The icon's own alpha over the card: it looks as the icon itself does.
        static const FXuchar over[4] = {1, 0, 0, 0};
        idc.drawImageRectBlended(FXRectangle(tx, ty + (row - ih) / 2, iw, ih), icon, 0, 0, over);
    }
    if (!font) return;
    idc.setTextFont(font);
    idc.setForeground(TEXT_COLOR);
    idc.setBackground(back);
    draw_text(idc, tx + iw + 9, ty + (row - fh) / 2 + font->getFontAscent(), numberText);
    draw_text(idc, tx, ty + row + 1 + font->getFontAscent(), sizeText);
}

FXRectangle FXQDaGraphDiskItem::numberRectangle() const {
    FXQDaGraphView* view = graphView();
    const FXFont* font = view ? view->getFont() : nullptr;
    const FXint fh = font ? font->getFontHeight() : 0;
    const FXint ih = icon ? icon->getFrameHeight() : 0;
    const FXint iw = icon ? icon->getWidth() : 0;
    const FXint row = std::max(fh, ih);
    const FXint tw = font ? font->getTextWidth(numberText) : 0;
    return FXRectangle(textX - x + iw + 9, textY - y + (row - fh) / 2, tw, fh);
}

void FXQDaGraphDiskItem::draw(FXDC& dc, const FXRectangle&) {
    drawCached(dc);
    drawDecorations(dc);
}

FXbool FXQDaGraphDiskItem::isCheckShown() const {
    // The disk's own mark means the whole disk: a disk checked because each of its holders is
    // shows the holders' marks only, so the two choices never look alike.
    FXQDaGraphView* view = graphView();
    FXQDaBrowser* doc = view ? view->getDaDocument() : nullptr;
    return doc && doc->diskCheckKind(browserItem) == FXQDaBrowser::DISK_CHECKED_WHOLE;
}

FXWString FXQDaGraphDiskItem::getTipText() {
    const FXQDaBrowserItem* item = getDaItem();
    FXWString tip = fxqformat(328, {icu::Formattable(column(item, 2))});
    bool ok = false;
    FXWString size = column(item, 1, &ok);
    if (ok) tip += FXWString(u"\n") + fxqformat(TIP_SIZE_TEXT, {icu::Formattable(size)});
    FXWString model = column(item, 4, &ok);
    if (ok) tip += FXWString(u"\n") + model;
    if (const auto* disk = dynamic_cast<const FXQDaDisk*>(item); disk && disk->isReadOnly())
        tip += FXWString(u"\n") + fxqtext(TIP_READ_ONLY_TEXT);
    return tip;
}
