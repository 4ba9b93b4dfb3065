/*
 * Tries the chosen file as an algorithm container and, when its first algorithm is usable, shows
 * that algorithm's name above a list of its passes. setItem goes through its checks in order and
 * leaves at the first that fails, with the lower area already hidden. The list's rows point into
 * the container member, so the list has to go before the container is refilled. Findings are
 * stored as item flags first, and the browser's target is told afterwards.
 */
#include "wiper/FXQWiperFilePreview.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXLabel.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"
#include "wiper/AlgorithmList.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int TEXT_UNREADABLE_DIRECTORY = 1527;
constexpr FXuint NAME_VIEW_OPTIONS = 0x118C00;
constexpr FXuint PASS_LIST_OPTIONS = 0x100C00;

} // namespace

FXIMPLEMENT(FXQWiperFilePreview, FXQFileDefaultPreview, nullptr, 0)

FXQWiperFilePreview::FXQWiperFilePreview(FXComposite* p, FXQFileBrowser* b) : FXQFileDefaultPreview(p, b) {
    // Filled at once when given an item: the panel already waited for the user to stop moving.
    flags &= ~FLAG_DEFERCHANGES;
    upper = new FXPacker(this, 0xC00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    nameView = new FXQTextView(upper, nullptr, 0, NAME_VIEW_OPTIONS);
    nameView->setBackColor(getBackColor());
    lower = new FXPacker(this, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

FXQWiperFilePreview::~FXQWiperFilePreview() {
    // The rows point into the algorithms, which go after this body.
    delete passList;
    passList = nullptr;
}

void FXQWiperFilePreview::tellBrowserTarget() {
    if (!browser) return;
    FXObject* target = browser->getTarget();
    if (target) target->handle(browser, FXSEL(SEL_CHANGED, browser->getMessage()), nullptr);
}

bool FXQWiperFilePreview::readAlgorithms(i_dir* directory, FXQFileBrowserItem* item) {
    const FXWString name = item->getName();
    std::unique_ptr<si_file> file(directory->open_file(reinterpret_cast<const char16_t*>(name.text())));
    // Cleared whether or not the file opened, so a failed try leaves no error behind in the
    // directory object.
    directory->error = FO_OK;
    if (!file) return false;
    delete passList;
    passList = nullptr;
    algorithms.clear();
    // The count is checked before element 0 is touched, so a container that loads but is empty is
    // refused.
    return algorithms.load(file.get(), nullptr) && algorithms.count() > 0 && algorithms.algorithms()[0]->isUsable();
}

void FXQWiperFilePreview::setItem(FXQFileBrowserItem* item) {
    // Hidden before any check, so an early return cannot leave the previous file's passes in view.
    lower->hide();
    if (!item || !item->exists()) return;
    FXQFileDefaultPreview::setItem(item);
    i_dir* directory = item->getHoldingDirectory();
    if (!directory) {
        nameView->setText(fxqtext(TEXT_UNREADABLE_DIRECTORY));
        item->setFlags(item->getFlags() | ITEM_UNREADABLE_DIRECTORY);
        tellBrowserTarget();
        recalc();
        return;
    }
    // A pipe would hold the program until something writes to it, and a device has no end.
    if (!item->isFile() || !readAlgorithms(directory, item)) return;
    const WAlgorithm* first = algorithms.algorithms()[0].get();
    // The name is text from the file: it is converted with the container's code page, and escaped
    // so that the view does not take its characters for markup.
    nameView->setText(escapeMarkup(FXWString(first->name().c_str(), algorithms.codePage().c_str())));
    passList = new AlgorithmList(lower, nullptr, 0, PASS_LIST_OPTIONS);
    passList->showAlgorithm(first);
    // A child added to a window that is already realized has to be created by hand before it can
    // appear.
    passList->create();
    lower->show();
    passList->show();
    recalc();
    item->setFlags(item->getFlags() | ITEM_ALGORITHM_FILE);
    tellBrowserTarget();
}

void FXQWiperFilePreview::layout() {
    const FXint w = width - padLeft - padRight;
    const FXint labelHeight = nameLabel ? nameLabel->getDefaultHeight(w) : 0;
    if (nameLabel) nameLabel->position(padLeft, padTop / 2, w, labelHeight);
    const FXint top = labelHeight + padTop;
    const FXint rest = std::max(0, height - top);
    // With height 301 and top 40, rest is 261: the upper part gets 131 and the lower 130. A panel
    // shorter than top gives both 0, not a negative height.
    const FXint upperHeight = rest - rest / 2;
    upper->position(0, top, width, upperHeight);
    lower->position(0, top + upperHeight, width, rest / 2);
    flags &= ~FLAG_DIRTY;
}

FXQFilePreview* makeWiperFilePreview(FXComposite* parent, FXQFileBrowser* browser) {
    return new FXQWiperFilePreview(parent, browser);
}
