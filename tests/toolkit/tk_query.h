// More fields for `query NAME FIELD` and members for `call NAME MEMBER ARGS...`, registered by the
// file of the classes they read or call, before main.
//
// Per class (preferred): members and getters that take texts and numbers, looked up along the
// window's class and its bases, so unrelated classes may share a name (`appendItem`) and a derived
// class may give a name its own meaning:
//
//     const TkClassMembers<FXList> list_members{
//         {{"appendItem", [](FXList& l, const TkCallArgs& a) -> std::string {
//              if (a.size() != 1) return "one text";
//              l.appendItem(a.wide(0));
//              return {};
//          }}},
//         {{"isItemSelected", [](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
//              FXint i;
//              if (a.size() != 1 || !a.integer(0, i)) return "one index";
//              v = FXlong(l.isItemSelected(i));
//              return {};
//          }}}};
//
//   call L appendItem "Disk 1"      quoted texts are one argument
//   query L isItemSelected 2        prints {"name":"L","field":"isItemSelected","value":1}
//
// Class-less (older) tables, integer arguments only:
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
#include <variant>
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

// The arguments after a member's name; a quoted text ("Disk 1") is one argument without its quotes.
class TkCallArgs {
public:
    TkCallArgs() = default;
    explicit TkCallArgs(std::vector<std::string> words) : words_(std::move(words)) {}

    size_t size() const { return words_.size(); }
    const std::string& text(size_t i) const { return words_.at(i); }
    // The argument as UTF-16 text.
    FXWString wide(size_t i) const { return FXWString(words_.at(i).c_str(), "UTF-8"); }
    // The argument as a number; false when it is missing or not a number.
    bool integer(size_t i, FXint& out) const;
    // Every argument as a number; an empty text when all are, else why not.
    std::string integers(std::vector<FXint>& out) const;

private:
    std::vector<std::string> words_;
};

// Splits a script line's words from `from` on into arguments, joining quoted texts; false when a
// quote is not closed.
bool tk_call_args(const std::vector<std::string>& words, size_t from, TkCallArgs& out);

// A getter's answer: a number, or a text (printed as a JSON string).
using TkValue = std::variant<FXlong, std::string>;

using TkClassCall = std::function<std::string(FXWindow* window, const TkCallArgs& args)>;
using TkClassQuery = std::function<std::string(FXWindow* window, const TkCallArgs& args, TkValue& value)>;

// One name registered twice for one class is a programming error.
void tk_register_call(const FXMetaClass* cls, const char* name, TkClassCall call);
void tk_register_query(const FXMetaClass* cls, const char* name, TkClassQuery query);

// The member or getter of that name of the window's class or, failing that, of its nearest base
// that has one; null when none has.
const TkClassCall* tk_class_call(const FXWindow* window, const std::string& name);
const TkClassQuery* tk_class_query(const FXWindow* window, const std::string& name);

// Registers members and getters of class T (a class with its own metaclass record).
template <class T> class TkClassMembers {
public:
    using Call = std::function<std::string(T& object, const TkCallArgs& args)>;
    using Query = std::function<std::string(T& object, const TkCallArgs& args, TkValue& value)>;

    TkClassMembers(std::initializer_list<std::pair<const char*, Call>> calls,
                   std::initializer_list<std::pair<const char*, Query>> queries = {}) {
        for (const auto& [name, call] : calls)
            tk_register_call(&T::metaClass, name, [call](FXWindow* w, const TkCallArgs& a) -> std::string {
                auto* object = dynamic_cast<T*>(w);
                if (!object) return std::string("not a ") + T::metaClass.getClassName();
                return call(*object, a);
            });
        for (const auto& [name, query] : queries)
            tk_register_query(&T::metaClass, name,
                              [query](FXWindow* w, const TkCallArgs& a, TkValue& v) -> std::string {
                                  auto* object = dynamic_cast<T*>(w);
                                  if (!object) return std::string("not a ") + T::metaClass.getClassName();
                                  return query(*object, a, v);
                              });
    }
};
