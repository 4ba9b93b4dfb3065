/*
 * Turns typed text into the browser's current item, and shows that item and the browser's file
 * types in two combo boxes. Each edit reaches onChanged, which cancels both timers and starts
 * completion or a delayed resolution; Enter and list choices arrive there from onCommand with the
 * CONFIRMED mark and resolve through a chore. Completion runs from startCompletion through one
 * onCompleteStep per directory entry to stopCompletion, filling the list with candidates and then
 * matching history. resolve looks the name up and hands the browser an item through select.
 * noCompletion, once set, blocks completion and resolving until the next edit.
 */
#include "widgets/FXQFileNameField.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXList.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXTextField.h"

#include <algorithm>
#include <cstdint>
#include <memory>

FXDEFMAP(FXQFileNameField) FXQFileNameFieldMap[] = {
    FXMAPFUNC(SEL_CHANGED, 0, FXQFileNameField::onChanged),
    FXMAPFUNC(SEL_COMMAND, 0, FXQFileNameField::onCommand),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXQFileNameField::onFocusOut),
    FXMAPFUNC(SEL_TIMEOUT, FXQFileNameField::ID_COMPLETE, FXQFileNameField::onCompleteTimer),
    FXMAPFUNC(SEL_CHORE, FXQFileNameField::ID_COMPLETE_STEP, FXQFileNameField::onCompleteStep),
    FXMAPFUNC(SEL_TIMEOUT, FXQFileNameField::ID_RESOLVE, FXQFileNameField::onResolveTimer),
    FXMAPFUNC(SEL_CHORE, FXQFileNameField::ID_RESOLVE, FXQFileNameField::onResolveChore),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNPOST, FXQFileNameField::onUnpost),
};
FXIMPLEMENT(FXQFileNameField, FXComboBox, FXQFileNameFieldMap, ARRAYNUMBER(FXQFileNameFieldMap))

FXDEFMAP(FXQFileNameFilter) FXQFileNameFilterMap[] = {
    FXMAPFUNC(SEL_COMMAND, 0, FXQFileNameFilter::onCommand),
};
FXIMPLEMENT(FXQFileNameFilter, FXComboBox, FXQFileNameFilterMap, ARRAYNUMBER(FXQFileNameFilterMap))

