/*
 * Keeps a software pointer on the screen from one shared PointerScreen: the hide count says
 * whether it may be drawn, and `shown` whether its pixels are there now. A drawing operation
 * passes through GrPointerHide, which restores the covered pixels, and GrPointerRedraw, which
 * draws the pointer again; a mouse move does both itself in GrPointerMove. A cursor's restore
 * finds saved pixels by the corner of its last drawn place, so it has to run before the draw that
 * overwrites both. GrPointerAttachScreen comes first, and GrPointerShow then lets the pointer
 * appear.
 */
#include "gr/pointer.h"

#include "gr/image_context.h"
#include "gr/input_hooks.h"

#include <atomic>
#include <cstring>

namespace {

struct PointerScreen {
    GrFramebuffer* framebuffer = nullptr;
    std::unique_ptr<GrContext> context;
    int depth = 0;
    int width = 0, height = 0;
    // Not owned: replacing it or detaching the screen deletes nothing, and a cursor's destructor
    // clears it here.
    GrCursor* current = nullptr;
    // Changed inside the draw guards; read by the mouse reader under the drawing lock.
    std::atomic<int> hide{1};
    // Can be true while `hide` is above 0, because a drawing that misses the pointer leaves it in
    // place.
    bool shown = false;
    std::atomic<int> mouse_x{0}, mouse_y{0};
};

PointerScreen& screen() {
    static PointerScreen s;
    return s;
}

// On a screen 640 wide, x from 630 to 646 becomes 630 to 640, while x from 700 to 716 ends as 700
// to 700, which is empty.
GrRect limit_to_screen(const GrRect& r) {
    const PointerScreen& s = screen();
    GrRect out = r;
    out.x0 = std::max(out.x0, 0);
    out.y0 = std::max(out.y0, 0);
    out.x1 = std::min(out.x1, s.width);
    out.y1 = std::min(out.y1, s.height);
    // An edge that crossed the other lies on it: an empty rectangle, never a negative one.
    if (out.x1 < out.x0) out.x1 = out.x0;
    if (out.y1 < out.y0) out.y1 = out.y0;
    return out;
}

} // namespace

// Takes ownership of image and mask. A null image becomes a fresh GrImage, so image_ can be
// dereferenced everywhere; if a buffer cannot be made, draw() gives up before touching the screen.
GrCursor::GrCursor(GrImage* image, GrBitmap* mask, int hot_x, int hot_y)
    : image_(image), mask_(mask), hot_x_(hot_x), hot_y_(hot_y) {
    if (!image_) image_ = std::make_unique<GrImage>();
    if (composition_.create(image_->width, image_->height, 0))
        composition_context_.reset(composition_.createContext());
    saved_.create(image_->width, image_->height, 0);
}

GrCursor::~GrCursor() {
    PointerScreen& s = screen();
    const bool take = s.hide.load() == 0 && !GrInsideDrawGuard();
    if (take) GrLockDrawing();
    if (s.current == this) s.current = nullptr;
    if (take) GrUnlockDrawing();
}

// The place before clipping, so it may lie partly off the screen. The sums are done in long long
// because a coordinate less the hot spot can leave the range of int.
GrRect GrCursor::fullRectAt(int x, int y) const {
    const long long x0 = (long long)x - hot_x_, y0 = (long long)y - hot_y_;
    return {GrClampCoord(x0), GrClampCoord(y0), GrClampCoord(x0 + image_->width),
            GrClampCoord(y0 + image_->height)};
}

void GrCursor::restore(const GrRect& rect) {
    PointerScreen& s = screen();
    if (rect.empty() || !s.context || !saved_.pixels) return;
    // saved_ is laid out like the unclipped image, so the source offset is counted from full_, not
    // from drawn_.
    s.context->putImage(rect, saved_, rect.x0 - full_.x0, rect.y0 - full_.y0);
}

