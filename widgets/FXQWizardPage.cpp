/*
 * Answers the wizard dialog's messages to a page and, for the item-list page, builds the widgets
 * and carries their messages between items and dialog. The message handlers are thin wrappers
 * around virtual methods, so a subclass changes an answer by overriding a method. Creation stores
 * the setup, makes the widgets and records each beside its subitem; entering loads them from the
 * variables, leaving saves and unbinds them, and destroying clears the records. A widget's message
 * carries an id that encodes its item's position, so the list must keep its order while the
 * widgets exist.
 */
#include "widgets/FXQWizardPage.h"

#include "toolkit/FXMatrix.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/FXWindow.h"
#include "widgets/FXQWizardDialog.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardSubitem.h"

#include <algorithm>

// ------------------------------------------------------------------------------ FXQWizardPage

FXDEFMAP(FXQWizardPage)
FXQWizardPageMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_PAGE_CREATE, FXQWizardPage::onCmdCreate),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_PAGE_DESTROY, FXQWizardPage::onCmdDestroy),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_MAY_FINISH, FXQWizardPage::onCmdMayFinish),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_NEXT, FXQWizardPage::onCmdMayGoNext),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_BACK, FXQWizardPage::onCmdMayGoBack),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_CANCEL, FXQWizardPage::onCmdMayCancel),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_PAGE_TITLE, FXQWizardPage::onCmdTitle),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_PAGE_DESCRIPTION, FXQWizardPage::onCmdDescription),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_PAGE_ENTER, FXQWizardPage::onCmdEnter),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_PAGE_LEAVE, FXQWizardPage::onCmdLeave),
};
FXIMPLEMENT_ABSTRACT(FXQWizardPage, FXId, FXQWizardPageMap, ARRAYNUMBER(FXQWizardPageMap))

FXbool FXQWizardPage::initPage(FXQWizardPageSetup* setup) {
    // Without a setup the creation message is answered 0 and no field is touched.
    if (!setup) return FALSE;
    pageId = setup->pageId;
    container = setup->container;
    dialog = setup->dialog;
    messageId = setup->messageId;
    pageFlags = setup->flags;
    extraWord = setup->extra;
    if (setup->dialog) app = setup->dialog->getApp();
    return TRUE;
}

// A page without a dialog gets 0, which onWidgetCommand takes as a refusal and so skips its
// refresh.
long FXQWizardPage::notifyDialog(FXuint type, void* data) {
    return dialog ? dialog->handle(this, FXSEL(type, FXuint(messageId)), data) : 0;
}

// The call is virtual, so a choose page builds its whole widget tree inside this one message.
long FXQWizardPage::onCmdCreate(FXObject*, FXSelector, void* data) {
    return initPage(static_cast<FXQWizardPageSetup*>(data)) ? 1 : 0;
}

long FXQWizardPage::onCmdDestroy(FXObject*, FXSelector, void*) {
    dropWidgets();
    return 1;
}

// This and the next three handlers are questions without data; 0 is the page's refusal.
long FXQWizardPage::onCmdMayFinish(FXObject*, FXSelector, void*) {
    return mayFinish() ? 1 : 0;
}

long FXQWizardPage::onCmdMayGoNext(FXObject*, FXSelector, void*) {
    return mayGoNext() ? 1 : 0;
}

long FXQWizardPage::onCmdMayGoBack(FXObject*, FXSelector, void*) {
    return mayGoBack() ? 1 : 0;
}

long FXQWizardPage::onCmdMayCancel(FXObject*, FXSelector, void*) {
    return mayCancel() ? 1 : 0;
}

// The sender passes the string to fill as the message data; 0 tells it that the page has no title
// to give.
long FXQWizardPage::onCmdTitle(FXObject*, FXSelector, void* data) {
    return getTitle(static_cast<FXWString*>(data)) ? 1 : 0;
}

long FXQWizardPage::onCmdDescription(FXObject*, FXSelector, void* data) {
    return getDescription(static_cast<FXWString*>(data)) ? 1 : 0;
}

// Entering is a notice and not a question: the answer is 0 whatever the page did, and the same
// holds for leaving.
long FXQWizardPage::onCmdEnter(FXObject*, FXSelector, void*) {
    enterPage();
    return 0;
}

long FXQWizardPage::onCmdLeave(FXObject*, FXSelector, void*) {
    leavePage();
    return 0;
}

// ------------------------------------------------------------------------ FXQWizardChoosePage