namespace {

// The data of a change that came from a confirmation (Enter or a choice from the list).
void* const CONFIRMED = reinterpret_cast<void*>(uintptr_t(1));

FXWString lowered(const FXWString& text) {
    FXWString copy(text);
    copy.toLower();
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The name field

FXQFileNameField::FXQFileNameField(FXComposite* p, FXQFileBrowser* b, FXuint opts, FXint x, FXint y, FXint w,
                                   FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXComboBox(p, 0, 6, nullptr, 0, opts, x, y, w, h, pl, pr, pt, pb), browser(b) {
    flags |= FLAG_DEFERCHANGES;
}

FXQFileNameField::~FXQFileNameField() {
    if (FXApp* a = getApp()) {
        a->removeTimeout(resolveTimer);
        a->removeTimeout(completeTimer);
        a->removeChore(resolveChore);
        a->removeChore(completeChore);
    }
    delete completionIter;
    delete completionDir;
}

void FXQFileNameField::create() {
    FXComboBox::create();
    if (browser) browser->handle(this, FXSEL(SEL_PAINT, 0), nullptr);
    fillHistory(FXWString());
}

void FXQFileNameField::destroy() {
    FXApp* a = getApp();
    // A name typed a moment ago is not lost with the field: it is resolved now.
    if (a && a->hasTimeout(resolveTimer)) {
        // This has to come before the field leaves the browser below, as resolve needs the
        // browser's directory and sends it the item.
        resolveTimer = a->removeTimeout(resolveTimer);
        handle(this, FXSEL(SEL_TIMEOUT, ID_RESOLVE), nullptr);
    }
    if (a) {
        resolveTimer = a->removeTimeout(resolveTimer);
        completeTimer = a->removeTimeout(completeTimer);
        completeChore = a->removeChore(completeChore);
        resolveChore = a->removeChore(resolveChore);
    }
    stopCompletion();
    FXComboBox::destroy();
    if (browser) browser->handle(this, FXSEL(SEL_DESTROY, 0), nullptr);
}

FXbool FXQFileNameField::isResolvePending() const {
    FXApp* a = getApp();
    // A resolution still waiting for completion to start is not counted; resolveAfterCompletion
    // holds that one.
    return a && (a->hasTimeout(resolveTimer) || a->hasChore(resolveChore));
}

void FXQFileNameField::applyPendingChanges(FXuint) {
    FXQFileBrowserItem* current = browser ? browser->getCurrentItem() : nullptr;
    if (!current) {
        if (!getText().isEmpty()) setText(FXWString());
        return;
    }
    const FXWString path = current->getPath();
    if (getText() != path) setText(path);
    field->setCursorPos(field->getLength());
}

void FXQFileNameField::select(FXQFileBrowserItem* item) {
    if (browser && item) browser->handle(this, FXSEL(SEL_SELECTED, 0), item);
}

void FXQFileNameField::closeList() {
    // The mark tells onUnpost to leave the cursor where the user is typing.
    if (button && pane && pane->shown()) button->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), CONFIRMED);
}

void FXQFileNameField::showRows() {
    // Keeps the height between 1 and MAX_ROWS: 0 items give 1 row, 7 give 7 and 21 give 10.
    setNumVisible(std::max(1, std::min(getNumItems(), FXint(MAX_ROWS))));
}

// Ends a running completion and may be called when none runs. The chore goes first because its
// handler uses the iterator, and the iterator is deleted before the directory it walks.
void FXQFileNameField::stopCompletion() {
    if (FXApp* a = getApp()) completeChore = a->removeChore(completeChore);
    delete completionIter;
    completionIter = nullptr;
    delete completionDir;
    completionDir = nullptr;
}

// With an empty prefix this replaces the list by the history, unless it holds the history already.
// With a prefix it adds matching names to the rows there. The prefix must be in lower case, as
// names are lowered before the test: "re" takes "Report.txt" and leaves "draft.txt".
void FXQFileNameField::fillHistory(const FXWString& prefix) {
    if (prefix.isEmpty()) {
        if (listMode == LIST_HISTORY) return;
        listMode = LIST_HISTORY;
        clearItems();
    }
    if (browser) {
        for (const FXWString& name : browser->getHistory()) {
            if (getNumItems() > MAX_CANDIDATES) break;
            if (!prefix.isEmpty() && !lowered(name).startsWith(prefix)) continue;
            bool known = false;
            for (FXint i = 0; i < getNumItems() && !known; i++) known = retrieveItem(i).caseCompare(name, 0) == 0;
            if (!known) appendItem(name);
        }
    }
    showRows();
}

// ---- typing ----

long FXQFileNameField::onChanged(FXObject* sender, FXSelector sel, void* ptr) {
    const bool confirmed = ptr == CONFIRMED;
    FXApp* a = getApp();
    if (a) {
        // Every edit cancels both timers, so the delays run from the last one.
        resolveTimer = a->removeTimeout(resolveTimer);
        completeTimer = a->removeTimeout(completeTimer);
    }
    noCompletion = FALSE;
    resolveAfterCompletion = FALSE;
    const bool completes = (options & FILENAMEFIELD_COMPLETE) != 0;
    if (!confirmed && completes && a) completeTimer = a->addTimeout(COMPLETE_DELAY, this, ID_COMPLETE);
    const FXWString text = getText();
    i_dir* here = browser ? browser->getDirectory(FALSE) : nullptr;
    if (!text.isEmpty()) {
        bool entered = false;
        if (text.length() > 1 && here && here->is_separator(text.charAt(text.length() - 1))) {
            // "name/" of an existing directory moves the browser into it at once.
            std::unique_ptr<i_dir> sub(here->open_dir(text.text()));
            std::unique_ptr<i_dir::iterator> self(sub ? sub->self() : nullptr);
            if (self && self->error == FO_OK) {
                FXQFileBrowserItem item(sub.get());
                item.setFlags(item.getFlags() | ITEM_TYPED);
                select(&item);
                entered = true;
            }
        }
        if (!entered && a) {
            // Typed text with completion on waits for the completion timer, so that the directory
            // is opened for candidates first. Typed text without it waits RESOLVE_DELAY. Confirmed
            // text needs no wait and goes to a chore, of which one is enough.
            if (completes && !confirmed)
                resolveAfterCompletion = TRUE;
            else if (!confirmed)
                resolveTimer = a->addTimeout(RESOLVE_DELAY, this, ID_RESOLVE);
            else if (!a->hasChore(resolveChore))
                resolveChore = a->addChore(this, ID_RESOLVE);
        }
    } else if (FXQFileBrowserItem* current = browser ? browser->getCurrentItem() : nullptr) {
        // Emptied text falls back to a directory: the current item itself if it is one, else the
        // directory holding it. Clearing the name of a file therefore makes its directory the
        // current item.
        i_dir* directory = current->isDirectory() ? current->getDirectory() : current->getHoldingDirectory();
        if (directory) {
            browser->setDirectory(directory, FALSE);
            FXQFileBrowserItem item(directory);
            select(&item);
        }
    }
    // The target hears of the text itself, never of the confirmation mark.
    const FXWString shown = getText();
    return FXComboBox::onChgRelay(sender, sel, const_cast<UChar*>(shown.text()));
}

long FXQFileNameField::onCommand(FXObject* sender, FXSelector sel, void* ptr) {
    FXComboBox::onCmdRelay(sender, sel, ptr);
    stopCompletion();
    fillHistory(FXWString());
    field->setCursorPos(field->getLength());
    // Goes through onChanged, which cancels the timers, so a tentative resolution still waiting
    // gives way to the confirmed one.
    handle(this, FXSEL(SEL_CHANGED, 0), CONFIRMED);
    return 1;
}

long FXQFileNameField::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    if (button) button->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), CONFIRMED);
    return FXComboBox::onFocusOut(sender, sel, ptr);
}

