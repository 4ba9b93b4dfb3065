// The file browser model and the file preview panel in `tk-driver run`:
//
//   filebrowser NAME DIR          a file browser over the directory DIR of the machine (an absolute
//                                 path); the script deletes it at the end, after the windows made
//                                 later that follow it
//   browse NAME select "PATH"     selectPath (from the current directory, or absolute); views told
//                                 (after each change the update pass runs through, as it does
//                                 after an event, so the views have applied it when the line ends)
//   browse NAME cd "PATH"         changeDirectory (from the browser's root)
//   browse NAME typed "NAME"      a name not there yet in the current directory, typed for saving,
//                                 becomes the current item; views told
//   browse NAME clear             the current item is deselected as a view would (none now)
//   browse NAME current           prints {"browser":NAME,"path":PATH} ("" without a current item)
//   new FXQFilePreviewPanel NAME PARENT browser=NAME [opts= x= y= w= h=]
//
// Panel `query` getters: pane (the class name of the pane in use, "" for none), paneShown,
// fillPending (1 while the fill waits for its delay), nameText, typeText, spaceText (the space
// line's text, "" while it is hidden), iconIndex (the shared icon the name shows, -1 for another
// picture or none).
#include "files/posix_dir.h"
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_query.h"
#include "tests/widgets/tk_file_views.h"
#include "toolkit/FXLabel.h"
#include "widgets/FXQFileBrowser.h"
#include "widgets/FXQFilePreview.h"

#include <memory>

namespace {

// As after an event that a view handled: the update pass runs through, and the views apply the
// browser's changes (the panel starts its fill's delay there).
void update_pass(FXApp& app) {
    app.refresh();
    while (app.updateStep()) {
    }
}

std::string run_filebrowser(TkScript& script, const TkArgs& args) {
    if (args.size() != 2) return "wrong arguments";
    if (args[1].empty() || args[1][0] != '/') return "the directory must be an absolute path";
    // The browser keeps handles of its own on the root: the one opened here goes at once.
    posix_dir root(args[1]);
    std::unique_ptr<i_dir::iterator> self(root.self());
    if (!self || self->error != FO_OK) return "no directory " + args[1];
    return script.add(args[0], FXQFileBrowser::newBrowser(&root, &script.app()));
}
const TkScriptRegistration filebrowser_command{"filebrowser", "NAME DIR", run_filebrowser};

std::string run_browse(TkScript& script, const TkArgs& args) {
    FXQFileBrowser* browser = nullptr;
    if (std::string error = script.lookup(args, 0, browser); !error.empty()) return error;
    if (args.size() < 2) return "wrong arguments";
    const std::string& what = args[1];
    if (what == "clear" || what == "current") {
        if (args.size() != 2) return "wrong arguments";
        if (what == "current") {
            script.print("{\"browser\":" + tk_json_string(args[0]) + ",\"path\":" +
                         tk_json_string(browser->getCurrentPath()) + "}");
        } else if (FXQFileBrowserItem* current = browser->getCurrentItem()) {
            const std::unique_ptr<FXQFileBrowserItem> copy(current->clone());
            browser->handle(nullptr, FXSEL(SEL_DESELECTED, 0), copy.get());
            update_pass(script.app());
        }
        return {};
    }
    size_t index = 2;
    std::string text;
    if (!tk_quoted_text(args, index, text) || index != args.size()) return "one quoted text";
    const FXWString wide(text.c_str(), "UTF-8");
    if (what == "select") {
        browser->selectPath(wide, TRUE);
    } else if (what == "cd") {
        browser->changeDirectory(wide, TRUE);
    } else if (what == "typed") {
        FXQFileBrowserItem typed(browser->getDirectory(), wide, TRUE);
        typed.setFlags(typed.getFlags() | ITEM_TYPED);
        browser->setCurrentItem(&typed, TRUE);
    } else {
        return "unknown browse action " + what;
    }
    update_pass(script.app());
    return {};
}
const TkScriptRegistration browse_command{"browse", "NAME select|cd|typed \"TEXT\" | clear | current", run_browse};

const TkWindowClass preview_panel_class{"FXQFilePreviewPanel", tk_make_file_view<FXQFilePreviewPanel>};

// The pane's label of that part; null without a pane or such a label.
FXLabel* pane_label(FXQFilePreviewPanel& panel, int part) {
    auto* pane = dynamic_cast<FXQFileDefaultPreview*>(panel.getPreview());
    if (!pane) return nullptr;
    if (part == 0) return pane->getNameLabel();
    if (part == 1) return pane->getTypeLabel();
    auto* dir = dynamic_cast<FXQFileDirPreview*>(pane);
    return dir ? dir->getSpaceLabel() : nullptr;
}

using PanelQuery = TkClassMembers<FXQFilePreviewPanel>::Query;

PanelQuery plain(std::function<TkValue(FXQFilePreviewPanel&)> get) {
    return [get](FXQFilePreviewPanel& p, const TkCallArgs& a, TkValue& value) -> std::string {
        if (a.size() != 0) return "no arguments";
        value = get(p);
        return {};
    };
}

PanelQuery label_text(int part) {
    return plain([part](FXQFilePreviewPanel& p) -> TkValue {
        FXLabel* label = pane_label(p, part);
        return label && label->shown() ? utf8(label->getText()) : std::string();
    });
}

FXlong icon_index(FXQFilePreviewPanel& panel) {
    FXLabel* name = pane_label(panel, 0);
    FXQFilePreview* pane = panel.getPreview();
    if (!name || !name->getIcon() || !pane || !pane->getBrowser()) return -1;
    for (FXint i = 0; i < FILEBROWSER_ICONS; ++i)
        if (pane->getBrowser()->getSharedIcon(i) == name->getIcon()) return i;
    return -1;
}

const TkClassMembers<FXQFilePreviewPanel> panel_members{
    {},
    {{"pane", plain([](FXQFilePreviewPanel& p) -> TkValue {
          return p.getPreview() ? std::string(p.getPreview()->getClassName()) : std::string();
      })},
     {"paneShown", plain([](FXQFilePreviewPanel& p) -> TkValue {
          return FXlong(p.getPreview() && p.getPreview()->shown());
      })},
     {"fillPending", plain([](FXQFilePreviewPanel& p) -> TkValue { return FXlong(p.isFillPending()); })},
     {"nameText", label_text(0)},
     {"typeText", label_text(1)},
     {"spaceText", label_text(2)},
     {"iconIndex", plain([](FXQFilePreviewPanel& p) -> TkValue { return icon_index(p); })}}};

} // namespace
