// The browser document: a document over a tree of items it does not own. It keeps its own copies
// of what the user interface needs (the current item, the root being shown, and the selected,
// disabled and checked items) and tells its views and its target about every change.
//
// Notices to the views (FXQDocument::notifyViews, id ID_CHANGES): SEL_CHANGED with a change code
// (CHANGED_ENABLED 16, CHANGED_CURRENT 32 for the current item or the root, CHANGED_CHECKED 128),
// and SEL_SELECTED / SEL_DESELECTED with the item concerned. The target gets SEL_CHANGED with the
// browser's message id and the item for every list change and every notified current-item change.
//
// Every item a notice carries is valid while the notice is delivered. An operation may be passed
// one of the browser's own copies (the current item, the root, an entry of a list, as the notices
// hand them out): it then works on a private copy, so that dropping the browser's copy on the way
// never leaves the operation holding a deleted item.
#pragma once

#include "widgets/FXQBrowserItem.h"
#include "widgets/FXQDocument.h"

#include <list>
#include <memory>
#include <set>

class FXApp;
class FXMenuPane;
class FXQBrowser;

class FXQBrowser : public FXQDocument, public FXQIterator {
    FXDECLARE(FXQBrowser)
public:
    // An iterator over an item's children, made by createIterator.
    class iterator : public FXQIterator::iterator {
    public:
        // The item the iterator stands on (owned by the iterator); null when not valid.
        virtual const FXQBrowserItem* getItem() const = 0;
    };

    // A list of owned item copies in insertion order, sending its notices through its browser.
    class ItemList {
    public:
        explicit ItemList(FXQBrowser* browser) : browser_(browser) {}
        ItemList(const ItemList&) = delete;
        ItemList& operator=(const ItemList&) = delete;

        // Adds a copy unless an entry already matches; views get SEL_SELECTED with the item
        // passed in, the target the same item. Answers whether a copy was added.
        FXbool append(const FXQBrowserItem* item, FXbool notify);
        // Unlinks the first matching entry; views get SEL_DESELECTED with the entry's copy, the
        // target the copy, which is deleted afterwards. Answers whether an entry was removed.
        FXbool remove(const FXQBrowserItem* item, FXbool notify);
        // Removes every entry in order; views get SEL_DESELECTED with each copy, the target null
        // once per entry.
        void clear(FXbool notify);
        // Removes every entry that does not match the item, with remove's notices for each.
        void retainOnly(const FXQBrowserItem* item, FXbool notify);
        FXbool contains(const FXQBrowserItem* item) const { return find(item) != nullptr; }
        // The first entry matching the item (the browser's copy), or null.
        const FXQBrowserItem* find(const FXQBrowserItem* item) const;
        // Whether the pointer is one of this list's own copies.
        FXbool owns(const FXQBrowserItem* item) const;
        FXint count() const { return FXint(entries_.size()); }
        // The copies in insertion order (valid until the list changes).
        std::list<std::unique_ptr<FXQBrowserItem>>& entries() { return entries_; }

    private:
        void tellRemoved(std::unique_ptr<FXQBrowserItem> copy, FXbool notify, FXbool null_to_target);

        FXQBrowser* browser_;
        std::list<std::unique_ptr<FXQBrowserItem>> entries_;
    };

    enum {
        ID_SELECT_ITEM = 10002,
        ID_DESELECT_ITEM = 10003,
        ID_UPDATE_CURRENT_TEXT = 10004,
    };

    // Change codes of the notices to the views.
    enum : FXuint {
        CHANGED_ENABLED = 16,
        CHANGED_CURRENT = 32,
        CHANGED_CHECKED = 128,
    };

    // Selection-mode bits.
    enum : FXuint {
        SELECT_ADD = 0x1,
        SELECT_SINGLE = 0x2,
        SELECT_KEEP = 0x4,
        SELECT_MODIFIERS = 0x8,
        SELECT_CHECKS = 0x10,
    };

