// Wizards made by `tk-driver run` scripts: a wizard of the script's own, its pages built from item
// lists bound to the wizard's variables, and the lines that reach its parts.
//
//   wizard NAME "TITLE" [w=N] [h=N] [opts=N] [app=1] [advance=1]
//        a wizard (Back, Next and Cancel; 400 x 300) owned by the root window, or with app=1 by
//        the application alone; its pages follow each other in the order they are added, and
//        Next on the last one finishes. advance=1: a change made in a page's widget moves on to
//        the next page at once. Run it with `execute NAME` (result 1 finished, 0
//        cancelled) or `open NAME`.
//   page NAME ["TITLE"] [flags=N] [guard=1] KIND VARIABLE [KIND VARIABLE ...]
//        adds a page (ids 0, 1, 2 ... in order); each KIND VARIABLE adds items bound to the
//        wizard's variable of that name (made at 0 or empty when new). guard=1: the page
//        refuses Next while a check box of it is clear. KINDs:
//          choice   three radio buttons (ids 0, 1, 2) in a choose item, the choice's
//                   description under them
//          radio    two radio buttons (ids 1, 2) in a row
//          check    a check box          slider   a slider 0..5     spinner  a spinner 1..99
//          combo    a combo box of three entries ("Zeros", "Ones", "Random")
//          sizer    a sizer 0..100       followbox  a follow box whose bar moves (its begin)
//          text     a text field (a text variable)
//          markup   a mark-up view showing "Label: <b>TEXT</b>" of the text variable, the text
//                   escaped
//   wizvar NAME VARIABLE [VALUE]
//        prints {"wizard":NAME,"variable":VARIABLE,"value":V} (a number, or a text for text
//        variables), after setting it to VALUE when given
//   wizparts NAME
//        names the buttons NAME.back, NAME.next, NAME.cancel and the widgets of the current page:
//        NAME.VARIABLE (a check box, the slider itself, spinner, combo box, text field, sizer,
//        follow box),
//        NAME.VARIABLE.ID for radio buttons, NAME.VARIABLE.about for a description view and
//        NAME.VARIABLE.view for a mark-up view
//
// Wizard queries: page (the current page id), history (entries), back (1 when Back is enabled),
// next (Next's caption), title and description (the header's plain texts), finished (how often
// onFinish ran), pageWidgets (windows in the current page's container; 0 when none).
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_query.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXRootWindow.h"
#include "widgets/FXQFollowBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardDialog.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardPage.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/fxqmarkup.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

FXWString wide(const char* utf8) {
    return FXWString(utf8, "UTF-8");
}

// A combo box whose entries are filled each time its page is entered.
class ScriptCombo : public FXQWizardComboBox {
public:
    explicit ScriptCombo(FXint* variable) : FXQWizardComboBox(variable, 10, 3, 0x20000 | 0x3000) {}
    void refresh() override {
        if (auto* box = dynamic_cast<FXComboBox*>(widget)) {
            box->clearItems();
            for (const char* entry : {"Zeros", "Ones", "Random"})
                box->appendItem(wide(entry));
        }
        FXQWizardComboBox::refresh();
    }
};

// A mark-up view of a text variable, the text escaped into the mark-up.
class ScriptEcho : public FXQWizardTextView {
public:
    explicit ScriptEcho(FXWString* variable) : FXQWizardTextView(FXWString(), 0x300400) { data = variable; }
    void writeWidget() override {
        setText(markupFormat(wide("Label: <b>{0}</b>"), {icu::Formattable(*static_cast<FXWString*>(data))}));
    }
};

// A page that refuses Next while one of its check boxes is clear.
class ScriptGuardPage : public FXQWizardChoosePage {
    FXDECLARE(ScriptGuardPage)
public:
    FXbool mayGoNext() override {
        for (FXQWizardBaseItem* item = items; item; item = item->getNext())
            for (FXQWizardBaseSubitem* s = item->getFirstSubitem(); s; s = s->getNext())
                if (dynamic_cast<FXQWizardCheck*>(s) && s->getData() &&
                    *static_cast<FXint*>(s->getData()) == 0)
                    return FALSE;
        return TRUE;
    }

protected:
    ScriptGuardPage() = default;
};
FXIMPLEMENT(ScriptGuardPage, FXQWizardChoosePage, nullptr, 0)

