/*
 * Keeps the state views share about a set of items: the root, the current item, and the selected,
 * disabled and checked lists. Items are held as private copies and compared by value, so callers
 * keep their own objects. A change goes into the state first and is then announced to the views
 * and, in many cases, the target. Any such notice may run code that changes the lists or deletes
 * the browser, so methods copy an item they own before using it and check a live reference before
 * touching members again.
 */
#include "widgets/FXQBrowser.h"

#include <vector>

namespace {

// The windows' command that sets the text they show (data: the FXWString).
constexpr FXuint ID_SETSTRINGVALUE = 20;

// Only a result of exactly 1 counts as equal; any other value means the items differ.
FXbool matches(const FXQBrowserItem& entry, const FXQBrowserItem* item) {
    return entry.equals(item) == 1;
}

} // namespace

// SEL_DESELECTED appears twice and is told apart by id: id 0 reaches onDeselected, which deals
// with the current item, while ID_DESELECT_ITEM reaches onDeselect, which edits the selection.
FXDEFMAP(FXQBrowser)
FXQBrowserMap[] = {
    FXMAPFUNC(SEL_SELECTED, 0, FXQBrowser::onSelected),
    FXMAPFUNC(SEL_DESELECTED, 0, FXQBrowser::onDeselected),
    FXMAPFUNC(SEL_COMMAND, FXQBrowser::ID_SELECT_ITEM, FXQBrowser::onCmdSelect),
    FXMAPFUNC(SEL_DESELECTED, FXQBrowser::ID_DESELECT_ITEM, FXQBrowser::onDeselect),
    FXMAPFUNC(SEL_UPDATE, FXQBrowser::ID_UPDATE_CURRENT_TEXT, FXQBrowser::onUpdCurrentText),
};

FXIMPLEMENT(FXQBrowser, FXQDocument, FXQBrowserMap, ARRAYNUMBER(FXQBrowserMap))

std::set<FXQBrowser*> FXQBrowser::browsers;

// ---- item lists ----

const FXQBrowserItem* FXQBrowser::ItemList::find(const FXQBrowserItem* item) const {
    if (!item) return nullptr;
    for (const auto& entry : entries_)
        if (matches(*entry, item)) return entry.get();
    return nullptr;
}

// Compares addresses, not values: it asks whether this very object belongs to the list and would
// die with its entry.
FXbool FXQBrowser::ItemList::owns(const FXQBrowserItem* item) const {
    if (!item) return FALSE;
    for (const auto& entry : entries_)
        if (entry.get() == item) return TRUE;
    return FALSE;
}

FXbool FXQBrowser::ItemList::append(const FXQBrowserItem* item, FXbool notify) {
    if (!item || contains(item)) return FALSE;
    // The copy is in the list before anyone is told, so a view that asks during the notice already
    // finds the item. The notices carry the caller's object, because a handler may remove the new
    // copy at once.
    entries_.emplace_back(item->copy());
    if (notify) {
        FXLiveRef<FXQBrowser> alive(browser_);
        browser_->notifyViews(SEL_SELECTED, const_cast<FXQBrowserItem*>(item));
        if (alive.get()) browser_->tellTarget(item);
    }
    return TRUE;
}

// The copy is already unlinked when the notices go out, so whatever a view or the target does
// to the list meanwhile cannot reach it; it is deleted only after the last notice.
void FXQBrowser::ItemList::tellRemoved(std::unique_ptr<FXQBrowserItem> copy, FXbool notify,
                                       FXbool null_to_target) {
    if (!notify) return;
    FXLiveRef<FXQBrowser> alive(browser_);
    browser_->notifyViews(SEL_DESELECTED, copy.get());
    if (alive.get()) browser_->tellTarget(null_to_target ? nullptr : copy.get());
}

