// The item interface of the browser documents and the iterator interface over an item's
// children. A browser never keeps the caller's items: it keeps copies made with copy(), matches
// them with equals() and deletes them through the virtual destructor.
#pragma once

#include "toolkit/fxdefs.h"

#include <cstdint>

class FXQBrowserItem {
public:
    FXQBrowserItem() = default;
    explicit FXQBrowserItem(std::intptr_t word) : data(word) {}
    virtual ~FXQBrowserItem() = default;

    // The item's kind code; 0 for a plain item (derived browsers answer their own kinds).
    virtual int kind() const { return 0; }
    // 1 when the other item names the same thing; a plain item equals only itself.
    virtual int equals(const FXQBrowserItem* other) const { return other == this ? 1 : 0; }
    // A new copy owned by the caller.
    virtual FXQBrowserItem* copy() const { return new FXQBrowserItem(data); }
    // Whether the item holds children, and so can be shown as a browser's root.
    virtual bool isContainer() const { return false; }

    std::intptr_t data = 0;

protected:
    FXQBrowserItem(const FXQBrowserItem&) = default;
    FXQBrowserItem& operator=(const FXQBrowserItem&) = default;
};

// The second base of the browser: it only carries the abstract iterator.
class FXQIterator {
public:
    class iterator {
    public:
        virtual ~iterator() = default;
        // Goes back to the first element.
        virtual void reset() = 0;
        // Moves to the next element.
        virtual void next() = 0;
        // Whether the iterator still stands on an element.
        virtual FXbool isValid() const = 0;
    };
};
