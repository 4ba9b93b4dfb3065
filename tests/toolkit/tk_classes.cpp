// The class and option-name tables of `tk-driver run`'s `new`, and its parameters.
#include "tests/toolkit/tk_classes.h"

#include "toolkit/FXPacker.h"
#include "toolkit/fxutils.h"

namespace {

// The table is a local static, built on the first call, so a TkWindowClass constructed during
// static initialisation in another source file still finds a ready map.
std::map<std::string, TkWindowMaker>& classes() {
    static std::map<std::string, TkWindowMaker> table;
    return table;
}

std::map<std::string, FXuint>& option_names() {
    static std::map<std::string, FXuint> table;
    return table;
}

} // namespace

TkWindowClass::TkWindowClass(const char* name, TkWindowMaker maker) {
    // emplace leaves an existing entry alone, so a second registration of a name never replaces
    // the first maker; it is reported instead.
    if (!classes().emplace(name, maker).second) fxerror("tk-driver: class %s registered twice\n", name);
}

TkOptionNames::TkOptionNames(std::initializer_list<std::pair<const char*, FXuint>> names) {
    // Aliases are welcome; one name with two values is a programming error.
    for (const auto& [name, value] : names) {
        auto [it, added] = option_names().emplace(name, value);
        if (!added && it->second != value) fxerror("tk-driver: option %s registered with two values\n", name);
    }
}

TkWindowMaker tk_window_maker(const std::string& name) {
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : it->second;
}

// On an unknown name this returns false and leaves value as it was.
bool tk_option_value(const std::string& name, FXuint& value) {
    auto it = option_names().find(name);
    if (it == option_names().end()) return false;
    value = it->second;
    return true;
}

// Each argument is split at its first '=', so "text=a=b" stores "a=b" under text, and "x=" stores
// an empty value. An argument with no '=' or with nothing before it is an error, but the loop
// still goes through the rest.
TkParams::TkParams(TkScript& script, const TkArgs& args, size_t first) : script_(script) {
    for (size_t i = first; i < args.size(); ++i) {
        size_t eq = args[i].find('=');
        if (eq == 0 || eq == std::string::npos) {
            fail("not a parameter: " + args[i]);
            continue;
        }
        if (!values_.emplace(args[i].substr(0, eq), args[i].substr(eq + 1)).second)
            fail("parameter given twice: " + args[i].substr(0, eq));
    }
}

// Only the first failure is kept; later ones don't overwrite it.
void TkParams::fail(const std::string& why) {
    if (error_.empty()) error_ = why;
}

// Marks the name as taken, which is how finish() tells parameters the class reads from ones it
// doesn't know.
const std::string* TkParams::take(const char* name) {
    auto it = values_.find(name);
    if (it == values_.end()) return nullptr;
    taken_.insert(name);
    return &it->second;
}

// A given value replaces the fallback entirely; the two are not combined. Words between bars are
// ORed together, and each is looked up as an option name before it is tried as a number.
FXuint TkParams::options(const char* name, FXuint fallback) {
    const std::string* value = take(name);
    if (!value) return fallback;
    FXuint result = 0;
    size_t start = 0;
    for (;;) {
        size_t bar = value->find('|', start);
        std::string word = value->substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        FXuint bits = 0;
        FXint number = 0;
        if (tk_option_value(word, bits))
            result |= bits;
        else if (tk_parse_int(word, number))
            result |= FXuint(number);
        else
            fail(std::string(name) + ": unknown option " + word);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return result;
}

FXint TkParams::integer(const char* name, FXint fallback) {
    const std::string* value = take(name);
    if (!value) return fallback;
    FXint number = 0;
    if (!tk_parse_int(*value, number)) fail(std::string(name) + ": not a number: " + *value);
    return number;
}

FXWString TkParams::text(const char* name, const FXWString& fallback) {
    const std::string* value = take(name);
    if (!value) return fallback;
    std::string plain;
    for (size_t i = 0; i < value->size(); ++i) {
        // A backslash turns s, t and n into space, tab and newline and keeps any other character
        // as it is, so "One\sTwo" gives "One Two". A lone backslash at the end stays.
        if ((*value)[i] == '\\' && i + 1 < value->size()) {
            char next = (*value)[++i];
            plain += next == 's' ? ' ' : next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            plain += (*value)[i];
        }
    }
    return FXWString(plain.c_str(), "UTF-8");
}

// Null can mean that the parameter is absent or that its object is unknown; only the second
// records an error.
FXObject* TkParams::object(const char* name) {
    const std::string* value = take(name);
    if (!value) return nullptr;
    FXObject* found = script_.find(*value);
    if (!found) fail(std::string(name) + ": no such object: " + *value);
    return found;
}

// Call this after every parameter has been read, since one not yet taken is reported as unknown.
// An empty result means success.
std::string TkParams::finish() const {
    if (!error_.empty()) return error_;
    for (const auto& [name, value] : values_)
        if (!taken_.count(name)) return "this class takes no parameter " + name;
    return {};
}

FXComposite* TkNew::composite() {
    // The cast also gives null for a null parent, so both cases end in the same error, unless one
    // is already set.
    auto* container = dynamic_cast<FXComposite*>(parent);
    if (!container && error.empty()) error = "the parent must be a container";
    return container;
}

TkFrame tk_frame(TkParams& p) {
    // Braced initialisers are evaluated left to right, so if several values are bad, the error
    // kept is the one for opts before x, y, w and h.
    return {p.options("opts", 0), p.integer("x", 0), p.integer("y", 0), p.integer("w", 0), p.integer("h", 0)};
}

TkSpacing tk_spacing(TkParams& p) {
    return {p.integer("padLeft", DEFAULT_PAD),      p.integer("padRight", DEFAULT_PAD),
            p.integer("padTop", DEFAULT_PAD),       p.integer("padBottom", DEFAULT_PAD),
            p.integer("hSpacing", DEFAULT_SPACING), p.integer("vSpacing", DEFAULT_SPACING)};
}
