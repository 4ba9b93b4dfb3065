// The widget library's application class and its password dialog in `tk-driver run`: the driver's
// application is an FXQuorvelApp, so widget-library windows find the picture caches and the GUI
// lock they use.
//
//   new FXQPasswordDialog NAME OWNER caption=TEXT message=TEXT [opts=...]
//                     OWNER "-": the root window
#include "tests/toolkit/tk_app_factory.h"
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXRootWindow.h"
#include "widgets/FXQPasswordDialog.h"
#include "widgets/FXQuorvelApp.h"

namespace {

FXApp* make_app(const FXWString& name, const FXWString& vendor) {
    return new FXQuorvelApp(name, vendor);
}
const TkAppFactory app_factory{make_app};

FXWindow* owner_of(TkNew& n) {
    return n.parent ? n.parent : n.script.app().getRootWindow();
}

FXWindow* make_password_dialog(TkNew& n) {
    FXWString caption = n.params.text("caption"), message = n.params.text("message");
    FXuint opts = n.params.options("opts", FXDialogBox::DIALOG_DECORATIONS);
    return tk_make<FXQPasswordDialog>(n, owner_of(n), caption, message, opts);
}
const TkWindowClass password_dialog_class{"FXQPasswordDialog", make_password_dialog};

} // namespace