void GrCursor::draw() {
    PointerScreen& s = screen();
    full_ = fullRectAt(x_, y_);
    drawn_ = limit_to_screen(full_);
    if (drawn_.empty() || !s.context || !saved_.pixels || !composition_context_) {
        overlap_ = {};
        return;
    }
    const int sx = drawn_.x0 - full_.x0, sy = drawn_.y0 - full_.y0;
    // Without a shared part the old pointer is already off the screen, so the screen itself holds
    // the true background to save.
    if (overlap_.empty()) {
        s.context->getImage(drawn_, saved_, sx, sy);
        drawShape(*s.context, drawn_, sx, sy);
        return;
    }
    // The shared part still shows the old pointer on the screen: take it from the old saved image,
    // and only the newly covered parts from the screen.
    for (const GrRect& r : new_only_)
        if (!r.empty()) s.context->getImage(r, composition_, r.x0 - full_.x0, r.y0 - full_.y0);
    // With a 16x16 image going from (100,100) to (104,103), the overlap starts at (104,103): it
    // lands at (0,0) in the new layout and is read from (4,3) in the old one.
    const GrRect in_new = GrMoveRect(overlap_, -full_.x0, -full_.y0);
    composition_context_->putImage(in_new, saved_, overlap_.x0 - old_full_x_, overlap_.y0 - old_full_y_);
    // composition_ now holds the whole clean background of the new place. It must be saved before
    // the shape is drawn into it, or the next restore would put pointer pixels back.
    std::memcpy(saved_.pixels, composition_.pixels,
                composition_.rowBytes() * std::size_t(composition_.height));
    const GrRect local = GrMoveRect(drawn_, -full_.x0, -full_.y0);
    drawShape(*composition_context_, local, sx, sy);
    // Background and shape reach the screen in one transfer, so the shared part never appears
    // without the pointer.
    s.context->putImage(drawn_, composition_, sx, sy);
    overlap_ = {};
}

// Has to run while full_ is still the old place. If the shared part lies wholly off the screen,
// overlap_ is empty and draw() takes its simple path.
void GrCursor::splitMove(const GrRect& next) {
    const GrRect old = full_;
    overlap_ = limit_to_screen(GrIntersectRect(old, next));
    old_full_x_ = old.x0;
    old_full_y_ = old.y0;
    const int shared_y0 = std::max(old.y0, next.y0), shared_y1 = std::min(old.y1, next.y1);
    // The rows of `a` outside `b`'s rows, and the columns of `a` beside `b` within the shared rows;
    // both rectangles have the image's size, so each part is one rectangle at most.
    auto parts = [&](const GrRect& a, const GrRect& b, GrRect out[2]) {
        out[0] = out[1] = GrRect{};
        if (a.y0 < b.y0)
            out[0] = {a.x0, a.y0, a.x1, b.y0};
        else if (a.y1 > b.y1)
            out[0] = {a.x0, b.y1, a.x1, a.y1};
        if (a.x0 < b.x0)
            out[1] = {a.x0, shared_y0, b.x0, shared_y1};
        else if (a.x1 > b.x1)
            out[1] = {b.x1, shared_y0, a.x1, shared_y1};
        out[0] = limit_to_screen(out[0]);
        out[1] = limit_to_screen(out[1]);
    };
    // For a 16x16 image going from (100,100) to (104,103), the old-only parts are rows 100 to 103
    // over the full width and columns 100 to 104 of rows 103 to 116.
    parts(old, next, old_only_);
    parts(next, old, new_only_);
}

// The context may be the screen or the composition image; `rect` is in its coordinates, while (sx,
// sy) stays a place in the image.
void GrMaskedCursor::drawShape(GrContext& context, const GrRect& rect, int sx, int sy) {
    if (mask()) context.putMaskedImage(rect, image(), *mask(), sx, sy);
}

void GrAlphaCursor::drawShape(GrContext& context, const GrRect& rect, int sx, int sy) {
    GrBlendParams params;
    params.overDestination = 1;
    params.dither = 0;
    params.constantAlpha = 0;
    context.putBlendedImage(rect, image(), sx, sy, params);
}

GrCursor* GrCreateCursor(GrImage* image, GrBitmap* mask, int hot_x, int hot_y) {
    if (!mask) return new GrAlphaCursor(image, nullptr, hot_x, hot_y);
    // Depth 0 means no screen is attached, and such a cursor gets the composing kind.
    if (screen().depth != 0 && screen().depth < 5) return new GrMaskedCursor4(image, mask, hot_x, hot_y);
    return new GrMaskedCursor(image, mask, hot_x, hot_y);
}

GrCursor* GrCurrentCursor() {
    return screen().current;
}

void GrSetCursor(GrCursor* cursor) {
    PointerScreen& s = screen();
    // Inside a draw guard this thread holds the drawing lock already (a cursor chosen while a
    // window paints): the lock is not taken twice, and the hidden pointer is only exchanged.
    const bool take = !GrInsideDrawGuard();
    if (take) GrLockDrawing();
    if (cursor != s.current) {
        GrCursor* old = s.current;
        // Without an old cursor the new one starts in the middle of the screen.
        const int x = old ? old->x_ : s.width / 2, y = old ? old->y_ : s.height / 2;
        // The earlier count decides: only at 0 is the pointer restored and drawn here; otherwise
        // the outermost end guard draws it.
        const int before = s.hide.fetch_add(1);
        if (before == 0 && old && s.shown) old->restore(old->drawn_);
        s.current = cursor;
        if (cursor) {
            cursor->x_ = x;
            cursor->y_ = y;
            cursor->overlap_ = {};
        }
        if (before == 0) {
            s.shown = false;
            if (cursor) {
                cursor->draw();
                s.shown = true;
            }
        }
        s.hide.fetch_sub(1);
    }
    if (take) GrUnlockDrawing();
}

