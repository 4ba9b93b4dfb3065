// FXQWizardDialog: the frame of every wizard. A dialog with a header (a bold title and an indented
// description beside a small picture, or a banner picture down the left for banner pages), a page
// area and a row of Back / Next / Cancel buttons. A subclass registers page descriptions with
// addPage and decides the order of the pages (getNextPage) and what finishing means (onFinish);
// the dialog builds each page object when its page is entered, keeps the history of the pages
// left behind for Back, and talks to the current page object through the page messages below.
//
// Lifetimes: a page's container and page object exist only while the page is shown (unless its
// description keeps it), so no widget of a page outlives it and nothing keeps a pointer into a
// page that was left: history entries remember ids and texts only.
//
// Where the bodies live:
//   FXQWizardDialog.cpp         construction, the frame, create/destroy, messages, the header
//   FXQWizardNavigation.cpp     Next, Back, Cancel, the history and entering and leaving pages
#pragma once

#include "toolkit/FXDialogBox.h"

class FXButton;
class FXComposite;
class FXHorizontalFrame;
class FXIcon;
class FXLabel;
class FXPacker;
class FXSwitcher;
class FXVerticalFrame;
class FXQTextView;
class FXQWizardBaseItem;
class FXQWizardDialog;
class FXQWizardPage;

// Option bits of the wizard frame (with the top window's decorations).
enum : FXuint {
    WIZARD_DRAG_CORNER = 0x400000,    // a strip with a drag corner along the bottom
    WIZARD_EXTRA_BUTTON = 0x10000000, // an extra button (no message) left of Back
    WIZARD_BACK = 0x20000000,
    WIZARD_NEXT = 0x40000000,
    WIZARD_CANCEL = 0x80000000,
};

// Flags of a page description.
enum : FXuint {
    WIZARD_PAGE_BANNER = 0x1,           // right of the banner picture instead of under the header
    WIZARD_PAGE_KEEP = 0x2,             // when left, hidden instead of destroyed
    WIZARD_PAGE_ANCHOR = 0x4,           // Back from it skips transit pages (getPrevPage)
    WIZARD_PAGE_TRANSIT = 0x8,          // skipped by Back from an anchor page
    WIZARD_PAGE_FINISH = 0x10,          // Next reads "Finish"
    WIZARD_PAGE_VERTICAL = 0x20000,     // the items stand in one vertical frame, not a matrix
    WIZARD_PAGE_SHARED_ITEMS = 0x40000, // the item list is not the description's to delete
};

// Page kinds of a description.
enum : FXint {
    WIZARD_KIND_ITEMS = 0,  // an FXQWizardChoosePage built from the item list
    WIZARD_KIND_CUSTOM = 1, // made by the metaclass, without items
    // Any other value: made by the metaclass and given the item list.
};

// One page description. The caller fills one and hands it to addPage, which copies it; the
// run-time fields are the dialog's.
struct FXQWizardPageInfo {
    FXint id = -1;
    FXint kind = WIZARD_KIND_ITEMS;
    FXWString title;       // mark-up after "<bold>"; empty: the page's answer to ID_PAGE_TITLE
    FXWString description; // mark-up; empty: the page's answer to ID_PAGE_DESCRIPTION
    FXColor backColor = 0xFFFFFFFF;
    FXColor color2 = 0xFF000000;
    FXuint flags = 0;
    FXint extra = 0;
    const FXMetaClass* metaclass = nullptr;
    FXQWizardBaseItem* items = nullptr;
    // Run time: the id last looked up through findPage; in a history entry the id of the page
    // that was left.
    FXint requestedId = -1;
    FXPacker* packer = nullptr;
    FXQWizardPage* page = nullptr;
    FXQWizardPageInfo* prev = nullptr;
    FXQWizardPageInfo* next = nullptr;
};

// What a page object is told when it is made (ID_PAGE_CREATE).
struct FXQWizardPageSetup {
    FXint pageId = -1;
    FXComposite* container = nullptr;
    FXQWizardDialog* dialog = nullptr;
    FXint messageId = -1; // pageId + WIZARD_PAGE_MESSAGE_BASE
    FXuint flags = 0;
    FXint extra = 0;
};

