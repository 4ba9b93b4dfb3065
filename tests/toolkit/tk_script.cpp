// The script context of `tk-driver run` and its command registry.
#include "tests/toolkit/tk_script.h"

#include "tests/toolkit/tk_json.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// The map is built on the first call, so registrations in other source files can use it during
// static initialisation, whatever order those files are initialised in. Map entries stay where
// they are when others are inserted, so the command pointers handed out below remain valid.
std::map<std::string, TkScriptCommand>& registry() {
    static std::map<std::string, TkScriptCommand> commands;
    return commands;
}

struct MessageName {
    FXuint type;
    const char* name;
};

// Searched from the top by tk_message_name; a type without a row is still printed, by its number.
constexpr MessageName message_names[] = {
    {SEL_KEYPRESS, "SEL_KEYPRESS"},
    {SEL_KEYRELEASE, "SEL_KEYRELEASE"},
    {SEL_LEFTBUTTONPRESS, "SEL_LEFTBUTTONPRESS"},
    {SEL_LEFTBUTTONRELEASE, "SEL_LEFTBUTTONRELEASE"},
    {SEL_MIDDLEBUTTONPRESS, "SEL_MIDDLEBUTTONPRESS"},
    {SEL_MIDDLEBUTTONRELEASE, "SEL_MIDDLEBUTTONRELEASE"},
    {SEL_RIGHTBUTTONPRESS, "SEL_RIGHTBUTTONPRESS"},
    {SEL_RIGHTBUTTONRELEASE, "SEL_RIGHTBUTTONRELEASE"},
    {SEL_MOTION, "SEL_MOTION"},
    {SEL_ENTER, "SEL_ENTER"},
    {SEL_LEAVE, "SEL_LEAVE"},
    {SEL_FOCUSIN, "SEL_FOCUSIN"},
    {SEL_FOCUSOUT, "SEL_FOCUSOUT"},
    {SEL_UNGRABBED, "SEL_UNGRABBED"},
    {SEL_PAINT, "SEL_PAINT"},
    {SEL_DESTROY, "SEL_DESTROY"},
    {SEL_UNMAP, "SEL_UNMAP"},
    {SEL_MAP, "SEL_MAP"},
    {SEL_CONFIGURE, "SEL_CONFIGURE"},
    {SEL_SELECTION_LOST, "SEL_SELECTION_LOST"},
    {SEL_SELECTION_GAINED, "SEL_SELECTION_GAINED"},
    {SEL_SELECTION_REQUEST, "SEL_SELECTION_REQUEST"},
    {SEL_CLOSE, "SEL_CLOSE"},
    {SEL_UPDATE, "SEL_UPDATE"},
    {SEL_COMMAND, "SEL_COMMAND"},
    {SEL_CLICKED, "SEL_CLICKED"},
    {SEL_DOUBLECLICKED, "SEL_DOUBLECLICKED"},
    {SEL_TRIPLECLICKED, "SEL_TRIPLECLICKED"},
    {SEL_MOUSEWHEEL, "SEL_MOUSEWHEEL"},
    {SEL_CHANGED, "SEL_CHANGED"},
    {SEL_TIMEOUT, "SEL_TIMEOUT"},
    {SEL_SIGNAL, "SEL_SIGNAL"},
    {SEL_CLIPBOARD_LOST, "SEL_CLIPBOARD_LOST"},
    {SEL_CLIPBOARD_GAINED, "SEL_CLIPBOARD_GAINED"},
    {SEL_CLIPBOARD_REQUEST, "SEL_CLIPBOARD_REQUEST"},
    {SEL_CHORE, "SEL_CHORE"},
    {SEL_FOCUS_SELF, "SEL_FOCUS_SELF"},
    {SEL_FOCUS_RIGHT, "SEL_FOCUS_RIGHT"},
    {SEL_FOCUS_LEFT, "SEL_FOCUS_LEFT"},
    {SEL_FOCUS_DOWN, "SEL_FOCUS_DOWN"},
    {SEL_FOCUS_UP, "SEL_FOCUS_UP"},
    {SEL_FOCUS_HOME, "SEL_FOCUS_HOME"},
    {SEL_FOCUS_END, "SEL_FOCUS_END"},
    {SEL_FOCUS_NEXT, "SEL_FOCUS_NEXT"},
    {SEL_FOCUS_PREV, "SEL_FOCUS_PREV"},
    {SEL_DND_ENTER, "SEL_DND_ENTER"},
    {SEL_DND_LEAVE, "SEL_DND_LEAVE"},
    {SEL_DND_DROP, "SEL_DND_DROP"},
    {SEL_DND_MOTION, "SEL_DND_MOTION"},
    {SEL_DND_REQUEST, "SEL_DND_REQUEST"},
    {SEL_ACTIVATE, "SEL_ACTIVATE"},
    {SEL_DEACTIVATE, "SEL_DEACTIVATE"},
};

