/*
 * Builds a popup menu of window commands whose labels come from a message catalogue and whose
 * icons come from embedded PNG data. The constructor makes the icons first and then hands them to
 * the entries, which send their command ids to the given target; the menu keeps ownership of the
 * icons and frees them itself.
 */
#include "toolkit/FXMDIMenu.h"

#include "files/catalogue.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXPNGImage.h"
#include "toolkit_mdi_pictures.h"

namespace {

// Grey 192: the icons' transparent colour.
constexpr FXColor kIconTransparent = 0xFFC0C0C0;

// The entry is read as UTF-16 text up to its terminating zero; n is used as an index without a
// range check.
FXWString catalogueText(int n) {
    return FXWString(reinterpret_cast<const UChar*>(message_texts[n]));
}

FXIcon* makeIcon(FXApp* app, const unsigned char* png, size_t size) {
    return new FXPNGIcon(app, png, size, kIconTransparent, 0, 1, 1);
}

}  // namespace

FXIMPLEMENT(FXMDIMenu, FXMenuPane, nullptr, 0)

FXMDIMenu::FXMDIMenu(FXWindow* owner, FXObject* target) : FXMenuPane(owner, 0) {
    // The icons must exist before the entries below, which are given these pointers.
    iconClose = makeIcon(getApp(), mdi_close_png, mdi_close_png_size);
    iconMaximize = makeIcon(getApp(), mdi_maximize_png, mdi_maximize_png_size);
    iconMinimize = makeIcon(getApp(), mdi_minimize_png, mdi_minimize_png_size);
    iconRestore = makeIcon(getApp(), mdi_restore_png, mdi_restore_png_size);
    // The menu is the parent and owns the entries, so their pointers are not kept. Creation order
    // is the order on screen.
    new FXMenuCommand(this, catalogueText(1513), nullptr, target, FXWindow::ID_MDI_NEXT, 0);
    new FXMenuCommand(this, catalogueText(1514), nullptr, target, FXWindow::ID_MDI_PREVIOUS, 0);
    new FXMenuCommand(this, catalogueText(1515), iconRestore, target, FXWindow::ID_MDI_RESTORE, 0);
    new FXMenuCommand(this, catalogueText(1512), iconMinimize, target, FXWindow::ID_MDI_MINIMIZE, 0);
    new FXMenuCommand(this, catalogueText(1511), iconMaximize, target, FXWindow::ID_MDI_MAXIMIZE, 0);
    new FXMenuCommand(this, catalogueText(1510), iconClose, target, FXWindow::ID_MDI_CLOSE, 0);
}

FXMDIMenu::~FXMDIMenu() {
    // The entries go with the pane (after this body): they only point at the icons.
    delete iconClose;
    delete iconMaximize;
    delete iconMinimize;
    delete iconRestore;
    iconClose = iconMaximize = iconMinimize = iconRestore = nullptr;
}
