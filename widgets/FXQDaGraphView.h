// FXQDaGraphView: the graphical disk map. One horizontal line per disk (FXQDaGraphViewLine, a
// group of the browser view), starting with a disk tile (disk number, size, icon) followed by one
// tile per holder of the disk (partitions, free space, unusable areas) from the first sector to
// the last, each as wide as its share of the line plus a minimum of 24 pixels, so that even the
// tiniest partition stays clickable. The tiles are in FXQDaGraphItems.h.
//
// It is a browser view over the disk browser document (FXQDaBrowser): clicks, check toggling, the
// current item and the document's change notices follow the browser view's rules. A colour notice
// (0x100) only recolours the holder tiles; a structural notice rebuilds the lines.
//
// Keys: Space toggles the check in check mode (else selects); the arrows move to the neighbouring
// tile (or scroll, with BROWSERVIEW_BROWSEONLY); Page Up/Down scroll by a line step.
#pragma once

#include "widgets/FXQBrowserView.h"

class FXFont;
class FXImage;
class FXQDaBrowser;
class FXQDaBrowserItem;
class FXQDaGraphViewItem;
class FXQDaGraphViewLine;

// Option of the map: checked tiles show the cross mark instead of the tick.
enum : FXuint {
    DAGRAPH_CROSSMARK = 0x80000000,
};

// The second base of the map: the image drawn on checked tiles and the tile factory.
class FXQDaBaseGraphView {
public:
    virtual ~FXQDaBaseGraphView() = default;

    // A disk tile for kinds below 4, else a holder tile, appended to the line and owning the copy;
    // the item is loaded, the tile given the document's icon and colour.
    virtual FXQDaGraphViewItem* createItem(FXQDaBrowser* document, FXQDaGraphViewLine* line,
                                           FXQDaBrowserItem* copy);

    FXImage* getCheckMark() const { return checkMark; }

protected:
    FXImage* checkMark = nullptr;
};

// The line of one disk: the disk tile first, then the holder tiles in the document's order.
class FXQDaGraphViewLine : public FXQBrowserViewGroup {
    FXDECLARE(FXQDaGraphViewLine)
public:
    enum { MIN_TILE_WIDTH = 24 };

    FXQDaGraphViewLine(FXQBrowserView* view, FXint diskId);

    // The sum of the tiles' default widths.
    FXint getDefaultWidth() override;
    // The disk tile at its default width, the holders sharing the rest by their sizes.
    void layout() override;

protected:
    FXQDaGraphViewLine() = default;
};

class FXQDaGraphView : public FXQBrowserView, public FXQDaBaseGraphView {
    FXDECLARE(FXQDaGraphView)
public:
    FXQDaGraphView(FXComposite* parent, FXQDaBrowser* document, FXuint opts = 0);
    ~FXQDaGraphView() override;

    // The font and the shared tile images, then the browser view's create.
    void create() override;
    // The browser view's destroy, then the shared tile images are released.
    void destroy() override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint width = -1) override;
    void applyPendingChanges(FXuint mask) override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;
    FXbool isRecursive() const override { return TRUE; }
    FXint getGroupId(const FXQBrowserItem* item) const override;
    FXQBrowserViewGroup* createGroup(FXint groupId, const FXQBrowserItem* item) override;
    FXQBrowserViewItem* createItem(FXQBrowserViewGroup* group, FXQBrowserItem* copy) override;
    FXbool acceptItem(const FXQBrowserItem* item) const override;

    // Places the lines one under the other at the content width.
    virtual void layoutLines();
    virtual FXFont* getFont() const { return font; }

    // 2 x the font's height + 28.
    FXint getLineHeight() const;
    FXuint getNumLines() const { return root.getNumChildren(); }
    FXQDaGraphViewLine* getLine(FXuint index) const;
    FXQDaBrowser* getDaDocument() const;

    long onMotion(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);

protected:
    FXQDaGraphView();

    FXFont* font = nullptr;
    FXbool imagesHeld = FALSE;
};
