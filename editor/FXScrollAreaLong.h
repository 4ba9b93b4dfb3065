// FXScrollAreaLong: the sector editor's scroll area, whose content height and vertical position are
// 64-bit, so a disk of any size is one scrolled list of rows. Layout, bars and auto-scroll follow
// the toolkit's scroll area; subclasses describe their content through the viewport and content
// sizes and move it through moveContents.
#pragma once

#include "toolkit/FXComposite.h"
#include "toolkit/FXScrollAreaLayout.h"
#include "toolkit/FXTimerQueue.h"

class FXScrollbarLong;
class FXScrollCorner;

class FXScrollAreaLong : public FXComposite {
    FXDECLARE(FXScrollAreaLong)
  public:
    FXScrollAreaLong(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    ~FXScrollAreaLong() override;

    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void layout() override;

    virtual FXint getViewportHeight();
    virtual FXint getViewportWidth();
    virtual FXint getContentWidth();
    virtual FXlong getContentHeight();
    // Moves the content's origin to (x, y) relative to the viewport's (0 or negative) and marks the
    // viewport for repaint.
    virtual void moveContents(FXint x, FXlong y);

    // Scrolls to the content position (x, y); the bars clamp it.
    void setPosition(FXint x, FXlong y);
    FXint getXPosition() const { return posX; }
    FXlong getYPosition() const { return posY; }
    void setScrollStyle(FXuint style);
    FXuint getScrollStyle() const { return options & SCROLLERS_MASK; }
    FXbool isHorizontalScrollable() const { return (options & HSCROLLING_OFF) != HSCROLLING_OFF; }
    FXbool isVerticalScrollable() const { return (options & VSCROLLING_OFF) != VSCROLLING_OFF; }
    FXScrollbarLong* horizontalScrollBar() const { return horizontal; }
    FXScrollbarLong* verticalScrollBar() const { return vertical; }
    FXint getVisibleWidth() const { return viewportWidth; }
    FXint getVisibleHeight() const { return viewportHeight; }

    FXbool startAutoScroll(FXint x, FXint y, FXbool onlyWhenInside = FALSE);
    void stopAutoScroll();

    long onMouseWheel(FXObject*, FXSelector, void*);
    long onHScrollerCommand(FXObject*, FXSelector, void*);
    long onVScrollerCommand(FXObject*, FXSelector, void*);
    long onHScrollerChanged(FXObject*, FXSelector, void*);
    long onVScrollerChanged(FXObject*, FXSelector, void*);
    long onAutoScroll(FXObject*, FXSelector, void*);

  protected:
    FXScrollAreaLong();

    FXScrollbarLong* horizontal = nullptr;
    FXScrollbarLong* vertical = nullptr;
    FXScrollCorner* corner = nullptr;
    FXTimer scrollTimer;
    FXint viewportWidth = 1;
    FXint viewportHeight = 1;
    FXint contentWidth = 1;
    FXlong contentHeight = 1;
    FXint posX = 0;
    FXlong posY = 0;

  private:
    long follow(bool horizontalBar, void* ptr);
};
