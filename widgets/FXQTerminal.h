// Light-weight view items: the entries a view shows without making a window for each.
//
// An FXQTerminal is a rectangle inside its parent FXQContainer (position in the parent's
// coordinates) that draws itself through the device
// context it is handed. Containers nest; the topmost one is the root of an FXQContainerWindow, whose
// scroll position maps the root's coordinates to the viewport. A change of size or layout travels
// up the chain (recalc) to the window, which lays everything out again at the next GUI update.
//
// Children are kept in priority order: the first child is on top, both for drawing and for hit
// tests. A container owns its children; an item constructed with a parent joins it at once and
// leaves it when deleted.
//
// Directions (keyboard navigation): 0 left, 1 right, 2 up, 3 down. orientRectangle turns a
// rectangle into the frame in which the direction points towards smaller y, so one rating rule
// (rateNeighbour, filling a NavigationState) serves all four.
#pragma once

#include "toolkit/FXObject.h"
#include "toolkit/FXRectangle.h"

#include <vector>

class FXDC;
class FXQContainer;
class FXQContainerWindow;

// The directional search's record, every field in the direction's frame (see orientRectangle).
struct NavigationState {
    FXint refLeft = 0;  // the reference item's extent across the direction
    FXint refRight = 0;
    FXint refTop = 0;   // and along it
    FXint refBottom = 0;
    FXint rowLeft = -2147483647 - 1;
    FXint rowRight = 2147483647;
    FXint bestDistance = 2147483647;
    FXint bestLeft = 2147483647;
};

class FXQTerminal : public FXObject {
    FXDECLARE(FXQTerminal)
public:
    enum : FXuint {
        ITEM_DIRTY = 0x2,    // needs layout: set at construction and by recalc
        ITEM_CREATED = 0x20, // create has run
    };
    enum { DIRECTION_LEFT = 0, DIRECTION_RIGHT = 1, DIRECTION_UP = 2, DIRECTION_DOWN = 3 };

    // Joins the parent's children at once (and runs its recalc) when a parent is given.
    explicit FXQTerminal(FXQContainer* parent = nullptr);
    // Leaves the parent's children (no recalc).
    ~FXQTerminal() override;
    FXQTerminal(const FXQTerminal&) = delete;
    FXQTerminal& operator=(const FXQTerminal&) = delete;

    // The deepest descendant at a point in this item's coordinates; none for a leaf.
    virtual FXQTerminal* childAt(FXint x, FXint y);
    virtual void create();
    virtual void destroy();
    virtual FXint getDefaultWidth();
    virtual FXint getDefaultHeight();
    // Stores the rectangle; on a size change, or when dirty, lays out and repaints the item.
    virtual void position(FXint x, FXint y, FXint w, FXint h);
    // Marks this item and every ancestor dirty; the window relays out at the next GUI update.
    virtual void recalc();
    virtual FXbool canFocus() const { return TRUE; }
    // A rectangle in this item's coordinates into the window's viewport coordinates.
    virtual void translateToView(FXRectangle& r) const;
    // The offset from this item's coordinates to the viewport's, in full integers.
    virtual void offsetToView(FXlong& dx, FXlong& dy) const;
    // translateToView, then into the direction's frame (direction pointing to smaller y).
    virtual void orientRectangle(FXRectangle& r, FXint direction) const;
    // Mode 0 strict, 1 gathers row limits (always FALSE), 2 relaxed; TRUE when this item is the
    // best candidate so far.
    virtual FXbool rateNeighbour(NavigationState& state, FXint direction, FXint mode) const;
    virtual FXbool isLess(const FXQTerminal* other) const { return this < other; }
    virtual FXbool isGreater(const FXQTerminal* other) const { return this > other; }
    virtual void layout() {}
    // Draws the item; the context's origin is the item's corner, area in the item's coordinates.
    virtual void draw(FXDC& dc, const FXRectangle& area);

    // Whether the point (in the parent's coordinates) lies inside the item.
    FXbool contains(FXint px, FXint py) const;
    // Repaints a rectangle given in the item's coordinates (nothing without a parent).
    void update(const FXRectangle& r) const;
    void update() const { update(FXRectangle(0, 0, width, height)); }

    FXQContainer* getParent() const { return parent; }
    FXint getX() const { return x; }
    FXint getY() const { return y; }
    FXint getWidth() const { return width; }
    FXint getHeight() const { return height; }
    FXuint getItemFlags() const { return flags; }
    FXbool isDirty() const { return (flags & ITEM_DIRTY) != 0; }

protected:
    friend class FXQContainer;

    FXQContainer* parent = nullptr;
    // Full integers: a disk line of thousands of minimum-width tiles reaches far past the 16-bit
    // range of the toolkit's rectangles; only what is handed to the window is cut to it.
    FXint x = 0;
    FXint y = 0;
    FXint width = 0;
    FXint height = 0;
    FXuint flags = ITEM_DIRTY;
};

class FXQContainer : public FXQTerminal {
    FXDECLARE(FXQContainer)
public:
    explicit FXQContainer(FXQContainer* parent = nullptr);
    // A container shown by the view: a child of the view's root (or the root itself when the
    // view's root is being made), with the view set.
    explicit FXQContainer(FXQContainerWindow* view);
    // Deletes every child first.
    ~FXQContainer() override;

    FXQTerminal* childAt(FXint x, FXint y) override;
    void create() override;
    void destroy() override;
    // The terminal's recalc, then the window's when this container belongs to a view.
    void recalc() override;
    FXbool canFocus() const override { return FALSE; }
    void translateToView(FXRectangle& r) const override;
    void offsetToView(FXlong& dx, FXlong& dy) const override;
    // Children in list order, earlier ones covering later ones, then the background where no
    // child was drawn.
    void draw(FXDC& dc, const FXRectangle& area) override;
    virtual void drawBackground(FXDC& dc, const FXRectangle& area);
    // draw over an area in full integers (x0, y0 inclusive, x1, y1 exclusive), for containers
    // whose coordinates reach past the 16-bit range.
    void drawArea(FXDC& dc, FXint x0, FXint y0, FXint x1, FXint y1);

    // Appends the item and runs recalc.
    void addChild(FXQTerminal* item);
    // Unlinks the first entry for the item; no recalc.
    void removeChild(FXQTerminal* item);
    // Deletes every child; the list is empty afterwards.
    void destroyChildren();
    FXuint getNumChildren() const { return FXuint(children.size()); }
    FXQTerminal* getChild(FXuint index) const { return index < children.size() ? children[index] : nullptr; }
    const std::vector<FXQTerminal*>& getChildren() const { return children; }
    // Reorders the children (the same items in a new order); the caller recalcs.
    void setChildren(std::vector<FXQTerminal*> ordered) { children = std::move(ordered); }
    // The window that shows this container: its own view, else its parent's.
    FXQContainerWindow* getView() const;

protected:
    friend class FXQContainerWindow;

    std::vector<FXQTerminal*> children;
    FXQContainerWindow* view = nullptr;
};
