// Cursors: stock shapes and two-bitmap cursors made into software pointers of the graphics layer.
#include "toolkit/FXCursor.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXCursorShapes.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include "gr/display.h"
#include "gr/image.h"
#include "gr/pointer.h"

#include <cstring>
#include <memory>
#include <vector>

// Builds the graphics layer's GrCursor from a recorded description: a stock shape number, or
// source and mask bits with a size and hot spot. The constructors only store that description.
// create() turns it into an image and a mask bitmap, hands both to GrCreateCursor() and keeps the
// result in xid, which detach() and destroy() clear again. savePixels() and loadPixels() carry the
// description through a stream, and loaded bits belong to the object, which the owned flag tells
// the destructor.
FXIMPLEMENT(FXCursor, FXId, nullptr, 0)
FXLOADABLE(FXCursor)

namespace {

// Rows are padded to whole bytes: 9 x 16 pixels take 2 bytes a row, 32 in all; a 32 x 32 cursor
// takes 128.
FXint bit_bytes(FXint w, FXint h) {
    return (w + 7) / 8 * h;
}

// Black and transparent characters both give 0; the mask bits, not the colour, keep them apart.
FXuchar channel(char c) {
    switch (c) {
    case '%': return 127;
    case '*': return 192;
    case '+': return 255;
    default: return 0;
    }
}

} // namespace

FXCursor::FXCursor() = default;

// Size and hot spot stay at 0 and -1 until create() copies them from the picture.
FXCursor::FXCursor(FXApp* a, FXStockCursor shp) : FXId(a), shape(shp) {}

// The caller's bits must outlive each create() and save; owned stays FALSE, so the destructor does
// not delete them.
FXCursor::FXCursor(FXApp* a, const FXuchar* src, const FXuchar* msk, FXint w, FXint h, FXint hx, FXint hy)
    : FXId(a), source(const_cast<FXuchar*>(src)), mask(const_cast<FXuchar*>(msk)), width(w), height(h),
      hotx(hx), hoty(hy) {}

FXCursor::~FXCursor() {
    destroy();
    if (owned) {
        delete[] source;
        delete[] mask;
    }
    source = mask = nullptr;
}

void FXCursor::create() {
    // A second call does nothing while the cursor has an id.
    if (id() || !getApp() || !getApp()->isDisplayOpen()) return;
    auto image = std::make_unique<GrImage>();
    auto bitmap = std::make_unique<GrBitmap>();
    if (shape == CURSOR_BITMAP) {
        if (!source || !mask) fxerror("%s::create: cursor needs both source and mask.\n", getClassName());
        if (width > MAX_SIZE || height > MAX_SIZE)
            fxerror("%s::create: cursor exceeds maximum size of 32x32 pixels\n", getClassName());
        // The source bits drawn black on white through an image context, then the mask loaded.
        bitmap->create(width, height);
        image->create(width, height, GrImageNearest);
        if (bitmap->bits) {
            // One bitmap serves first as the drawing source, then as the cursor's mask, so it must
            // be drawn before the mask bits replace the source bits.
            bitmap->setBits(source);
            std::unique_ptr<GrContextI> context(image->createContext());
            if (context) context->drawBitmap(0, 0, *bitmap);
            bitmap->setBits(mask);
        }
    } else {
        const FXCursorPicture* picture = fxstockcursorpicture(shape);
        if (!picture) fxerror("%s::create: unknown stock cursor shape %u.\n", getClassName(), FXuint(shape));
        width = picture->width;
        height = picture->height;
        hotx = picture->hotx;
        hoty = picture->hoty;
        // Only the drawn bits are used later; black is there because fxcursorpicturebits() fills
        // two buffers.
        std::vector<FXuchar> black(size_t(bit_bytes(width, height))), drawn(black.size());
        fxcursorpicturebits(*picture, black.data(), drawn.data());
        std::vector<FXuchar> rgb(size_t(width) * size_t(height) * 3);
        for (FXint y = 0; y < height; ++y)
            for (FXint x = 0; x < width; ++x) {
                FXuchar v = channel(picture->rows[y][x]);
                // Three equal bytes make a grey: in a picture 16 wide, pixel (2, 1) starts at byte
                // (16 + 2) * 3 = 54.
                std::memset(&rgb[(size_t(y) * size_t(width) + size_t(x)) * 3], v, 3);
            }
        bitmap->create(width, height);
        if (bitmap->bits) bitmap->setBits(drawn.data());
        image->create(width, height, GrImageNearest);
        image->setPixels(rgb.data(), 3);
    }
    GrCursor* cursor = GrCreateCursor(image.release(), bitmap.release(), hotx, hoty);
    if (!cursor) fxerror("%s::create: unable to create cursor.\n", getClassName());
    xid = cursor;
}

void FXCursor::detach() {
    // Drops the id without deleting the cursor, so a later destroy() finds nothing to do.
    xid = nullptr;
}

void FXCursor::destroy() {
    auto* cursor = static_cast<GrCursor*>(id());
    if (!cursor) return;
    // The pointer must not go on showing a cursor that no longer exists.
    if (GrCurrentCursor() == cursor) GrSetCursor(nullptr);
    if (GrDisplayOpen()) delete cursor;
    xid = nullptr;
}

void FXCursor::save(FXStream& store) const {
    FXId::save(store);
    savePixels(store);
}

void FXCursor::load(FXStream& store) {
    FXId::load(store);
    loadPixels(store);
}

void FXCursor::savePixels(FXStream& store) const {
    // loadPixels() reads these in the same order, the shape as one byte.
    store << width << height << hotx << hoty << shape;
    if (shape == CURSOR_BITMAP) {
        FXuint n = FXuint(bit_bytes(width, height));
        store.save(source, n);
        store.save(mask, n);
    }
}

void FXCursor::loadPixels(FXStream& store) {
    FXint w = 0, h = 0, hx = 0, hy = 0;
    FXuchar shp = 0;
    // Read into locals, so a failed read or a rejected size leaves the cursor as it was.
    store >> w >> h >> hx >> hy >> shp;
    if (store.status() != FXStreamOK) return;
    // The sizes come from the stream: a cursor is never larger than 32 x 32.
    if (w < 0 || h < 0 || w > MAX_SIZE || h > MAX_SIZE || shp > CURSOR_LAST) {
        store.setError(FXStreamFormat);
        return;
    }
    width = w;
    height = h;
    hotx = hx;
    hoty = hy;
    shape = shp;
    if (shape != CURSOR_BITMAP) return;
    FXuint n = FXuint(bit_bytes(width, height));
    if (!store.loadable(2, n)) return;
    if (owned) {
        delete[] source;
        delete[] mask;
    }
    source = new FXuchar[n ? n : 1]();
    mask = new FXuchar[n ? n : 1]();
    owned = TRUE;
    store.load(source, n);
    store.load(mask, n);
}
