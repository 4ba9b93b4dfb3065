/*
 * Keeps the items that describe a wizard page and moves data between their subitems and the
 * widgets. Items form one singly linked list, and each item owns a second list of subitems that
 * most operations here walk in the order they were added. While the page is shown, createCaption
 * and createComposite supply its windows, loadWidgets fills the widgets, and the onSubitem
 * handlers read a single one back through readSubitem. On leaving, saveWidgets must run before
 * forgetWidgets, which clears the pointers that saving depends on.
 */
#include "widgets/FXQWizardItem.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXScrollWindow.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXSwitcher.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardSubitem.h"

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------------------------------- base

FXQWizardBaseItem::FXQWizardBaseItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption)
    : data(data), text(caption) {
    link(prev);
}

FXQWizardBaseItem::FXQWizardBaseItem(FXQWizardBaseItem* prev, FXint kind) : kind(kind) {
    link(prev);
}

void FXQWizardBaseItem::link(FXQWizardBaseItem* prev) {
    // An item made without a predecessor stays unlinked and starts a list of its own.
    if (!prev) return;
    // Put in after prev, so an item added in the middle of a list keeps the rest behind it.
    next = prev->next;
    prev->next = this;
}

// The next item is not deleted here, so whoever frees a whole list has to fetch getNext() before
// deleting each item.
FXQWizardBaseItem::~FXQWizardBaseItem() {
    FXQWizardBaseSubitem* subitem = firstSubitem;
    while (subitem) {
        // The successor is stored in the subitem itself, so it is read before the delete.
        FXQWizardBaseSubitem* following = subitem->getNext();
        delete subitem;
        subitem = following;
    }
}

void FXQWizardBaseItem::setPaddings(FXint left, FXint right, FXint top, FXint bottom) {
    padLeft = left;
    padRight = right;
    padTop = top;
    padBottom = bottom;
}

// Vertical comes first here, while the frame constructors take horizontal first; swapped arguments
// would compile unnoticed. The values are used by the next createComposite and do not alter a
// frame already built.
void FXQWizardBaseItem::setSpacing(FXint vertical, FXint horizontal) {
    vSpacing = vertical;
    hSpacing = horizontal;
}

// A subitem may be in one item only: it has a single next link, and the destructor of every item
// holding it would delete it.
void FXQWizardBaseItem::addSubitem(FXQWizardBaseSubitem* subitem) {
    if (!subitem) return;
    subitem->next = nullptr;
    if (lastSubitem)
        lastSubitem->next = subitem;
    else
        firstSubitem = subitem;
    lastSubitem = subitem;
}

// Where ids repeat, the subitem added first is found.
FXQWizardBaseSubitem* FXQWizardBaseItem::findSubitem(FXint id) const {
    for (FXQWizardBaseSubitem* subitem = firstSubitem; subitem; subitem = subitem->getNext())
        if (subitem->getId() == id) return subitem;
    return nullptr;
}

// Changes the text of the existing widget but not its kind, which createCaption chose from the
// text it had then. If the caption was empty at that time there is no widget, and only the stored
// text changes.
void FXQWizardBaseItem::setCaption(const FXWString& caption) {
    text = caption;
    if (label) label->setText(caption);
    if (view) view->setText(caption);
}

void FXQWizardBaseItem::createCaption(FXComposite* container) {
    if (text.isEmpty()) return;
    if (text.indexOf(UChar('&')) < 0) {
        view = new FXQTextView(container, nullptr, 0, 0x340401);
        view->setText(text);
    } else {
        label = new FXLabel(container, text, nullptr, 0x8401, 0, 0, 0, 0, 2, 2, 2, 2);
    }
}

void FXQWizardBaseItem::loadWidgets() {
    for (FXQWizardBaseSubitem* subitem = firstSubitem; subitem; subitem = subitem->getNext()) {
        subitem->refresh();
        subitem->writeWidget();
    }
}

// Clears pointers only and deletes no window. A subclass that keeps further window pointers must
// override this, clear them and call the base.
void FXQWizardBaseItem::forgetWidgets() {
    for (FXQWizardBaseSubitem* subitem = firstSubitem; subitem; subitem = subitem->getNext())
        subitem->setWidget(nullptr);
    label = nullptr;
    view = nullptr;
    composite = nullptr;
}

