// FXQContainerWindow: the scroll area whose whole content is one root container of light-weight
// items (FXQTerminal.h). Content point (cx, cy) shows in the viewport at (cx + pos_x, cy + pos_y),
// pos_x and pos_y being the scroll position (zero or negative). The window lays the root out over
// its whole size, hit-tests and paints through it.
#pragma once

#include "toolkit/FXScrollArea.h"
#include "widgets/FXQTerminal.h"

class FXDC;

class FXQContainerWindow : public FXScrollArea {
    FXDECLARE(FXQContainerWindow)
public:
    // Built with position and size 0; marked shown.
    FXQContainerWindow(FXComposite* parent, FXuint opts);
    // Deletes the root's items.
    ~FXQContainerWindow() override;

    // The scroll area's children first, then the items.
    void create() override;
    // The items first, then the scroll area.
    void destroy() override;
    // Scroll bars and viewport, then the root over the whole window.
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // Draws the root container for the exposed rectangle (viewport coordinates).
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // The item at a viewport point, or none.
    virtual FXQTerminal* getItemAt(FXint x, FXint y);
    // A content rectangle into viewport coordinates.
    virtual void contentToViewport(FXRectangle& r) const;
    // TRUE when the window paints the background behind the items itself.
    virtual FXbool paintsBackground() const { return FALSE; }
    // Fills r (viewport coordinates, origin at the viewport's corner) in the current foreground.
    virtual void paintBackground(FXDC& dc, const FXRectangle& r);

    // (FXWindow::getRoot is the topmost window.)
    FXQContainer* getRootContainer() { return &root; }
    FXint getScrollX() const { return posX; }
    FXint getScrollY() const { return posY; }

protected:
    FXQContainerWindow();

    FXQContainer root;
};
