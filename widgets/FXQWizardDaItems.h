// Wizard subitems that put the document views on a wizard page: the disk-selection views over the
// disk browser document, the text of the queued operations, and the file-selection widgets over a
// file browser document. They bind no variable: the state lives in the document they share, and
// the wizard follows the document's own notices (the views get no target from their subitems).
//
// The disk and partition lists and the directory tree, file list and file name fields get subitems
// of their own once those widgets exist.
#pragma once

#include "widgets/FXQWizardSubitem.h"

class FXQTextView;

class FXQDaBrowser;
class FXQFileBrowser;

// The disk views' base: a change is always reported to the wizard; nothing is written back.
class FXQWizardDaSubitem : public FXQWizardBaseSubitem {
public:
    FXQWizardDaSubitem(FXQDaBrowser* document, FXuint opts);
    FXbool readWidget(void*) override { return TRUE; }
    void writeWidget() override {}
    FXQDaBrowser* getDocument() const { return document; }

protected:
    FXQDaBrowser* document;
};

// The graphical disk map over the document.
class FXQWizardDaGraphView : public FXQWizardDaSubitem {
public:
    using FXQWizardDaSubitem::FXQWizardDaSubitem;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
};

// The legend: a row of four colour controls (primary, logical, free space, and the grey of an area
// held whole: a GUID table's, a volume's), then the mark of a ticked tile with its meaning; the
// row is the subitem's widget.
class FXQWizardDaColorPanel : public FXQWizardDaSubitem {
public:
    using FXQWizardDaSubitem::FXQWizardDaSubitem;
    ~FXQWizardDaColorPanel() override;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;

private:
    FXIcon* markIcon = nullptr; // the map's check mark, for the legend's label, made by markApp
    FXApp* markApp = nullptr;
};

// The schedule text's base: a change is always reported to the wizard.
class FXQWizardDABaseSubitem : public FXQWizardBaseSubitem {
public:
    explicit FXQWizardDABaseSubitem(FXuint opts);
    FXbool readWidget(void*) override { return TRUE; }
};

// The text of the operations queued in the engine's journal, rebuilt each time its page is entered.
class FXQWizardDASchedule : public FXQWizardDABaseSubitem {
public:
    // pointer: the wizard's, only kept; flag: handed to the schedule builder.
    FXQWizardDASchedule(void* pointer, FXuint opts, FXuchar flag);
    // A mark-up text view with the page's target and id; in a frame when the options have a frame
    // style (the view keeps the options as given).
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    // Builds the schedule text under the wait cursor and shows it.
    void refresh() override;
    // The text view (the widget or inside its frame); null while the page is not shown.
    FXQTextView* getView() const;
    void* getPointer() const { return pointer; }
    FXuchar getFlag() const { return flag; }

    // The schedule's lines, each followed by a line feed.
    static FXWString scheduleText(FXuchar flag);

private:
    void* pointer;
    FXuchar flag;
};

// The file preview panel of the file browser (300 x 400) in a frame.
class FXQWizardFilePreviewPanel : public FXQWizardBaseSubitem {
public:
    FXQWizardFilePreviewPanel(FXQFileBrowser* browser, FXuint opts);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    FXQFileBrowser* getFileBrowser() const { return static_cast<FXQFileBrowser*>(data); }
};
