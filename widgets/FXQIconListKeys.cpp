// The icon list's keyboard: Space toggles the current item's check (details mode), Home and End
// go to the first and last enabled item, the arrows move in the mode's sense (details: the row
// before or after; other modes: the nearest item in the direction), Page Up and Page Down move by
// a page. With BROWSERVIEW_BROWSEONLY the keys scroll instead. Keys act in main and keypad forms.
#include "widgets/FXQIconList.h"

#include "toolkit/FXComposite.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXScrollbar.h"

#include <memory>

namespace {

constexpr FXuint KEY_SPACE = 0x20;
constexpr FXuint KEY_KP_SPACE = 0xFF80;
constexpr FXuint KEY_KP_PAGE_UP = 0xFF9A;
constexpr FXuint KEY_KP_PAGE_DOWN = 0xFF9B;

enum class Key { None, Space, Home, End, Left, Right, Up, Down, PageUp, PageDown };

// Folds the main and keypad codes of a key into one value, so that press and release share one
// table. Codes not listed become None, which both handlers answer with 0.
Key key_of(FXuint code) {
    switch (code) {
    case KEY_SPACE:
    case KEY_KP_SPACE:
        return Key::Space;
    case KEY_Home:
    case KEY_KP_Home:
        return Key::Home;
    case KEY_End:
    case KEY_KP_End:
        return Key::End;
    case KEY_Left:
    case KEY_KP_Left:
        return Key::Left;
    case KEY_Right:
    case KEY_KP_Right:
        return Key::Right;
    case KEY_Up:
    case KEY_KP_Up:
        return Key::Up;
    case KEY_Down:
    case KEY_KP_Down:
        return Key::Down;
    case KEY_Page_Up:
    case KEY_KP_PAGE_UP:
        return Key::PageUp;
    case KEY_Page_Down:
    case KEY_KP_PAGE_DOWN:
        return Key::PageDown;
    default:
        return Key::None;
    }
}

} // namespace

void FXQIconList::activate(FXQBrowserViewItem* item, FXuint state) {
    // Also lets callers pass an item that has no document entry; nothing happens then.
    if (!item || !item->getBrowserItem()) return;
    // The view item may go with a rebuild that the document's notices cause: work on a copy.
    std::unique_ptr<FXQBrowserItem> hold(item->getBrowserItem()->copy());
    // The copy is deleted when this method returns, so it is valid only during the call.
    activateItem(hold.get(), state);
}

FXint FXQIconList::itemTop(const FXQTerminal* item) const {
    // The offsets start at 0, so what comes back is the item's own position in the view; only the
    // vertical part is used.
    FXlong dx = 0, dy = 0;
    item->offsetToView(dx, dy);
    return FXint(dy);
}

void FXQIconList::scrollToTop() {
    // Positions are 0 at the top and grow negative downwards, which is why scrollToBottom passes a
    // negative height.
    if (vertical && vertical->shown()) setPosition(posX, 0);
}

void FXQIconList::scrollToBottom() {
    if (vertical && vertical->shown()) setPosition(posX, -getContentHeight());
}

long FXQIconList::keyHome(FXuint state) {
    FXQBrowser* doc = getDocument();
    // Takes the first enabled item; with BROWSERVIEW_BROWSEONLY the very first one, enabled or
    // not. If none qualifies, nothing changes.
    for (Iterator it = begin(); !it.end; ++it)
        if ((options & BROWSERVIEW_BROWSEONLY) || (doc && doc->isEnabled((*it)->getBrowserItem()))) {
            activate(*it, state);
            break;
        }
    return 1;
}

long FXQIconList::keyEnd(FXuint state) {
    // An empty list has no last item for the step back from end() below.
    if (begin().end) return 1;
    FXQBrowser* doc = getDocument();
    const Iterator first = begin();
    Iterator it = end();
    --it;
    // Walks back over disabled items. The comparison with first comes before the others so that
    // the iterator never steps in front of the list.
    while (!(it == first) && !(options & BROWSERVIEW_BROWSEONLY) && !(doc && doc->isEnabled((*it)->getBrowserItem())))
        --it;
    activate(*it, state);
    return 1;
}

long FXQIconList::keyPageUp(FXuint state) {
    if (options & BROWSERVIEW_BROWSEONLY) {
        // Adding a page moves up: with posY -300 and a page of 100 the new position is -200.
        if (vertical && vertical->shown()) setPosition(posX, posY + vertical->getPage());
        return 1;
    }
    if (!currentItem) return 1;
    const Iterator first = begin();
    Iterator it = iteratorAt(currentItem);
    if (it.end) return 1;
    // The step back below needs a predecessor, so the first item is handled here by scrolling
    // only.
    if (it == first) {
        scrollToTop();
        return 1;
    }
    FXQBrowser* doc = getDocument();
    auto enabled = [&](const Iterator& i) { return doc && doc->isEnabled((*i)->getBrowserItem()); };
    // One page above the current item's top, or one visible height without a scroll bar. With the
    // current top at 250, a page of 200 and rows 20 high, the target is 50: the row at 90 gives 70
    // and the walk goes on, the row at 70 gives 50 and ends it.
    const FXint target = itemTop(currentItem) - (vertical ? vertical->getPage() : getVisibleHeight());
    --it;
    Iterator lastEnabled = it;
    for (;;) {
        if (enabled(it)) {
            lastEnabled = it;
            if (itemTop(*it) - (*it)->getHeight() <= target) break;
        }
        if (it == first) break;
        --it;
    }
    // The walk can reach the first item and find it disabled; the farthest enabled item passed on
    // the way is used then.
    activate(enabled(it) ? *it : *lastEnabled, state);
    return 1;
}