void FXQWizardBaseItem::saveWidgets() {
    // Subitems without a widget are passed over, so their variables keep their values.
    for (FXQWizardBaseSubitem* subitem = firstSubitem; subitem; subitem = subitem->getNext())
        if (subitem->getWidget()) subitem->saveWidget();
}

void FXQWizardBaseItem::enableItem() {
    // After forgetWidgets there is no frame, yet the subitems are still told.
    if (composite) composite->enable();
    for (FXQWizardBaseSubitem* subitem = firstSubitem; subitem; subitem = subitem->getNext())
        subitem->enableWidget();
}

void FXQWizardBaseItem::disableItem() {
    if (composite) composite->disable();
    for (FXQWizardBaseSubitem* subitem = firstSubitem; subitem; subitem = subitem->getNext())
        subitem->disableWidget();
}

FXbool FXQWizardBaseItem::readSubitem(FXint id, void* message) {
    FXQWizardBaseSubitem* subitem = findSubitem(id);
    return subitem ? subitem->readWidget(message) : FALSE;
}

// The four handlers act alike by default; being separate virtuals, they let a subclass treat one
// kind of notice differently.
FXbool FXQWizardBaseItem::onSubitemCommand(FXint id, void* message) {
    return readSubitem(id, message);
}

FXbool FXQWizardBaseItem::onSubitemChanged(FXint id, void* message) {
    return readSubitem(id, message);
}

FXbool FXQWizardBaseItem::onSubitemSelected(FXint id, void* message) {
    return readSubitem(id, message);
}

FXbool FXQWizardBaseItem::onSubitemDeselected(FXint id, void* message) {
    return readSubitem(id, message);
}

// Unlike loadWidgets, this leaves out the refresh() step and only writes.
void FXQWizardBaseItem::refreshWidgets() {
    for (FXQWizardBaseSubitem* subitem = firstSubitem; subitem; subitem = subitem->getNext())
        subitem->writeWidget();
}

// ----------------------------------------------------------------------------------- the kinds

FXQWizardHorizontalItem::FXQWizardHorizontalItem(FXQWizardBaseItem* prev, void* data,
                                                 const FXWString& caption)
    : FXQWizardBaseItem(prev, data, caption) {
    options = 0x8C29;
}

FXComposite* FXQWizardHorizontalItem::createComposite(FXComposite* container) {
    return new FXHorizontalFrame(container, options, 0, 0, 0, 0, padLeft, padRight, padTop, padBottom,
                                 hSpacing, vSpacing);
}

FXQWizardVerticalItem::FXQWizardVerticalItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption)
    : FXQWizardBaseItem(prev, data, caption) {
    options = 0xC2B;
}

FXComposite* FXQWizardVerticalItem::createComposite(FXComposite* container) {
    return new FXVerticalFrame(container, options, 0, 0, 0, 0, padLeft, padRight, padTop, padBottom, hSpacing,
                               vSpacing);
}

FXQWizardSwitcher::FXQWizardSwitcher(FXQWizardBaseItem* prev, void* data, const FXWString& caption)
    : FXQWizardBaseItem(prev, data, caption) {
    options = 0xC2B;
}

FXComposite* FXQWizardSwitcher::createComposite(FXComposite* container) {
    // No spacing is passed on, so setSpacing has no effect on this kind.
    return new FXSwitcher(container, options, 0, 0, 0, 0, padLeft, padRight, padTop, padBottom);
}

FXQWizardMatrixItem::FXQWizardMatrixItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption,
                                         FXint count)
    : FXQWizardBaseItem(prev, data, caption), count(count) {
    options = 0x20C29;
}

FXComposite* FXQWizardMatrixItem::createComposite(FXComposite* container) {
    // The count goes before the options, and both are integers, so the order needs care.
    return new FXMatrix(container, count, options, 0, 0, 0, 0, padLeft, padRight, padTop, padBottom, hSpacing,
                        vSpacing);
}

FXQWizardScrollItem::FXQWizardScrollItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption)
    : FXQWizardBaseItem(prev, data, caption) {
    options = 0x18C2B;
}

FXComposite* FXQWizardScrollItem::createComposite(FXComposite* container) {
    auto* frame = new FXVerticalFrame(container, 0x3C03, 0, 0, 0, 0, padLeft, padRight, padTop, padBottom,
                                      hSpacing, vSpacing);
    // The paddings and spacing went to the outer frame, so they stay in place while the content
    // scrolls. The scroll window is what is returned, not that frame.
    auto* scroll = new FXScrollWindow(frame, options);
    if (FXFont* font = container->getApp()->getNormalFont())
        scroll->verticalScrollBar()->setLine(font->getFontHeight());
    return scroll;
}

