/*
 * Builds the file-selection widgets of a wizard page and finds them again later. Each createWidget
 * makes its view over the browser held in data and stores the outermost window it made in widget.
 * The getters recover the typed view from that one pointer by a dynamic_cast, so they give null
 * once widget has been cleared.
 */
#include "widgets/FXQWizardFileItems.h"

#include "toolkit/FXHorizontalFrame.h"
#include "widgets/FXQDirTreeList.h"
#include "widgets/FXQFileList.h"
#include "widgets/FXQFileNameField.h"

namespace {

// The frame the tree and the file list sit in: fill both ways, no paddings, spacing 4.
FXHorizontalFrame* viewFrame(FXComposite* parent) {
    return new FXHorizontalFrame(parent, 0x3C00, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
}

template <typename T> T* firstChildOf(FXWindow* widget) {
    // The view has to stay the frame's first child: with another window before it the cast fails
    // and the getter returns null.
    return widget ? dynamic_cast<T*>(widget->getFirst()) : nullptr;
}

} // namespace

FXQWizardFileSubitem::FXQWizardFileSubitem(FXQFileBrowser* browser, FXuint opts)
    : FXQWizardBaseSubitem(-1, FXWString(), FXWString(), opts, browser) {}

// The views get no target: their changes reach the wizard through the browser.
void FXQWizardDirTreeList::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    FXHorizontalFrame* frame = viewFrame(parent);
    new FXQDirTreeList(frame, getFileBrowser(), options);
    // The frame is kept, not the tree, so code that needs the tree itself goes through getTree.
    widget = frame;
}

FXQDirTreeList* FXQWizardDirTreeList::getTree() const {
    return firstChildOf<FXQDirTreeList>(widget);
}

void FXQWizardFileList::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    FXHorizontalFrame* frame = viewFrame(parent);
    new FXQFileList(frame, getFileBrowser(), options);
    widget = frame;
}

FXQFileList* FXQWizardFileList::getList() const {
    return firstChildOf<FXQFileList>(widget);
}

void FXQWizardFileNameField::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    widget = new FXQFileNameField(parent, getFileBrowser(), options, 0, 0, 0, 0, 2, 2, 2, 2);
}

FXQFileNameField* FXQWizardFileNameField::getField() const {
    // There is no frame around the field, so widget is cast directly.
    return dynamic_cast<FXQFileNameField*>(widget);
}

void FXQWizardFileNameFilter::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    widget = new FXQFileNameFilter(parent, getFileBrowser(), options, 0, 0, 0, 0, 2, 2, 2, 2);
}

FXQFileNameFilter* FXQWizardFileNameFilter::getFilter() const {
    return dynamic_cast<FXQFileNameFilter*>(widget);
}