class ScriptWizard : public FXQWizardDialog {
    FXDECLARE(ScriptWizard)
public:
    ScriptWizard(FXWindow* owner, const FXWString& title, FXuint opts, FXint w, FXint h)
        : FXQWizardDialog(owner, title, nullptr, nullptr, nullptr, FXWString(), FXWString(), 0, opts, 10, 10,
                          w, h) {}
    ScriptWizard(FXApp* a, const FXWString& title, FXuint opts, FXint w, FXint h)
        : FXQWizardDialog(a, title, nullptr, nullptr, nullptr, FXWString(), FXWString(), 0, opts, 10, 10, w,
                          h) {}

    FXint getNextPage(FXint id) override { return id + 1 < FXint(order) ? id + 1 : -1; }
    void onFinish() override { ++finished; }
    void* getDocument() override { return nullptr; }
    // With advance set, any change a widget of the page makes moves the wizard on at once (the
    // page and the widget that told it go while the widget's own handler runs).
    long onCommandControl(FXObject* sender, FXint id, void* data) override {
        if (advance) handle(this, FXSEL(SEL_COMMAND, ID_NEXT), nullptr);
        return FXQWizardDialog::onCommandControl(sender, id, data);
    }

    // Variables keep their addresses (map nodes) for the life of the wizard.
    std::map<std::string, FXint> ints;
    std::map<std::string, FXWString> texts;
    // Which variable each item of every page shows, for wizparts.
    std::map<const FXQWizardBaseItem*, std::string> itemNames;
    size_t order = 0;
    int finished = 0;
    bool advance = false;

protected:
    ScriptWizard() = default;
};
FXIMPLEMENT(ScriptWizard, FXQWizardDialog, nullptr, 0)

std::string run_wizard(TkScript& script, const TkArgs& args) {
    size_t i = 1;
    std::string title;
    if (args.size() < 2 || !tk_quoted_text(args, i, title)) return "wrong arguments: NAME \"TITLE\"";
    FXint w = 400, h = 300, app = 0, advance = 0, opts = FXint(0xE0B20000u);
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        const size_t eq = word.find('=');
        FXint value = 0;
        if (eq == std::string::npos || !tk_parse_int(word.substr(eq + 1), value))
            return "bad parameter: " + word;
        const std::string key = word.substr(0, eq);
        if (key == "w")
            w = value;
        else if (key == "h")
            h = value;
        else if (key == "opts")
            opts = value;
        else if (key == "app")
            app = value;
        else if (key == "advance")
            advance = value;
        else
            return "unknown parameter: " + key;
    }
    ScriptWizard* wizard =
        app ? new ScriptWizard(&script.app(), wide(title.c_str()), FXuint(opts), w, h)
            : new ScriptWizard(script.app().getRootWindow(), wide(title.c_str()), FXuint(opts), w, h);
    wizard->advance = advance != 0;
    return script.add(args[0], wizard);
}

// Adds the items of one KIND VARIABLE pair after last; answers the new last item, or null.
FXQWizardBaseItem* add_items(ScriptWizard& wizard, const std::string& kind, const std::string& name,
                             FXQWizardBaseItem*& first, FXQWizardBaseItem* last) {
    auto start = [&](FXQWizardBaseItem* item) {
        if (!first) first = item;
        wizard.itemNames[item] = name;
        return item;
    };
    const bool textual = kind == "text" || kind == "markup";
    void* variable =
        textual ? static_cast<void*>(&wizard.texts[name]) : static_cast<void*>(&wizard.ints[name]);
    FXint* number = textual ? nullptr : static_cast<FXint*>(variable);
    if (kind == "choice") {
        auto* choose = new FXQWizardChooseItem(last, number, wide("Choose one"));
        start(choose);
        const char* captions[] = {"&First", "&Second", "&Third"};
        const char* texts[] = {"The <b>first</b> way.", "The <b>second</b> way.", "The <b>third</b> way."};
        for (FXint id = 0; id < 3; ++id)
            choose->addSubitem(
                new FXQWizardRadio(id, wide(captions[id]), wide(texts[id]), 0x108000, nullptr));
        auto* about = new FXQWizardVerticalItem(choose, number, FXWString());
        about->addSubitem(new FXQWizardDescription(choose, nullptr, 0x3C03));
        wizard.itemNames[about] = name + ".about";
        return about;
    }
    if (kind == "radio") {
        auto* row = new FXQWizardHorizontalItem(last, number, wide("Side"));
        start(row);
        row->addSubitem(new FXQWizardRadio(1, wide("&Left"), wide("Left side"), 0x108000, nullptr));
        row->addSubitem(new FXQWizardRadio(2, wide("&Right"), wide("Right side"), 0x108000, nullptr));
        return row;
    }
    auto* item = new FXQWizardVerticalItem(last, variable, FXWString());
    item->setOptions(0x400);
    start(item);
    if (kind == "check")
        item->addSubitem(new FXQWizardCheck(-1, wide("I &agree"), FXWString(), 0x108000, nullptr));
    else if (kind == "slider")
        item->addSubitem(new FXQWizardSlider(-1, wide("Passes"), FXWString(), 0x20400, nullptr, 0, 5, 1));
    else if (kind == "spinner")
        item->addSubitem(new FXQWizardSpinner(-1, wide("Count"), FXWString(), 0, nullptr, 1, 99, 4));
    else if (kind == "combo")
        item->addSubitem(new ScriptCombo(nullptr));
    else if (kind == "sizer")
        item->addSubitem(new FXQWizardSizer(-1, wide("Share"), FXWString(), 0, nullptr));
    else if (kind == "followbox")
        item->addSubitem(new FXQWizardFollowBox(-1, wide("Start"), FXWString(), FOLLOWBOX_MOVE, nullptr));
    else if (kind == "text")
        item->addSubitem(new FXQWizardTextField(&wizard.texts[name], 20, wide("Label"), 0x3000));
    else
        item->addSubitem(new ScriptEcho(&wizard.texts[name]));
    return item;
}

