/*
 * Shows the browser's current item in a pane that suits its file type. On each change the panel's
 * applyPendingChanges follows a link to its target, finds the type and, if it differs from the
 * last one, builds a new pane through the type's previewFactory. It then starts a timer, and
 * onPreviewTimer fills and shows the pane; a further change within the delay starts the wait
 * again, so quick moves through a list do not read each item. The default pane shows icon, name
 * and type, and the directory pane adds the space on the volume.
 */
#include "widgets/FXQFilePreview.h"

#include "files/formatting.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXLabel.h"
#include "widgets/fxqtext.h"

#include <memory>

namespace {

constexpr int TEXT_VOLUME_SPACE = 496; // {0} available, {1} total
constexpr int TEXT_PREVIEW_CAPTION = 981;

constexpr FXuint PANE_LAYOUT = LAYOUT_FILL_X | LAYOUT_FILL_Y;
constexpr FXuint NAME_OPTIONS = ICON_BEFORE_TEXT | JUSTIFY_LEFT | LAYOUT_FILL_X;
constexpr FXuint TEXT_OPTIONS = JUSTIFY_LEFT | LAYOUT_FILL_X;
constexpr FXuint SPACE_OPTIONS = JUSTIFY_TOP | JUSTIFY_LEFT | LAYOUT_FILL_X;

// The parent owns the label. Position and size are zero because the parent's layout sets them.
FXLabel* newLabel(FXComposite* parent, FXuint options, FXint pl, FXint pr, FXint pt, FXint pb,
                  const FXWString& text = FXWString()) {
    return new FXLabel(parent, text, nullptr, options, 0, 0, 0, 0, pl, pr, pt, pb);
}

// The unit is chosen from the amount itself, so available and total space can carry different
// units.
FXWString sizeText(double bytes) {
    return format_size(bytes, size_unit_for(bytes, 0), -1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Panes

FXIMPLEMENT_ABSTRACT(FXQFilePreview, FXPacker, nullptr, 0)

FXQFilePreview::FXQFilePreview(FXComposite* p, FXQFileBrowser* b)
    : FXPacker(p, PANE_LAYOUT, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4), browser(b) {
    // Starts hidden; onPreviewTimer shows the pane once it has content.
    flags &= ~FLAG_SHOWN;
    flags |= FLAG_DEFERCHANGES;
    setBackColor(getApp()->getBaseColor());
    setBaseColor(getApp()->getBaseColor());
    setHiliteColor(getApp()->getHiliteColor());
    setShadowColor(getApp()->getShadowColor());
    setBorderColor(getApp()->getBorderColor());
}

FXIMPLEMENT(FXQFileDefaultPreview, FXQFilePreview, nullptr, 0)

FXQFileDefaultPreview::FXQFileDefaultPreview(FXComposite* p, FXQFileBrowser* b) : FXQFilePreview(p, b) {
    nameLabel = newLabel(this, NAME_OPTIONS, 2, 2, 2, 2);
    nameLabel->setFont(getApp()->getBoldFont());
    nameLabel->setBackColor(getBackColor());
}

void FXQFileDefaultPreview::setItem(FXQFileBrowserItem* item) {
    // A null or missing item leaves the labels as they are.
    if (!item || !item->exists() || !browser) return;
    FXIcon* icon = browser->getItemIcon(item);
    if (icon) icon->create();
    nameLabel->setIcon(icon);
    nameLabel->setText(browser->getDisplayName(item));
    if (typeLabel) typeLabel->setText(browser->getTypeText(item));
}

FXQFilePreview* makeDefaultPreview(FXComposite* parent, FXQFileBrowser* browser) {
    auto* pane = new FXQFileDefaultPreview(parent, browser);
    pane->setTypeLabel(newLabel(pane, TEXT_OPTIONS, 0, 0, 0, 10));
    newLabel(pane, TEXT_OPTIONS, 2, 2, 2, 2, fxqtext(TEXT_PREVIEW_CAPTION));
    return pane;
}

FXIMPLEMENT(FXQFileDirPreview, FXQFileDefaultPreview, nullptr, 0)

FXQFileDirPreview::FXQFileDirPreview(FXComposite* p, FXQFileBrowser* b) : FXQFileDefaultPreview(p, b) {
    typeLabel = newLabel(this, TEXT_OPTIONS, 2, 2, 2, 10);
    spaceLabel = newLabel(this, SPACE_OPTIONS, 2, 2, 2, 2);
}

void FXQFileDirPreview::setItem(FXQFileBrowserItem* item) {
    if (!item) return;
    std::unique_ptr<FXQFileBrowserItem> holder;
    FXQFileBrowserItem* shown = item;
    // A file, or a name that does not exist, is shown as its parent directory: for a file
    // "docs/a.txt" the pane describes "docs".
    if (!item->exists() || item->isFile()) {
        // A name without a holding directory (made bare) has nothing to show.
        i_dir* parent = item->getParentDirectory();
        if (!parent) {
            spaceLabel->hide();
            return;
        }
        // Owned by holder, which outlives every use of shown below.
        holder = std::make_unique<FXQFileBrowserItem>(parent);
        shown = holder.get();
    }
    // The name, icon and type are set first, so they appear even when the space cannot be told.
    FXQFileDefaultPreview::setItem(shown);
    // Shares and what lies below them are not asked for their volume: a network host may keep
    // the GUI waiting.
    i_dir* directory = shown->getDirectory();
    if (shown->getKind() > KIND_HOST || !directory) {
        spaceLabel->hide();
        return;
    }
    uint64_t total = 0, free = 0, available = 0;
    // An earlier failure of the handle must not hide this answer.
    directory->error = FO_OK;
    directory->volume_space(total, free, available);
    if (directory->error != FO_OK) {
        // The failure is cleared again, so that later users of the handle do not take it for their
        // own.
        directory->error = FO_OK;
        spaceLabel->hide();
        return;
    }
    spaceLabel->setText(fxqformat(TEXT_VOLUME_SPACE, {icu::Formattable(sizeText(double(available))),
                                                      icu::Formattable(sizeText(double(total)))}));
    // An earlier item may have hidden the label.
    spaceLabel->show();
}

FXQFilePreview* makeDirPreview(FXComposite* parent, FXQFileBrowser* browser) {
    return new FXQFileDirPreview(parent, browser);
}

// ---------------------------------------------------------------------------------------------
// The panel

FXDEFMAP(FXQFilePreviewPanel) FXQFilePreviewPanelMap[] = {
    FXMAPFUNC(SEL_TIMEOUT, FXQFilePreviewPanel::ID_PREVIEW, FXQFilePreviewPanel::onPreviewTimer),
};
FXIMPLEMENT(FXQFilePreviewPanel, FXComposite, FXQFilePreviewPanelMap, ARRAYNUMBER(FXQFilePreviewPanelMap))

FXQFilePreviewPanel::FXQFilePreviewPanel(FXComposite* p, FXQFileBrowser* b, FXuint opts, FXint x, FXint y, FXint w,
                                         FXint h)
    : FXComposite(p, opts, x, y, w, h), browser(b) {
    flags |= FLAG_SHOWN | FLAG_DEFERCHANGES;
    setBackColor(getApp()->getBaseColor());
}

FXQFilePreviewPanel::~FXQFilePreviewPanel() {
    // A timer left running would fire on a deleted panel.
    removeTimer();
}

void FXQFilePreviewPanel::removeTimer() {
    if (timer && getApp() && getApp()->hasTimeout(timer)) getApp()->removeTimeout(timer);
    timer = nullptr;
}

// Compares with a copy of the last type by pattern, flags and factory, so an equal type at another
// address counts as the same. A null type matches only when the last item had no type either.
FXbool FXQFilePreviewPanel::isPreviewType(const FXQFileType* type) const {
    if (!type || !hasPreviewType) return !type && !hasPreviewType;
    return type->pattern == previewType.pattern && type->flags == previewType.flags &&
           type->previewFactory == previewType.previewFactory;
}

FXbool FXQFilePreviewPanel::isFillPending() const {
    return timer && getApp() && getApp()->hasTimeout(timer);
}

void FXQFilePreviewPanel::create() {
    if (FXQFileBrowser* b = browser.get()) b->handle(this, FXSEL(SEL_PAINT, 0), nullptr);
    FXComposite::create();
}

void FXQFilePreviewPanel::destroy() {
    removeTimer();
    if (FXQFileBrowser* b = browser.get()) b->handle(this, FXSEL(SEL_DESTROY, 0), nullptr);
    FXComposite::destroy();
}

void FXQFilePreviewPanel::layout() {
    if (preview) preview->position(0, 0, width, height);
    flags &= ~FLAG_DIRTY;
}

void FXQFilePreviewPanel::applyPendingChanges(FXuint) {
    // Cancels a fill meant for the former item; a new one is ordered at the end if there is a
    // pane.
    removeTimer();
    FXQFileBrowser* browser = this->browser.get();
    FXQFileBrowserItem* current = browser ? browser->getCurrentItem() : nullptr;
    FXQFileBrowserItem* target = current ? current->getLinkTarget() : nullptr;
    if (!target) {
        if (preview) preview->setItem(nullptr);
        return;
    }
    const FXQFileType* type = nullptr;
    if (target->exists()) {
        type = browser->findFileType(target);
    } else if (i_dir* parent = target->getParentDirectory()) {
        // A name not there yet (typed for saving) takes the type of the directory that would hold it.
        FXQFileBrowserItem holder(parent);
        type = browser->findFileType(&holder);
    }
    if (!isPreviewType(type)) {
        if (preview) {
            preview->destroy();
            delete preview;
            preview = nullptr;
        }
        if (type && type->previewFactory) {
            preview = type->previewFactory(this, browser);
            // A pane made after the panel's own create would stay without a window if it were not
            // created here; recalc asks for the layout that gives it its size.
            preview->create();
            recalc();
        }
        // Recorded even when the type has no factory, so the same type does not come through here
        // again on the next change.
        hasPreviewType = type != nullptr;
        previewType = type ? *type : FXQFileType();
    }
    if (preview) timer = getApp()->addTimeout(FILL_DELAY, this, ID_PREVIEW);
}

long FXQFilePreviewPanel::onPreviewTimer(FXObject*, FXSelector, void*) {
    timer = nullptr;
    FXQFileBrowser* browser = this->browser.get();
    FXQFileBrowserItem* current = browser ? browser->getCurrentItem() : nullptr;
    // The current item may have changed or gone since the timer was set, so it is fetched and
    // tested again.
    if (!preview || !current) return 0;
    FXQFileBrowserItem* target = current->getLinkTarget();
    // A file may have gone since it was listed: the pane is given a fresh reading of it. (A gone
    // directory shows as its volume's space failing to read.)
    std::unique_ptr<FXQFileBrowserItem> fresh(target ? target->clone() : nullptr);
    // Refreshes the copy, so the browser's own item stays as listed. Items flagged missing and
    // those from KIND_DIRECTORY up are passed on as they were.
    if (fresh && !(fresh->getFlags() & ITEM_MISSING) && fresh->getKind() < KIND_DIRECTORY) fresh->refresh();
    getApp()->beginWaitCursor();
    preview->setItem(fresh.get());
    preview->show();
    getApp()->endWaitCursor();
    return 0;
}
