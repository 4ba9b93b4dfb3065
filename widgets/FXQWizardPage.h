// Wizard page objects. A page object lives while its page is shown and answers the wizard
// dialog's page messages: may Next, Back and Cancel go on, the page's title and description, and
// building and dropping its widgets. FXQWizardPage gives neutral answers; FXQWizardChoosePage
// builds the widgets of its item list in the page's container and routes their messages between
// the items and the dialog, so that each widget stays in step with the variable it is bound to.
//
// Widget ids: every subitem widget has the page as target and the id
// WIZARD_WIDGET_ID_BASE + (((subitem id & 0xFF) << 8) | (item index & 0xFF)); the item index
// counts every item of the list from 0, containers and group ends included.
#pragma once

#include "toolkit/FXId.h"
#include "toolkit/FXWString.h"

#include <vector>

class FXComposite;
class FXWindow;
class FXQWizardBaseItem;
class FXQWizardBaseSubitem;
struct FXQWizardPageSetup;

constexpr FXint WIZARD_WIDGET_ID_BASE = 10000;
constexpr FXint WIZARD_WIDGET_ID_LAST = 20000;

// The widget id of a subitem; and back.
constexpr FXint wizardWidgetId(FXint itemIndex, FXint subitemId) {
    return WIZARD_WIDGET_ID_BASE + (((subitemId & 0xFF) << 8) | (itemIndex & 0xFF));
}
constexpr FXint wizardItemIndex(FXint widgetId) {
    return (widgetId - WIZARD_WIDGET_ID_BASE) & 0xFF;
}
constexpr FXint wizardSubitemId(FXint widgetId) {
    return ((widgetId - WIZARD_WIDGET_ID_BASE) >> 8) & 0xFF;
}

class FXQWizardPage : public FXId {
    FXDECLARE_ABSTRACT(FXQWizardPage)
public:
    // Page messages (see FXQWizardDialog), each answered 0 or 1.
    // Stores the setup (page id, container, dialog, message id); true.
    virtual FXbool initPage(FXQWizardPageSetup* setup);
    virtual void dropWidgets() {}
    virtual FXbool mayFinish() { return TRUE; }
    virtual FXbool mayGoNext() { return TRUE; }
    virtual FXbool mayGoBack() { return TRUE; }
    virtual FXbool mayCancel() { return TRUE; }
    // Fills the text and answers true when the page has one.
    virtual FXbool getTitle(FXWString* title) { return FALSE; }
    virtual FXbool getDescription(FXWString* description) { return FALSE; }
    virtual void enterPage() {}
    virtual void leavePage() {}
    virtual void setItems(FXQWizardBaseItem* first) {}

    FXint getPageId() const { return pageId; }
    FXObject* getDialog() const { return dialog; }
    FXComposite* getContainer() const { return container; }
    FXint getMessageId() const { return messageId; }

    long onCmdCreate(FXObject*, FXSelector, void*);
    long onCmdDestroy(FXObject*, FXSelector, void*);
    long onCmdMayFinish(FXObject*, FXSelector, void*);
    long onCmdMayGoNext(FXObject*, FXSelector, void*);
    long onCmdMayGoBack(FXObject*, FXSelector, void*);
    long onCmdMayCancel(FXObject*, FXSelector, void*);
    long onCmdTitle(FXObject*, FXSelector, void*);
    long onCmdDescription(FXObject*, FXSelector, void*);
    long onCmdEnter(FXObject*, FXSelector, void*);
    long onCmdLeave(FXObject*, FXSelector, void*);

protected:
    FXQWizardPage() = default;

    // Sends the dialog a notice with the page's message id.
    long notifyDialog(FXuint type, void* data);

    FXint pageId = -1;
    FXObject* dialog = nullptr;
    FXComposite* container = nullptr;
    FXint messageId = -1;
    FXuint pageFlags = 0;
    FXint extraWord = 0;
};

class FXQWizardChoosePage : public FXQWizardPage {
    FXDECLARE(FXQWizardChoosePage)
public:
    // Builds the items' captions, frames and widgets in a top frame of the container.
    FXbool initPage(FXQWizardPageSetup* setup) override;
    void dropWidgets() override;
    // Binds the widgets again (a kept page), then every item loads and refreshes its widgets.
    void enterPage() override;
    // Every item writes its widgets back into its variables, then forgets them.
    void leavePage() override;
    void setItems(FXQWizardBaseItem* first) override { items = first; }

    FXQWizardBaseItem* getItems() const { return items; }
    // The item at that position of the list; null past its end.
    FXQWizardBaseItem* itemAt(FXint index) const;
    // The page's top frame (null before initPage).
    FXComposite* getTopFrame() const { return topFrame; }

    long onChangedSelf(FXObject*, FXSelector, void*);
    long onWidgetCommand(FXObject*, FXSelector, void*);
    long onWidgetUpdate(FXObject*, FXSelector, void*);
    long onWidgetSelected(FXObject*, FXSelector, void*);
    long onWidgetDeselected(FXObject*, FXSelector, void*);

protected:
    FXQWizardChoosePage() = default;
    // The one-column matrix's column as wide as the page, rows that fill their height shared.
    static void fitToPage(FXComposite* matrix);

    FXQWizardBaseItem* items = nullptr;
    FXComposite* topFrame = nullptr;

private:
    // One widget made for a subitem, to bind again when a kept page is entered once more. The
    // widgets are the container's and live exactly as long as this page object.
    struct Binding {
        FXQWizardBaseSubitem* subitem;
        FXWindow* widget;
    };
    std::vector<Binding> bindings;
    void refreshAll();
    // Shared body of the selected and deselected notices.
    long onWidgetSelection(FXSelector sel, void* data, FXbool selected);
};