std::string number(FXlong value) {
    return std::to_string(value);
}

// The fields of the event record that a message of this type is about.
std::string event_fields(FXuint type, const FXEvent& e) {
    // Each piece starts with a comma because record appends it to an object that is already open
    // and has fields in it.
    auto pointer = [&] {
        return ",\"x\":" + number(e.win_x) + ",\"y\":" + number(e.win_y) + ",\"root_x\":" + number(e.root_x) +
               ",\"root_y\":" + number(e.root_y) + ",\"state\":" + number(e.state);
    };
    switch (type) {
    case SEL_LEFTBUTTONPRESS:
    case SEL_MIDDLEBUTTONPRESS:
    case SEL_RIGHTBUTTONPRESS:
    case SEL_LEFTBUTTONRELEASE:
    case SEL_MIDDLEBUTTONRELEASE:
    case SEL_RIGHTBUTTONRELEASE:
        return pointer() + ",\"code\":" + number(e.code) + ",\"click_count\":" + number(e.click_count);
    case SEL_MOTION:
        return pointer();
    case SEL_ENTER:
    case SEL_LEAVE:
        return pointer() + ",\"code\":" + number(e.code);
    case SEL_KEYPRESS:
    case SEL_KEYRELEASE:
        return ",\"code\":" + number(e.code) + ",\"state\":" + number(e.state) + ",\"text\":" + tk_json_string(e.text);
    case SEL_PAINT:
    case SEL_CONFIGURE:
        return ",\"rect\":[" + number(e.rect.x) + "," + number(e.rect.y) + "," + number(e.rect.w) + "," +
               number(e.rect.h) + "]";
    default:
        return {};
    }
}

std::vector<std::string> split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

} // namespace

TkScriptRegistration::TkScriptRegistration(const char* name, const char* usage, TkScriptAction action) {
    // emplace leaves an existing entry as it is, so a second registration does not replace the
    // first; its false result is what reveals the duplicate.
    if (!registry().emplace(name, TkScriptCommand{name, usage, action}).second)
        fxerror("tk-driver: command %s registered twice\n", name);
}

const TkScriptCommand* tk_script_command(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<const TkScriptCommand*> tk_script_commands() {
    std::vector<const TkScriptCommand*> commands;
    for (const auto& [name, command] : registry())
        commands.push_back(&command);
    return commands;
}

bool tk_parse_int(const std::string& text, FXint& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), &end, 0);
    // Base 0 lets the prefix choose: 0x10 is 16 and 010 is 8. A leftover character ("12x") fails
    // on *end, a number too long for long long on errno, and one such as 3000000000 on the range.
    // The value is written only on success.
    if (*end || errno || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = FXint(parsed);
    return true;
}

// The words "Wipe and disk" give Wipe, then Wipe disk" after the join; the closing quote is
// dropped and index ends on the word after it. The opening quote is removed first, so a lone "
// does not close itself, while "" is an empty text. If no word closes the quote, index is left at
// args.size() and text holds what was joined so far.
bool tk_quoted_text(const TkArgs& args, size_t& index, std::string& text) {
    if (index >= args.size() || args[index].empty() || args[index][0] != '"') return false;
    text = args[index].substr(1);
    for (;;) {
        if (!text.empty() && text.back() == '"') {
            text.pop_back();
            ++index;
            return true;
        }
        if (++index >= args.size()) return false;
        text += " " + args[index];
    }
}

std::string tk_message_name(FXuint type) {
    for (const MessageName& row : message_names)
        if (row.type == type) return row.name;
    return "SEL_" + std::to_string(type);
}

TkScript::TkScript(FXApp& app, std::FILE* out) : app_(app), out_(out) {}

TkScript::~TkScript() {
    // Deleting one object may delete others named here, so each is checked just before its own
    // delete. The serial is compared as well as the address, since a later object can occupy the
    // memory of a deleted one.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Named& named = names_.at(*it);
        if (named.owned && FXObject::isAlive(named.object, named.serial)) delete named.object;
    }
}

