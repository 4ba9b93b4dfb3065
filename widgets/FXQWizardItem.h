// Wizard items: the description of a page, made once with the wizard. An item is a captioned frame
// holding subitems (FXQWizardSubitem.h), each of which binds one widget to a variable of the
// wizard; a container item instead opens a nested frame that holds the items after it, up to a
// group end. The page object (FXQWizardPage.h) builds the widgets from the items each time the page
// is shown and routes the widgets' messages back through them. Items own their subitems; the
// widgets, captions and frames are the page's and exist only while it is shown: leaving the page
// makes every item forget them (forgetWidgets), so no item points into a page that is gone.
#pragma once

#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

class FXComposite;
class FXLabel;
class FXScrollWindow;
class FXWindow;
class FXQTextView;
class FXQWizardBaseSubitem;
class FXQWizardChoosePage;

// Item kinds.
enum : FXint {
    WIZARD_ITEM_PLAIN = 0,      // a frame with subitems
    WIZARD_ITEM_HORIZONTAL = 1, // container items: the kinds of FXQWizardItemsPacker
    WIZARD_ITEM_VERTICAL = 2,
    WIZARD_ITEM_MATRIX = 3,
    WIZARD_ITEM_SCROLL = 4,
    WIZARD_ITEM_GROUP_END = 5, // the following items go into the page's top frame again
};

class FXQWizardBaseItem {
public:
    // Links the new item after prev (when given). data: the variable of subitems without one.
    FXQWizardBaseItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption);
    // Deletes the subitems.
    virtual ~FXQWizardBaseItem();
    FXQWizardBaseItem(const FXQWizardBaseItem&) = delete;
    FXQWizardBaseItem& operator=(const FXQWizardBaseItem&) = delete;

    void setPaddings(FXint left, FXint right, FXint top, FXint bottom);
    void setSpacing(FXint vertical, FXint horizontal);
    void setOptions(FXuint opts) { options = opts; }
    // Appends a subitem, which the item owns from here on.
    void addSubitem(FXQWizardBaseSubitem* subitem);
    // The subitem with that id; null.
    FXQWizardBaseSubitem* findSubitem(FXint id) const;
    // The caption's text, also in its widget while the page is shown.
    void setCaption(const FXWString& caption);

    // The caption above the frame: a mark-up view, or a label when it has a hot key ('&').
    virtual void createCaption(FXComposite* container);
    // The item's frame (for container items: the frame the following items go into).
    virtual FXComposite* createComposite(FXComposite* container) = 0;
    virtual void finishComposite(FXComposite* composite) {}
    // Every subitem refreshes and writes its variable into its widget.
    virtual void loadWidgets();
    // Every subitem, its caption and frame are forgotten (the page is going).
    virtual void forgetWidgets();
    // Every subitem reads its widget back into its variable (the page is being left).
    virtual void saveWidgets();
    virtual void enableItem();
    virtual void disableItem();
    // The subitem of that id reads its widget; false when there is none or nothing changed.
    virtual FXbool onSubitemCommand(FXint id, void* data);
    virtual FXbool onSubitemChanged(FXint id, void* data);
    virtual FXbool onSubitemSelected(FXint id, void* data);
    virtual FXbool onSubitemDeselected(FXint id, void* data);
    // Every subitem writes its variable into its widget.
    virtual void refreshWidgets();

    FXint getKind() const { return kind; }
    FXint getIndex() const { return index; }
    FXQWizardBaseItem* getNext() const { return next; }
    FXQWizardBaseSubitem* getFirstSubitem() const { return firstSubitem; }
    void* getData() const { return data; }
    const FXWString& getText() const { return text; }
    FXuint getOptions() const { return options; }
    FXint getPadLeft() const { return padLeft; }
    FXint getPadRight() const { return padRight; }
    FXint getPadTop() const { return padTop; }
    FXint getPadBottom() const { return padBottom; }
    FXint getVSpacing() const { return vSpacing; }
    FXint getHSpacing() const { return hSpacing; }
    // While the page is shown: the frame and the caption's widget (a label or a view).
    FXComposite* getComposite() const { return composite; }
    FXLabel* getCaptionLabel() const { return label; }
    FXQTextView* getCaptionView() const { return view; }

protected:
    // Container items: no data and no caption.
    FXQWizardBaseItem(FXQWizardBaseItem* prev, FXint kind);
    // The subitem with that id reads its widget.
    FXbool readSubitem(FXint id, void* data);

    void* data = nullptr;
    FXint padLeft = 0;
    FXint padRight = 0;
    FXint padTop = 0;
    FXint padBottom = 0;
    FXint vSpacing = 4;
    FXint hSpacing = 4;
    FXuint options = 0;
    FXint kind = WIZARD_ITEM_PLAIN;
    FXint index = -1;
    FXQWizardBaseItem* next = nullptr;
    FXWString text;
    FXLabel* label = nullptr;
    FXQTextView* view = nullptr;
    FXQWizardBaseSubitem* firstSubitem = nullptr;
    FXQWizardBaseSubitem* lastSubitem = nullptr;
    FXComposite* composite = nullptr;

private:
    friend class FXQWizardChoosePage;
    void link(FXQWizardBaseItem* prev);
};

// A row of subitems.
class FXQWizardHorizontalItem : public FXQWizardBaseItem {
public:
    FXQWizardHorizontalItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption);
    FXComposite* createComposite(FXComposite* container) override;
};

// A column of subitems.
class FXQWizardVerticalItem : public FXQWizardBaseItem {
public:
    FXQWizardVerticalItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption);
    FXComposite* createComposite(FXComposite* container) override;
};

// Subitems stacked, one shown at a time.
class FXQWizardSwitcher : public FXQWizardBaseItem {
public:
    FXQWizardSwitcher(FXQWizardBaseItem* prev, void* data, const FXWString& caption);
    FXComposite* createComposite(FXComposite* container) override;
};

// Subitems in a matrix of count rows or columns.
class FXQWizardMatrixItem : public FXQWizardBaseItem {
public:
    FXQWizardMatrixItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption, FXint count);
    FXComposite* createComposite(FXComposite* container) override;

protected:
    FXint count = 1;
};

// Subitems in a scrolled window, a line of the normal font per scroll step.
class FXQWizardScrollItem : public FXQWizardBaseItem {
public:
    FXQWizardScrollItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption);
    FXComposite* createComposite(FXComposite* container) override;
};

// A column of choices (radio buttons), spread evenly.
class FXQWizardChooseItem : public FXQWizardBaseItem {
public:
    FXQWizardChooseItem(FXQWizardBaseItem* prev, void* data, const FXWString& caption);
    FXComposite* createComposite(FXComposite* container) override;
    // The vertical spacing becomes 45 / (subitems + 1).
    void finishComposite(FXComposite* composite) override;
};

// A container item: the items after it go into its frame, up to a group end (kind 5).
class FXQWizardItemsPacker : public FXQWizardBaseItem {
public:
    FXQWizardItemsPacker(FXQWizardBaseItem* prev, FXint kind, FXuint opts = 0, FXint count = 1, FXint x = 0,
                         FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 0, FXint pr = 0, FXint pt = 0,
                         FXint pb = 0, FXint hs = 4, FXint vs = 4);
    // Kind 5 and unknown kinds make none.
    FXComposite* createComposite(FXComposite* container) override;
    // A scroll window scrolls by its lowest child's height.
    void loadWidgets() override;
    void forgetWidgets() override;

protected:
    FXint count = 1;
    FXint x = 0;
    FXint y = 0;
    FXint width = 0;
    FXint height = 0;
    FXScrollWindow* scrollWindow = nullptr;
};