void GrPointerMove(int x, int y) {
    PointerScreen& s = screen();
    // Stored even when nothing is drawn below, so a hidden pointer turns up at the latest place.
    s.mouse_x = x;
    s.mouse_y = y;
    GrLockDrawing();
    GrCursor* c = s.current;
    if (s.hide.load() == 0 && c && s.shown && (x != c->x_ || y != c->y_)) {
        const GrRect next = c->fullRectAt(x, y);
        // Only the uncovered strips are restored here; the shared part keeps showing the old
        // pointer until draw() replaces it.
        if (c->composesMoves() && !GrIntersectRect(c->full_, next).empty()) {
            c->splitMove(next);
            for (const GrRect& r : c->old_only_)
                c->restore(r);
        } else {
            c->overlap_ = {};
            c->restore(c->drawn_);
        }
        c->x_ = x;
        c->y_ = y;
        c->draw();
    }
    GrUnlockDrawing();
}

void GrPointerHide(const GrRegion& region) {
    PointerScreen& s = screen();
    s.hide.fetch_add(1);
    GrCursor* c = s.current;
    if (s.shown && c) {
        GrRegion touched;
        // Clipped in a copy, since the caller's region is const and still needed whole.
        touched.assign(region);
        touched.intersectRectangle(c->drawn_);
        if (touched.notEmpty()) {
            s.shown = false;
            c->restore(c->drawn_);
        }
    }
}

void GrPointerRedraw() {
    PointerScreen& s = screen();
    GrCursor* c = s.current;
    // The count still includes this guard, so 1 means the outermost one. Before GrPointerShow a
    // guard raises it from 1 to 2, and nothing is drawn.
    if (s.hide.load() == 1 && c) {
        const int mx = s.mouse_x.load(), my = s.mouse_y.load();
        if (s.shown && (c->x_ != mx || c->y_ != my)) {
            s.shown = false;
            c->restore(c->drawn_);
        }
        if (!s.shown) {
            c->x_ = mx;
            c->y_ = my;
            c->overlap_ = {};
            c->draw();
            s.shown = true;
        }
    }
    s.hide.fetch_sub(1);
}

bool GrPointerAttachScreen(GrFramebuffer& framebuffer, GrScreenContextFactory factory, int colour_depth) {
    PointerScreen& s = screen();
    if (!factory) return false;
    const GrRegion whole(GrRect{0, 0, framebuffer.width, framebuffer.height});
    s.context.reset(factory(framebuffer, whole, 0, 0));
    if (!s.context) return false;
    s.framebuffer = &framebuffer;
    s.depth = colour_depth;
    s.width = framebuffer.width;
    s.height = framebuffer.height;
    // Blocks drawing until GrPointerShow takes this 1 away.
    s.hide = 1;
    s.shown = false;
    s.current = nullptr;
    s.mouse_x = framebuffer.width / 2;
    s.mouse_y = framebuffer.height / 2;
    framebuffer.beginDraw = GrBeginDraw;
    framebuffer.endDraw = GrEndDraw;
    return true;
}

void GrPointerDetachScreen() {
    // The framebuffer keeps its guards: they are the display's, and without a pointer they only lock.
    PointerScreen& s = screen();
    s.framebuffer = nullptr;
    s.context.reset();
    s.current = nullptr;
    s.hide = 1;
    s.shown = false;
    s.depth = s.width = s.height = 0;
}

void GrPointerShow() {
    PointerScreen& s = screen();
    GrLockDrawing();
    // Only the step from 1 to 0 draws. At 0 a further call changes nothing, so the count cannot go
    // negative here.
    if (s.hide.load() > 0 && s.hide.fetch_sub(1) == 1 && s.current && s.context) {
        s.current->x_ = s.mouse_x.load();
        s.current->y_ = s.mouse_y.load();
        s.current->overlap_ = {};
        s.current->draw();
        s.shown = true;
    }
    GrUnlockDrawing();
}

void GrPointerSetMousePosition(int x, int y) {
    screen().mouse_x = x;
    screen().mouse_y = y;
}

int GrPointerHideCount() {
    return screen().hide.load();
}
bool GrPointerShown() {
    return screen().shown;
}
