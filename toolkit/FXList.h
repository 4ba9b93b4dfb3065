// FXList: the vertical list of text entries with optional icons, in a scroll area. Four selection
// modes, a current item that carries the focus mark, an anchor and an extent for range selection,
// type-ahead search and notices to the target. FXListItem is one entry; subclasses of both (the
// widget library's lists) build on the virtual operations below.
//
// Soundness beyond the classic behaviour:
// - Sorting keeps the current item, the anchor and the extent on the same items, wherever those
//   items sort to; every operation that takes an index checks it (a bad index is a programming
//   error and ends the program with a diagnostic naming the class and the operation).
// - An item that owns its icon deletes the old one when it is given another; an icon the item
//   does not own is never deleted. Replacing an item keeps the new item's own ownership of its
//   icon, so no icon is freed twice or left behind.
// - A drag or a pan that loses its grab ends there: a running drag is called off without a drop,
//   auto-scroll stops, and the selection stays as the last completed step left it.
// - Load checks the item count against the bytes that remain and keeps the current item, anchor
//   and extent inside the list.
//
// Where the bodies live:
//   FXListItem.cpp      the item: sizes, drawing, hit test, icon ownership, persistence
//   FXList.cpp          the list's model: items, selection, notices, sizes, sorting, persistence
//   FXListMessages.cpp  the message map: keys, type-ahead, mouse, timers, tips and help
//   FXListPaint.cpp     painting and layout
#pragma once

#include "toolkit/FXScrollArea.h"
#include "toolkit/FXTimerQueue.h"
#include "toolkit/fxsearchflags.h"

#include <vector>

class FXDC;
class FXFont;
class FXIcon;
class FXList;
class FXListItem;

// List styles, in the option word next to the scroll-area options.
enum : FXuint {
    LIST_EXTENDEDSELECT = 0,
    LIST_SINGLESELECT = 0x100000,
    LIST_BROWSESELECT = 0x200000,
    LIST_MULTIPLESELECT = 0x300000,
    LIST_SELECT_EXTENDED = LIST_EXTENDEDSELECT,
    LIST_SELECT_SINGLE = LIST_SINGLESELECT,
    LIST_SELECT_BROWSE = LIST_BROWSESELECT,
    LIST_SELECT_MULTIPLE = LIST_MULTIPLESELECT,
    LIST_SELECT_MASK = 0x300000,
    LIST_AUTOSELECT = 0x800000,
    LIST_NORMAL = LIST_EXTENDEDSELECT,
    LIST_STYLE_MASK = 0xb00000,
};

// Item order for sortItems: negative, 0 or positive like a comparison.
using FXListSortFunc = FXint (*)(const FXListItem*, const FXListItem*);

class FXListItem : public FXObject {
    FXDECLARE(FXListItem)
    friend class FXList;

public:
    // State bits.
    static constexpr FXuint ITEM_SELECTED = 0x1;
    static constexpr FXuint ITEM_FOCUSED = 0x2; // the focus mark of the current item
    static constexpr FXuint ITEM_DISABLED = 0x4;
    static constexpr FXuint ITEM_DRAGGABLE = 0x8;
    static constexpr FXuint ITEM_ICON_OWNED = 0x10; // the item deletes its icon

    explicit FXListItem(const FXWString& text, FXIcon* ic = nullptr, void* ptr = nullptr)
        : label(text), icon(ic), data(ptr) {}
    // Deletes the icon when the item owns it.
    ~FXListItem() override;

    const FXWString& getText() const { return label; }
    FXIcon* getIcon() const { return icon; }
    void setData(void* ptr) { data = ptr; }
    void* getData() const { return data; }
    FXuint getState() const { return state; }
    FXbool isSelected() const { return (state & ITEM_SELECTED) != 0; }
    FXbool hasFocus() const { return (state & ITEM_FOCUSED) != 0; }
    FXbool isEnabled() const { return (state & ITEM_DISABLED) == 0; }
    FXbool isDraggable() const { return (state & ITEM_DRAGGABLE) != 0; }
    FXbool isIconOwned() const { return (state & ITEM_ICON_OWNED) != 0; }