std::string run_page(TkScript& script, const TkArgs& args) {
    ScriptWizard* wizard = nullptr;
    if (std::string error = script.lookup(args, 0, wizard); !error.empty()) return error;
    size_t i = 1;
    std::string title;
    if (args.size() < 2) return "wrong arguments: NAME [\"TITLE\"] ...";
    // The title may be left out: `page NAME KIND VARIABLE ...` makes an untitled page.
    if (args[1].rfind('"', 0) == 0 && !tk_quoted_text(args, i, title)) return "wrong arguments: NAME [\"TITLE\"] ...";
    // Every word is checked before any item is made, so that a bad line leaves nothing behind.
    static const std::set<std::string> kinds{"choice", "radio", "check",  "slider", "spinner",
                                             "combo",  "text",  "markup", "sizer",  "followbox"};
    for (size_t k = i; k < args.size(); ++k) {
        FXint flags = 0;
        if (args[k].rfind("flags=", 0) == 0 && !tk_parse_int(args[k].substr(6), flags))
            return "bad " + args[k];
        if (args[k] == "guard=1" || args[k].rfind("flags=", 0) == 0) continue;
        if (!kinds.count(args[k])) return "unknown item kind: " + args[k];
        if (++k >= args.size()) return "a KIND without VARIABLE: " + args[k - 1];
    }
    FXQWizardPageInfo info;
    info.id = FXint(wizard->order);
    info.title = wide(title.c_str());
    FXQWizardBaseItem* last = nullptr;
    while (i < args.size()) {
        const std::string& word = args[i];
        FXint value = 0;
        if (word.rfind("flags=", 0) == 0 && tk_parse_int(word.substr(6), value)) {
            info.flags = FXuint(value);
            ++i;
        } else if (word == "guard=1") {
            info.kind = 2;
            info.metaclass = &ScriptGuardPage::metaClass;
            ++i;
        } else {
            last = add_items(*wizard, word, args[i + 1], info.items, last);
            i += 2;
        }
    }
    wizard->addPage(info);
    ++wizard->order;
    return {};
}

std::string run_wizvar(TkScript& script, const TkArgs& args) {
    ScriptWizard* wizard = nullptr;
    if (std::string error = script.lookup(args, 0, wizard); !error.empty()) return error;
    if (args.size() < 2) return "wrong arguments: NAME VARIABLE [VALUE]";
    const std::string& name = args[1];
    std::string value;
    if (auto text = wizard->texts.find(name); text != wizard->texts.end()) {
        size_t i = 2;
        std::string typed;
        if (args.size() > 2) {
            if (!tk_quoted_text(args, i, typed)) return "a text value is quoted";
            text->second = wide(typed.c_str());
        }
        value = tk_json_string(text->second);
    } else if (auto number = wizard->ints.find(name); number != wizard->ints.end()) {
        if (args.size() > 2 && !tk_parse_int(args[2], number->second)) return "not a number: " + args[2];
        value = std::to_string(number->second);
    } else {
        return "no variable " + name;
    }
    script.print("{\"wizard\":" + tk_json_string(args[0]) + ",\"variable\":" + tk_json_string(name) +
                 ",\"value\":" + value + "}");
    return {};
}

