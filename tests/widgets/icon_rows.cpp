/*
 * Presents a plain vector of rows as a browser document with a root and a single level below it,
 * and shows it in an icon list. The iterator hands out light items that carry only a name and a
 * key; the list's overrides look the full row up again by that name to get its group, texts and
 * icons. Names are thus the link between the two sides and should be unique, since a lookup stops
 * at the first match. The string results let a test compare the state of document and list as
 * text.
 */
#include "tests/widgets/icon_rows.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"
#include "widgets/FXQDaPictures.h"

FXIMPLEMENT(RowsList, FXQIconList, nullptr, 0)

namespace {

// Walks the rows by index and keeps one item that it refills at each step. A pointer from getItem
// therefore shows another row after next or reset, and a caller that wants to keep the item must
// copy it. The document has to outlive the iterator.
class RowsIterator : public FXQBrowser::iterator {
public:
    explicit RowsIterator(const RowsDocument* d) : doc(d) { make(); }
    void reset() override {
        index = 0;
        make();
    }
    void next() override {
        ++index;
        make();
    }
    FXbool isValid() const override { return index < doc->rows.size(); }
    const FXQBrowserItem* getItem() const override { return isValid() ? &item : nullptr; }

private:
    void make() {
        // Past the end the item keeps its last row, which is why getItem asks isValid before
        // handing it out.
        if (isValid()) item = RowItem(doc->rows[index].name, doc->rows[index].key);
    }
    const RowsDocument* doc;
    size_t index = 0;
    RowItem item{"", 0};
};

FXWString wide(const std::string& text) {
    return FXWString(text.c_str(), "UTF-8");
}

} // namespace

RowsDocument::RowsDocument(FXApp* app) : FXQBrowser(app) {
    RowItem top("root", 0, true);
    setRoot(&top, FALSE);
}

FXQBrowser::iterator* RowsDocument::createIterator(const FXQBrowserItem* parent) {
    // A null parent or an item of another type fails the cast and gets no iterator, just as a row
    // does, since only the root has children. The caller owns the iterator returned.
    auto* p = dynamic_cast<const RowItem*>(parent);
    return p && p->root ? new RowsIterator(this) : nullptr;
}

// The pointer leads into the vector, so adding a row may invalidate it.
const RowsDocument::Row* RowsDocument::find(const std::string& name) const {
    for (const Row& r : rows)
        if (r.name == name) return &r;
    return nullptr;
}

RowItem RowsDocument::item(const std::string& name) const {
    const Row* r = find(name);
    // An unknown name still gives an item, with key 0. Items compare equal by name and root flag
    // and not by key, so one built here can stand for the row in calls to the base class.
    return RowItem(name, r ? r->key : 0);
}

void RowsDocument::setEnabled(const std::string& name, bool enabled) {
    RowItem i = item(name);
    setItemEnabled(&i, enabled, TRUE);
}

void RowsDocument::setChecked(const std::string& name, bool check) {
    RowItem i = item(name);
    setItemChecked(&i, check, TRUE);
}

bool RowsDocument::checked(const std::string& name) const {
    RowItem i = item(name);
    return isChecked(&i);
}

std::string RowsDocument::current() const {
    auto* c = dynamic_cast<const RowItem*>(getCurrentItem());
    return c ? c->name : "-";
}

std::string row_name(const FXQBrowserViewItem* item) {
    auto* r = item ? dynamic_cast<const RowItem*>(item->getBrowserItem()) : nullptr;
    return r ? r->name : "-";
}

RowsList::RowsList(FXComposite* p, RowsDocument* doc, FXuint opts) : FXQIconList(p, doc, opts) {
    // The disk pictures in 16, 32 and 48 pixels (three frames stacked).
    for (int i = 0; i < 3; ++i) {
        // Indexes 3, 4 and 5 are subject 1, the disk, in its three sizes; icons[0] is thus the 16
        // pixel one.
        const FXQPicture picture = daBrowserIconPicture(3 + i);
        if (picture.bytes)
            icons[i] = getApp()->createIcon(picture.bytes, FXuint(picture.size), ICON_STRIP3 | IMAGE_OPAQUE, 0);
    }
}