// On an error nothing is stored and the object stays the caller's to delete. The name of an object
// that has since been deleted counts as free, because find answers null for it.
std::string TkScript::add(const std::string& name, FXObject* object, bool owned) {
    if (name.empty()) return "empty name";
    if (find(name)) return "name already taken: " + name;
    names_[name] = Named{object, object->getSerial(), owned};
    // A reused name still has its old place in the list; removing that keeps one entry per name,
    // placed by its newest object.
    order_.erase(std::remove(order_.begin(), order_.end(), name), order_.end());
    order_.push_back(name);
    return {};
}

FXObject* TkScript::find(const std::string& name) const {
    auto it = names_.find(name);
    if (it == names_.end() || !FXObject::isAlive(it->second.object, it->second.serial)) return nullptr;
    return it->second.object;
}

// An object added under several names answers with the one that sorts first. An entry left by a
// deleted object does not match a new object at the same address, as its serial is no longer
// alive.
std::string TkScript::nameOf(const FXObject* object) const {
    if (!object) return {};
    for (const auto& [name, named] : names_)
        if (named.object == object && FXObject::isAlive(named.object, named.serial)) return name;
    return {};
}

void TkScript::print(const std::string& json) {
    std::fprintf(out_, "%s\n", json.c_str());
    // Flushed line by line, so what was printed is not lost in the buffer if a later command
    // crashes.
    std::fflush(out_);
}

void TkScript::record(const FXObject* receiver, FXSelector sel, const void* data) {
    const FXuint type = FXSELTYPE(sel);
    if (type == SEL_UPDATE && !recordUpdates) return;
    std::string name = nameOf(receiver);
    if (name.empty()) return;
    std::string line = "{\"window\":" + tk_json_string(name) + ",\"message\":\"" + tk_message_name(type) +
                       "\",\"type\":" + number(type) + ",\"id\":" + number(FXSELID(sel));
    // The data pointer means something different for other messages; only when it is the
    // application's own event record may it be read as one.
    if (data == &app_.getEvent()) line += event_fields(type, app_.getEvent());
    print(line + "}");
}

// The whole script is read before the first line runs, because nested runs take their lines from
// the same list and position. Blank lines are kept so that reported numbers match the file.
bool TkScript::run(std::istream& in) {
    std::string line;
    while (std::getline(in, line))
        lines_.push_back(line);
    next_ = 0;
    return runLines();
}

bool TkScript::runNested() {
    return runNested({});
}

// The outer condition is set aside so that inner lines are tested only against their own, then put
// back. Clearing leave_ confines the exit to this level, and left_ keeps it for the caller; it is
// true whether a line called leave or done answered true.
bool TkScript::runNested(const std::function<bool()>& done) {
    std::function<bool()> outer = std::move(done_);
    done_ = done;
    ++depth_;
    bool ok = runLines();
    left_ = leave_;
    leave_ = false;
    --depth_;
    done_ = std::move(outer);
    return ok;
}

bool TkScript::runLines() {
    while (!failed_ && !leave_ && next_ < lines_.size()) {
        const size_t number = ++next_;
        const std::string& line = lines_[number - 1];
        if (runLine(line)) {
            if (depth_ > 0 && done_ && done_()) leave_ = true;
            continue;
        }
        // Shared by all levels and not reset, so a failure in a nested run also stops the runs
        // around it.
        failed_ = true;
        std::fprintf(stderr, "line %zu: %s\n", number, line.c_str());
    }
    return !failed_;
}

bool TkScript::runLine(const std::string& line) {
    std::vector<std::string> words = split(line);
    // Splitting drops leading blanks, so an indented # also starts a comment, and no word is
    // empty, so its first character can be read.
    if (words.empty() || words[0][0] == '#') return true;
    const TkScriptCommand* command = tk_script_command(words[0]);
    if (!command) {
        std::fprintf(stderr, "tk-driver: unknown command %s\n", words[0].c_str());
        return false;
    }
    TkArgs args(words.begin() + 1, words.end());
    std::string error = command->action(*this, args);
    if (error.empty()) return true;
    std::fprintf(stderr, "tk-driver: %s: %s (usage: %s %s)\n", words[0].c_str(), error.c_str(),
                 command->name.c_str(), command->usage.c_str());
    return false;
}