    // ------------------------------------------------------------------ virtual operations
    // (in this order, after FXObject's)
    // Paints the row (x, y, w, h): background, focus frame, icon, text.
    virtual void draw(const FXList* list, FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    // Relative to the item's top-left corner: 0 nothing, 1 the icon, 2 the text.
    virtual FXint hitItem(const FXList* list, FXint x, FXint y) const;
    virtual void setText(const FXWString& text);
    // A different icon: an owned old one is deleted; owned says whether the item owns the new one.
    virtual void setIcon(FXIcon* ic, FXbool owned = FALSE);
    virtual void setFocus(FXbool focus);
    virtual void setSelected(FXbool selected);
    virtual void setEnabled(FXbool enabled);
    virtual void setDraggable(FXbool draggable);
    // Copies bit ITEM_ICON_OWNED of the argument; other bits are ignored.
    virtual void setIconOwned(FXuint owned = ITEM_ICON_OWNED);
    virtual FXint getWidth(const FXList* list) const;
    virtual FXint getHeight(const FXList* list) const;
    // The icon is created / detached with the item; destroyed only when the item owns it.
    virtual void create();
    virtual void detach();
    virtual void destroy();

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

protected:
    // Class factory, before load: empty label, no icon, no data, state 0.
    FXListItem() = default;

    FXWString label;
    FXIcon* icon = nullptr;
    void* data = nullptr;
    FXuint state = 0;
};

class FXList : public FXScrollArea {
    FXDECLARE(FXList)
public:
    enum {
        ID_TIPTIMER = FXScrollArea::ID_LAST,
        ID_LOOKUPTIMER,
        ID_LAST,
    };

    FXList(FXComposite* p, FXint nvis = 0, FXObject* tgt = nullptr, FXSelector sel = 0,
           FXuint opts = LIST_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    // Removes both timers and deletes the items (no notices).
    ~FXList() override;

    // ------------------------------------------------------------------ window operations
    void create() override;
    void detach() override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXbool canFocus() const override { return TRUE; }
    void setFocus() override;
    void killFocus() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void recalc() override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // The item factory every text-taking insertion uses; subclasses make their own items.
    virtual FXListItem* createItem(const FXWString& text, FXIcon* icon, void* ptr);

    // ------------------------------------------------------------------ items
    FXint getNumItems() const { return nitems; }
    FXint getNumVisible() const { return visible; }
    void setNumVisible(FXint nvis);
    FXListItem* retrieveItem(FXint index) const;
    // The list takes the item; the old one is deleted. Notices: SEL_REPLACED before.
    FXint replaceItem(FXint index, FXListItem* item, FXbool notify = FALSE);
    FXint replaceItem(FXint index, const FXWString& text, FXIcon* icon = nullptr, void* ptr = nullptr,
                      FXbool notify = FALSE);
    // index 0..nitems. Notices: SEL_INSERTED after, SEL_CHANGED (to the list) when the current
    // item moved.
    FXint insertItem(FXint index, FXListItem* item, FXbool notify = FALSE);
    FXint insertItem(FXint index, const FXWString& text, FXIcon* icon = nullptr, void* ptr = nullptr,
                     FXbool notify = FALSE);
    FXint appendItem(FXListItem* item, FXbool notify = FALSE);
    FXint appendItem(const FXWString& text, FXIcon* icon = nullptr, void* ptr = nullptr,
                     FXbool notify = FALSE);
    FXint prependItem(FXListItem* item, FXbool notify = FALSE);
    FXint prependItem(const FXWString& text, FXIcon* icon = nullptr, void* ptr = nullptr,
                      FXbool notify = FALSE);
    // Notices: SEL_DELETED before, SEL_CHANGED (to the list) when the current item moved.
    void removeItem(FXint index, FXbool notify = FALSE);
    // SEL_DELETED for each index from 0 up; no SEL_CHANGED.
    void clearItems(FXbool notify = FALSE);

    FXint getItemWidth();
    FXint getItemHeight();
    // The row under window y (x is not used); -1 when none.
    FXint getItemAt(FXint x, FXint y);
    // 0 nothing (also for an index out of range), 1 icon, 2 text at window (x, y).
    FXint hitItem(FXint index, FXint x, FXint y);
    void makeItemVisible(FXint index);
    // The first label from start on that matches; -1 when none. Flags: SEARCH_*.
    FXint findItem(const FXWString& text, FXint start = -1,
                   FXuint flags = SEARCH_FORWARD | SEARCH_WRAP) const;

    void setItemText(FXint index, const FXWString& text);
    FXWString getItemText(FXint index) const;
    void setItemIcon(FXint index, FXIcon* icon, FXbool owned = FALSE);
    FXIcon* getItemIcon(FXint index) const;
    void setItemData(FXint index, void* ptr);
    void* getItemData(FXint index) const;
    FXbool isItemSelected(FXint index) const;
    FXbool isItemCurrent(FXint index) const;
    FXbool isItemVisible(FXint index) const;
    FXbool isItemEnabled(FXint index) const;
    // 1 when an item after index is selected, -1 when none.
    FXint isSelectedAfter(FXint index) const;
    // Repaints the item's row.
    void updateItem(FXint index) const;

    // ------------------------------------------------------------------ selection and current
    virtual FXbool enableItem(FXint index);
    virtual FXbool disableItem(FXint index);
    virtual FXbool selectItem(FXint index, FXbool notify = FALSE);
    virtual FXbool deselectItem(FXint index, FXbool notify = FALSE);
    virtual FXbool toggleItem(FXint index, FXbool notify = FALSE);
    // Selects anchor..index, deselects what the last range covered beyond it.
    virtual FXbool extendSelection(FXint index, FXbool notify = FALSE);
    virtual FXbool killSelection(FXbool notify = FALSE);
    // index -1..nitems-1.
    virtual void setCurrentItem(FXint index, FXbool notify = FALSE);
    FXint getCurrentItem() const { return current; }
    // index -1..nitems-1; the extent becomes the anchor too.
    void setAnchorItem(FXint index);
    FXint getAnchorItem() const { return anchor; }
    FXint getExtentItem() const { return extent; }
    FXint getCursorItem() const { return cursor; }

    // ------------------------------------------------------------------ sorting
    // With a sort function: reorders the items; the current item, anchor and extent follow
    // their items.
    void sortItems();
    void setSortFunc(FXListSortFunc func) { sortFunc = func; }
    FXListSortFunc getSortFunc() const { return sortFunc; }
    // Label order by UTF-16 units; descending with the operands swapped.
    static FXint ascending(const FXListItem* a, const FXListItem* b);
    static FXint descending(const FXListItem* a, const FXListItem* b);

    // ------------------------------------------------------------------ look
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textColor; }
    void setSelBackColor(FXColor clr);
    FXColor getSelBackColor() const { return selbackColor; }
    void setSelTextColor(FXColor clr);
    FXColor getSelTextColor() const { return seltextColor; }
    // Only the bits under LIST_STYLE_MASK; no layout or repaint.
    void setListStyle(FXuint style);
    FXuint getListStyle() const;
    void setHelpText(const FXWString& text) { help = text; }
    const FXWString& getHelpText() const { return help; }
    // Type-ahead text typed so far.
    const FXWString& getLookupText() const { return lookup; }

