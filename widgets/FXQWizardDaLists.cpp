/*
 * Puts the disk and partition detail lists on a wizard page, each as the first child of a packer
 * that becomes the subitem's widget. createWidget builds the pair, and getList finds the list
 * again through the packer, so the packer is the one pointer kept.
 */
#include "widgets/FXQWizardDaLists.h"

#include "toolkit/FXPacker.h"
#include "widgets/FXQDaListView.h"

namespace {

constexpr FXuint DISK_LIST_PACKER = 0x1C00;
constexpr FXuint PARTITION_LIST_PACKER = 0x3C00;

FXPacker* list_packer(FXComposite* parent, FXuint opts) {
    return new FXPacker(parent, opts, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
}

template <class T> T* list_in(FXWindow* widget) {
    // Relies on the list being the packer's first child; a null widget or a child of another type
    // gives null.
    return widget ? dynamic_cast<T*>(widget->getFirst()) : nullptr;
}

} // namespace

// The lists get no target: their changes reach the wizard through the document.
void FXQWizardDaDiskList::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    FXPacker* packer = list_packer(parent, DISK_LIST_PACKER);
    new FXQDaDiskList(packer, document, options);
    widget = packer;
}

FXQDaDiskList* FXQWizardDaDiskList::getList() const {
    return list_in<FXQDaDiskList>(widget);
}

void FXQWizardDaPartitionList::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    FXPacker* packer = list_packer(parent, PARTITION_LIST_PACKER);
    new FXQDaPartitionList(packer, document, options);
    widget = packer;
}

FXQDaPartitionList* FXQWizardDaPartitionList::getList() const {
    return list_in<FXQDaPartitionList>(widget);
}
