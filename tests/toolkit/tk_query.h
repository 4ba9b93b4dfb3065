// More fields for `query NAME FIELD` and members for `call NAME MEMBER ARGS...`, registered by the
// file of the classes they read or call, before main:
//
//     void button_fields(FXWindow* w, TkFieldMap& fields) {
//         if (auto* b = dynamic_cast<FXButton*>(w)) fields["state"] = [b] { return FXlong(b->getState()); };
//     }
//     const TkQueryFields button_query{button_fields};
//     const TkMembers button_members{{"setState", [](FXWindow* w, const std::vector<FXint>& a) ...}};
#pragma once

#include "toolkit/FXWindow.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

using TkFieldMap = std::map<std::string, std::function<FXlong()>>;
// Adds the fields the window's class has.
using TkFieldProvider = void (*)(FXWindow* window, TkFieldMap& fields);

class TkQueryFields {
public:
    explicit TkQueryFields(TkFieldProvider provider);
};

// Runs every registered provider on the window.
void tk_query_fields(FXWindow* window, TkFieldMap& fields);

// Answers an empty text when done, else why not (a window of another class, wrong arguments).
using TkMember = std::function<std::string(FXWindow* window, const std::vector<FXint>& args)>;

class TkMembers {
public:
    // One name registered twice is a programming error.
    TkMembers(std::initializer_list<std::pair<const char*, TkMember>> members);
};

// The registered member of that name; null when none.
const TkMember* tk_member(const std::string& name);
