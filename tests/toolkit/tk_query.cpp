/*
 * Holds the tables behind the driver's `query` and `call` lines: registrations fill them, lookups
 * read them. Registering objects are statics of other source files, whose initialisation order is
 * not fixed, so each table is a function-local static built on first use. The older tables go by
 * name alone, while the per-class ones are searched from the window's own class up through its
 * bases. A repeated key keeps its first entry and is reported through fxerror.
 */
#include "tests/toolkit/tk_query.h"

#include "tests/toolkit/tk_script.h"
#include "toolkit/fxutils.h"

namespace {

std::vector<TkFieldProvider>& providers() {
    static std::vector<TkFieldProvider> list;
    return list;
}

std::map<std::string, TkMember>& members() {
    static std::map<std::string, TkMember> table;
    return table;
}

template <class F> using ClassTable = std::map<std::pair<const FXMetaClass*, std::string>, F>;

ClassTable<TkClassCall>& class_calls() {
    static ClassTable<TkClassCall> table;
    return table;
}

ClassTable<TkClassQuery>& class_queries() {
    static ClassTable<TkClassQuery> table;
    return table;
}

// Starts at the window's runtime class, so an entry of a derived class hides one of the same name
// in a base. The pointer stays valid when more entries are added, since std::map does not move its
// nodes.
template <class F> const F* nearest(const ClassTable<F>& table, const FXWindow* window, const std::string& name) {
    for (const FXMetaClass* cls = window->getMetaClass(); cls; cls = cls->getBaseClass()) {
        auto it = table.find({cls, name});
        if (it != table.end()) return &it->second;
    }
    return nullptr;
}

} // namespace

TkQueryFields::TkQueryFields(TkFieldProvider provider) {
    providers().push_back(provider);
}

void tk_query_fields(FXWindow* window, TkFieldMap& fields) {
    // Providers run in registration order, so one that assigns a field already set replaces it.
    for (TkFieldProvider provider : providers())
        provider(window, fields);
}

TkMembers::TkMembers(std::initializer_list<std::pair<const char*, TkMember>> list) {
    for (const auto& [name, member] : list)
        if (!members().emplace(name, member).second) fxerror("tk-driver: member %s registered twice\n", name);
}

const TkMember* tk_member(const std::string& name) {
    auto it = members().find(name);
    return it == members().end() ? nullptr : &it->second;
}

bool TkCallArgs::integer(size_t i, FXint& out) const {
    // The range check comes first, so a missing argument gives false instead of reading past the
    // end.
    return i < words_.size() && tk_parse_int(words_[i], out);
}

// Appends to `out` without clearing it; for 4, x, 7 it holds 4 when the error for x is returned.
std::string TkCallArgs::integers(std::vector<FXint>& out) const {
    for (size_t i = 0; i < words_.size(); ++i) {
        FXint v;
        if (!integer(i, v)) return "not a number: " + words_[i];
        out.push_back(v);
    }
    return {};
}

bool tk_call_args(const std::vector<std::string>& words, size_t from, TkCallArgs& out) {
    std::vector<std::string> args;
    for (size_t i = from; i < words.size();) {
        if (!words[i].empty() && words[i][0] == '"') {
            std::string text;
            // Relies on tk_quoted_text moving `i` past the words it joined: "Disk and 1" become
            // one argument, and the loop goes on after them.
            if (!tk_quoted_text(words, i, text)) return false;
            args.push_back(text);
        } else {
            args.push_back(words[i++]);
        }
    }
    out = TkCallArgs(std::move(args));
    return true;
}

void tk_register_call(const FXMetaClass* cls, const char* name, TkClassCall call) {
    // The key includes the exact class, so a base and a derived class can both register the name.
    if (!class_calls().emplace(std::make_pair(cls, std::string(name)), std::move(call)).second)
        fxerror("tk-driver: member %s of %s registered twice\n", name, cls->getClassName());
}

void tk_register_query(const FXMetaClass* cls, const char* name, TkClassQuery query) {
    if (!class_queries().emplace(std::make_pair(cls, std::string(name)), std::move(query)).second)
        fxerror("tk-driver: getter %s of %s registered twice\n", name, cls->getClassName());
}

const TkClassCall* tk_class_call(const FXWindow* window, const std::string& name) {
    return nearest(class_calls(), window, name);
}

const TkClassQuery* tk_class_query(const FXWindow* window, const std::string& name) {
    return nearest(class_queries(), window, name);
}
