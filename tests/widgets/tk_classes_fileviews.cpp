// The file-selection views in `tk-driver run`, each following a file browser of the script
// (`filebrowser NAME DIR`, tk_classes_filebrowser.cpp):
//
//   new FXQDirTreeList NAME PARENT browser=B [opts= x= y= w= h=]
//   new FXQFileList NAME PARENT browser=B [opts= x= y= w= h=]
//   new FXQFileNameField NAME PARENT browser=B [opts= x= y= w= h=]
//   new FXQFileNameFilter NAME PARENT browser=B [opts= x= y= w= h=]
//
// A node of the tree is named by the entry names from the top node down, joined by '/' ("" is the
// top node). After each call the update pass runs through, as after an event.
//
//   call T expand "PATH" | collapse "PATH" | choose "PATH"   (choose: current, with notices)
//   query T current        the current node's path ("" for none)
//   query T children "PATH" the node's children's names, joined by ','
//   query T expanded "PATH" 1 when the node is expanded, -1 when there is no such node
//   call L choose "NAME"   the row of that name becomes current and selected, with notices
//   query L rows           the rows' names in their order, joined by ','
//   query L current        the current row's name ("" for none)
//   query L details "NAME" the row's second column
//   call F type "TEXT"     the text as typed (a change of the field)
//   call F enter           Enter in the field
//   query F text           the field's text
//   query F listMode       0 nothing yet, 1 completion candidates, 2 history
//   query F items          the drop-down list's texts, joined by ','
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "tests/widgets/tk_file_views.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXTextField.h"
#include "widgets/FXQDirTreeList.h"
#include "widgets/FXQFileList.h"
#include "widgets/FXQFileNameField.h"

#include <functional>
#include <string>

