// The software pointer. The framebuffer has no hardware pointer, so the layer draws it: it saves the
// screen under the pointer, draws the pointer's image, and puts the saved pixels back when the
// pointer moves or when drawing is about to touch it. Every screen drawing operation runs between the
// display's draw guards (GrBeginDraw, GrEndDraw in gr/input_hooks.h), which hold the drawing lock and
// call GrPointerHide and GrPointerRedraw through the input hooks: the pointer is hidden where the
// drawing will touch it and shown again at the mouse position.
//
// The hide count starts at 1 and is both the nesting depth of the guards and the hidden state: the
// pointer is drawn only while it is 0 outside the guards. It first drops to 0 when the mouse starts
// (GrPointerShow); without a mouse the guards draw no pointer.
#pragma once

#include "gr/image.h"
#include "gr/region.h"
#include "gr/screen_context.h"

#include <memory>

class GrContextI;

class GrCursor {
public:
    GrCursor(GrImage* image, GrBitmap* mask, int hot_x, int hot_y);
    virtual ~GrCursor();
    GrCursor(const GrCursor&) = delete;
    GrCursor& operator=(const GrCursor&) = delete;

    // Draws the shape into `context` over `rect`, whose corner is pixel (sx, sy) of the image.
    virtual void drawShape(GrContext& context, const GrRect& rect, int sx, int sy) = 0;
    // Puts the saved screen back under `rect` (screen coordinates inside the last drawn place).
    virtual void restore(const GrRect& rect);
    // Saves the screen under the pointer at its position and draws it there.
    virtual void draw();
    // Whether a move may reuse the part of the saved screen that old and new places share.
    virtual bool composesMoves() const { return true; }

    const GrImage& image() const { return *image_; }
    const GrBitmap* mask() const { return mask_.get(); }
    int hotX() const { return hot_x_; }
    int hotY() const { return hot_y_; }
    int x() const { return x_; }
    int y() const { return y_; }
    const GrRect& drawnRect() const { return drawn_; }

private:
    friend void GrPointerMove(int x, int y);
    friend void GrSetCursor(GrCursor* cursor);
    friend void GrPointerRedraw();
    friend void GrPointerHide(const GrRegion& region);
    friend void GrPointerShow();

    GrRect fullRectAt(int x, int y) const;
    // Splits a move from the last place to `next` (both full rectangles).
    void splitMove(const GrRect& next);

    std::unique_ptr<GrImage> image_;
    std::unique_ptr<GrBitmap> mask_;
    int hot_x_, hot_y_;
    int x_ = 0, y_ = 0;
    GrRect drawn_{}, full_{}, overlap_{};
    int old_full_x_ = 0, old_full_y_ = 0; // corner of the place a composed move leaves
    GrRect old_only_[2]{}, new_only_[2]{};
    GrImage composition_;
    std::unique_ptr<GrContextI> composition_context_;
    GrImage saved_;
};

// The image drawn through its mask.
class GrMaskedCursor : public GrCursor {
public:
    using GrCursor::GrCursor;
    void drawShape(GrContext& context, const GrRect& rect, int sx, int sy) override;
};

// The planar 16-colour screen: its moves restore the old place whole before drawing the new one.
class GrMaskedCursor4 : public GrMaskedCursor {
public:
    using GrMaskedCursor::GrMaskedCursor;
    bool composesMoves() const override { return false; }
};

// The image blended over the screen by its alpha plane.
class GrAlphaCursor : public GrCursor {
public:
    using GrCursor::GrCursor;
    void drawShape(GrContext& context, const GrRect& rect, int sx, int sy) override;
};

// Takes the image and the mask (or none); the images it needs are made in the current image format.
GrCursor* GrCreateCursor(GrImage* image, GrBitmap* mask, int hot_x, int hot_y);
// Makes `cursor` the current pointer (none for null), drawn at the old pointer's place.
void GrSetCursor(GrCursor* cursor);
GrCursor* GrCurrentCursor();
// The mouse reader's move: draws the pointer at once when nothing hides it.
void GrPointerMove(int x, int y);
// The guards' halves, called with the drawing lock held: each GrBeginDraw hides the pointer where
// `region` meets it; each GrEndDraw lets the outermost draw it again at the mouse position.
void GrPointerHide(const GrRegion& region);
void GrPointerRedraw();

// The screen the pointer draws on: its contexts come from `factory`; `colour_depth` 4 is the planar
// screen. Installs the display's draw guards in `framebuffer`. Detach forgets the screen.
bool GrPointerAttachScreen(GrFramebuffer& framebuffer, GrScreenContextFactory factory, int colour_depth);
void GrPointerDetachScreen();
// The mouse has started: lowers the hide count and draws the current pointer.
void GrPointerShow();
// Where the mouse is; the end guard puts the pointer there. Kept apart from the mouse's lock, so the
// guards never take it while the drawing lock is held.
void GrPointerSetMousePosition(int x, int y);
int GrPointerHideCount();
bool GrPointerShown();