// A page notifies the dialog with its page id plus this; the dialog takes that whole range.
constexpr FXint WIZARD_PAGE_MESSAGE_BASE = 10069;
constexpr FXint WIZARD_PAGE_MESSAGE_LAST = 20069;

class FXQWizardDialog : public FXDialogBox {
    FXDECLARE_ABSTRACT(FXQWizardDialog)
public:
    // Messages of the buttons and the page messages the dialog sends its page (ID_CANCEL is the
    // dialog box's 59).
    enum {
        ID_BACK = 61,
        ID_NEXT = 62,
        ID_MAY_FINISH = 63,
        ID_PAGE_ENTER = 64,
        ID_PAGE_LEAVE = 65,
        ID_PAGE_TITLE = 66,
        ID_PAGE_DESCRIPTION = 67,
        ID_PAGE_CREATE = 68,
        ID_PAGE_DESTROY = 69,
        ID_ABOUT = 70,
        ID_LAST
    };

    // The application form registers the wizard as the application's key fallback window. The
    // icons are not the wizard's; the two texts and the number are only kept.
    FXQWizardDialog(FXApp* a, const FXWString& title, FXIcon* banner, FXIcon* header, FXIcon* logo,
                    const FXWString& text1, const FXWString& text2, FXint reserved, FXuint opts, FXint x,
                    FXint y, FXint w, FXint h, FXint hs = 4, FXint vs = 4);
    FXQWizardDialog(FXWindow* owner, const FXWString& title, FXIcon* banner, FXIcon* header, FXIcon* logo,
                    const FXWString& text1, const FXWString& text2, FXint reserved, FXuint opts, FXint x,
                    FXint y, FXint w, FXint h, FXint hs = 4, FXint vs = 4);
    // Frees the descriptions and the history. The page shown is dropped without writing its
    // widgets back (the subclass's variables are gone by then); destroy first to keep them.
    ~FXQWizardDialog() override;

    // Gives the buttons one width, creates the frame and enters the first page (first call only).
    void create() override;
    // Leaves the current page, frees every description and history entry, then destroys.
    void destroy() override;
    // The shared window menu's entries, then a separator and "About..." (ID_ABOUT).
    FXPopup* getWindowMenu(FXWindow* owner, FXWindow* client) override;

    // ------------------------------------------------------------------ the subclass's decisions
    // The page after the given one (-1 before the first page); -1 finishes.
    virtual FXint getNextPage(FXint id) = 0;
    // The page Back goes to from the given one: the last page left, or from an anchor page the
    // last page that is not a transit page; -1 when the history holds none.
    virtual FXint getPrevPage(FXint id);
    // Lets several ids share one description.
    virtual FXint mapPageId(FXint id) { return id; }
    // Called when Next finds no further page, before the wizard closes.
    virtual void onFinish() = 0;
    virtual void onAbout() {}
    // Something of the subclass's choosing.
    virtual void* getDocument() = 0;
    virtual void updatePageHeader(FXQWizardPageInfo* info);
    virtual FXQWizardPage* createPage(FXQWizardPageInfo* info);
    // A page's widget asked for an update / made a command / changed (data: the subitem for
    // updates, the item otherwise); 1 goes on.
    virtual long onUpdateControl(FXObject* sender, FXint pageId, void* data);
    virtual long onCommandControl(FXObject* sender, FXint pageId, void* data);
    virtual long onChangedControl(FXObject* sender, FXint pageId, void* data);
    // Before the step to a page: 1 goes on, 0 stays, -n goes to page n instead.
    virtual FXint onPageChange(FXint id);
    // False refuses the step back to the page.
    virtual FXbool canGoBack(FXint id);
    virtual void beforeEnter(FXint id) {}
    virtual void onPageLeft(FXint id) {}
    virtual void afterEnter(FXint id) {}
    // False keeps the wizard open on a close request.
    virtual FXbool confirmClose() { return TRUE; }

    // ------------------------------------------------------------------ pages
    // Copies the description (run-time fields cleared) to the head of the page list; the dialog
    // owns its item list from here on unless kind 1 or WIZARD_PAGE_SHARED_ITEMS.
    void addPage(const FXQWizardPageInfo& info);
    // The description of mapPageId(id), newest first, after noting id in its requestedId; null.
    FXQWizardPageInfo* findPage(FXint id);
    // Leaves the current page and enters the given one (-1: none).
    void setCurrentPage(FXint id);
    // SEL_CHANGED id 0 to the current page object; its answer, 0 without one.
    long notifyCurrentPage();
    void beginBusy();
    void endBusy();

