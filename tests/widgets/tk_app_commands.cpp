// Widget-library lines of `tk-driver run`:
//
//   catalogue          loads the program's message catalogue (the driver's archive holds it), so
//                      the widget library's dialogs show their texts
//   parts NAME         names the parts of a widget-library dialog so that later lines can reach
//                      them: a password dialog's NAME.user, NAME.password, NAME.accept and
//                      NAME.cancel; a message box's buttons NAME.BIT ("B.1", "B.512")
//
// Password dialog members: `call P setUserName "bob"`, `call P clearPassword`; queries
// `getUserName`, `getPassword` (the typed text, never the glyphs shown) and `focus` ("user",
// "password" or "none": which field has the keyboard focus).
//
// Message box queries: `buttons` (the bits of its buttons from left to right, "1,2"), `labels`
// (their labels, "&OK|&Cancel"), `default` (the default button's bit, 0 for none), `caption`,
// `icon` (1 when it shows a picture), `textWidth` (the mark-up view's width).
//
// Pending dialog members: setOperationText, setPhaseText (a text each), setProgress, setTotal,
// setOverallProgress, setOverallTotal (a number each), showProgressBar, showFirstNotice,
// showSecondNotice, resetTiming, cancel, setCancelEnabled 0|1; queries `timeLeft`, `phase` (the
// two labels' texts), `panel` (the switcher's current panel), `operation` (the plain text of the
// description), `progress`, `total`, `overallProgress`, `overallTotal`, `cancelled`,
// `cancelButton` (1 when there is one).
//
// Progress dialog members: setProgress N, setText "..."; queries `text`, `progress` (-1 without a
// bar). Finish dialog queries: `pictures` (the widths of the banner, the mark and the
// congratulation pictures, "120,120,240"; 0 for none), `text` (the mark-up's plain text).
#include "files/catalogue.h"
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_query.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/FXSwitcher.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQFinishDialog.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQPendingDialog.h"
#include "widgets/FXQProgressDialog.h"
#include "widgets/FXQPasswordDialog.h"
#include "widgets/FXQTextView.h"