// Stops at the first match, which is enough because append refuses duplicates. It returns straight
// after the notices, as a handler may have changed the list and made the iterator useless.
FXbool FXQBrowser::ItemList::remove(const FXQBrowserItem* item, FXbool notify) {
    if (!item) return FALSE;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!matches(**it, item)) continue;
        std::unique_ptr<FXQBrowserItem> copy = std::move(*it);
        entries_.erase(it);
        tellRemoved(std::move(copy), notify, FALSE);
        return TRUE;
    }
    return FALSE;
}

void FXQBrowser::ItemList::clear(FXbool notify) {
    std::list<std::unique_ptr<FXQBrowserItem>> gone;
    // Swapping empties the list before the first notice: handlers see it empty, and whatever they
    // add is kept. If the browser dies midway, the loop stops and the remaining copies are freed
    // with the local list.
    gone.swap(entries_);
    FXLiveRef<FXQBrowser> alive(browser_);
    for (auto& copy : gone) {
        if (!alive.get()) break;
        tellRemoved(std::move(copy), notify, TRUE);
    }
}

// Works in two passes, first unlinking every other entry and then announcing them, so no handler
// runs while the list is being walked. A null item keeps nothing.
void FXQBrowser::ItemList::retainOnly(const FXQBrowserItem* item, FXbool notify) {
    std::list<std::unique_ptr<FXQBrowserItem>> gone;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (item && matches(**it, item)) {
            ++it;
        } else {
            gone.push_back(std::move(*it));
            it = entries_.erase(it);
        }
    }
    FXLiveRef<FXQBrowser> alive(browser_);
    for (auto& copy : gone) {
        if (!alive.get()) break;
        tellRemoved(std::move(copy), notify, FALSE);
    }
}

// ---- the browser ----

FXQBrowser::FXQBrowser(FXApp* application) : app(application), selected(this), disabled(this), checked(this) {
    browsers.insert(this);
}

FXQBrowser::~FXQBrowser() {
    // Leaving the registry comes first, so a round of notifyAllBrowsers can no longer pick this
    // browser. The lists are then cleared silently, since nobody should be called about a browser
    // being destroyed.
    browsers.erase(this);
    selected.clear(FALSE);
    disabled.clear(FALSE);
    checked.clear(FALSE);
    delete rootItem;
    delete currentItem;
    delete ownedItem;
    rootItem = currentItem = ownedItem = nullptr;
}

FXQBrowser::iterator* FXQBrowser::createIterator(const FXQBrowserItem*) {
    return nullptr;
}

FXbool FXQBrowser::isSelected(const FXQBrowserItem* item) const {
    return selected.contains(item);
}

FXbool FXQBrowser::isEnabled(const FXQBrowserItem* item) const {
    // Only disabled items are recorded, so one the browser has never met counts as enabled.
    return !disabled.contains(item);
}

FXbool FXQBrowser::isChecked(const FXQBrowserItem* item) const {
    return checked.contains(item);
}

void FXQBrowser::changed(FXuint code) {
    // The code itself travels in the data pointer. A receiver must cast it back to a number and
    // never dereference it.
    notifyViews(SEL_CHANGED, reinterpret_cast<void*>(static_cast<std::uintptr_t>(code)));
}

FXWString FXQBrowser::itemText(const FXQBrowserItem*) const {
    return FXWString();
}

FXbool FXQBrowser::fillItemMenu(FXMenuPane*, const FXQBrowserItem*, FXbool) {
    return FALSE;
}

FXbool FXQBrowser::ownsCopy(const FXQBrowserItem* item) const {
    if (!item) return FALSE;
    return item == currentItem || item == rootItem || item == ownedItem || selected.owns(item) ||
           disabled.owns(item) || checked.owns(item);
}

// Guards against an argument that points into the browser's own state, which the coming change may
// delete. Such an item is copied into hold, and the returned pointer lives as long as hold does; a
// foreign item is passed through as it is.
const FXQBrowserItem* FXQBrowser::stable(const FXQBrowserItem* item, std::unique_ptr<FXQBrowserItem>& hold) const {
    if (!ownsCopy(item)) return item;
    hold.reset(item->copy());
    return hold.get();
}

