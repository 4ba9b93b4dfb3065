// The wizard's disk list and partition list subitems: each puts a detail list of the disk browser
// document (FXQDaListView.h) on a wizard page, in a packer that is the subitem's widget. Like the
// other disk views they bind no variable: the list follows the document, and the wizard hears of
// a change through the document, so the list gets no target from the page.
#pragma once

#include "widgets/FXQWizardDaItems.h"

class FXQDaDiskList;
class FXQDaPartitionList;

class FXQWizardDaDiskList : public FXQWizardDaSubitem {
public:
    using FXQWizardDaSubitem::FXQWizardDaSubitem;
    // A packer (0x1C00, no paddings, spacing 4) holding the disk list with the subitem's options.
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    // The list while the page is shown; null otherwise.
    FXQDaDiskList* getList() const;
};

class FXQWizardDaPartitionList : public FXQWizardDaSubitem {
public:
    using FXQWizardDaSubitem::FXQWizardDaSubitem;
    // A packer (0x3C00, no paddings, spacing 4) holding the partition list with the options.
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    FXQDaPartitionList* getList() const;
};