long FXQFileNameField::onUnpost(FXObject*, FXSelector, void* ptr) {
    stopCompletion();
    fillHistory(FXWString());
    // A list closed by the field's own code keeps the cursor; other closings put it at the end.
    if (ptr != CONFIRMED) field->setCursorPos(field->getLength());
    return 1;
}

// ---- completion ----

long FXQFileNameField::onCompleteTimer(FXObject*, FXSelector, void*) {
    completeTimer = nullptr;
    // startCompletion overwrites the directory and the iterator, so the old ones are freed here.
    stopCompletion();
    if (startCompletion()) {
        if (getApp()) completeChore = getApp()->addChore(this, ID_COMPLETE_STEP);
    } else {
        closeList();
        // Nothing to complete (an empty directory, say) must not keep the name from resolving.
        if (resolveAfterCompletion && getApp() && !noCompletion) {
            resolveAfterCompletion = FALSE;
            // Together with the completion delay, 200 + 200, the name is resolved 400 milliseconds
            // after the last edit at the earliest.
            resolveTimer = getApp()->addTimeout(COMPLETE_DELAY, this, ID_RESOLVE);
        }
    }
    return 1;
}

FXbool FXQFileNameField::startCompletion() {
    const FXWString text = getText();
    if (noCompletion || text.isEmpty() || !browser) return FALSE;
    i_dir* here = browser->getDirectory(FALSE);
    if (!here) return FALSE;
    const UChar* rest = text.text();
    // open_parent moves rest on to the last component. For "docs/Rep" with '/' as separator the
    // leaf is "Rep", typedPrefix becomes "docs/" (8 - 3 = 5 characters) and typedLeaf "rep".
    std::unique_ptr<i_dir> parent(here->open_parent(rest));
    if (!parent || !rest || !*rest) return FALSE;
    const FXWString leaf(rest);
    // parent ends with this method while completion goes on over many idle calls, so completion
    // needs a handle of its own.
    completionDir = parent->open_dir(u".");
    if (completionDir) completionIter = completionDir->iterate();
    if (completionIter && completionIter->error == FO_OK) {
        typedPrefix = FXWString(text.tempSubString(0, text.length() - leaf.length()));
        typedLeaf = lowered(leaf);
        clearItems();
        listMode = LIST_CANDIDATES;
        // The waiting resolution starts its timer now and does not wait for the reading to finish,
        // which can take long in a large directory.
        if (resolveAfterCompletion && getApp()) {
            resolveAfterCompletion = FALSE;
            resolveTimer = getApp()->addTimeout(COMPLETE_DELAY, this, ID_RESOLVE);
        }
        return TRUE;
    }
    delete completionIter;
    completionIter = nullptr;
    // Only a directory that cannot be opened blocks further tries; one without a readable first
    // entry does not.
    if (!completionDir) noCompletion = TRUE;
    delete completionDir;
    completionDir = nullptr;
    return FALSE;
}

