#include "tests/toolkit/tk_query.h"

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

} // namespace

TkQueryFields::TkQueryFields(TkFieldProvider provider) {
    providers().push_back(provider);
}

void tk_query_fields(FXWindow* window, TkFieldMap& fields) {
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