FXDEFMAP(FXQWizardChoosePage)
FXQWizardChoosePageMap[] = {
    FXMAPFUNC(SEL_CHANGED, 0, FXQWizardChoosePage::onChangedSelf),
    FXMAPFUNCS(SEL_COMMAND, WIZARD_WIDGET_ID_BASE, WIZARD_WIDGET_ID_LAST,
               FXQWizardChoosePage::onWidgetCommand),
    FXMAPFUNCS(SEL_CHANGED, WIZARD_WIDGET_ID_BASE, WIZARD_WIDGET_ID_LAST,
               FXQWizardChoosePage::onWidgetCommand),
    FXMAPFUNCS(SEL_UPDATE, WIZARD_WIDGET_ID_BASE, WIZARD_WIDGET_ID_LAST, FXQWizardChoosePage::onWidgetUpdate),
    FXMAPFUNCS(SEL_SELECTED, WIZARD_WIDGET_ID_BASE, WIZARD_WIDGET_ID_LAST,
               FXQWizardChoosePage::onWidgetSelected),
    FXMAPFUNCS(SEL_DESELECTED, WIZARD_WIDGET_ID_BASE, WIZARD_WIDGET_ID_LAST,
               FXQWizardChoosePage::onWidgetDeselected),
};
// The mapped ids stop at 20000, which is 10000 above the base. Subitem ids 0 to 38 fit for every
// item index (38 * 256 + 255 = 9983); with subitem id 39 only item indexes up to 16 still reach
// the handlers.
FXIMPLEMENT(FXQWizardChoosePage, FXQWizardPage, FXQWizardChoosePageMap, ARRAYNUMBER(FXQWizardChoosePageMap))

FXQWizardBaseItem* FXQWizardChoosePage::itemAt(FXint index) const {
    if (index < 0) return nullptr;
    FXQWizardBaseItem* item = items;
    for (FXint i = 0; item && i < index; ++i)
        item = item->getNext();
    return item;
}

// The items must be set before this runs, because only those in the list now get widgets. The base
// call comes first since it stores the container and flags used below; without a container it
// fails before any window is made.
FXbool FXQWizardChoosePage::initPage(FXQWizardPageSetup* setup) {
    if (!FXQWizardPage::initPage(setup) || !container) return FALSE;
    if (pageFlags & WIZARD_PAGE_VERTICAL)
        topFrame = new FXVerticalFrame(container, 0xC00, 0, 0, 0, 0, 5, 5, 0, 0, 4, 4);
    else
        topFrame = new FXMatrix(container, 0, 0x20C00, 0, 0, 0, 0, 10, 10, 4, 4, 4, 4);
    FXComposite* current = topFrame;
    FXint index = 0;
    for (FXQWizardBaseItem* item = items; item; item = item->getNext(), ++index) {
        // Containers and group ends are counted too, so that itemAt, which walks the same list,
        // finds the item again from a widget's id.
        item->index = index;
        if (item->getKind() == WIZARD_ITEM_GROUP_END) {
            // A group end goes back to the top frame and not one level up, so it closes every
            // container opened so far.
            current = topFrame;
            continue;
        }
        if (item->getKind() != WIZARD_ITEM_PLAIN) {
            // A container item: the items after it go into its frame (none: they stay where
            // they are).
            if (FXComposite* frame = item->createComposite(current)) {
                item->composite = frame;
                // The next container is created inside this one, so containers nest until a group
                // end.
                current = frame;
            }
            continue;
        }
        item->createCaption(current);
        FXComposite* frame = item->createComposite(current);
        item->composite = frame;
        // Numbering starts from 0, so an item whose subitems are all -1 gets 1, 2, 3 and so on.
        FXint highest = 0;
        for (FXQWizardBaseSubitem* subitem = item->getFirstSubitem(); subitem; subitem = subitem->getNext()) {
            highest = std::max(highest, subitem->getId());
            // A subitem without a variable of its own shares the item's; this is how a group of
            // radio buttons comes to work on one value.
            if (!subitem->getData()) subitem->setData(item->getData());
        }
        // A separate pass, because the highest explicit id must be known first: ids -1, 4, -1
        // become 5, 4, 6 and cannot collide with the 4.
        for (FXQWizardBaseSubitem* subitem = item->getFirstSubitem(); subitem; subitem = subitem->getNext())
            if (subitem->getId() == -1) subitem->setId(++highest);
        for (FXQWizardBaseSubitem* subitem = item->getFirstSubitem(); subitem; subitem = subitem->getNext()) {
            FXComposite* parent = subitem->createCaption(frame ? frame : current);
            // The id must be final here, as it is packed into the widget's selector: item 2 with
            // subitem 3 gives 10000 + (3 * 256 + 2) = 10770.
            subitem->createWidget(parent, this, FXSEL(0, FXuint(wizardWidgetId(index, subitem->getId()))));
            if (FXWindow* widget = subitem->getWidget()) {
                if (subitem->isInitial()) widget->setInitial(TRUE);
                // Kept apart from the subitem's own pointer, which is cleared when the page is
                // left.
                bindings.push_back({subitem, widget});
            }
        }
        item->finishComposite(frame);
    }
    // Runs last because it walks the finished children of the matrix; a vertical frame has no
    // columns or rows to share out.
    if (!(pageFlags & WIZARD_PAGE_VERTICAL)) fitToPage(topFrame);
    return TRUE;
}