void FXQBrowser::tellTarget(const void* data) {
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), const_cast<void*>(data));
}

void FXQBrowser::notifyCode(FXuint code) {
    // Only notifyAllBrowsers goes through the overridable changed().
    FXQBrowser::changed(code);
}

const FXQBrowserItem* FXQBrowser::setCurrentItem(const FXQBrowserItem* item, FXbool notify) {
    // Setting an equal item again is silent and keeps the old copy. This also lets selectItem be
    // called with the current item without a second change notice.
    if (currentItem && item && currentItem->equals(item) == 1) return currentItem;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    FXQBrowserItem* fresh = item ? item->copy() : nullptr;
    delete currentItem;
    currentItem = fresh;
    if (notify) {
        FXLiveRef<FXQBrowser> alive(this);
        notifyCode(CHANGED_CURRENT);
        // Null here means that a handler deleted the browser. Callers passing a real item take a
        // null result as the sign to stop without touching any member.
        if (!alive.get()) return nullptr;
        tellTarget(currentItem);
        if (!alive.get()) return nullptr;
    }
    return currentItem;
}

int FXQBrowser::setRoot(const FXQBrowserItem* item, FXbool notify) {
    if (!item) return 0;
    if (rootItem && rootItem->equals(item) == 1) return 0;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    FXQBrowserItem* fresh = item->copy();
    delete rootItem;
    rootItem = fresh;
    // Current item and selection belonged to the old root, so both are dropped. The selection is
    // cleared with notices whatever notify says; notify only governs the final code.
    setCurrentItem(nullptr, FALSE);
    FXLiveRef<FXQBrowser> alive(this);
    selected.clear(TRUE);
    if (notify && alive.get()) notifyCode(CHANGED_CURRENT);
    return 1;
}

void FXQBrowser::setItemChecked(const FXQBrowserItem* item, FXbool check, FXbool notify) {
    if (!item) return;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    if (check)
        checked.append(item, notify);
    else
        checked.remove(item, notify);
}

void FXQBrowser::setItemEnabled(const FXQBrowserItem* item, FXbool enabled, FXbool notify) {
    if (!item) return;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    FXLiveRef<FXQBrowser> alive(this);
    FXbool changed_state = FALSE;
    if (enabled) {
        changed_state = disabled.remove(item, FALSE);
    } else if (!disabled.contains(item)) {
        // A disabled item must not stay selected, so it is deselected first, always with notices.
        // Those may delete the browser, hence the check before the disabled list is touched.
        selected.remove(item, TRUE);
        if (!alive.get()) return;
        changed_state = disabled.append(item, FALSE);
    }
    if (changed_state && notify) notifyCode(CHANGED_ENABLED);
}

int FXQBrowser::selectItem(const FXQBrowserItem* item, FXuint state, FXbool notify) {
    if (!item) return 0;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    if (!isEnabled(item)) return 0;
    FXLiveRef<FXQBrowser> alive(this);
    if (!setCurrentItem(item, notify)) return 0;
    // Read once, so that both tests below see the same mode even if a notice in between changes
    // selectMode.
    const FXuint mode = selectMode;
    if (mode & (SELECT_SINGLE | SELECT_MODIFIERS)) {
        const FXbool modifier_held = (state & (0x1 | 0x4)) != 0;
        // The rest of the selection survives only with SELECT_KEEP and, in modifier mode, with bit
        // 0x1 or 0x4 set in state. With both flags, state 0x4 adds the item to the selection,
        // while state 0 leaves it selected alone.
        if (!(mode & SELECT_KEEP) || ((mode & SELECT_MODIFIERS) && !modifier_held))
            selected.retainOnly(item, notify);
    } else {
        // The other modes start from an empty selection. With SELECT_ADD the item is then added
        // back; without it nothing ends up selected and only the current item moves.
        selected.clear(notify);
    }
    if (!alive.get()) return 1;
    if (mode & (SELECT_ADD | SELECT_SINGLE | SELECT_MODIFIERS)) selected.append(item, notify);
    return 1;
}