long FXQFileNameField::onCompleteStep(FXObject*, FXSelector, void*) {
    completeChore = nullptr;
    if (!completionIter || completionIter->error != FO_OK) return 1;
    const char16_t* raw = completionIter->name();
    const FXWString name = raw ? FXWString(raw) : FXWString();
    if (!typedLeaf.isEmpty() && lowered(name).startsWith(typedLeaf) &&
        browser->acceptEntry(completionDir, completionIter)) {
        // The candidate repeats the typed prefix because it stands for the whole text. A directory
        // ends in a separator, so choosing "docs/Reports/" enters it through onChanged.
        FXWString candidate = typedPrefix + name;
        if (completionIter->kind() >= KIND_DIRECTORY) candidate.append(UChar(completionDir->separator()));
        appendItem(candidate);
        // True at the 21st candidate; completion then gives up, and a pending resolution is not
        // touched.
        if (getNumItems() > MAX_CANDIDATES) {
            closeList();
            stopCompletion();
            return 1;
        }
    }
    completionIter->next();
    if (completionIter->error == FO_OK) {
        if (getApp()) completeChore = getApp()->addChore(this, ID_COMPLETE_STEP);
        return 1;
    }
    stopCompletion();
    fillHistory(typedLeaf);
    if (getNumItems() == 0 || !hasFocus()) {
        closeList();
    } else {
        // Marks the rows as candidates, so the next fillHistory with an empty prefix rebuilds the
        // list instead of returning early.
        listMode = LIST_CANDIDATES;
        showRows();
        if (button && pane && !pane->shown()) button->handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
    }
    return 1;
}

// ---- resolving ----

long FXQFileNameField::onResolveTimer(FXObject*, FXSelector, void*) {
    resolveTimer = nullptr;
    resolve(TRUE);
    return 1;
}

long FXQFileNameField::onResolveChore(FXObject*, FXSelector, void*) {
    resolveChore = nullptr;
    resolve(FALSE);
    return 1;
}