namespace {

std::string name_of(FXQFileBrowserItem* item) {
    return item ? utf8(item->getName()) : std::string();
}

// As after an event that a view handled.
void update_pass(FXWindow& window) {
    FXApp* app = window.getApp();
    app->refresh();
    while (app->updateStep()) {
    }
}

const TkWindowClass tree_class{"FXQDirTreeList", tk_make_file_view<FXQDirTreeList>};
const TkWindowClass list_class{"FXQFileList", tk_make_file_view<FXQFileList>};
const TkWindowClass field_class{"FXQFileNameField", tk_make_file_view<FXQFileNameField>};
const TkWindowClass filter_class{"FXQFileNameFilter", tk_make_file_view<FXQFileNameFilter>};

// ---- the tree ----

FXQDirTreeItem* node_at(FXQDirTreeList& tree, const std::string& path) {
    FXQDirTreeItem* node = tree.getRootNode();
    size_t start = 0;
    while (node && start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        FXQDirTreeItem* found = nullptr;
        for (FXTreeItem* c = node->getFirst(); c && !found; c = c->getNext()) {
            auto* n = dynamic_cast<FXQDirTreeItem*>(c);
            if (n && name_of(n->getFileItem()) == name) found = n;
        }
        node = found;
        start = end + 1;
    }
    return node;
}

std::string path_of(FXQDirTreeItem* node) {
    std::string path;
    for (; node && node->getParent(); node = dynamic_cast<FXQDirTreeItem*>(node->getParent()))
        path = name_of(node->getFileItem()) + (path.empty() ? "" : "/" + path);
    return path;
}

using TreeCall = TkClassMembers<FXQDirTreeList>::Call;
using TreeQuery = TkClassMembers<FXQDirTreeList>::Query;

TreeCall on_node(std::function<void(FXQDirTreeList&, FXQDirTreeItem*)> act) {
    return [act](FXQDirTreeList& t, const TkCallArgs& a) -> std::string {
        if (a.size() != 1) return "one quoted path";
        FXQDirTreeItem* node = node_at(t, a.text(0));
        if (!node) return "no node " + a.text(0);
        act(t, node);
        update_pass(t);
        return {};
    };
}

TreeQuery node_query(std::function<TkValue(FXQDirTreeList&, FXQDirTreeItem*)> get) {
    return [get](FXQDirTreeList& t, const TkCallArgs& a, TkValue& value) -> std::string {
        if (a.size() != 1) return "one quoted path";
        value = get(t, node_at(t, a.text(0)));
        return {};
    };
}

const TkClassMembers<FXQDirTreeList> tree_members{
    {{"expand", on_node([](FXQDirTreeList& t, FXQDirTreeItem* n) { t.expandTree(n, TRUE); })},
     {"collapse", on_node([](FXQDirTreeList& t, FXQDirTreeItem* n) { t.collapseTree(n, TRUE); })},
     {"choose", on_node([](FXQDirTreeList& t, FXQDirTreeItem* n) { t.setCurrentItem(n, TRUE); })}},
    {{"current",
      [](FXQDirTreeList& t, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          value = path_of(dynamic_cast<FXQDirTreeItem*>(t.getCurrentItem()));
          return {};
      }},
     {"children", node_query([](FXQDirTreeList&, FXQDirTreeItem* node) -> TkValue {
          std::string names;
          for (FXTreeItem* c = node ? node->getFirst() : nullptr; c; c = c->getNext())
              names += (names.empty() ? "" : ",") + name_of(dynamic_cast<FXQDirTreeItem*>(c)->getFileItem());
          return names;
      })},
     {"expanded", node_query([](FXQDirTreeList&, FXQDirTreeItem* node) -> TkValue {
          return node ? FXlong(node->isExpanded()) : FXlong(-1);
      })}}};

// ---- the file list ----

std::string row_name(FXQFileList& list, FXint index) {
    auto* row = dynamic_cast<FXQFileListItem*>(list.retrieveItem(index));
    return row ? name_of(row->getFileItem()) : std::string();
}

FXint row_named(FXQFileList& list, const std::string& name) {
    for (FXint i = 0; i < list.getNumItems(); i++)
        if (row_name(list, i) == name) return i;
    return -1;
}

const TkClassMembers<FXQFileList> list_members{
    {{"choose",
      [](FXQFileList& l, const TkCallArgs& a) -> std::string {
          if (a.size() != 1) return "one quoted name";
          const FXint row = row_named(l, a.text(0));
          if (row < 0) return "no row " + a.text(0);
          l.getList()->setCurrentItem(row, TRUE);
          l.getList()->selectItem(row, TRUE);
          update_pass(l);
          return {};
      }}},
    {{"rows",
      [](FXQFileList& l, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          std::string names;
          for (FXint i = 0; i < l.getNumItems(); i++)
              names += (i ? "," : "") + row_name(l, i);
          value = names;
          return {};
      }},
     {"current",
      [](FXQFileList& l, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          value = row_name(l, l.getList()->getCurrentItem());
          return {};
      }},
     {"details", [](FXQFileList& l, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 1) return "one quoted name";
          auto* row = dynamic_cast<FXQFileListItem*>(l.retrieveItem(row_named(l, a.text(0))));
          if (!row) return "no row " + a.text(0);
          value = utf8(row->getDetails());
          return {};
      }}}};

// ---- the name field ----

const TkClassMembers<FXQFileNameField> field_members{
    {{"type",
      [](FXQFileNameField& f, const TkCallArgs& a) -> std::string {
          if (a.size() != 1) return "one quoted text";
          f.getField()->setText(a.wide(0));
          const FXWString text = f.getText();
          f.handle(f.getField(), FXSEL(SEL_CHANGED, FXComboBox::ID_TEXT), const_cast<UChar*>(text.text()));
          update_pass(f);
          return {};
      }},
     {"enter",
      [](FXQFileNameField& f, const TkCallArgs& a) -> std::string {
          if (a.size() != 0) return "no arguments";
          const FXWString text = f.getText();
          f.handle(f.getField(), FXSEL(SEL_COMMAND, FXComboBox::ID_TEXT), const_cast<UChar*>(text.text()));
          update_pass(f);
          return {};
      }}},
    {{"text",
      [](FXQFileNameField& f, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          value = utf8(f.getText());
          return {};
      }},
     {"listMode",
      [](FXQFileNameField& f, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          value = FXlong(f.getListMode());
          return {};
      }},
     {"items", [](FXQFileNameField& f, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          std::string texts;
          for (FXint i = 0; i < f.getNumItems(); i++)
              texts += (i ? "," : "") + utf8(f.retrieveItem(i));
          value = texts;
          return {};
      }}}};

} // namespace
