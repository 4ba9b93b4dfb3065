// FXQWizardDialog: construction, the frame, create and destroy, the message map and the header.
#include "widgets/FXQWizardDialog.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXDragCorner.h"
#include "toolkit/FXFrame.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMDIMenu.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuSeparator.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXSeparator.h"
#include "toolkit/FXSwitcher.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardPage.h"
#include "widgets/fxqtext.h"

#include <algorithm>

// A page's notice carries 10069 plus the page id, so page 5 arrives as 10074 and ids 0 to 10000
// fit the range. The control handlers don't take the id back out of the selector; they pass on
// currentPage.
FXDEFMAP(FXQWizardDialog)
FXQWizardDialogMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, FXQWizardDialog::onClose),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_ABOUT, FXQWizardDialog::onCmdAbout),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_BACK, FXQWizardDialog::onCmdBack),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_NEXT, FXQWizardDialog::onCmdNext),
    FXMAPFUNC(SEL_COMMAND, FXQWizardDialog::ID_CANCEL, FXQWizardDialog::onCmdCancel),
    FXMAPFUNCS(SEL_COMMAND, FXQWizardDialog::ID_PAGE_TITLE, FXQWizardDialog::ID_PAGE_DESCRIPTION,
               FXQWizardDialog::onCmdPageText),
    FXMAPFUNCS(SEL_UPDATE, WIZARD_PAGE_MESSAGE_BASE, WIZARD_PAGE_MESSAGE_LAST, FXQWizardDialog::onUpdControl),
    FXMAPFUNCS(SEL_COMMAND, WIZARD_PAGE_MESSAGE_BASE, WIZARD_PAGE_MESSAGE_LAST,
               FXQWizardDialog::onCmdControl),
    FXMAPFUNCS(SEL_CHANGED, WIZARD_PAGE_MESSAGE_BASE, WIZARD_PAGE_MESSAGE_LAST,
               FXQWizardDialog::onChgControl),
};
FXIMPLEMENT_ABSTRACT(FXQWizardDialog, FXDialogBox, FXQWizardDialogMap, ARRAYNUMBER(FXQWizardDialogMap))

namespace {

constexpr FXuint BUTTON_OPTS = 0x6100;            // raised, thick frame, fixed width
constexpr FXuint DEFAULT_BUTTON_OPTS = 0x4006100; // the same, the shell's default button

// The captions the buttons may show, for one common width.
const int BUTTON_CAPTIONS[] = {1529, 1532, 1528, 1533, 1530};

} // namespace

FXQWizardDialog::FXQWizardDialog(FXApp* a, const FXWString& title, FXIcon* banner, FXIcon* header,
                                 FXIcon* logo, const FXWString& text1, const FXWString& text2, FXint reserved,
                                 FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint hs, FXint vs)
    : FXDialogBox(a, title, opts, x, y, w, h, 0, 0, 0, 0, hs, vs), bannerIcon(banner), headerIcon(header),
      logoIcon(logo), keptText1(text1), keptText2(text2), keptNumber(reserved) {
    buildFrame(opts, hs, vs);
    // With no owner window the wizard is the program's main window: keys nobody takes are its.
    getApp()->setKeyFallbackWindow(this);
}

FXQWizardDialog::FXQWizardDialog(FXWindow* owner, const FXWString& title, FXIcon* banner, FXIcon* header,
                                 FXIcon* logo, const FXWString& text1, const FXWString& text2, FXint reserved,
                                 FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint hs, FXint vs)
    : FXDialogBox(owner, title, opts, x, y, w, h, 0, 0, 0, 0, hs, vs), bannerIcon(banner), headerIcon(header),
      logoIcon(logo), keptText1(text1), keptText2(text2), keptNumber(reserved) {
    // Unlike the ownerless form, this one leaves the application's key fallback window as it is.
    buildFrame(opts, hs, vs);
}

FXQWizardDialog::~FXQWizardDialog() {
    // The subclass and the variables its items are bound to are gone by now: the page is dropped
    // without writing its widgets back.
    currentPage = -1;
    freePages();
    // Cleared only while it is still this window, so a fallback registered later by another window
    // survives.
    if (getApp() && getApp()->getKeyFallbackWindow() == this) getApp()->setKeyFallbackWindow(nullptr);
}

