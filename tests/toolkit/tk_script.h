// `tk-driver run SCRIPT`: an application over the display that WIPER_DISPLAY chooses and the input
// that WIPER_INPUT scripts, driven one line at a time. Each line is a command name and its words;
// blank lines and lines starting with '#' are skipped.
//
// Commands are registered by the file that implements them, one registration each, and that file
// is listed among tk-driver's sources:
//
//     namespace {
//     std::string run_paint(TkScript& script, const TkArgs& args) {
//         FXWindow* window = nullptr;
//         if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
//         ...
//         return {};                      // done; any other text is why the line failed
//     }
//     const TkScriptRegistration paint_command{"paint", "NAME", run_paint};
//     }
//
// The script context names every window and object the script makes (`add`, `find`, `lookup`),
// deletes the ones it owns when the script ends, prints JSON lines (`print`) and prints the
// messages the windows receive (`record`, which the recording windows of tk_recording.h call).
#pragma once

#include "toolkit/FXApp.h"

#include <cstdio>
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

class TkScript;

// The words of a line after the command name.
using TkArgs = std::vector<std::string>;
// Runs one line; answers an empty text when done, else why the line failed.
using TkScriptAction = std::string (*)(TkScript& script, const TkArgs& args);

struct TkScriptCommand {
    std::string name;
    // The arguments, as the usage text shows them ("NAME X Y W H [parent NAME]").
    std::string usage;
    TkScriptAction action;
};

// Registers a command before main; a second command of the same name is a programming error.
class TkScriptRegistration {
public:
    TkScriptRegistration(const char* name, const char* usage, TkScriptAction action);
};

// The command of that name; null when none is registered.
const TkScriptCommand* tk_script_command(const std::string& name);
// Every registered command, sorted by name.
std::vector<const TkScriptCommand*> tk_script_commands();

// A decimal (or 0x hexadecimal) number, with an optional minus sign.
bool tk_parse_int(const std::string& text, FXint& value);
// The script's words are split at blanks: a quoted text ("Wipe disk") starting at args[index] is
// joined again, one blank between words, and index moves past it. False when args[index] does not
// start a quoted text or the quote is not closed.
bool tk_quoted_text(const TkArgs& args, size_t& index, std::string& text);
// The message type's name ("SEL_KEYPRESS"); "SEL_<number>" for a number without one.
std::string tk_message_name(FXuint type);

class TkScript {
public:
    explicit TkScript(FXApp& app, std::FILE* out = stdout);
    // Deletes the objects the script owns, newest first, skipping any that are already gone
    // (a container deletes its children with itself).
    ~TkScript();
    TkScript(const TkScript&) = delete;
    TkScript& operator=(const TkScript&) = delete;

    FXApp& app() const { return app_; }

    // ---------------------------------------------------------------- names
    // Names an object; with `owned` the script deletes it at the end. Answers why it could not
    // (an empty or taken name), else an empty text.
    std::string add(const std::string& name, FXObject* object, bool owned = true);
    // The object of that name; null when none or when it has been deleted since.
    FXObject* find(const std::string& name) const;
    // The name of an object; empty when it has none.
    std::string nameOf(const FXObject* object) const;
    // args[index] names an object of class T: stores it and answers an empty text, else the
    // reason ("no window NAME", "missing NAME").
    template <typename T>
    std::string lookup(const TkArgs& args, size_t index, T*& object) const {
        if (index >= args.size()) return "missing NAME";
        object = dynamic_cast<T*>(find(args[index]));
        if (!object) return "no such object: " + args[index];
        return {};
    }

    // ---------------------------------------------------------------- output
    // One JSON object on a line of its own ("{...}").
    void print(const std::string& json);
    // A message an object received, as one line: {"window":NAME,"message":"SEL_...","type":N,
    // "id":N, ...the fields of the event that matter for that type}. Event fields are printed
    // only when the data is the application's current event record. Unnamed receivers and
    // SEL_UPDATE (unless recordUpdates) print nothing: the update pass visits every window after
    // every handled event.
    void record(const FXObject* receiver, FXSelector sel, const void* data);
    bool recordUpdates = false;

    // ---------------------------------------------------------------- running
    // Runs a whole script; FALSE (after printing "line N: reason" on the error stream) when a
    // line failed.
    bool run(std::istream& in);
    // Runs the following lines from inside a command (a loop's step runs the lines that follow
    // the command that started the loop), until the script ends, a line fails or a line calls
    // leave. FALSE when a line failed.
    bool runNested();
    // The same, also ending after the first line once `done` answers true (a modal loop that a
    // line has ended).
    bool runNested(const std::function<bool()>& done);
    // The innermost runNested returns after the current line.
    void leave() { leave_ = true; }
    // Inside runNested.
    bool nested() const { return depth_ > 0; }
    // The last runNested ended because a line called leave.
    bool leftNested() const { return left_; }
    bool failed() const { return failed_; }

private:
    struct Named {
        FXObject* object;
        FXulong serial;
        bool owned;
    };
    bool runLines();
    bool runLine(const std::string& line);

    FXApp& app_;
    std::FILE* out_;
    std::map<std::string, Named> names_;
    // Names in the order they were given, for deleting newest first.
    std::vector<std::string> order_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    int depth_ = 0;
    // The innermost nested run's end condition; empty for none.
    std::function<bool()> done_;
    bool leave_ = false;
    bool left_ = false;
    bool failed_ = false;
};