    FXint getCurrentPage() const { return currentPage; }
    FXint getPageCount() const { return pageCount; }
    // The current page's object; null when none is shown.
    FXQWizardPage* getCurrentPageObject() const;
    const FXQWizardPageInfo* getPages() const { return pages; }
    // The most recent history entry, its older ones through next.
    const FXQWizardPageInfo* getHistory() const { return history; }
    FXint getHistoryLength() const;
    FXButton* getBackButton() const { return backButton; }
    FXButton* getNextButton() const { return nextButton; }
    FXButton* getCancelButton() const { return cancelButton; }
    FXButton* getExtraButton() const { return extraButton; }
    FXSwitcher* getPanelSwitcher() const { return switcher; }
    FXQTextView* getTitleView() const { return titleView; }
    FXQTextView* getDescriptionView() const { return descriptionView; }
    // Shows a description (mark-up) in the header, as a page's own is shown; for a page that
    // changes its description while it is shown.
    void showPageDescription(const FXWString& description);
    FXHorizontalFrame* getHeaderStrip() const { return headerStrip; }
    FXVerticalFrame* getSideFrame() const { return sideFrame; }

    long onClose(FXObject*, FXSelector, void*);
    long onCmdAbout(FXObject*, FXSelector, void*);
    long onCmdBack(FXObject*, FXSelector, void*);
    long onCmdNext(FXObject*, FXSelector, void*);
    long onCmdCancel(FXObject*, FXSelector, void*);
    long onCmdPageText(FXObject*, FXSelector, void*);
    long onUpdControl(FXObject*, FXSelector, void*);
    long onCmdControl(FXObject*, FXSelector, void*);
    long onChgControl(FXObject*, FXSelector, void*);

protected:
    FXQWizardDialog() = default;

    FXIcon* bannerIcon = nullptr;
    FXIcon* headerIcon = nullptr;
    FXIcon* logoIcon = nullptr;
    FXButton* cancelButton = nullptr;
    FXButton* nextButton = nullptr;
    FXButton* backButton = nullptr;
    FXButton* extraButton = nullptr;
    FXSwitcher* switcher = nullptr;
    FXLabel* bannerLabel = nullptr;
    FXHorizontalFrame* bannerPanel = nullptr;
    FXVerticalFrame* headerPanel = nullptr;
    FXVerticalFrame* textFrame = nullptr;
    FXLabel* headerLabel = nullptr;
    FXLabel* logoLabel = nullptr;
    FXQTextView* titleView = nullptr;
    FXQTextView* descriptionView = nullptr;
    FXVerticalFrame* sideFrame = nullptr;
    FXHorizontalFrame* headerStrip = nullptr;
    FXint pageCount = 0;
    FXint currentPage = -1;
    FXbool nextWasEnabled = FALSE;
    FXWString keptText1;
    FXWString keptText2;
    FXint keptNumber = 0;
    FXQWizardPageInfo* pages = nullptr;
    FXQWizardPageInfo* history = nullptr;

private:
    void buildFrame(FXuint opts, FXint hs, FXint vs);
    // The description shown for a page id, without noting the lookup (unlike findPage).
    FXQWizardPageInfo* descriptionOf(FXint id) const;
    // A page message (SEL_COMMAND id) to the current page object; `absent` without one.
    long askPage(FXint id, void* data, long absent);
    // A history entry for the page being left: the description's texts and flags and the id.
    void pushHistory(const FXQWizardPageInfo* current, FXint id);
    void freeHistory();
    void freePages();
    // Hides, or destroys and deletes, a page's container and object.
    void leavePage(FXQWizardPageInfo* info, FXint id);
    void enterPage(FXQWizardPageInfo* info, FXint id);
    // Puts the keyboard focus on the entered page.
    void focusPage(FXQWizardPageInfo* info);
    // Destroys and deletes a description's page container and object.
    void dropPage(FXQWizardPageInfo* info);
    // Ends the wizard as Next after the last page does (accept with an owner, else a close).
    void finish();
};
