// A browser document over a small fixed tree of named items, for the view tests: each item is a
// name ("disk1", "a"), its children are listed in a table given to the document, and an item with
// children is a container. The document's root is the item "root".
#pragma once

#include "widgets/FXQBrowser.h"

#include <map>
#include <string>
#include <vector>

struct TreeItem : FXQBrowserItem {
    explicit TreeItem(std::string n, bool container = false) : name(std::move(n)), holds(container) {}
    int equals(const FXQBrowserItem* other) const override {
        auto* o = dynamic_cast<const TreeItem*>(other);
        return o && o->name == name ? 1 : 0;
    }
    FXQBrowserItem* copy() const override { return new TreeItem(name, holds); }
    bool isContainer() const override { return holds; }
    std::string name;
    bool holds;
};

class TreeDocument : public FXQBrowser {
public:
    // children: name -> the names of its children in order.
    explicit TreeDocument(std::map<std::string, std::vector<std::string>> children)
        : tree(std::move(children)) {
        TreeItem top("root", true);
        setRoot(&top, FALSE);
    }

    class Iterator : public FXQBrowser::iterator {
    public:
        Iterator(const TreeDocument* d, std::vector<std::string> n) : doc(d), names(std::move(n)) { make(); }
        void reset() override {
            index = 0;
            make();
        }
        void next() override {
            ++index;
            make();
        }
        FXbool isValid() const override { return index < names.size(); }
        const FXQBrowserItem* getItem() const override { return isValid() ? &item : nullptr; }

    private:
        void make() {
            if (isValid()) item = TreeItem(names[index], doc->tree.count(names[index]) != 0);
        }
        const TreeDocument* doc;
        std::vector<std::string> names;
        size_t index = 0;
        TreeItem item{""};
    };

    FXQBrowser::iterator* createIterator(const FXQBrowserItem* parent) override {
        auto* p = dynamic_cast<const TreeItem*>(parent);
        auto it = tree.find(p ? p->name : "root");
        if (it == tree.end()) return nullptr;
        ++iterators;
        return new Iterator(this, it->second);
    }
    FXbool fillItemMenu(FXMenuPane*, const FXQBrowserItem* item, FXbool) override {
        menuAsked.push_back(item ? dynamic_cast<const TreeItem*>(item)->name : "-");
        return offerMenu;
    }

    // A named item (a container when it has children).
    TreeItem item(const std::string& name) const { return TreeItem(name, tree.count(name) != 0); }
    void disable(const std::string& name) {
        TreeItem i = item(name);
        setItemEnabled(&i, FALSE, FALSE);
    }
    std::string current() const {
        auto* c = dynamic_cast<const TreeItem*>(getCurrentItem());
        return c ? c->name : "-";
    }
    bool checked(const std::string& name) {
        TreeItem i = item(name);
        return isChecked(&i);
    }
    bool selected(const std::string& name) {
        TreeItem i = item(name);
        return isSelected(&i);
    }

    std::map<std::string, std::vector<std::string>> tree;
    int iterators = 0;
    bool offerMenu = false;
    std::vector<std::string> menuAsked;
};
