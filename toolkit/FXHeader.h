// FXHeader: a row (or column) of captions, FXHeaderItems, each with a text, an optional icon, a
// size, user data and a sort arrow. The user resizes an item by dragging its far border (8 pixels
// on either side of it count as the border) and, with HEADER_BUTTON_ITEMS, clicks an item like a
// push button. The header tells its target: SEL_COMMAND (item index) for a click, SEL_CHANGED
// (item index) for a resize, SEL_INSERTED, SEL_REPLACED and SEL_DELETED from the item operations
// asked to notify. It keeps no positions: items are laid end to end from their sizes, skipping the
// ones a subclass reports hidden through isItemShown.
//
// Without HEADER_LIVE_RESIZE a resize drags an inverted 2-pixel line over the header's parent and
// applies the size on release. A resize or a press that ends any other way (the grab lost, the
// header hidden, disabled or destroyed) takes the line away and applies nothing.
//
// Icons are never the header's: it draws, creates and detaches them, and never deletes one.
//
// Every index-taking operation checks its index; an index out of range is a programming error
// (fxerror with the class and the operation).
//
// Where the bodies live:
//   FXHeaderItem.cpp    the item: sizes, drawing, persistence
//   FXHeader.cpp        construction, the item operations, accessors, size and layout, persistence
//   FXHeaderInput.cpp   the message map: press, motion, release, the lost grab, tips and help
//   FXHeaderPaint.cpp   the classic painting and the split line
#pragma once

#include "toolkit/FXFrame.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXTimerQueue.h"
#include "toolkit/FXWString.h"

#include <vector>

class FXComposite;
class FXCursor;
class FXDC;
class FXFont;
class FXHeader;
class FXIcon;

// Header options, next to the frame style bits.
enum : FXuint {
    HEADER_NORMAL = 0,
    HEADER_BUTTON_ITEMS = 0x8000,  // items are pressed like buttons (SEL_COMMAND on a click)
    HEADER_VERTICAL = 0x10000,     // items stacked top to bottom, else left to right
    HEADER_LIVE_RESIZE = 0x20000,  // the item follows the pointer while its border is dragged
    HEADER_STYLE_MASK = 0x38000,
};

// Sort arrow of an item.
enum : FXuchar {
    HEADER_ARROW_DOWN = 0,
    HEADER_ARROW_UP = 1,
    HEADER_ARROW_NONE = 2,  // what items are made with
};

class FXHeaderItem : public FXObject {
    FXDECLARE(FXHeaderItem)
public:
    // size below 0 counts as 0 where the header measures it.
    FXHeaderItem(const FXWString& text, FXIcon* ic = nullptr, FXint s = 0, void* ptr = nullptr);
    ~FXHeaderItem() override = default;

    // ---- virtual operations, in this order
    // The caption inside (x, y, w, h) of the header: icon, label (cut with "..." when too long),
    // sort arrow; clipped to the rectangle.
    virtual void draw(const FXHeader* header, FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    virtual void setText(const FXWString& text);
    // The pointer only: the item never owns its icon.
    virtual void setIcon(FXIcon* ic);
    // Across the header's direction: the room icon, label, paddings and border take; along it:
    // the size.
    virtual FXint getWidth(const FXHeader* header) const;
    virtual FXint getHeight(const FXHeader* header) const;
    // The icon's, when it has one; destroy does nothing.
    virtual void create();
    virtual void detach();
    virtual void destroy();

    const FXWString& getText() const { return label; }
    FXIcon* getIcon() const { return icon; }
    void setSize(FXint s) { size = s; }
    FXint getSize() const { return size; }
    void setData(void* ptr) { data = ptr; }
    void* getData() const { return data; }
    void setArrowDir(FXuchar dir) { arrow = dir; }
    FXuchar getArrowDir() const { return arrow; }

    // The label, the icon (object reference), the size and the arrow; the data is never saved.
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

protected:
    // Class factories, before load: an empty label.
    FXHeaderItem() = default;

    FXWString label;
    FXIcon* icon = nullptr;
    FXint size = 0;
    void* data = nullptr;
    FXuchar arrow = HEADER_ARROW_NONE;
};

class FXHeader : public FXFrame {
    FXDECLARE(FXHeader)
public:
    enum {
        ID_TIPTIMER = FXFrame::ID_LAST,
        ID_LAST,
    };

    FXHeader(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = HEADER_NORMAL, FXint x = 0,
             FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD,
             FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);
    // The tip timer goes; the items are deleted without notification.
    ~FXHeader() override;

    // ---- virtual operations added, in this order
    // The item every text-taking insertion makes (size 0 or more, no arrow).
    virtual FXHeaderItem* createItem(const FXWString& text, FXIcon* icon, FXint size, void* ptr);
    // Whether the item takes part in the layout; every item here. An item not shown takes no room
    // and cannot be hit.
    virtual FXbool isItemShown(FXint index) const;