FXQWizardChooseItem::FXQWizardChooseItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption)
    : FXQWizardBaseItem(prev, data, caption) {
    options = 0x401;
    setPaddings(30, 20, 10, 10);
    // The vertical 10 lasts only until finishComposite replaces it, but it must not be 0, which
    // turns the even spreading off.
    setSpacing(10, 4);
}

FXComposite* FXQWizardChooseItem::createComposite(FXComposite* container) {
    return new FXVerticalFrame(container, options, 0, 0, 0, 0, padLeft, padRight, padTop, padBottom, hSpacing,
                               vSpacing);
}

void FXQWizardChooseItem::finishComposite(FXComposite* frame) {
    auto* packer = dynamic_cast<FXPacker*>(frame);
    if (!packer || vSpacing == 0) return;
    FXint subitems = 0;
    for (FXQWizardBaseSubitem* subitem = firstSubitem; subitem; subitem = subitem->getNext())
        ++subitems;
    // Two subitems give 45 / 3 = 15 and four give 45 / 5 = 9; from 45 subitems on the integer
    // division gives 0. The + 1 also keeps an empty item from dividing by zero. Only the frame
    // changes, so vSpacing still holds its own value for the next build.
    packer->setVSpacing(45 / (subitems + 1));
}

// ------------------------------------------------------------------------------ items packer

FXQWizardItemsPacker::FXQWizardItemsPacker(FXQWizardBaseItem* prev, FXint kind, FXuint opts, FXint count,
                                           FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt,
                                           FXint pb, FXint hs, FXint vs)
    : FXQWizardBaseItem(prev, kind), count(count), x(x), y(y), width(w), height(h) {
    options = opts;
    setPaddings(pl, pr, pt, pb);
    // The constructor takes horizontal before vertical, setSpacing the reverse, hence the swapped
    // order.
    setSpacing(vs, hs);
}

FXComposite* FXQWizardItemsPacker::createComposite(FXComposite* container) {
    switch (kind) {
    case WIZARD_ITEM_HORIZONTAL:
        return new FXHorizontalFrame(container, options, x, y, width, height, padLeft, padRight, padTop,
                                     padBottom, hSpacing, vSpacing);
    case WIZARD_ITEM_VERTICAL:
        return new FXVerticalFrame(container, options, x, y, width, height, padLeft, padRight, padTop,
                                   padBottom, hSpacing, vSpacing);
    case WIZARD_ITEM_MATRIX:
        return new FXMatrix(container, count, options, x, y, width, height, padLeft, padRight, padTop,
                            padBottom, hSpacing, vSpacing);
    case WIZARD_ITEM_SCROLL:
        // The scroll window is remembered because the caller receives only the frame inside it,
        // while loadWidgets needs the scroll bar. Position, size and paddings apply to that inner
        // frame.
        scrollWindow = new FXScrollWindow(container, options);
        return new FXVerticalFrame(scrollWindow, 0xC00, x, y, width, height, padLeft, padRight, padTop,
                                   padBottom, hSpacing, vSpacing);
    default:
        return nullptr;
    }
}

void FXQWizardItemsPacker::loadWidgets() {
    FXQWizardBaseItem::loadWidgets();
    // Only the scroll kind sets scrollWindow; the other kinds are done after the base call.
    if (!scrollWindow) return;
    FXWindow* inner = scrollWindow->contentWindow();
    if (!inner) return;
    // INT_MAX means that no child was seen. Children 20, 35 and 50 high give a scroll step of 20;
    // with no children, or with one of height 0, the scroll bar keeps the step it had. The
    // children must therefore be in the frame before this runs.
    FXint lowest = INT_MAX;
    for (FXWindow* child = inner->getFirst(); child; child = child->getNext())
        lowest = std::min(lowest, child->getHeight());
    if (lowest != INT_MAX && lowest > 0) scrollWindow->verticalScrollBar()->setLine(lowest);
}

void FXQWizardItemsPacker::forgetWidgets() {
    FXQWizardBaseItem::forgetWidgets();
    // The window goes with the page, so a pointer kept here would make a later loadWidgets use a
    // deleted window; createComposite sets it again.
    scrollWindow = nullptr;
}