RowsList::~RowsList() {
    // Through the application: one that caches its icons keeps them.
    for (FXIcon*& icon : icons) {
        getApp()->deleteImage(icon);
        icon = nullptr;
    }
}

FXbool RowsList::describeColumn(FXQColumnDescriptor& column) {
    switch (column.id) {
    case SIZE_COLUMN:
        column.title = FXWString(u"Size");
        // Compared as numbers, 9 comes before 10; as text it would come after.
        column.flags = COLUMN_SORTABLE | COLUMN_STRETCH | COLUMN_NUMBERS;
        return TRUE;
    case KIND_COLUMN:
        column.title = FXWString(u"Kind");
        column.flags = COLUMN_SORTABLE | COLUMN_STRETCH;
        return TRUE;
    case KEY_COLUMN:
        column.title = FXWString(u"Key");
        column.flags = COLUMN_SORTABLE | COLUMN_STRETCH | COLUMN_BYKEY | COLUMN_NOSORTMENU;
        return TRUE;
    default:
        return FXQIconList::describeColumn(column);
    }
}

void RowsList::addColumns() {
    appendColumn(NAME_COLUMN);
    appendColumn(SIZE_COLUMN);
    appendColumn(KIND_COLUMN);
    appendColumn(KEY_COLUMN);
}

FXint RowsList::getGroupId(const FXQBrowserItem* item) const {
    auto* r = dynamic_cast<const RowItem*>(item);
    auto* doc = dynamic_cast<RowsDocument*>(getDocument());
    const RowsDocument::Row* row = r && doc ? doc->find(r->name) : nullptr;
    // An item without a row falls into group 0, which is also the default group of a row.
    return row ? row->group : 0;
}

FXQBrowserViewGroup* RowsList::createGroup(FXint groupId, const FXQBrowserItem* item) {
    auto* group = static_cast<FXQIconGroup*>(FXQIconList::createGroup(groupId, item));
    // With two headings, ids 0 and 1 get theirs; a negative id or one from 2 up keeps what the
    // base class set.
    if (groupId >= 0 && size_t(groupId) < headings.size()) group->setText(wide(headings[size_t(groupId)]));
    return group;
}

void RowsList::itemCreated(FXQBrowserViewItem* viewItem, const FXQBrowserItem* item) {
    auto* icon = dynamic_cast<FXQIconItem*>(viewItem);
    auto* r = dynamic_cast<const RowItem*>(item);
    auto* doc = dynamic_cast<RowsDocument*>(getDocument());
    const RowsDocument::Row* row = r && doc ? doc->find(r->name) : nullptr;
    if (!icon || !row) return;
    icon->setColumnText(NAME_COLUMN, wide(row->name));
    // The list's three icons are shared by its items and stay owned by the list.
    for (int i = 0; i < 3; ++i) icon->setColumnIcon(NAME_COLUMN, icons[i], i);
    icon->setColumnText(SIZE_COLUMN, wide(row->size));
    icon->setColumnText(KIND_COLUMN, wide(row->kind));
    icon->setColumnText(KEY_COLUMN, wide(std::to_string(row->key)));
}

// Groups b, a and c grow the text as "b", "b a", "b a /", "b a / c". The blank before a name is
// left out only while the text is empty, so an empty first group leaves no trace and an empty
// later one still adds its " /".
std::string RowsList::order() const {
    std::string out;
    for (FXQTerminal* g : root.getChildren()) {
        if (!out.empty()) out += " /";
        for (FXQTerminal* item : static_cast<FXQContainer*>(g)->getChildren())
            out += (out.empty() ? "" : " ") + row_name(dynamic_cast<FXQBrowserViewItem*>(item));
    }
    return out;
}

std::string RowsList::current() const {
    return row_name(currentItem);
}

FXQIconItem* RowsList::itemOf(const std::string& name) const {
    for (Iterator it = begin(); !it.end; ++it)
        if (row_name(*it) == name) return dynamic_cast<FXQIconItem*>(*it);
    return nullptr;
}
