// FXStatusbar: the strip along the bottom of a main window: a horizontal frame whose first child
// is a drag corner (shown with STATUSBAR_WITH_DRAGCORNER in a top window that is not maximised)
// and whose second is the status line, followed by whatever the application adds. The status line
// and other stretchable children share the width the fixed ones leave. Under the image theme the
// bar paints one stretched picture over its whole area and its children draw on top of it,
// windowless.
#pragma once

#include "toolkit/FXHorizontalFrame.h"

class FXDragCorner;
class FXImage;
class FXStatusline;

// The drag corner is shown and reserves room at the right-hand end.
constexpr FXuint STATUSBAR_WITH_DRAGCORNER = 0x20000;
constexpr FXuint STATUSBAR_DRAGCORNER = STATUSBAR_WITH_DRAGCORNER;

class FXStatusbar : public FXHorizontalFrame {
    FXDECLARE(FXStatusbar)
public:
    FXStatusbar(FXComposite* p, FXuint opts = LAYOUT_FILL_X, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
                FXint pl = 3, FXint pr = 3, FXint pt = 2, FXint pb = 2, FXint hs = 4, FXint vs = 0);
    // The two children are the composite's to delete.
    ~FXStatusbar() override;

    // Counted: the last bar destroyed gives up the picture.
    void create() override;
    void destroy() override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // The picture stretched over the whole bar.
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    FXDragCorner* getDragCorner() const { return dragCorner; }
    FXStatusline* getStatusLine() const { return statusLine; }
    void setDragCorner(FXbool on);
    FXbool hasDragCorner() const { return (options & STATUSBAR_WITH_DRAGCORNER) != 0; }

    // The picture all bars share; null until a themed paint makes it (and after the last bar
    // is destroyed).
    static FXImage* picture();

protected:
    FXStatusbar() = default;
    FXDragCorner* dragCorner = nullptr;
    FXStatusline* statusLine = nullptr;

private:
    // A created bar no longer counts; the last one frees the picture.
    void uncount();
    // The shown children after the drag corner.
    template <typename F> void forEachChild(F f) const;
    // The corner has room: the option is set and the bar is in a top window that is not maximised.
    FXbool cornerShown() const;
    FXint childWidth(FXWindow* c) const;
    FXint childHeight(FXWindow* c) const;
};
