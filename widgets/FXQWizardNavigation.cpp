// FXQWizardDialog: Next, Back, Cancel and close; the page list and the history; entering and
// leaving pages.
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXRadioButton.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQWizardDialog.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardPage.h"

#include <climits>

namespace {

// A chain of redirections longer than this (pages sending each other on for ever) is refused:
// Next then stays on the current page.
constexpr int MAX_REDIRECTS = 256;

// The first window under root (root excluded) that carries the initial flag.
FXWindow* initialWindowIn(FXWindow* root) {
    for (FXWindow* child = root->getFirst(); child; child = child->getNext()) {
        if (child->isInitial()) return child;
        if (FXWindow* found = initialWindowIn(child)) return found;
    }
    return nullptr;
}

// The first window under root (root excluded) that takes the keyboard: shown, enabled and able
// to hold the focus.
FXWindow* firstFocusableIn(FXWindow* root) {
    for (FXWindow* child = root->getFirst(); child; child = child->getNext()) {
        if (!child->shown()) continue;
        if (child->isEnabled() && child->canFocus()) return child;
        if (FXWindow* found = firstFocusableIn(child)) return found;
    }
    return nullptr;
}

void deleteItems(FXQWizardBaseItem* item) {
    while (item) {
        FXQWizardBaseItem* following = item->getNext();
        delete item;
        item = following;
    }
}

} // namespace

// ------------------------------------------------------------------------------ page list

void FXQWizardDialog::addPage(const FXQWizardPageInfo& info) {
    auto* copy = new FXQWizardPageInfo(info);
    copy->requestedId = -1;
    copy->packer = nullptr;
    copy->page = nullptr;
    copy->prev = nullptr;
    copy->next = pages;
    if (pages) pages->prev = copy;
    pages = copy;
    ++pageCount;
}

FXQWizardPageInfo* FXQWizardDialog::descriptionOf(FXint id) const {
    const FXint mapped = const_cast<FXQWizardDialog*>(this)->mapPageId(id);
    for (FXQWizardPageInfo* info = pages; info; info = info->next)
        if (info->id == mapped) return info;
    return nullptr;
}

FXQWizardPageInfo* FXQWizardDialog::findPage(FXint id) {
    FXQWizardPageInfo* info = descriptionOf(id);
    if (info) info->requestedId = id;
    return info;
}

FXQWizardPage* FXQWizardDialog::getCurrentPageObject() const {
    if (currentPage == -1) return nullptr;
    FXQWizardPageInfo* info = descriptionOf(currentPage);
    return info ? info->page : nullptr;
}

void FXQWizardDialog::dropPage(FXQWizardPageInfo* info) {
    if (info->page && target == info->page) target = nullptr;
    // A page dropped without being left (a kept page, or the wizard going) must not leave its
    // items pointing at the widgets deleted here; nothing is written back.
    if (info->page || info->packer)
        for (FXQWizardBaseItem* item = info->items; item; item = item->getNext())
            item->forgetWidgets();
    if (info->packer) {
        info->packer->destroy();
        delete info->packer;
        info->packer = nullptr;
    }
    delete info->page;
    info->page = nullptr;
}

void FXQWizardDialog::freePages() {
    while (pages) {
        FXQWizardPageInfo* info = pages;
        pages = info->next;
        dropPage(info);
        if (info->kind != WIZARD_KIND_CUSTOM && !(info->flags & WIZARD_PAGE_SHARED_ITEMS))
            deleteItems(info->items);
        delete info;
    }
    pageCount = 0;
    freeHistory();
}

// ---------------------------------------------------------------------------------- history

void FXQWizardDialog::pushHistory(const FXQWizardPageInfo* current, FXint id) {
    auto* entry = new FXQWizardPageInfo;
    if (current) {
        entry->id = current->id;
        entry->kind = current->kind;
        entry->title = current->title;
        entry->description = current->description;
        entry->backColor = current->backColor;
        entry->color2 = current->color2;
        entry->flags = current->flags;
        entry->extra = current->extra;
        entry->metaclass = current->metaclass;
        entry->items = current->items;
    } else {
        entry->id = id;
    }
    // No page or container pointer: those go with the page, the entry stays.
    entry->requestedId = id;
    entry->next = history;
    if (history) history->prev = entry;
    history = entry;
}

void FXQWizardDialog::freeHistory() {
    while (history) {
        FXQWizardPageInfo* entry = history;
        history = entry->next;
        delete entry;
    }
}

