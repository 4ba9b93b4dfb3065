// FXTreeItem: one node of a tree list. It carries a label, an icon for its expanded and one for its
// collapsed look, user data and state bits, and the links of the tree (parent, siblings, first and
// last child). Items are linked, unlinked and deleted only by their FXTreeList; the item itself
// never unlinks or deletes its children.
//
// The virtual operations are the ones a subclass (the directory tree's items) overrides: drawing,
// the hit test, the setters of the state bits and canOpen.
#pragma once

#include "toolkit/FXObject.h"
#include "toolkit/FXWString.h"

class FXDC;
class FXIcon;
class FXTreeList;

// Item state bits.
enum : FXuint {
    TREEITEM_SELECTED = 0x1,
    TREEITEM_FOCUSED = 0x2,  // only the current item, and only while the list has the focus
    TREEITEM_DISABLED = 0x4,
    TREEITEM_OPENED = 0x8,
    TREEITEM_EXPANDED = 0x10,
    TREEITEM_HASITEMS = 0x20,  // set by the item's owner: show a box although no children are there yet
    TREEITEM_DRAGGABLE = 0x40,
    TREEITEM_OPENICON_OWNED = 0x80,
    TREEITEM_CLOSEDICON_OWNED = 0x100,
};

class FXTreeItem : public FXObject {
    FXDECLARE(FXTreeItem)
    friend class FXTreeList;

public:
    FXTreeItem(const FXWString& text, FXIcon* oi = nullptr, FXIcon* ci = nullptr, void* ptr = nullptr);
    // Deletes the icons the item owns; the list unlinks the item and removes its children first.
    ~FXTreeItem() override;

    // ---- virtual operations, in this order
    // The item's box of w x h; the DC's origin is at the box's top-left corner.
    virtual void draw(const FXTreeList* list, FXDC& dc, FXint w, FXint h) const;
    // 0 nothing, 1 icon, 2 text; coordinates relative to the box.
    virtual FXint hitItem(const FXTreeList* list, FXint x, FXint y) const;
    virtual void setText(const FXWString& txt);
    // The old icon is neither deleted nor detached, owned or not.
    virtual void setOpenIcon(FXIcon* icn);
    virtual void setClosedIcon(FXIcon* icn);
    virtual void setFocus(FXbool focus);
    virtual void setSelected(FXbool selected);
    virtual void setOpened(FXbool opened);
    // Whether the tree takes Return for this item while it is current and collapsed.
    virtual FXbool canOpen() const;
    virtual void setExpanded(FXbool expanded);
    virtual void setEnabled(FXbool enabled);
    virtual void setDraggable(FXbool draggable);
    // Copies the bits TREEITEM_OPENICON_OWNED | TREEITEM_CLOSEDICON_OWNED of the argument.
    virtual void setIconOwned(FXuint owned = TREEITEM_OPENICON_OWNED | TREEITEM_CLOSEDICON_OWNED);
    virtual FXint getWidth(const FXTreeList* list) const;
    virtual FXint getHeight(const FXTreeList* list) const;
    virtual void create();
    virtual void detach();
    virtual void destroy();

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // ---- queries
    const FXWString& getText() const { return label; }
    FXIcon* getOpenIcon() const { return openIcon; }
    FXIcon* getClosedIcon() const { return closedIcon; }
    void* getData() const { return data; }
    void setData(void* ptr) { data = ptr; }
    FXuint getState() const { return state; }
    FXbool isSelected() const { return (state & TREEITEM_SELECTED) != 0; }
    FXbool hasFocus() const { return (state & TREEITEM_FOCUSED) != 0; }
    FXbool isOpened() const { return (state & TREEITEM_OPENED) != 0; }
    FXbool isExpanded() const { return (state & TREEITEM_EXPANDED) != 0; }
    FXbool isEnabled() const { return (state & TREEITEM_DISABLED) == 0; }
    FXbool isDraggable() const { return (state & TREEITEM_DRAGGABLE) != 0; }
    // The owner (the directory tree) sets and clears this bit; the list only reads it.
    FXbool hasItems() const { return (state & TREEITEM_HASITEMS) != 0; }
    void setHasItems(FXbool flag) { setBit(TREEITEM_HASITEMS, flag); }
    FXTreeItem* getParent() const { return parent; }
    FXTreeItem* getNext() const { return next; }
    FXTreeItem* getPrev() const { return prev; }
    FXTreeItem* getFirst() const { return first; }
    FXTreeItem* getLast() const { return last; }
    // The box's position in content coordinates, from the list's placement pass.
    FXint getX() const { return x; }
    FXint getY() const { return y; }

    FXint getNumChildren() const;
    // Next item in pre-order over the whole tree, shown or not; null after the last.
    FXTreeItem* getBelow() const;
    // Previous item in pre-order; the parent when there is no previous sibling.
    FXTreeItem* getAbove() const;
    // The item is this one or lies in its subtree.
    FXbool isDescendantOf(const FXTreeItem* ancestor) const;

protected:
    FXTreeItem() = default;
    void setBit(FXuint bit, FXbool on) { state = on ? (state | bit) : (state & ~bit); }
    // The larger width and frame height of the two icons (0 without icons).
    void iconSize(FXint& iw, FXint& ih) const;

    FXTreeItem* prev = nullptr;
    FXTreeItem* next = nullptr;
    FXTreeItem* parent = nullptr;
    FXTreeItem* first = nullptr;
    FXTreeItem* last = nullptr;
    FXWString label;
    FXIcon* openIcon = nullptr;
    FXIcon* closedIcon = nullptr;
    void* data = nullptr;
    FXuint state = 0;
    FXint x = 0;
    FXint y = 0;

private:
    // The list the item is linked into, so that every member of a list can refuse an item of
    // another list (or a free one) before it follows the item's links. Not saved.
    const FXTreeList* owner = nullptr;
};
