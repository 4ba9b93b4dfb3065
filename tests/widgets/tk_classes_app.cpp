// The widget library's application class and its password dialog in `tk-driver run`: the driver's
// application is an FXQuorvelApp, so widget-library windows find the picture caches and the GUI
// lock they use.
//
//   new FXQPasswordDialog NAME OWNER caption=TEXT message=TEXT [opts=...]
//   new FXQMessageBox NAME OWNER [kind=K] [text=MARKUP] [caption=TEXT] [buttons=WORD] [labels=TEXT]
//                     a box of createMessageBox's kind K (0-3); without kind= the box is made
//                     directly, without a picture
//   new FXQPendingDialog NAME OWNER caption=TEXT [opts=...]
//                     a pending dialog whose time left runs on the script's clock (`process MS`)
//   new FXQProgressDialog NAME OWNER caption=TEXT [opts=...] [w=...]
//   new FXQSimpleProgressDialog NAME OWNER caption=TEXT [opts=...] [w=...]
//   new FXQFinishDialog NAME OWNER caption=TEXT text=MARKUP [banner=ICON]
//                     banner: an icon of the script (`icon NAME FILE.png`); none: "banner.png"
//                     OWNER "-": the root window
#include "tests/toolkit/tk_app_factory.h"
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXIcon.h"
#include "widgets/FXQFinishDialog.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQPendingDialog.h"
#include "widgets/FXQProgressDialog.h"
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

// The pending dialog on the script's clock, so that the time left is the same on any machine.
class ScriptPendingDialog : public FXQPendingDialog {
public:
    ScriptPendingDialog(FXWindow* owner, const FXWString& caption, FXuint opts)
        : FXQPendingDialog(owner, caption, opts) {
        resetTiming();
    }
    FXlong currentTime() const override { return getApp() ? getApp()->getClock().now() / 1000000 : 0; }
};

FXWindow* make_pending_dialog(TkNew& n) {
    FXWString caption = n.params.text("caption");
    FXuint opts = n.params.options("opts", 0x220000);
    if (n.record) {
        n.error = "a pending dialog cannot record";
        return nullptr;
    }
    return new ScriptPendingDialog(owner_of(n), caption, opts);
}
const TkWindowClass pending_dialog_class{"FXQPendingDialog", make_pending_dialog};

template <typename T> FXWindow* make_progress_dialog(TkNew& n) {
    FXWString caption = n.params.text("caption");
    FXuint opts = n.params.options("opts", 0x220000);
    FXint w = n.params.integer("w", 250);
    return tk_make<T>(n, owner_of(n), caption, opts, 0, 0, w, 0);
}
const TkWindowClass progress_dialog_class{"FXQProgressDialog", make_progress_dialog<FXQProgressDialog>};
const TkWindowClass simple_progress_dialog_class{"FXQSimpleProgressDialog",
                                                 make_progress_dialog<FXQSimpleProgressDialog>};

FXWindow* make_finish_dialog(TkNew& n) {
    FXWString caption = n.params.text("caption"), text = n.params.text("text");
    FXIcon* banner = nullptr;
    if (n.params.has("banner")) {
        FXObject* named = n.params.object("banner");
        banner = dynamic_cast<FXIcon*>(named);
        if (!banner) n.error = "banner: not an icon";
    }
    if (!n.error.empty()) return nullptr;
    return tk_make<FXQFinishDialog>(n, owner_of(n), caption, text, banner);
}
const TkWindowClass finish_dialog_class{"FXQFinishDialog", make_finish_dialog};

} // namespace