// Children are packed in the order they are made: the button bar claims its edge first, then the
// separator, and the switcher gets the space left. Buttons that the options don't ask for stay
// null, which is why later code tests each pointer.
void FXQWizardDialog::buildFrame(FXuint opts, FXint, FXint) {
    FXComposite* barParent = this;
    if (opts & WIZARD_DRAG_CORNER) {
        barParent = new FXHorizontalFrame(this, 0x401, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
        new FXDragCorner(static_cast<FXComposite*>(barParent));
    }
    auto* bar =
        new FXHorizontalFrame(barParent, LAYOUT_SIDE_BOTTOM | LAYOUT_RIGHT, 0, 0, 0, 0, 10, 10, 4, 4, 0, 0);
    if (opts & WIZARD_EXTRA_BUTTON)
        extraButton =
            new FXButton(bar, fxqtext(1531), nullptr, nullptr, 0, BUTTON_OPTS, 0, 0, 0, 0, 2, 2, 2, 2);
    if (opts & WIZARD_BACK) {
        // The bar's own spacing is 0, so an empty frame here and another before Cancel make the
        // gaps; Next stands directly beside Back.
        new FXFrame(bar, 0x300, 0, 0, 10, 10, 2, 2, 2, 2);
        backButton =
            new FXButton(bar, fxqtext(1528), nullptr, this, ID_BACK, BUTTON_OPTS, 0, 0, 0, 0, 2, 2, 2, 2);
    }
    if (opts & WIZARD_NEXT)
        nextButton = new FXButton(bar, fxqtext(1532), nullptr, this, ID_NEXT, DEFAULT_BUTTON_OPTS, 0, 0, 0, 0,
                                  2, 2, 2, 2);
    if (opts & WIZARD_CANCEL) {
        new FXFrame(bar, 0x300, 0, 0, 10, 10, 2, 2, 2, 2);
        cancelButton =
            new FXButton(bar, fxqtext(1529), nullptr, this, ID_CANCEL, BUTTON_OPTS, 0, 0, 0, 0, 2, 2, 2, 2);
    }
    new FXHorizontalSeparator(this, 0x8401, 0, 0, 0, 0, 1, 1, 0, 0);
    switcher = new FXSwitcher(this, 0xC00, 0, 0, 0, 0, 0, 0, 0, 0);

    // The order of the switcher's children matters: the banner panel is child 0 and the header
    // panel child 1, and updatePageHeader selects them by these numbers.
    bannerPanel = new FXHorizontalFrame(switcher, 0xC00, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    sideFrame = new FXVerticalFrame(bannerPanel, 0x3800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    bannerLabel = new FXLabel(sideFrame, FXWString(), bannerIcon, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0);
    logoLabel = new FXLabel(sideFrame, FXWString(), logoIcon, LAYOUT_BOTTOM | LAYOUT_CENTER_X, 0, 0, 0, 0, 0,
                            0, 0, 0);

    headerPanel = new FXVerticalFrame(switcher, 0xC00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    headerStrip = new FXHorizontalFrame(headerPanel, LAYOUT_FILL_X, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    textFrame = new FXVerticalFrame(headerStrip, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    titleView = new FXQTextView(textFrame, nullptr, 0, 0x250400);
    descriptionView = new FXQTextView(textFrame, nullptr, 0, 0x250420);
    headerLabel = new FXLabel(headerStrip, FXWString(), headerIcon, LAYOUT_RIGHT, 0, 0, 0, 0, 2, 2, 2, 2);
    new FXHorizontalSeparator(headerPanel, 0x20400, 0, 0, 0, 0, 1, 1, 0, 0);
}

void FXQWizardDialog::create() {
    // A repeated call only passes on to the base class, so the buttons are not measured again and
    // the wizard stays on its page.
    if (isCreated()) {
        FXDialogBox::create();
        return;
    }
    // One width for every button, wide enough for any caption they may take.
    FXint common = 70;
    // A throwaway button with the same padding as the real ones measures the captions. It is a
    // child of the dialog, so it has to be deleted before FXDialogBox::create, or it would be
    // created and laid out with the rest.
    auto* probe = new FXButton(this, FXWString(), nullptr, nullptr, 0, 0x6000, 0, 0, 0, 0, 2, 2, 2, 2);
    for (int caption : BUTTON_CAPTIONS) {
        probe->setText(fxqtext(caption));
        // 70 is the least width and 10 the slack around a caption: a default width of 55 gives 65
        // and leaves 70, while one of 75 raises the common width to 85.
        common = std::max(common, probe->getDefaultWidth() + 10);
    }
    delete probe;
    for (FXButton* button : {nextButton, backButton, cancelButton, extraButton})
        if (button) button->setWidth(common);
    FXDialogBox::create();
    // currentPage is still -1 here, so the Next step asks for the page after -1, which is the
    // first one. Sending the message to the dialog itself makes this work even without a Next
    // button.
    handle(this, FXSEL(SEL_COMMAND, ID_NEXT), nullptr);
    recalc();
}

void FXQWizardDialog::destroy() {
    if (isCreated()) {
        // The page is left while its description still exists, and the descriptions are freed
        // after that. Unlike in the destructor, the subclass is still whole here, so its variables
        // can take the page's values.
        setCurrentPage(-1);
        freePages();
    }
    FXDialogBox::destroy();
}

FXPopup* FXQWizardDialog::getWindowMenu(FXWindow* owner, FXWindow* client) {
    // A menu of the wizard's own (the frame deletes it with itself): the shared window commands,
    // then "About...".
    auto* menu = new FXMDIMenu(owner ? owner : getApp()->getRootWindow(), client);
    new FXMenuSeparator(menu);
    new FXMenuCommand(menu, fxqtext(902), nullptr, this, ID_ABOUT);
    // The entries are added first so that create covers them too. While the root window is not
    // created, the menu is left uncreated as well.
    if (getApp()->getRootWindow()->isCreated()) menu->create();
    return menu;
}

// ------------------------------------------------------------------------------------ messages

long FXQWizardDialog::onCmdAbout(FXObject*, FXSelector, void*) {
    onAbout();
    return 1;
}

long FXQWizardDialog::onCmdPageText(FXObject* sender, FXSelector sel, void* data) {
    // Answers for a title or description the page info leaves empty: data points to the string to
    // fill. Without a target the answer is 0 and the string stays empty.
    return target ? target->handle(sender, sel, data) : 0;
}

long FXQWizardDialog::onUpdControl(FXObject* sender, FXSelector, void* data) {
    return onUpdateControl(sender, currentPage, data);
}

long FXQWizardDialog::onCmdControl(FXObject* sender, FXSelector, void* data) {
    return onCommandControl(sender, currentPage, data);
}

long FXQWizardDialog::onChgControl(FXObject* sender, FXSelector, void* data) {
    return onChangedControl(sender, currentPage, data);
}

long FXQWizardDialog::onUpdateControl(FXObject*, FXint, void*) {
    return 1;
}

long FXQWizardDialog::onCommandControl(FXObject*, FXint, void*) {
    return 1;
}

long FXQWizardDialog::onChangedControl(FXObject*, FXint, void*) {
    return 1;
}

FXint FXQWizardDialog::onPageChange(FXint) {
    // The default lets the step go ahead. An override can redirect with a negated id, -7 for page
    // 7, but not to page 0, since 0 means stay.
    return 1;
}

FXbool FXQWizardDialog::canGoBack(FXint) {
    return TRUE;
}

long FXQWizardDialog::notifyCurrentPage() {
    FXQWizardPage* page = getCurrentPageObject();
    return page ? page->handle(this, FXSEL(SEL_CHANGED, 0), nullptr) : 0;
}

void FXQWizardDialog::beginBusy() {
    // The state must be read before Next is disabled below. It is one flag, not a counter, so each
    // beginBusy needs its endBusy before the next beginBusy: an inner call would record Next as
    // disabled.
    nextWasEnabled = nextButton && (nextButton->getFlags() & FLAG_ENABLED) != 0;
    getApp()->beginWaitCursor();
    if (nextButton) nextButton->disable();
}

void FXQWizardDialog::endBusy() {
    getApp()->endWaitCursor();
    // A Next button that was already disabled before beginBusy stays disabled.
    if (nextButton && nextWasEnabled) nextButton->enable();
}

// -------------------------------------------------------------------------------------- header

void FXQWizardDialog::showPageDescription(const FXWString& description) {
    if (descriptionView) descriptionView->setText(FXWString("<indent value=3>") + description + FXWString("</indent>"));
}

void FXQWizardDialog::updatePageHeader(FXQWizardPageInfo* info) {
    if (!info) return;
    // Works on copies, so a text obtained by message is not stored in the description and is asked
    // for again at the next update.
    FXWString title = info->title;
    if (title.isEmpty()) handle(this, FXSEL(SEL_COMMAND, ID_PAGE_TITLE), &title);
    FXWString description = info->description;
    if (description.isEmpty()) handle(this, FXSEL(SEL_COMMAND, ID_PAGE_DESCRIPTION), &description);
    titleView->setText(FXWString("<bold>") + title);
    showPageDescription(description);
    const FXbool banner = (info->flags & WIZARD_PAGE_BANNER) != 0;
    // Only the panel about to be shown is recoloured. The title and description were set above in
    // either case, though a banner page doesn't show them.
    if (banner) {
        for (FXWindow* w : {static_cast<FXWindow*>(bannerLabel), static_cast<FXWindow*>(logoLabel),
                            static_cast<FXWindow*>(sideFrame)})
            w->setBackColor(info->backColor);
        switcher->setCurrent(0);
    } else {
        for (FXWindow* w : {static_cast<FXWindow*>(headerLabel), static_cast<FXWindow*>(titleView),
                            static_cast<FXWindow*>(textFrame), static_cast<FXWindow*>(descriptionView),
                            static_cast<FXWindow*>(headerStrip)})
            w->setBackColor(info->backColor);
        switcher->setCurrent(1);
    }
    // Puts the standard caption back in case another was set while the previous page was shown.
    if (cancelButton) cancelButton->setText(fxqtext(1529));
    // A banner page with an id other than 0 keeps whatever caption Next has. Otherwise the finish
    // flag decides: flags 0x10 on a header page give text 1533, flags 0x1 on page 0 give 1532, and
    // flags 0x11 on page 9 change nothing.
    if (nextButton && !(banner && info->id != 0))
        nextButton->setText(fxqtext((info->flags & WIZARD_PAGE_FINISH) ? 1533 : 1532));
    if (backButton) {
        // Back follows the history as it is at this moment, so the entry for the page just left
        // must be pushed before this call. With an empty history, as on the first page, Back is
        // disabled.
        if (history)
            backButton->enable();
        else
            backButton->disable();
    }
}