    explicit FXQBrowser(FXApp* application = nullptr);
    // Leaves the set of live browsers; drops the lists without notices and deletes its copies.
    ~FXQBrowser() override;

    virtual FXQBrowser::iterator* createIterator(const FXQBrowserItem* parent);
    virtual FXbool isSelected(const FXQBrowserItem* item) const;
    virtual FXbool isEnabled(const FXQBrowserItem* item) const;
    virtual FXbool isChecked(const FXQBrowserItem* item) const;
    // The change notice to the views: SEL_CHANGED with the code.
    virtual void changed(FXuint code);
    virtual int selectItem(const FXQBrowserItem* item, FXuint state, FXbool notify);
    virtual int toggleCheck(const FXQBrowserItem* item, FXuint state, FXbool notify);
    virtual FXWString itemText(const FXQBrowserItem* item) const;
    // Fills a context menu for the item; the plain browser offers none (FALSE).
    virtual FXbool fillItemMenu(FXMenuPane* menu, const FXQBrowserItem* item, FXbool flag);
    virtual int defaultFlag() const { return 0; }

    void setTarget(FXObject* object, FXSelector id) {
        target = object;
        message = id;
    }
    FXObject* getTarget() const { return target; }
    FXSelector getSelector() const { return message; }
    FXApp* getApp() const { return app; }

    // Makes a copy of the item (or nothing, for null) the current item; answers the current copy.
    const FXQBrowserItem* setCurrentItem(const FXQBrowserItem* item, FXbool notify);
    const FXQBrowserItem* getCurrentItem() const { return currentItem; }
    // Makes a copy of the item the root; answers 0 when it already was the root, else 1.
    int setRoot(const FXQBrowserItem* item, FXbool notify);
    const FXQBrowserItem* getRoot() const { return rootItem; }
    void setItemEnabled(const FXQBrowserItem* item, FXbool enabled, FXbool notify);
    void setItemChecked(const FXQBrowserItem* item, FXbool check, FXbool notify);
    void setSelectMode(FXuint mode);
    FXuint getSelectMode() const { return selectMode; }

    ItemList& getSelected() { return selected; }
    ItemList& getDisabled() { return disabled; }
    ItemList& getChecked() { return checked; }

    // changed(code) on every browser alive at that moment (also when one of them deletes another).
    static void notifyAllBrowsers(FXuint code);
    static FXint countBrowsers() { return FXint(browsers.size()); }

    long onSelected(FXObject* sender, FXSelector sel, void* data);
    long onDeselected(FXObject* sender, FXSelector sel, void* data);
    long onCmdSelect(FXObject* sender, FXSelector sel, void* data);
    long onDeselect(FXObject* sender, FXSelector sel, void* data);
    long onUpdCurrentText(FXObject* sender, FXSelector sel, void* data);

protected:
    // Whether the pointer is one of this browser's own copies (which an operation may delete).
    FXbool ownsCopy(const FXQBrowserItem* item) const;
    // The item to work on: the item itself, or a private copy kept in hold when it is the
    // browser's own.
    const FXQBrowserItem* stable(const FXQBrowserItem* item, std::unique_ptr<FXQBrowserItem>& hold) const;
    // SEL_CHANGED with the browser's message id to the target, when there is one.
    void tellTarget(const void* data);
    void notifyCode(FXuint code);
    long selectionCommand(void* data, FXbool select);

    FXApp* app;
    FXQBrowserItem* ownedItem = nullptr;
    FXQBrowserItem* currentItem = nullptr;
    FXQBrowserItem* rootItem = nullptr;
    FXObject* target = nullptr;
    FXuint message = 0;
    FXuint selectMode = SELECT_SINGLE;
    ItemList selected;
    ItemList disabled;
    ItemList checked;

    static std::set<FXQBrowser*> browsers;

    friend class ItemList;
};