void FXQWizardChoosePage::fitToPage(FXComposite* matrix) {
    // The page is the matrix's one column: it spans the page's width, so that whatever fills
    // its width (a disk map, a list) gets the page's width and not only its own default. A row
    // whose window fills its height shares the page's height with the others like it: content
    // taller than the page (a map of many disks) then scrolls in its own window instead of
    // pushing the rows below it, and the buttons' row, off the page.
    for (FXWindow* child = matrix->getFirst(); child; child = child->getNext()) {
        // The bits are added to the child's own hints, so what its item asked for stays in force.
        FXuint hints = child->getLayoutHints() | LAYOUT_FILL_COLUMN;
        if (hints & LAYOUT_FILL_Y) hints |= LAYOUT_FILL_ROW;
        child->setLayoutHints(hints);
    }
}

// Once the bindings are cleared, enterPage has nothing left to bind again; the page must be built
// anew to get widgets.
void FXQWizardChoosePage::dropWidgets() {
    for (FXQWizardBaseItem* item = items; item; item = item->getNext())
        for (FXQWizardBaseSubitem* subitem = item->getFirstSubitem(); subitem; subitem = subitem->getNext())
            subitem->widgetsDropped();
    bindings.clear();
}

void FXQWizardChoosePage::enterPage() {
    // A kept page is entered again with subitems that forgot their widgets when it was left.
    for (const Binding& binding : bindings)
        if (!binding.subitem->getWidget()) binding.subitem->setWidget(binding.widget);
    // Binding comes before loading, because the subitems' write methods do nothing while their
    // widget is null. Every item is loaded before the first is refreshed.
    for (FXQWizardBaseItem* item = items; item; item = item->getNext())
        item->loadWidgets();
    refreshAll();
}

void FXQWizardChoosePage::leavePage() {
    // The variables take what the widgets show last, then nothing points into the page any more.
    for (FXQWizardBaseItem* item = items; item; item = item->getNext())
        item->saveWidgets();
    // A second loop, so that no item loses its widgets before all of them have saved.
    for (FXQWizardBaseItem* item = items; item; item = item->getNext())
        item->forgetWidgets();
}

void FXQWizardChoosePage::refreshAll() {
    for (FXQWizardBaseItem* item = items; item; item = item->getNext())
        item->refreshWidgets();
}

// On a page already shown the subitems still have their widgets, so this only loads and refreshes
// them again.
long FXQWizardChoosePage::onChangedSelf(FXObject*, FXSelector, void*) {
    enterPage();
    return 1;
}

// Runs in three steps: the dialog hears that the item was touched, the item handles the command,
// and the dialog hears of the command itself. A 0 from either of the last two ends it without a
// refresh.
long FXQWizardChoosePage::onWidgetCommand(FXObject*, FXSelector sel, void* data) {
    const FXint id = FXint(FXSELID(sel));
    FXQWizardBaseItem* item = itemAt(wizardItemIndex(id));
    if (!item) return 0;
    // The wizard may move to another page while told (this page object is then gone).
    const FXLiveRef<FXQWizardChoosePage> self(this);
    // After each notice the live reference is tested before any member is used, since the notice
    // may have destroyed this object.
    notifyDialog(SEL_CHANGED, item);
    if (!self.get() || !item->onSubitemCommand(wizardSubitemId(id), data)) return 0;
    if (!notifyDialog(SEL_COMMAND, item) || !self.get()) return 0;
    refreshAll();
    return 1;
}

// An id that matches no subitem is answered 1 without asking the dialog; otherwise the dialog's
// answer decides.
long FXQWizardChoosePage::onWidgetUpdate(FXObject*, FXSelector sel, void*) {
    const FXint id = FXint(FXSELID(sel));
    FXQWizardBaseItem* item = itemAt(wizardItemIndex(id));
    FXQWizardBaseSubitem* subitem = item ? item->findSubitem(wizardSubitemId(id)) : nullptr;
    if (!subitem) return 1;
    return notifyDialog(SEL_UPDATE, subitem) ? 1 : 0;
}

// Unlike onWidgetCommand this answers 1 on every path and ignores what the dialog returns; only
// the item's own 0 or the end of the page stops it early.
long FXQWizardChoosePage::onWidgetSelection(FXSelector sel, void* data, FXbool selected) {
    const FXint id = FXint(FXSELID(sel));
    FXQWizardBaseItem* item = itemAt(wizardItemIndex(id));
    if (!item) return 1;
    const FXLiveRef<FXQWizardChoosePage> self(this);
    notifyDialog(SEL_CHANGED, item);
    const FXint subitemId = wizardSubitemId(id);
    if (!self.get() ||
        !(selected ? item->onSubitemSelected(subitemId, data) : item->onSubitemDeselected(subitemId, data)))
        return 1;
    notifyDialog(selected ? SEL_SELECTED : SEL_DESELECTED, item);
    if (self.get()) refreshAll();
    return 1;
}

long FXQWizardChoosePage::onWidgetSelected(FXObject*, FXSelector sel, void* data) {
    return onWidgetSelection(sel, data, TRUE);
}

long FXQWizardChoosePage::onWidgetDeselected(FXObject*, FXSelector sel, void* data) {
    return onWidgetSelection(sel, data, FALSE);
}
