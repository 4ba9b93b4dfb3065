// The window tree of the graphics layer. There is no window server: the layer keeps its own tree of
// rectangular, optionally shaped windows over the screen, decides which part of the screen each one
// owns, and tracks which part of the screen is painted (the VALID region). Every change that uncovers
// or dirties screen area removes that area from VALID; GrNextExpose then hands out one exposure at a
// time for the topmost window over the first unpainted point. Drop shadows are composed by the layer
// from the content of the windows below them.
//
// Window events (created, destroyed, configured, mapped, unmapped) are not queued: the window
// functions call the event callback inside the call that caused them, and the callback may call back
// in. Everything here runs on the thread holding the GUI lock.
#pragma once

#include "gr/event.h"
#include "gr/region.h"

#include <cstdint>

class GrContext;

enum : uint32_t {
    GrWindowMapped = 1,
    GrWindowNeedsPaint = 4, // its whole area is already out of VALID
    GrWindowHasShadow = 8,
};

// A shadow is the shape moved by this much, minus the shape.
constexpr int GrShadowOffset = 5;

class GrWindow {
public:
    void* owner = nullptr;              // the toolkit window this record stands for
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // absolute; the bounding box of the shape
    GrRegion shape;                     // absolute screen coordinates
    GrRegion* shadow = nullptr;         // absolute; none without a shadow
    GrContext* cachedContext = nullptr; // while set, getContext answers it
    uint32_t flags = 0;
    GrWindow* parent = nullptr;
    GrWindow* firstChild = nullptr; // topmost
    GrWindow* lastChild = nullptr;  // bottom
    GrWindow* previous = nullptr;   // the next higher sibling
    GrWindow* next = nullptr;       // the next lower sibling

    GrWindow() = default;
    ~GrWindow();
    GrWindow(const GrWindow&) = delete;
    GrWindow& operator=(const GrWindow&) = delete;

    // x, y absolute; a negative size is taken as 0. Links the window as the parent's topmost child,
    // unmapped, and calls back created and configured.
    void create(GrWindow* parent, int x, int y, int width, int height, void* owner);
    // Calls back destroyed, marks what a mapped window covered and unlinks it. Its children must be
    // destroyed first; the record stays the caller's.
    void destroy();
    void map();
    void unmap();
    // The top left corner's new absolute position; the whole subtree moves with it.
    void move(int x, int y);
    // `region` in window coordinates.
    void setShape(const GrRegion& region);
    void setShadow(bool on);
    void raise();
    void lower();
    // Linked as the new parent's topmost child; its absolute position stays; nothing is marked.
    void reparent(GrWindow* new_parent);
    // Window coordinates: the part inside the window's own visible area is marked unpainted.
    void invalidateRectangle(int rx0, int ry0, int rx1, int ry1);

    // A screen context clipped to the visible area (children excluded, own shadow included), its
    // origin at the corner; the cached context while one is set. Hand it back to releaseContext.
    GrContext* getContext();
    void releaseContext(GrContext* context);
    // Clipped to the visible area with the children included, shadows ignored.
    GrContext* getContextOverChildren();

    bool mapped() const { return flags & GrWindowMapped; }

    // The visible area: with the children included or excluded, with shadows counted or not.
    void visibleArea(GrRegion& area, bool with_children, bool with_shadows) const;
    // Marks the whole visible area (children included, its shadow when it has one) unpainted;
    // unless forced, not again while an earlier mark of it or an ancestor is still pending.
    void markWhole(bool forced);

private:
    void link(GrWindow* new_parent);
    void unlink();
};

GrWindow* GrRootWindow();
void GrSetEventCallback(GrEventCallback callback);
// The window at a screen point, descending into children: none outside the screen, the root where
// no other window is.
GrWindow* GrWindowAtPoint(int x, int y, bool count_shadows);
// Without a record: whether an exposure is pending. With one: fills the next exposure (drawing the
// window's shadow over the unpainted part first). False while another console is shown.
bool GrNextExpose(GrEvent* event);

// The display's side: the root over the screen, and the whole screen unpainted (console return).
void GrInitRootWindow(int width, int height);
void GrMarkScreenUnpainted();
// The painted part of the screen (for tests and the driver).
const GrRegion& GrValidRegion();