FXint FXQWizardDialog::getHistoryLength() const {
    FXint n = 0;
    for (const FXQWizardPageInfo* entry = history; entry; entry = entry->next)
        ++n;
    return n;
}

FXint FXQWizardDialog::getPrevPage(FXint id) {
    if (!history) return -1;
    const FXQWizardPageInfo* info = findPage(id);
    if (!info || !(info->flags & WIZARD_PAGE_ANCHOR)) return history->requestedId;
    for (const FXQWizardPageInfo* entry = history; entry; entry = entry->next) {
        if (!(entry->flags & WIZARD_PAGE_TRANSIT)) return entry->requestedId;
        if ((entry->flags & WIZARD_PAGE_ANCHOR) && entry->requestedId != id) return entry->requestedId;
    }
    // Every page left behind was one to skip: there is nothing to go back to.
    return -1;
}

// --------------------------------------------------------------------------- the three steps

long FXQWizardDialog::askPage(FXint id, void* data, long absent) {
    FXQWizardPage* page = getCurrentPageObject();
    return page ? page->handle(this, FXSEL(SEL_COMMAND, FXuint(id)), data) : absent;
}

long FXQWizardDialog::onCmdNext(FXObject*, FXSelector, void*) {
    if (!askPage(ID_NEXT, nullptr, 1)) return 1;
    FXint next = getNextPage(currentPage);
    for (int redirects = 0; next != -1; ++redirects) {
        if (redirects > MAX_REDIRECTS) return 0;
        getApp()->beginWaitCursor();
        const FXint r = onPageChange(next);
        getApp()->endWaitCursor();
        if (r == 0) return 0;
        if (r < 0) {
            // -INT_MIN names no page.
            if (r == INT_MIN) return 0;
            next = -r;
            continue;
        }
        if (currentPage != -1) pushHistory(descriptionOf(currentPage), currentPage);
        getApp()->beginWaitCursor();
        setCurrentPage(next);
        getApp()->endWaitCursor();
        return 1;
    }
    setCurrentPage(-1);
    onFinish();
    finish();
    return 1;
}

void FXQWizardDialog::finish() {
    if (getOwner()) {
        getApp()->stopModal(this, RESULT_ACCEPTED);
        hide();
    } else {
        onClose(this, FXSEL(SEL_CLOSE, 0), nullptr);
    }
}

long FXQWizardDialog::onCmdBack(FXObject*, FXSelector, void*) {
    if (!history) return 1;
    if (!askPage(ID_BACK, nullptr, 1)) return 1;
    const FXint prev = getPrevPage(currentPage);
    // The entry Back returns to; without one (or with no page to go to) Back does nothing, and
    // the history stays as it is.
    FXQWizardPageInfo* entry = history;
    while (entry && entry->requestedId != prev)
        entry = entry->next;
    if (prev == -1 || !entry) return 1;
    // Asked before the history changes, so that a refused step leaves it whole.
    if (!canGoBack(prev)) return 0;
    for (;;) {
        FXQWizardPageInfo* head = history;
        history = head->next;
        if (history) history->prev = nullptr;
        delete head;
        if (head == entry) break;
    }
    if (nextButton) nextButton->enable();
    setCurrentPage(prev);
    return 1;
}

long FXQWizardDialog::onCmdCancel(FXObject*, FXSelector, void*) {
    if (!askPage(ID_CANCEL, nullptr, 1)) return 1;
    if (getOwner()) return FXDialogBox::onCmdCancel(this, FXSEL(SEL_COMMAND, ID_CANCEL), nullptr);
    return onClose(this, FXSEL(SEL_CLOSE, 0), nullptr);
}

long FXQWizardDialog::onClose(FXObject*, FXSelector, void*) {
    FXQWizardPage* page = getCurrentPageObject();
    const FXbool refused = page && page->handle(this, FXSEL(SEL_CLOSE, FXSELID(message)), nullptr);
    if (!refused && confirmClose()) {
        getApp()->stopModal(this, RESULT_CANCELLED);
        hide();
    }
    return 1;
}

// ------------------------------------------------------------------------- entering, leaving

void FXQWizardDialog::setCurrentPage(FXint id) {
    if (id == currentPage) return;
    if (currentPage != -1)
        if (FXQWizardPageInfo* old = descriptionOf(currentPage); old && old->page)
            leavePage(old, currentPage);
    if (id != -1)
        if (FXQWizardPageInfo* info = findPage(id)) enterPage(info, id);
    currentPage = id;
}