namespace {

std::string run_catalogue(TkScript&, const TkArgs& args) {
    if (!args.empty()) return "wrong arguments";
    catalogue_status status = load_message_catalogue();
    return status == catalogue_status::ok ? std::string() : catalogue_status_text(status);
}
const TkScriptRegistration catalogue_command{"catalogue", "", run_catalogue};

// The first button under the window that sends that message id.
FXButton* button_with(FXWindow* root, FXSelector id) {
    for (FXWindow* child = root->getFirst(); child; child = child->getNext()) {
        if (auto* button = dynamic_cast<FXButton*>(child); button && button->getSelector() == id) return button;
        if (FXButton* found = button_with(child, id)) return found;
    }
    return nullptr;
}

// The buttons of a message box, left to right, with the bit each answers.
std::vector<std::pair<FXuint, FXButton*>> box_buttons(FXQMessageBox& box) {
    std::vector<std::pair<FXuint, FXButton*>> out;
    for (FXWindow* child = box.getButtonFrame()->getFirst(); child; child = child->getNext())
        if (auto* button = dynamic_cast<FXButton*>(child)) out.emplace_back(button->getSelector() - 61, button);
    return out;
}

std::string run_parts(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    if (auto* box = dynamic_cast<FXQMessageBox*>(script.find(args[0]))) {
        for (auto& [bit, button] : box_buttons(*box))
            if (std::string error = script.add(args[0] + "." + std::to_string(bit), button, false); !error.empty())
                return error;
        return {};
    }
    FXQPasswordDialog* dialog = nullptr;
    if (std::string error = script.lookup(args, 0, dialog); !error.empty()) return error;
    const std::string& name = args[0];
    std::pair<std::string, FXObject*> parts[] = {
        {".user", dialog->getUserField()},
        {".password", dialog->getPasswordField()},
        {".accept", button_with(dialog, FXDialogBox::ID_ACCEPT)},
        {".cancel", button_with(dialog, FXDialogBox::ID_CANCEL)},
    };
    for (auto& [suffix, part] : parts) {
        if (!part) return "no part " + suffix;
        if (std::string error = script.add(name + suffix, part, false); !error.empty()) return error;
    }
    return {};
}
const TkScriptRegistration parts_command{"parts", "NAME", run_parts};

const TkClassMembers<FXQPasswordDialog> password_members{
    {{"setUserName",
      [](FXQPasswordDialog& d, const TkCallArgs& a) -> std::string {
          if (a.size() != 1) return "one text";
          d.setUserName(a.wide(0));
          return {};
      }},
     {"clearPassword",
      [](FXQPasswordDialog& d, const TkCallArgs& a) -> std::string {
          if (a.size() != 0) return "no arguments";
          d.clearPassword();
          return {};
      }}},
    {{"getUserName",
      [](FXQPasswordDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          v = utf8(d.getUserName());
          return {};
      }},
     {"getPassword",
      [](FXQPasswordDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          FXSecretString password;
          d.getPassword(password);
          v = utf8(password);
          return {};
      }},
     {"focus", [](FXQPasswordDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          v = std::string(d.getUserField()->hasFocus() ? "user" : d.getPasswordField()->hasFocus() ? "password" : "none");
          return {};
      }}}};

template <typename T> T* first_child(FXWindow* root) {
    for (FXWindow* child = root->getFirst(); child; child = child->getNext()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
        if (T* found = first_child<T>(child)) return found;
    }
    return nullptr;
}

const TkClassMembers<FXQMessageBox> message_box_members{
    {},
    {{"buttons",
      [](FXQMessageBox& b, const TkCallArgs&, TkValue& v) -> std::string {
          std::string out;
          for (auto& [bit, button] : box_buttons(b))
              out += (out.empty() ? "" : ",") + std::to_string(bit);
          v = out;
          return {};
      }},
     {"labels",
      [](FXQMessageBox& b, const TkCallArgs&, TkValue& v) -> std::string {
          std::string out;
          for (auto& [bit, button] : box_buttons(b))
              out += (out.empty() ? "" : "|") + utf8(button->getText());
          v = out;
          return {};
      }},
     {"default",
      [](FXQMessageBox& b, const TkCallArgs&, TkValue& v) -> std::string {
          FXlong bit = 0;
          for (auto& [b_, button] : box_buttons(b))
              if (button->isDefault()) bit = b_;
          v = bit;
          return {};
      }},
     {"caption",
      [](FXQMessageBox& b, const TkCallArgs&, TkValue& v) -> std::string {
          v = utf8(b.getTitle());
          return {};
      }},
     {"icon",
      [](FXQMessageBox& b, const TkCallArgs&, TkValue& v) -> std::string {
          FXLabel* label = first_child<FXLabel>(&b);
          v = FXlong(label && label->getIcon() != nullptr);
          return {};
      }},
     {"textWidth", [](FXQMessageBox& b, const TkCallArgs&, TkValue& v) -> std::string {
          FXQTextView* view = first_child<FXQTextView>(&b);
          if (!view) return "no text view";
          v = FXlong(view->getWidth());
          return {};
      }}}};

using PendingCall = TkClassMembers<FXQPendingDialog>::Call;
using PendingQuery = TkClassMembers<FXQPendingDialog>::Query;

PendingCall pending_text(void (FXQPendingDialog::*setter)(const FXWString&)) {
    return [setter](FXQPendingDialog& d, const TkCallArgs& a) -> std::string {
        if (a.size() != 1) return "one text";
        (d.*setter)(a.wide(0));
        return {};
    };
}

PendingCall pending_number(void (FXQPendingDialog::*setter)(FXuint)) {
    return [setter](FXQPendingDialog& d, const TkCallArgs& a) -> std::string {
        FXint n = 0;
        if (a.size() != 1 || !a.integer(0, n) || n < 0) return "one number";
        (d.*setter)(FXuint(n));
        return {};
    };
}

PendingCall pending_plain(void (FXQPendingDialog::*action)()) {
    return [action](FXQPendingDialog& d, const TkCallArgs& a) -> std::string {
        if (a.size() != 0) return "no arguments";
        (d.*action)();
        return {};
    };
}

PendingQuery pending_value(FXlong (*read)(FXQPendingDialog&)) {
    return [read](FXQPendingDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
        v = read(d);
        return {};
    };
}

PendingQuery pending_label(FXLabel* (FXQPendingDialog::*label)() const) {
    return [label](FXQPendingDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
        v = utf8((d.*label)()->getText());
        return {};
    };
}

const TkClassMembers<FXQPendingDialog> pending_members{
    {{"setOperationText", pending_text(&FXQPendingDialog::setOperationText)},
     {"setPhaseText", pending_text(&FXQPendingDialog::setPhaseText)},
     {"setProgress", pending_number(&FXQPendingDialog::setProgress)},
     {"setTotal", pending_number(&FXQPendingDialog::setTotal)},
     {"setOverallProgress", pending_number(&FXQPendingDialog::setOverallProgress)},
     {"setOverallTotal", pending_number(&FXQPendingDialog::setOverallTotal)},
     {"showProgressBar", pending_plain(&FXQPendingDialog::showProgressBar)},
     {"showFirstNotice", pending_plain(&FXQPendingDialog::showFirstNotice)},
     {"showSecondNotice", pending_plain(&FXQPendingDialog::showSecondNotice)},
     {"resetTiming", pending_plain(&FXQPendingDialog::resetTiming)},
     {"cancel", pending_plain(&FXQPendingDialog::cancel)},
     {"setCancelEnabled",
      [](FXQPendingDialog& d, const TkCallArgs& a) -> std::string {
          FXint on = 0;
          if (a.size() != 1 || !a.integer(0, on)) return "0 or 1";
          d.setCancelEnabled(on != 0);
          return {};
      }}},
    {{"timeLeft", pending_label(&FXQPendingDialog::getTimeLabel)},
     {"phase", pending_label(&FXQPendingDialog::getPhaseLabel)},
     {"operation",
      [](FXQPendingDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          v = utf8(d.getOperationText()->getText());
          return {};
      }},
     {"panel", pending_value([](FXQPendingDialog& d) { return FXlong(d.getSwitcher()->getCurrent()); })},
     {"progress", pending_value([](FXQPendingDialog& d) { return FXlong(d.getProgress()); })},
     {"total", pending_value([](FXQPendingDialog& d) { return FXlong(d.getTotal()); })},
     {"overallProgress", pending_value([](FXQPendingDialog& d) { return FXlong(d.getOverallProgress()); })},
     {"overallTotal", pending_value([](FXQPendingDialog& d) { return FXlong(d.getOverallTotal()); })},
     {"cancelled", pending_value([](FXQPendingDialog& d) { return FXlong(d.isCancelled()); })},
     {"cancelButton", pending_value([](FXQPendingDialog& d) { return FXlong(d.getCancelButton() != nullptr); })}}};

const TkClassMembers<FXQProgressDialog> progress_members{
    {{"setProgress",
      [](FXQProgressDialog& d, const TkCallArgs& a) -> std::string {
          FXint n = 0;
          if (a.size() != 1 || !a.integer(0, n)) return "one number";
          d.setProgress(n);
          return {};
      }},
     {"setText",
      [](FXQProgressDialog& d, const TkCallArgs& a) -> std::string {
          if (a.size() != 1) return "one text";
          d.setText(a.wide(0));
          return {};
      }}},
    {{"text",
      [](FXQProgressDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          v = utf8(d.getLabel()->getText());
          return {};
      }},
     {"progress", [](FXQProgressDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          v = d.getProgressBar() ? FXlong(d.getProgressBar()->getProgress()) : FXlong(-1);
          return {};
      }}}};

const TkClassMembers<FXQFinishDialog> finish_members{
    {},
    {{"pictures",
      [](FXQFinishDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          std::string out;
          auto add = [&out](FXWindow* w) {
              auto* label = dynamic_cast<FXLabel*>(w);
              FXIcon* icon = label ? label->getIcon() : nullptr;
              out += (out.empty() ? "" : ",") + std::to_string(icon ? icon->getWidth() : 0);
          };
          for (FXWindow* child = d.getImagePanel()->getFirst(); child; child = child->getNext())
              add(child);
          add(d.getImagePanel()->getNext()->getFirst());
          v = out;
          return {};
      }},
     {"text", [](FXQFinishDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          FXQTextView* view = first_child<FXQTextView>(&d);
          if (!view) return "no text view";
          v = utf8(view->getText());
          return {};
      }}}};

} // namespace
