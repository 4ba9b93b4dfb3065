// FXDragCorner: the grip at the bottom right of a main window. Dragging it with the left button
// resizes the top window that holds it: while the button is held a dotted outline of the new size
// follows the pointer over the screen, and the window takes that size when the button is
// released (never below the top window's minimum size). In a maximised window, or in a shell that
// is not a top window, it does nothing.
//
// The outline is drawn by inverting pixels, so it is drawn a second time to erase it. A drag that
// is interrupted (the grab lost, the corner hidden or destroyed) erases it too and resizes
// nothing, so no outline is ever left on the screen.
#pragma once

#include "toolkit/FXWindow.h"

class FXComposite;

class FXDragCorner : public FXWindow {
    FXDECLARE(FXDragCorner)
public:
    explicit FXDragCorner(FXComposite* p);
    // Erases an outline still drawn.
    ~FXDragCorner() override;

    // 17 x 17 whatever the width offered.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // Both end a drag in progress without resizing.
    void hide() override;
    void destroy() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    void setHiliteColor(FXColor clr);
    FXColor getHiliteColor() const { return hiliteColor; }
    void setShadowColor(FXColor clr);
    FXColor getShadowColor() const { return shadowColor; }
    // A drag is in progress (its outline is on the screen).
    FXbool isDragging() const;

    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);

protected:
    FXDragCorner();

    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
    FXint oldw = 0;
    FXint oldh = 0;
    FXint xoff = 0;
    FXint yoff = 0;
    FXint minPointerX = 0;
    FXint minPointerY = 0;

private:
    // The shell to resize: a top window that is not maximised; null otherwise.
    FXWindow* resizableShell() const;
    // Inverts the outline at the shell's origin with the size oldw x oldh.
    void invertOutline();
    // The pointer position of the event in the shell's coordinates, held at the minimum.
    void pointerInShell(const void* ptr, FXint& px, FXint& py) const;
    // Ends a drag without resizing: the outline is erased and the grab let go.
    void abandonDrag();
};
