// FXToolbar: a packer that lays its children out in wrapping rows while it is docked at the top or
// bottom of its docking window, and in wrapping columns at the left or right. Its grip
// (FXToolbarGrip) drags it to another side of the docking window or out into a floating
// FXToolbarShell; the side is the toolbar's own LAYOUT_SIDE_* hint. The menu bar is a toolbar.
#pragma once

#include "toolkit/FXPacker.h"

#include <cstdint>

class FXToolbarShell;

// Side a toolbar is docked at (its LAYOUT_SIDE_* hint).
enum : FXuint {
    TOOLBAR_SIDE_TOP = 0,
    TOOLBAR_SIDE_BOTTOM = 1,
    TOOLBAR_SIDE_LEFT = 2,
    TOOLBAR_SIDE_RIGHT = 3,
};

// The `after` of dock that asks for the default place: after the toolbars already docked, before
// the content area (the first child filling both ways).
#define TOOLBAR_DEFAULT_PLACE (reinterpret_cast<FXWindow*>(~std::uintptr_t(0)))

// The layout hints a toolbar keeps when it moves to another side: alignment and fill turn from
// x to y (or back) between a horizontal and a vertical side, fixed sizes stay, the rest is
// dropped, and the new side is set. Unchanged when the side is the current one.
FXuint fxtoolbardockhints(FXuint hints, FXuint side);

class FXToolbar : public FXPacker {
    FXDECLARE(FXToolbar)
public:
    enum {
        ID_TOOLBAR_UNDOCK = FXPacker::ID_LAST,
        ID_TOOLBAR_DOCK_TOP,
        ID_TOOLBAR_DOCK_BOTTOM,
        ID_TOOLBAR_DOCK_LEFT,
        ID_TOOLBAR_DOCK_RIGHT,
        ID_TOOLBAR_GRIP,
        ID_LAST
    };

    // Docks into its parent and floats in the shell.
    FXToolbar(FXComposite* p, FXToolbarShell* q, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0,
              FXint h = 0, FXint pl = 3, FXint pr = 3, FXint pt = 2, FXint pb = 2, FXint hs = DEFAULT_SPACING,
              FXint vs = DEFAULT_SPACING);
    // Neither docks nor floats: stays where it is put.
    FXToolbar(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 3,
              FXint pr = 3, FXint pt = 2, FXint pb = 2, FXint hs = DEFAULT_SPACING, FXint vs = DEFAULT_SPACING);
    // A toolbar that goes away in the middle of a drag (its shell deleted with it) erases the
    // outline it drew.
    ~FXToolbar() override;
    void destroy() override;

    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXint getWidthForHeight(FXint h) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Moves to the side (TOOLBAR_SIDE_*) of the docking window, linked just after `after` (null:
    // first; TOOLBAR_DEFAULT_PLACE: after the toolbars before the content area). A floating
    // toolbar goes back into its docking window and the shell hides.
    virtual void dock(FXuint side = TOOLBAR_SIDE_TOP, FXWindow* after = TOOLBAR_DEFAULT_PLACE);
    // Into the floating shell, which shows where the toolbar was; nothing without a shell or when
    // already floating.
    virtual void undock();

    void setDryDock(FXComposite* c);
    void setWetDock(FXToolbarShell* s);
    // Null once the window or the shell is gone.
    FXComposite* getDryDock() const { return dryDock.get(); }
    FXToolbarShell* getWetDock() const;
    FXbool isDocked() const;
    // Docked at the bottom, left or right.
    FXbool isOffTop() const { return (options & LAYOUT_SIDE_MASK) != 0; }
    FXuint getDockingSide() const { return options & LAYOUT_SIDE_MASK; }

    long onCmdUndock(FXObject*, FXSelector, void*);
    long onUpdUndock(FXObject*, FXSelector, void*);
    long onCmdDockTop(FXObject*, FXSelector, void*);
    long onUpdDockTop(FXObject*, FXSelector, void*);
    long onCmdDockBottom(FXObject*, FXSelector, void*);
    long onUpdDockBottom(FXObject*, FXSelector, void*);
    long onCmdDockLeft(FXObject*, FXSelector, void*);
    long onUpdDockLeft(FXObject*, FXSelector, void*);
    long onCmdDockRight(FXObject*, FXSelector, void*);
    long onUpdDockRight(FXObject*, FXSelector, void*);
    long onBeginDragGrip(FXObject*, FXSelector, void*);
    long onDraggedGrip(FXObject*, FXSelector, void*);
    long onEndDragGrip(FXObject*, FXSelector, void*);

    // The drag's current guess, for the tests and the driver.
    FXRectangle getDragOutline() const { return outline; }
    FXbool dragDocks() const { return docking; }
    FXuint dragSide() const { return FXuint(dockSide); }
    FXWindow* dragAfter() const { return dockAfter; }

protected:
    FXToolbar();
    // The window the toolbar docks into and its floating shell (neither owned); either reads as
    // null once it is deleted, so that docking and floating never go into a window that is gone.
    FXLiveRef<FXComposite> dryDock;
    FXLiveRef<FXToolbarShell> wetDock;

private:
    // The shell as a window (the toolbar links and shows it); null without one.
    FXWindow* shellWindow() const;
    // The toolbar's outline on the root window, drawn inverted, so that a second drawing erases it.
    void drawOutline() const;
    // The outline the toolbar would have at a side of the cavity (root coordinates).
    FXRectangle outlineAtSide(FXuint side, FXint left, FXint top, FXint right, FXint bottom);
    // Looks for an edge of the docking window's cavity near (px, py); see onDraggedGrip.
    void findDockingEdge(FXWindow* dockWindow, FXint px, FXint py);
    void dockCommand(FXuint side);
    long updateSide(FXObject* sender, FXuint side);

    // Erases the outline when it is on the screen.
    void eraseOutline();

    FXRectangle outline;
    // The outline is drawn on the root window (between the grip's begin and end of a drag).
    FXbool outlineShown = FALSE;
    FXWindow* dockAfter = nullptr;
    FXint dockSide = 0;
    FXbool docking = FALSE;
};
