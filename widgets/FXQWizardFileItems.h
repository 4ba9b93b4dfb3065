// Wizard subitems that put the file-selection widgets on a wizard page: the directory tree, the
// file list, the file name field and the file type filter over a file browser document. They bind
// no variable: the state lives in the browser, the widgets get no target from the page, and the
// browser's own notices reach the wizard. (The preview panel's subitem is with the disk views'.)
#pragma once

#include "widgets/FXQWizardSubitem.h"

class FXQFileBrowser;
class FXQDirTreeList;
class FXQFileList;
class FXQFileNameField;
class FXQFileNameFilter;

// The base: the browser in the data pointer; nothing is read or written back.
class FXQWizardFileSubitem : public FXQWizardBaseSubitem {
public:
    FXQWizardFileSubitem(FXQFileBrowser* browser, FXuint opts);
    FXQFileBrowser* getFileBrowser() const { return static_cast<FXQFileBrowser*>(data); }
};

// The directory tree in a horizontal frame.
class FXQWizardDirTreeList : public FXQWizardFileSubitem {
public:
    using FXQWizardFileSubitem::FXQWizardFileSubitem;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    // The tree inside the frame; null while the page is not shown.
    FXQDirTreeList* getTree() const;
};

// The file list in a horizontal frame.
class FXQWizardFileList : public FXQWizardFileSubitem {
public:
    using FXQWizardFileSubitem::FXQWizardFileSubitem;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    FXQFileList* getList() const;
};

// The file name field (paddings 2).
class FXQWizardFileNameField : public FXQWizardFileSubitem {
public:
    using FXQWizardFileSubitem::FXQWizardFileSubitem;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    FXQFileNameField* getField() const;
};

// The file type filter (paddings 2).
class FXQWizardFileNameFilter : public FXQWizardFileSubitem {
public:
    using FXQWizardFileSubitem::FXQWizardFileSubitem;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    FXQFileNameFilter* getFilter() const;
};