long FXQIconList::keyPageDown(FXuint state) {
    if (options & BROWSERVIEW_BROWSEONLY) {
        if (vertical && vertical->shown()) setPosition(posX, posY - vertical->getPage());
        return 1;
    }
    if (!currentItem) return 1;
    Iterator it = iteratorAt(currentItem);
    if (it.end) return 1;
    // Looks ahead on a copy: if nothing follows the current item, only the scroll position
    // changes.
    Iterator next = it;
    ++next;
    if (next.end) {
        scrollToBottom();
        return 1;
    }
    FXQBrowser* doc = getDocument();
    auto enabled = [&](const Iterator& i) { return doc && doc->isEnabled((*i)->getBrowserItem()); };
    // The mirror of keyPageUp, measured at the row's lower edge: from top 50 with a page of 200
    // the target is 250, and a row at 230 that is 20 high reaches it.
    const FXint target = itemTop(currentItem) + (vertical ? vertical->getPage() : getVisibleHeight());
    Iterator lastEnabled = next;
    for (it = next; !it.end; ++it) {
        // Disabled rows are skipped before the distance test, so the walk can run past the target
        // to the next enabled row. If the list ends first, lastEnabled holds the farthest enabled
        // one.
        if (!enabled(it)) continue;
        lastEnabled = it;
        if (itemTop(*it) + (*it)->getHeight() >= target) break;
    }
    activate(*lastEnabled, state);
    return 1;
}

long FXQIconList::keyUp(FXuint state) {
    if (options & BROWSERVIEW_BROWSEONLY) return keyPageUp(state);
    if (currentItem && iteratorAt(currentItem) == begin()) {
        scrollToTop();
        return 1;
    }
    // In details mode the order of the rows decides; in the other modes the position on screen
    // does.
    const Iterator to = mode == ICONLIST_MODE_DETAILS ? previousEnabledItem() : findItemInDirection(FXQTerminal::DIRECTION_UP);
    if (!to.end) activate(*to, state);
    return 1;
}

long FXQIconList::keyDown(FXuint state) {
    if (options & BROWSERVIEW_BROWSEONLY) return keyPageDown(state);
    Iterator last = end();
    --last;
    // Without a current item, or on the last one, the key only scrolls. last.end is tested first
    // so that an iterator without an item is not compared.
    if (!currentItem || (!last.end && iteratorAt(currentItem) == last)) {
        scrollToBottom();
        return 1;
    }
    const Iterator to = mode == ICONLIST_MODE_DETAILS ? nextEnabledItem() : findItemInDirection(FXQTerminal::DIRECTION_DOWN);
    if (!to.end) activate(*to, state);
    return 1;
}

long FXQIconList::keyLeftRight(FXint direction, FXuint state) {
    const bool left = direction == FXQTerminal::DIRECTION_LEFT;
    if (options & BROWSERVIEW_BROWSEONLY) {
        // A page towards the side the key names.
        if (horizontal && horizontal->shown())
            setPosition(posX + (left ? 1 : -1) * horizontal->getPage(), posY);
        return 1;
    }
    if (mode == ICONLIST_MODE_DETAILS) {
        // In details mode the side keys scroll by one line instead of changing the item. Left adds
        // because positions grow negative to the right: posX -50 with a line of 10 becomes -40.
        if (horizontal && horizontal->shown())
            setPosition(posX + (left ? 1 : -1) * horizontal->getLine(), posY);
        return 1;
    }
    const Iterator to = findItemInDirection(direction);
    if (!to.end) activate(*to, state);
    return 1;
}

long FXQIconList::onKeyPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    // Cleared before the tests below, so a key press resets it even when the list is disabled.
    flags &= ~FLAG_TIP;
    if (!isEnabled() || !event) return 0;
    const FXuint state = event->state;
    switch (key_of(FXuint(event->code))) {
    case Key::Space: {
        FXQBrowser* doc = getDocument();
        // Answers 0 in these cases, so the key counts as not handled.
        if ((options & BROWSERVIEW_BROWSEONLY) || mode != ICONLIST_MODE_DETAILS || !currentItem || !doc ||
            !currentItem->getBrowserItem())
            return 0;
        // Copied for the same reason as in activate: a rebuild during the toggle may delete the
        // view item and its entry.
        std::unique_ptr<FXQBrowserItem> hold(currentItem->getBrowserItem()->copy());
        return doc->toggleCheck(hold.get(), state, TRUE) ? 1 : 0;
    }
    case Key::Home:
        return keyHome(state);
    case Key::End:
        return keyEnd(state);
    case Key::Left:
        return keyLeftRight(FXQTerminal::DIRECTION_LEFT, state);
    case Key::Right:
        return keyLeftRight(FXQTerminal::DIRECTION_RIGHT, state);
    case Key::Up:
        return keyUp(state);
    case Key::Down:
        return keyDown(state);
    case Key::PageUp:
        return keyPageUp(state);
    case Key::PageDown:
        return keyPageDown(state);
    default:
        return 0;
    }
}

long FXQIconList::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (!isEnabled() || !event) return 0;
    // The action already ran in onKeyPress; here 1 only reports the release as handled.
    switch (key_of(FXuint(event->code))) {
    case Key::Space:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown:
        return 1;
    default:
        return 0;
    }
}