// Names a window for the script unless it is null or named so already; the name may have been
// used by a page that is gone.
std::string name_part(TkScript& script, const std::string& name, FXWindow* window) {
    if (!window || script.find(name) == window) return {};
    return script.add(name, window, false);
}

std::string run_wizparts(TkScript& script, const TkArgs& args) {
    ScriptWizard* wizard = nullptr;
    if (std::string error = script.lookup(args, 0, wizard); !error.empty()) return error;
    const std::string& w = args[0];
    for (const auto& [suffix, button] : {std::pair<const char*, FXWindow*>{".back", wizard->getBackButton()},
                                         {".next", wizard->getNextButton()},
                                         {".cancel", wizard->getCancelButton()}})
        if (std::string error = name_part(script, w + suffix, button); !error.empty()) return error;
    auto* page = dynamic_cast<FXQWizardChoosePage*>(wizard->getCurrentPageObject());
    if (!page) return {};
    for (FXQWizardBaseItem* item = page->getItems(); item; item = item->getNext()) {
        auto named = wizard->itemNames.find(item);
        if (named == wizard->itemNames.end()) continue;
        const std::string base = w + "." + named->second;
        for (FXQWizardBaseSubitem* s = item->getFirstSubitem(); s; s = s->getNext()) {
            FXWindow* widget = s->getWidget();
            std::string name = base;
            if (auto* radio = dynamic_cast<FXQWizardRadio*>(s)) name += "." + std::to_string(radio->getId());
            if (auto* slider = dynamic_cast<FXQWizardSlider*>(s)) widget = slider->getSlider();
            if (auto* view = dynamic_cast<FXQWizardTextView*>(s)) {
                widget = view->getView();
                name += ".view";
            }
            if (auto* about = dynamic_cast<FXQWizardDescription*>(s)) widget = about->getView();
            if (std::string error = name_part(script, name, widget); !error.empty()) return error;
        }
    }
    return {};
}

const TkScriptRegistration wizard_command{"wizard", "NAME \"TITLE\" [w=N] [h=N] [opts=N] [app=1] [advance=1]",
                                          run_wizard};
const TkScriptRegistration page_command{"page", "NAME [\"TITLE\"] [flags=N] [guard=1] KIND VARIABLE ...",
                                        run_page};
const TkScriptRegistration wizvar_command{"wizvar", "NAME VARIABLE [VALUE]", run_wizvar};
const TkScriptRegistration wizparts_command{"wizparts", "NAME", run_wizparts};

FXint windows_under(const FXWindow* window) {
    FXint n = 0;
    for (const FXWindow* child = window->getFirst(); child; child = child->getNext())
        n += 1 + windows_under(child);
    return n;
}

const TkClassMembers<FXQWizardDialog> wizard_members{
    {},
    {{"page",
      [](FXQWizardDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          v = FXlong(d.getCurrentPage());
          return {};
      }},
     {"history",
      [](FXQWizardDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          v = FXlong(d.getHistoryLength());
          return {};
      }},
     {"back",
      [](FXQWizardDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          FXButton* back = d.getBackButton();
          v = FXlong(back && (back->getFlags() & FLAG_ENABLED) ? 1 : 0);
          return {};
      }},
     {"next",
      [](FXQWizardDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          std::string text;
          if (d.getNextButton()) d.getNextButton()->getText().toUTF8String(text);
          v = text;
          return {};
      }},
     {"title",
      [](FXQWizardDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          std::string text;
          d.getTitleView()->getText().toUTF8String(text);
          v = text;
          return {};
      }},
     {"description",
      [](FXQWizardDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          std::string text;
          d.getDescriptionView()->getText().toUTF8String(text);
          v = text;
          return {};
      }},
     {"finished",
      [](FXQWizardDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          auto* wizard = dynamic_cast<ScriptWizard*>(&d);
          v = FXlong(wizard ? wizard->finished : 0);
          return {};
      }},
     {"pageWidgets", [](FXQWizardDialog& d, const TkCallArgs&, TkValue& v) -> std::string {
          FXQWizardPage* page = d.getCurrentPageObject();
          v = FXlong(page && page->getContainer() ? windows_under(page->getContainer()) : 0);
          return {};
      }}}};

} // namespace
