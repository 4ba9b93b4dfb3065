// The window classes that `tk-driver run`'s `new` can make, by class name, and the option names
// its `opts=` understands. A file of classes registers each class and its option names before
// main, and is listed among tk-driver's sources:
//
//     namespace {
//     FXWindow* make_packer(TkNew& n) {
//         FXComposite* parent = n.composite();
//         if (!parent) return nullptr;
//         return tk_make<FXPacker>(n, parent, n.params.options("opts", 0), n.params.integer("x", 0), ...);
//     }
//     const TkWindowClass packer_class{"FXPacker", make_packer};
//     const TkOptionNames frame_options{{"FRAME_SUNKEN", FRAME_SUNKEN}, {"FRAME_RAISED", FRAME_RAISED}};
//     }
//
// Parameters are the constructor's, by the names the class gives them; one that is left out takes
// the constructor's default, and one that no maker takes fails the line.
#pragma once

#include "tests/toolkit/tk_recording.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXComposite.h"

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>

// The name=value words of a `new` line.
class TkParams {
public:
    TkParams(TkScript& script, const TkArgs& args, size_t first);

    // Option names joined by '|' (names of any registered class) or numbers.
    FXuint options(const char* name, FXuint fallback);
    FXint integer(const char* name, FXint fallback);
    // A text in UTF-8; "\s" stands for a space, "\t" for a tab, "\n" for a new line, "\\" for a
    // backslash.
    FXWString text(const char* name, const FXWString& fallback = FXWString());
    // Another object of the script, by its name; null when left out.
    FXObject* object(const char* name);
    bool has(const char* name) const { return values_.count(name) != 0; }

    // Empty when every word was well formed, known and taken; else the first problem.
    std::string finish() const;

private:
    const std::string* take(const char* name);
    void fail(const std::string& why);

    TkScript& script_;
    std::map<std::string, std::string> values_;
    std::set<std::string> taken_;
    std::string error_;
};

// What a maker is given: the script, the parent window ("-" on the line: none) and the parameters.
struct TkNew {
    TkScript& script;
    FXWindow* parent;
    TkParams& params;
    // The window prints the messages it receives (parameter record=1).
    bool record;
    std::string error;

    // The parent as a container; null (and an error) when it is none.
    FXComposite* composite();
};

// Makes an object of class T, or of its recording form when the line asks for one.
template <typename T, typename... Args> T* tk_make(TkNew& n, Args&&... args) {
    if (n.record) return new TkRecording<T>(n.script, std::forward<Args>(args)...);
    return new T(std::forward<Args>(args)...);
}

// The parameters every window constructor has: opts, x, y, w, h (0 when left out).
struct TkFrame {
    FXuint opts;
    FXint x, y, w, h;
};
TkFrame tk_frame(TkParams& params);

// The packers' paddings and spacings: padLeft, padRight, padTop, padBottom, hSpacing, vSpacing
// (the packer's defaults when left out).
struct TkSpacing {
    FXint pl, pr, pt, pb, hs, vs;
};
TkSpacing tk_spacing(TkParams& params);

// Null (with n.error set, or a parameter problem) when the window could not be made.
using TkWindowMaker = FXWindow* (*)(TkNew& n);

class TkWindowClass {
public:
    TkWindowClass(const char* name, TkWindowMaker maker);
};

class TkOptionNames {
public:
    TkOptionNames(std::initializer_list<std::pair<const char*, FXuint>> names);
};

// The maker of that class name; null when none is registered.
TkWindowMaker tk_window_maker(const std::string& name);
// The value of an option name; false when the name is unknown.
bool tk_option_value(const std::string& name, FXuint& value);
