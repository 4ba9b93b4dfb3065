// The widget library's application class and its password dialog in `tk-driver run`: the driver's
// application is an FXQuorvelApp, so widget-library windows find the picture caches and the GUI
// lock they use.
//
//   new FXQPasswordDialog NAME OWNER caption=TEXT message=TEXT [opts=...]
//   new FXQMessageBox NAME OWNER [kind=K] [text=MARKUP] [caption=TEXT] [buttons=WORD] [labels=TEXT]
//                     a box of createMessageBox's kind K (0-3); without kind= the box is made
//                     directly, without a picture
//                     OWNER "-": the root window
#include "tests/toolkit/tk_app_factory.h"
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXRootWindow.h"
#include "widgets/FXQMessageBox.h"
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

FXWindow* make_message_box(TkNew& n) {
    FXWString text = n.params.text("text"), caption = n.params.text("caption"), labels = n.params.text("labels");
    FXuint buttons = n.params.options("buttons", 0);
    if (n.params.has("kind")) {
        const FXuint kind = FXuint(n.params.integer("kind", 0));
        if (n.record) {
            n.error = "a box of a kind cannot record";
            return nullptr;
        }
        return createMessageBox(owner_of(n), kind, text, caption, buttons, labels);
    }
    return tk_make<FXQMessageBox>(n, owner_of(n), caption, text, buttons, nullptr,
                                  n.params.options("opts", 0x320000), labels);
}
const TkWindowClass message_box_class{"FXQMessageBox", make_message_box};

} // namespace
