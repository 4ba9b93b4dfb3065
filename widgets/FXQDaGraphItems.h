// The tiles of the disk map (FXQDaGraphView.h): FXQDaGraphDiskItem names a disk at the start of
// its line, FXQDaGraphHolderItem stands for one partition, free space or unusable area. A tile
// renders its whole look once into an image of its own size (background card, colour bar,
// free-space bar, texts) and afterwards copies that image and draws the selection strip, the focus
// frame and the check mark over it, so a repaint costs one copy and at most three small pictures.
// The render is dropped when the tile's size or colour changes.
//
// The tiles share nine pictures, loaded when the first disk map is created (FXQDaGraphImages).
// A picture that cannot be loaded is simply not drawn.
#pragma once

#include "toolkit/FXRectangle.h"
#include "toolkit/FXWString.h"
#include "widgets/FXQBrowserView.h"

class FXApp;
class FXIcon;
class FXFont;
class FXImage;
class FXQDaBrowserItem;
class FXQDaGraphView;

// The nine shared pictures of the tiles.
struct FXQDaGraphImages {
    FXImage* holderBack = nullptr;     // 60 x 116: enabled card above, disabled below
    FXImage* colorBar = nullptr;       // 11 x 11: alpha shapes the bar drawn in the tile colour
    FXImage* fsWarning = nullptr;      // 12 x 12
    FXImage* crossMark = nullptr;      // 14 x 12
    FXImage* tickMark = nullptr;       // 13 x 13
    FXImage* freeSpaceBar = nullptr;   // 9 x 30: two halves
    FXImage* colorBarFrame = nullptr;  // 11 x 22: two halves
    FXImage* selectionStrip = nullptr; // 60 x 4
    FXImage* diskBack = nullptr;       // 60 x 174: three cards, the top one used

    // The first call of a created disk map makes them; every call counts one holder.
    static void acquire(FXApp* app);
    // The last holder hands them back to the application (which keeps them cached).
    static void release(FXApp* app);
    static const FXQDaGraphImages& get();
    static FXint holders();
};

class FXQDaGraphViewItem : public FXQBrowserViewItem {
    FXDECLARE_ABSTRACT(FXQDaGraphViewItem)
public:
    FXQDaGraphViewItem(FXQContainer* line, FXQBrowserItem* copy);
    ~FXQDaGraphViewItem() override;

    // A new size drops the rendered image.
    void position(FXint x, FXint y, FXint w, FXint h) override;

    virtual FXWString getTipText() = 0;
    // The tile's share of its line (a holder's size in sectors); 0 for a disk tile.
    virtual FXulong getWeight() const { return 0; }
    virtual void setIcon(FXIcon*) {}
    virtual FXint getValue() const { return 0; }
    // A new colour drops the rendered image and repaints the tile.
    virtual void setColor(FXColor color);

    FXColor getColor() const { return tileColor; }
    // The document item (always a disk browser item).
    const FXQDaBrowserItem* getDaItem() const;
    // Whether a rendered image is kept, and how many renders the tile has made (for tests).
    FXbool hasRenderCache() const { return renderCache != nullptr; }
    FXuint getRenderCount() const { return renders; }
    // Whether the tile shows the check mark: one mark per chosen area, so a holder of a disk chosen
    // whole shows none (the disk's tile has the one mark).
    virtual FXbool isCheckShown() const;
    // Where the check mark goes, in the tile's own coordinates (empty without a mark picture): its
    // top right corner, over a holder's colour bar and beside a disk's number, covering no text.
    FXRectangle markRectangle() const;

protected:
    FXQDaGraphViewItem() = default;

    // The map showing the tile.
    FXQDaGraphView* graphView() const;
    // Makes the rendered image through render() when there is none, then copies it.
    void drawCached(FXDC& dc);
    virtual void render(FXDC& dc, FXint w, FXint h) = 0;
    // The selection strip, the focus frame and the check mark over the copied image.
    void drawDecorations(FXDC& dc);

    FXColor tileColor = 0;
    FXImage* renderCache = nullptr;
    FXuint renders = 0;
};

class FXQDaGraphHolderItem : public FXQDaGraphViewItem {
    FXDECLARE(FXQDaGraphHolderItem)
public:
    // Loads the item.
    FXQDaGraphHolderItem(FXQContainer* line, FXQBrowserItem* copy);

    FXint getDefaultWidth() override;
    void draw(FXDC& dc, const FXRectangle& area) override;
    FXWString getTipText() override;
    FXulong getWeight() const override;

    // The label with the drive letter ("DATA (D:)", "DATA", "D:" or empty).
    FXWString labelText() const;
    // Length of the free-space bar for a tile of width w (0: none).
    FXint freeBarLength(FXint w) const;
    // The two lines of text the tile shows at width w in the font, each cut to fit.
    void textLines(const FXFont* font, FXint w, FXWString& line1, FXWString& line2) const;
    // The tile marks a problem of the partition's file system (where its width leaves room).
    FXbool showsFsWarning() const;

protected:
    FXQDaGraphHolderItem() = default;
    void render(FXDC& dc, FXint w, FXint h) override;
};

class FXQDaGraphDiskItem : public FXQDaGraphViewItem {
    FXDECLARE(FXQDaGraphDiskItem)
public:
    // Loads the item and takes its number and size texts.
    FXQDaGraphDiskItem(FXQContainer* line, FXQBrowserItem* copy);

    // The widest width any disk tile has needed, so that every line's bar starts at one x.
    FXint getDefaultWidth() override;
    void layout() override;
    void draw(FXDC& dc, const FXRectangle& area) override;
    FXWString getTipText() override;
    // Keeps the icon (the document's) and creates it.
    void setIcon(FXIcon* icon) override;
    // Only for a disk the user checked as a whole.
    FXbool isCheckShown() const override;

    FXint getTileWidth() const { return tileWidth; }
    static FXint widestDiskTile();
    const FXWString& getNumberText() const { return numberText; }
    // Where the number is drawn, in the tile's own coordinates (after layout).
    FXRectangle numberRectangle() const;
    const FXWString& getSizeText() const { return sizeText; }

protected:
    FXQDaGraphDiskItem() = default;
    void render(FXDC& dc, FXint w, FXint h) override;

    FXIcon* icon = nullptr;
    FXWString numberText;
    FXWString sizeText;
    FXint textX = 0;
    FXint textY = 0;
    FXint tileWidth = 80;
};
