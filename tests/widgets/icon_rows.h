// An icon list over a small document of rows, for the icon list's tests in the process and in
// `tk-driver run`: each row has a name, a size, a kind and a key word, an optional group, and is
// enabled or not. The list shows the name (id 0, with an icon in the three sizes), the size (id 1,
// compared as numbers), the kind (id 2, text) and the key (id 3, by the document items' key
// words; not offered in the sort menu).
#pragma once

#include "widgets/FXQBrowser.h"
#include "widgets/FXQIconList.h"

#include <string>
#include <vector>

// A row item: the root ("root") or a row by name; its data word is the row's key.
struct RowItem : FXQBrowserItem {
    RowItem(std::string n, std::intptr_t key, bool top = false) : FXQBrowserItem(key), name(std::move(n)), root(top) {}
    int equals(const FXQBrowserItem* other) const override {
        auto* o = dynamic_cast<const RowItem*>(other);
        return o && o->name == name && o->root == root ? 1 : 0;
    }
    FXQBrowserItem* copy() const override { return new RowItem(name, data, root); }
    bool isContainer() const override { return root; }
    std::string name;
    bool root;
};

class RowsDocument : public FXQBrowser {
public:
    struct Row {
        std::string name;
        std::string size;
        std::string kind;
        std::intptr_t key = 0;
        FXint group = 0;
    };

    explicit RowsDocument(FXApp* app = nullptr);

    FXQBrowser::iterator* createIterator(const FXQBrowserItem* parent) override;

    // Appends a row (no notice: call changed(~0u) when done).
    void add(const Row& row) { rows.push_back(row); }
    const Row* find(const std::string& name) const;
    RowItem item(const std::string& name) const;
    void setEnabled(const std::string& name, bool enabled);
    void setChecked(const std::string& name, bool checked);
    bool checked(const std::string& name) const;
    // The name of the current item; "-" for none.
    std::string current() const;

    std::vector<Row> rows;
};

class RowsList : public FXQIconList {
    FXDECLARE(RowsList)
public:
    enum : FXint { SIZE_COLUMN = 1, KIND_COLUMN = 2, KEY_COLUMN = 3 };

    RowsList(FXComposite* parent, RowsDocument* document, FXuint opts = 0);
    ~RowsList() override;

    FXbool describeColumn(FXQColumnDescriptor& column) override;
    void addColumns() override;
    FXint getGroupId(const FXQBrowserItem* item) const override;
    FXQBrowserViewGroup* createGroup(FXint groupId, const FXQBrowserItem* item) override;
    void itemCreated(FXQBrowserViewItem* viewItem, const FXQBrowserItem* item) override;

    // The rows' names in display order, joined by blanks ("b a c"); groups joined by " / ".
    std::string order() const;
    // The name of the view's current item; "-" for none.
    std::string current() const;
    // The view item of a row; null when the view has none.
    FXQIconItem* itemOf(const std::string& name) const;

    // Headings by group id (groups without one have none).
    std::vector<std::string> headings;

protected:
    RowsList() = default;

private:
    FXIcon* icons[3] = {nullptr, nullptr, nullptr};
};

// The row name a view item shows; "-" for none.
std::string row_name(const FXQBrowserViewItem* item);