    // ---- FXWindow's, overridden
    // The window, the font, then each item's icon.
    void create() override;
    void detach() override;
    // Also end a press or resize in progress (its line taken away, nothing applied).
    void destroy() override;
    void hide() override;
    void disable() override;
    // A repaint of the whole header.
    void layout() override;
    // Horizontal: the sum of the shown items' widths by the largest item height; vertical: the
    // largest shown item width by the sum of their heights; 0 by 0 without items.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // The theme's drawHeaderItem, else the classic bevelled captions.
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // ---- items
    FXint getNumItems() const { return FXint(items.size()); }
    FXHeaderItem* retrieveItem(FXint index) const;
    // The new item takes over the old one's size; the old one is deleted. Returns index.
    FXint replaceItem(FXint index, FXHeaderItem* item, FXbool notify = FALSE);
    FXint replaceItem(FXint index, const FXWString& text, FXIcon* icon = nullptr, FXint size = 0,
                      void* ptr = nullptr, FXbool notify = FALSE);
    // index 0 .. getNumItems(). Returns index.
    FXint insertItem(FXint index, FXHeaderItem* item, FXbool notify = FALSE);
    FXint insertItem(FXint index, const FXWString& text, FXIcon* icon = nullptr, FXint size = 0,
                     void* ptr = nullptr, FXbool notify = FALSE);
    FXint appendItem(FXHeaderItem* item, FXbool notify = FALSE);
    FXint appendItem(const FXWString& text, FXIcon* icon = nullptr, FXint size = 0, void* ptr = nullptr,
                     FXbool notify = FALSE);
    FXint prependItem(FXHeaderItem* item, FXbool notify = FALSE);
    FXint prependItem(const FXWString& text, FXIcon* icon = nullptr, FXint size = 0, void* ptr = nullptr,
                      FXbool notify = FALSE);
    void removeItem(FXint index, FXbool notify = FALSE);
    void clearItems(FXbool notify = FALSE);

    // The shown item whose span holds the coordinate (x, or y in a vertical header); -1 when none.
    FXint getItemAt(FXint coord) const;
    // Where the item starts: the sizes of the shown items before it.
    FXint getItemOffset(FXint index) const;

    void setItemText(FXint index, const FXWString& text);
    FXWString getItemText(FXint index) const;
    void setItemIcon(FXint index, FXIcon* icon);
    FXIcon* getItemIcon(FXint index) const;
    // A size below 0 becomes 0.
    void setItemSize(FXint index, FXint size);
    FXint getItemSize(FXint index) const;
    void setItemData(FXint index, void* ptr);
    void* getItemData(FXint index) const;
    // HEADER_ARROW_DOWN, HEADER_ARROW_UP or HEADER_ARROW_NONE.
    void setArrowDir(FXint index, FXuchar dir);
    FXuchar getArrowDir(FXint index) const;

    // ---- looks and options
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textColor; }
    // The bits under HEADER_STYLE_MASK.
    void setHeaderStyle(FXuint style);
    FXuint getHeaderStyle() const { return options & HEADER_STYLE_MASK; }
    void setHelpText(const FXWString& text) { help = text; }
    const FXWString& getHelpText() const { return help; }

    // ---- state of the interaction
    // The item last pressed or resized; -1 before any.
    FXint getActiveItem() const { return active; }
    // The item is a button item held down with the pointer over it (drawn pressed).
    FXbool isItemPressed(FXint index) const;
    // A border is being dragged.
    FXbool isResizing() const { return (flags & FLAG_DRAGGING) != 0; }

    // ---- message handlers
    long onMotion(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onTipTimer(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);

protected:
    // Class factories, before load.
    FXHeader();

    // The header's own part of save and load, after the frame's: the items, the text colour, the
    // font and the help text. A count the stream cannot hold fails the load.
    void saveContents(FXStream& store) const;
    void loadContents(FXStream& store);

    // The coordinate along the header of a point in the header.
    FXint along(FXint x, FXint y) const { return (options & HEADER_VERTICAL) ? y : x; }
    // An item's size along the header (getWidth, or getHeight in a vertical header).
    FXint spanOf(FXint index) const;
    // Repaints the band of the active item.
    void repaintActive() const;
    // The resize cursor of the header's direction.
    FXCursor* splitCursor() const;
    // Moves the 2-pixel split line to the border position (header coordinates), inverting the
    // header's parent there; hideSplit inverts it back.
    void drawSplit(FXint pos);
    void hideSplit();
    // The press or resize ends without a command or a new size: the line goes, the item is drawn
    // unpressed, the flags are cleared. abandonPress also lets the grab go; both do nothing when
    // nothing is held.
    void endPress();
    void abandonPress();

    std::vector<FXHeaderItem*> items;
    FXColor textColor = 0;
    FXFont* font = nullptr;
    FXTimer tipTimer;
    FXWString help;
    FXbool pressed = FALSE;
    FXint active = -1;
    FXint activePos = 0;
    FXint activeSize = 0;
    FXint offset = 0;
    // Where the split line is drawn, in the parent's coordinates; NO_SPLIT while none is.
    static constexpr FXint NO_SPLIT = -0x7fffffff;
    FXint splitAt = NO_SPLIT;

private:
    // Fatal unless 0 <= index < limit.
    void checkIndex(FXint index, FXint limit, const char* operation) const;
    void invertSplit(FXint at);
    FXHeader(const FXHeader&) = delete;
    FXHeader& operator=(const FXHeader&) = delete;
};