int FXQBrowser::toggleCheck(const FXQBrowserItem* item, FXuint, FXbool notify) {
    if (!item) return 0;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    if (!isEnabled(item)) return 0;
    FXLiveRef<FXQBrowser> alive(this);
    if (!setCurrentItem(item, notify)) return 0;
    // Tested after setCurrentItem, so without SELECT_CHECKS the item still becomes current
    // although 0 is returned.
    if (!(selectMode & SELECT_CHECKS)) return 0;
    setItemChecked(item, !isChecked(item), notify);
    if (notify && alive.get()) notifyCode(CHANGED_CHECKED);
    return 1;
}

void FXQBrowser::setSelectMode(FXuint mode) {
    if (mode == selectMode) return;
    selectMode = mode;
    // Cleared silently, then the current item is selected again with notices under the new rules.
    // If that item is disabled, selectItem refuses and the selection stays empty.
    selected.clear(FALSE);
    if (currentItem) selectItem(currentItem, 0, TRUE);
}

void FXQBrowser::notifyAllBrowsers(FXuint code) {
    // Walks a snapshot, because changed() may create or destroy browsers and alter the set. The
    // lookup skips those destroyed meanwhile, and ones created during the round are not told.
    const std::vector<FXQBrowser*> round(browsers.begin(), browsers.end());
    for (FXQBrowser* browser : round)
        if (browsers.count(browser)) browser->changed(code);
}

long FXQBrowser::onSelected(FXObject*, FXSelector, void* data) {
    const auto* item = static_cast<const FXQBrowserItem*>(data);
    if (!item) return 0;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    FXLiveRef<FXQBrowser> alive(this);
    // Set silently because the code is sent once at the end, after the selection is updated too.
    // Other selected items are not dropped here.
    if (!setCurrentItem(item, FALSE)) return 0;
    if (selectMode & (SELECT_SINGLE | SELECT_MODIFIERS)) selected.append(item, TRUE);
    if (alive.get()) notifyCode(CHANGED_CURRENT);
    return 0;
}

// A view deselecting the current item leaves the browser without a current item; deselecting any
// other item keeps it.
long FXQBrowser::onDeselected(FXObject*, FXSelector, void* data) {
    const auto* item = static_cast<const FXQBrowserItem*>(data);
    if (!item || !currentItem || currentItem->equals(item) != 1) return 0;
    setCurrentItem(nullptr, FALSE);
    notifyCode(CHANGED_CURRENT);
    return 0;
}

// The select and deselect commands change the selection silently and tell only the views.
long FXQBrowser::selectionCommand(void* data, FXbool select) {
    const auto* item = static_cast<const FXQBrowserItem*>(data);
    if (!item) return 1;
    std::unique_ptr<FXQBrowserItem> hold;
    item = stable(item, hold);
    // Only selecting is refused for a disabled item; deselecting one is allowed.
    if (select && !isEnabled(item)) return 1;
    if (select)
        selected.append(item, FALSE);
    else
        selected.remove(item, FALSE);
    notifyViews(select ? SEL_SELECTED : SEL_DESELECTED, const_cast<FXQBrowserItem*>(item));
    return 1;
}

long FXQBrowser::onCmdSelect(FXObject*, FXSelector, void* data) {
    return selectionCommand(data, TRUE);
}

long FXQBrowser::onDeselect(FXObject*, FXSelector, void* data) {
    return selectionCommand(data, FALSE);
}

long FXQBrowser::onUpdCurrentText(FXObject* sender, FXSelector, void*) {
    if (!currentItem) return 0;
    FXWString text = itemText(currentItem);
    // The sender receives the address of a local string, valid only during this call. Without a
    // current item the method returned 0 earlier and the sender keeps its text.
    if (sender) sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &text);
    return 1;
}