void FXQWizardDialog::leavePage(FXQWizardPageInfo* info, FXint id) {
    onPageLeft(id);
    // The page's items write their widgets back and forget them before any widget goes.
    info->page->handle(this, FXSEL(SEL_COMMAND, ID_PAGE_LEAVE), nullptr);
    target = nullptr;
    if (info->flags & WIZARD_PAGE_KEEP) {
        if (info->packer) info->packer->hide();
        return;
    }
    info->page->handle(this, FXSEL(SEL_COMMAND, ID_PAGE_DESTROY), nullptr);
    dropPage(info);
}

FXQWizardPage* FXQWizardDialog::createPage(FXQWizardPageInfo* info) {
    if (!info) return nullptr;
    const FXMetaClass* metaclass =
        info->kind == WIZARD_KIND_ITEMS ? &FXQWizardChoosePage::metaClass : info->metaclass;
    if (!metaclass) return nullptr;
    FXObject* made = metaclass->makeInstance();
    auto* page = dynamic_cast<FXQWizardPage*>(made);
    if (!page) {
        // A class that makes no page object is no page class.
        delete made;
        return nullptr;
    }
    if (info->kind != WIZARD_KIND_CUSTOM) page->setItems(info->items);
    FXQWizardPageSetup setup;
    setup.pageId = info->id;
    setup.container = info->packer;
    setup.dialog = this;
    setup.messageId = info->id + WIZARD_PAGE_MESSAGE_BASE;
    setup.flags = info->flags;
    setup.extra = info->extra;
    if (!page->handle(this, FXSEL(SEL_COMMAND, ID_PAGE_CREATE), &setup)) {
        delete page;
        return nullptr;
    }
    return page;
}

void FXQWizardDialog::enterPage(FXQWizardPageInfo* info, FXint id) {
    if (!info->page) {
        FXComposite* panel = (info->flags & WIZARD_PAGE_BANNER) ? static_cast<FXComposite*>(bannerPanel)
                                                                : static_cast<FXComposite*>(headerPanel);
        info->packer = new FXPacker(panel, 0xC00, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
        info->page = createPage(info);
        if (info->page) {
            info->packer->setTarget(info->page);
        } else {
            // Nothing was built: no empty container stays behind to pile up on the next visit.
            dropPage(info);
        }
    } else if (info->packer) {
        info->packer->show();
    }
    beforeEnter(id);
    if (info->page) info->page->handle(this, FXSEL(SEL_COMMAND, ID_PAGE_ENTER), nullptr);
    target = info->page;
    updatePageHeader(info);
    headerStrip->recalc();
    if (info->packer) {
        if (isCreated()) info->packer->create();
        if (FXWindow* initial = initialWindowIn(info->packer))
            initial->handle(this, FXSEL(SEL_FOCUS_SELF, 0), nullptr);
    }
    afterEnter(id);
    if (info->packer) info->packer->recalc();
    focusPage(info);
}

void FXQWizardDialog::focusPage(FXQWizardPageInfo* info) {
    // A page opens with the keyboard on it: on the window its items marked initial, else on the
    // first one that takes keys, else on Next. The window the keys were on before may have gone
    // with the page left, and nothing would show where they go. A Next that the page took the
    // default role from (one that starts what cannot be undone) is not given the keys either: a
    // stray Return must not press it, so they go to Back. Where Next is off (a page that only says
    // what failed), Back is the way on, and it takes the keys: Return must never ask to leave the
    // wizard. Cancel takes them only where nothing else can.
    FXWindow* focus = nullptr;
    if (info->packer) focus = initialWindowIn(info->packer);
    if (focus && !(focus->shown() && focus->isEnabled() && focus->canFocus())) focus = nullptr;
    if (!focus && info->packer) focus = firstFocusableIn(info->packer);
    // In a group of choices the keys go to the one chosen: Return on a choice chooses it, and the
    // first of the group is not always the one the page holds.
    if (auto* radio = dynamic_cast<FXRadioButton*>(focus); radio && !radio->getCheck() && radio->getParent())
        for (FXWindow* w = radio->getParent()->getFirst(); w; w = w->getNext())
            if (auto* other = dynamic_cast<FXRadioButton*>(w);
                other && other->getCheck() && other->shown() && other->isEnabled() && other->canFocus()) {
                focus = other;
                break;
            }
    if (!focus && nextButton && nextButton->isEnabled() && nextButton->isDefault()) focus = nextButton;
    if (!focus && backButton && backButton->isEnabled()) focus = backButton;
    if (!focus && cancelButton) focus = cancelButton;
    if (focus) focus->setFocus();
}