    // ------------------------------------------------------------------ message handlers
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onRightBtnPress(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onAutoScroll(FXObject*, FXSelector, void*);
    long onClicked(FXObject*, FXSelector, void*);
    long onDoubleClicked(FXObject*, FXSelector, void*);
    long onTripleClicked(FXObject*, FXSelector, void*);
    long onCommand(FXObject*, FXSelector, void*);
    long onChanged(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);
    long onTipTimer(FXObject*, FXSelector, void*);
    long onLookupTimer(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);

protected:
    // Class factory, before load.
    FXList();

    // The item sizes again when FLAG_RECALC is set.
    void recompute();
    // A notice to the target (list as sender, the index as data) when notify is set.
    void notifyItem(FXbool notify, FXuint type, FXint index);
    // The list sends itself a message of type with id 0 and the index as data.
    long sendSelf(FXuint type, FXint index);
    // The fatal diagnostic "CLASS::what: index out of range." unless lo <= index < hi.
    void checkIndex(FXint index, FXint lo, FXint hi, const char* what) const;
    // The input handlers' first step: the target gets the raw event; TRUE when it took it.
    FXbool offerToTarget(FXuint type, void* ptr);
    // The start both button presses share: the tip, the focus, the grab and the target's offer.
    // -1 when the list goes on to handle the press, else the handler's answer.
    long beginPress(FXuint type, void* ptr);
    // SEL_COMMAND (current) to itself when the current item exists and is enabled.
    void commandCurrent();
    // Shift / Control / plain selection after a keyboard move in extended mode.
    void extendedKeySelect(FXint index, FXuint state);
    // The current item follows the pointer at window (x, y) during a press or in browse mode.
    FXbool followPointer(FXint x, FXint y);
    // Type-ahead of a typed key: 0, so that the key goes on to the shell's accelerators.
    long typeAhead(const FXEvent* event);
    void stopTipTimer();
    void startTipTimer();
    // The list's own part of save and load, after the window's.
    void saveContents(FXStream& store) const;
    void loadContents(FXStream& store);
    // Ends a running drag without a drop and tells the list it ended.
    void callOffDrag(void* ptr);

    std::vector<FXListItem*> items; // exactly nitems entries
    FXint nitems = 0;
    FXint anchor = -1;
    FXint current = -1;
    FXint extent = -1;
    FXint cursor = -1;
    FXFont* font = nullptr;
    FXColor textColor = 0;
    FXColor selbackColor = 0;
    FXColor seltextColor = 0;
    FXint itemWidth = 1;
    FXint itemHeight = 1;
    FXint visible = 0;
    FXWString help;
    FXListSortFunc sortFunc = nullptr;
    FXint grabx = 0;
    FXint graby = 0;
    FXWString lookup;
    FXTimer tipTimer;
    FXTimer lookupTimer;
    FXbool wasSelected = FALSE;
};
