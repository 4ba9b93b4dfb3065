#include "widgets/FXQTagTable.h"

#include "toolkit/FXWString.h"

const char* const markupTagWords[] = {
    "left",   "l",       "/left",  "/l",      "center",   "c",         "/center", "/c",
    "width",  "w",       "/width", "/w",      "right",    "r",         "/right",  "/r",
    "bold",   "b",       "/bold",  "/b",      "indent",   "/indent",   "link",    "/link",
    "nowrap", "/nowrap", "hotkey", "/hotkey", "tabpoint", "/tabpoint", "tab",     nullptr,
};

void initTagTable(FXQTagTable& table) {
    table.clear();
    for (const char* const* word = markupTagWords; *word; ++word) {
        // Widened through the default code page, then kept as plain UTF-16 units.
        const FXWString wide(*word);
        table.insert(
            std::u16string(reinterpret_cast<const char16_t*>(wide.getBuffer()), size_t(wide.length())));
    }
}

namespace {

// Owns the text view's table: filled before main runs (the text view's source file makes the
// one instance), emptied when the program ends.
struct TagTableHolder {
    FXQTagTable table;
    TagTableHolder() {
        initTagTable(table);
        table.insert(u"lt");
    }
    ~TagTableHolder() { table.clear(); }
};

TagTableHolder& holder() {
    // Made on first use, so that a view set up by another file's static initialiser finds the
    // table filled too.
    static TagTableHolder instance;
    return instance;
}

} // namespace

const FXQTagTable& markupTagTable() {
    return holder().table;
}

bool isMarkupTag(const char16_t* name, int n) {
    if (n <= 0) return false;
    const FXQTagTable& table = markupTagTable();
    return table.find(std::u16string(name, size_t(n))) != table.end();
}
