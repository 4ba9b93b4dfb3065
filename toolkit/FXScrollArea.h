// FXScrollArea: the base of every window that shows content larger than itself. It owns a
// horizontal and a vertical scroll bar and the corner between them (its first three children),
// decides from its scroll style and the content's size which bars show, keeps the content position
// in step with the bars and has the viewport repainted when the position changes; it also scrolls
// by itself while the pointer is held near an edge of the viewport.
//
// A subclass describes its content through the viewport and content sizes and moves it through
// moveContents; the area does the rest.
#pragma once

#include "toolkit/FXComposite.h"
#include "toolkit/FXScrollAreaLayout.h"
#include "toolkit/FXTimerQueue.h"

class FXScrollbar;
class FXScrollCorner;

// Puts the bars along the right and bottom edges of the area (sv wide, sh high; 0 hides a bar) and
// the corner between them when both show.
void fxPlaceScrollBars(FXWindow* area, FXWindow* horizontal, FXWindow* vertical, FXWindow* corner, FXint sh,
                       FXint sv);

class FXScrollArea : public FXComposite {
    FXDECLARE(FXScrollArea)
  public:
    FXScrollArea(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    // Removes a pending auto-scroll timer; the bars go with the children.
    ~FXScrollArea() override;

    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void layout() override;

    virtual FXint getViewportHeight();
    virtual FXint getViewportWidth();
    virtual FXint getContentWidth();
    virtual FXint getContentHeight();
    // Moves the content's origin to (x, y) relative to the viewport's (0 or negative) and marks
    // the viewport for repaint.
    virtual void moveContents(FXint x, FXint y);

    // Scrolls to the content position (x, y); the bars clamp it.
    void setPosition(FXint x, FXint y);
    void getPosition(FXint& x, FXint& y) const {
        x = posX;
        y = posY;
    }
    void setScrollStyle(FXuint style);
    FXuint getScrollStyle() const { return options & SCROLLERS_MASK; }
    FXbool isHorizontalScrollable() const { return (options & HSCROLLING_OFF) != HSCROLLING_OFF; }
    FXbool isVerticalScrollable() const { return (options & VSCROLLING_OFF) != VSCROLLING_OFF; }
    FXScrollbar* horizontalScrollBar() const { return horizontal; }
    FXScrollbar* verticalScrollBar() const { return vertical; }
    FXScrollCorner* scrollCorner() const { return corner; }
    FXint getVisibleWidth() const { return viewportWidth; }
    FXint getVisibleHeight() const { return viewportHeight; }

    // Starts scrolling by itself while (x, y) is near an edge and the content can move that way;
    // TRUE when it runs. With onlyWhenInside it stops as soon as the pointer leaves the viewport.
    FXbool startAutoScroll(FXint x, FXint y, FXbool onlyWhenInside = FALSE);
    void stopAutoScroll();

    long onMouseWheel(FXObject*, FXSelector, void*);
    long onHScrollerCommand(FXObject*, FXSelector, void*);
    long onVScrollerCommand(FXObject*, FXSelector, void*);
    long onHScrollerChanged(FXObject*, FXSelector, void*);
    long onVScrollerChanged(FXObject*, FXSelector, void*);
    long onAutoScroll(FXObject*, FXSelector, void*);

  protected:
    FXScrollArea();

    FXScrollbar* horizontal = nullptr;
    FXScrollbar* vertical = nullptr;
    FXScrollCorner* corner = nullptr;
    FXTimer scrollTimer;
    FXint viewportWidth = 1;
    FXint viewportHeight = 1;
    FXint contentWidth = 1;
    FXint contentHeight = 1;
    FXint posX = 0;
    FXint posY = 0;

  private:
    long followBar(bool horizontalBar, void* ptr);
};