void FXQFileNameField::resolve(FXbool tentative) {
    const FXWString text = getText();
    i_dir* here = browser ? browser->getDirectory(FALSE) : nullptr;
    // Text ending in a separator is left alone, since onChanged deals with such directories.
    if (noCompletion || text.isEmpty() || !here || here->is_separator(text.charAt(text.length() - 1))) return;
    const UChar* rest = text.text();
    std::unique_ptr<i_dir> parent(here->open_parent(rest));
    if (!parent) return;
    const FXWString leaf = rest ? FXWString(rest) : FXWString();
    FXWString ext;
    const FXQFileFilter* filter = browser->getCurrentFilter();
    // A dot from the second character on counts as an extension: "report.txt" stays as it is,
    // while "report" and ".profile" get the default one.
    if (filter && !filter->defaultExtension.isEmpty() && leaf.indexOf(UChar('.'), 1) < 0)
        ext = FXWString(u".") + filter->defaultExtension;
    const FXuint typed = tentative ? FXuint(ITEM_TYPED) : 0u;
    if (!leaf.isEmpty() && !ext.isEmpty()) {
        // "name" finds "name.alg" before a bare "name".
        parent->error = FO_OK;
        const FXWString extended = leaf + ext;
        std::unique_ptr<i_dir::iterator> it(parent->find(extended.text()));
        // An extended name the filter rejects does not end the search; the bare name is tried
        // next.
        if (it && it->error == FO_OK && browser->acceptEntry(parent.get(), it.get())) {
            FXQFileBrowserItem item(parent.get(), it.get());
            item.setFlags(item.getFlags() | typed);
            select(&item);
            parent->error = FO_OK;
            return;
        }
        if ((!it || it->error != FO_OK) && parent->error == FO_CANCELLED) noCompletion = TRUE;
    }
    if (!noCompletion) {
        // Cleared so that the check below sees this lookup's result, not an earlier one's.
        parent->error = FO_OK;
        std::unique_ptr<i_dir::iterator> it(leaf.isEmpty() ? nullptr : parent->find(leaf.text()));
        // The bare name is not put through acceptEntry, so an exact name is found even when the
        // filter hides it.
        if (it && it->error == FO_OK) {
            FXQFileBrowserItem item(parent.get(), it.get());
            item.setFlags(item.getFlags() | typed);
            select(&item);
        } else {
            const bool unreachable = parent->error == FO_CANCELLED;
            // No such entry was found: the item stands for a name that is not there yet, with the
            // default extension, so "report" becomes "report.alg" under an "alg" filter.
            FXQFileBrowserItem item(parent.get(), leaf + ext, TRUE);
            item.setFlags(item.getFlags() | typed | (unreachable ? 0x40u : 0u));
            if (unreachable) noCompletion = TRUE;
            select(&item);
        }
    }
    parent->error = FO_OK;
}

// ---------------------------------------------------------------------------------------------
// The file type filter

FXQFileNameFilter::FXQFileNameFilter(FXComposite* p, FXQFileBrowser* b, FXuint opts, FXint x, FXint y, FXint w,
                                     FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXComboBox(p, 0, 6, nullptr, 0, opts, x, y, w, h, pl, pr, pt, pb), browser(b) {
    flags |= FLAG_DEFERCHANGES;
}

void FXQFileNameFilter::create() {
    FXComboBox::create();
    if (browser) browser->handle(this, FXSEL(SEL_PAINT, 0), nullptr);
}

void FXQFileNameFilter::destroy() {
    FXComboBox::destroy();
    if (browser) browser->handle(this, FXSEL(SEL_DESTROY, 0), nullptr);
}

void FXQFileNameFilter::applyPendingChanges(FXuint mask) {
    if (!(mask & BROWSER_FILTERS_CHANGED) || !browser) return;
    clearItems();
    const std::vector<FXQFileFilter>& filters = browser->getFilters();
    if (filters.empty()) return;
    for (const FXQFileFilter& filter : filters) appendItem(filter.description);
    const FXint current = browser->getCurrentFilterIndex();
    if (current >= 0 && current < getNumItems()) setCurrentItem(current);
    setNumVisible(getNumItems());
}

long FXQFileNameFilter::onCommand(FXObject* sender, FXSelector sel, void* ptr) {
    // The rows are appended in filter order, so the row number is the filter's index. The browser
    // has the new filter before the target hears of the choice.
    if (browser) browser->setCurrentFilter(getCurrentItem());
    return FXComboBox::onCmdRelay(sender, sel, ptr);
}
