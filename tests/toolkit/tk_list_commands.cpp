// `tk-driver run` lines for lists:
//
//   listitem NAME "TEXT" [ICON]    appends an item to the list NAME, showing the script's icon ICON
//                                  (lent: the script keeps and deletes it)
//   listtarget NAME                a target that prints each item notice it receives as
//                                  {"target":NAME,"message":"SEL_SELECTED","index":I}: the
//                                  selection, insertion, replacement and deletion notices, the
//                                  current item's changes, clicks and commands. Other messages
//                                  (the raw events the list offers first) print nothing. It
//                                  answers 0 to all.
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXList.h"

#include <cstdint>
#include <string>

namespace {

std::string run_listitem(TkScript& script, const TkArgs& args) {
    FXList* list = nullptr;
    if (std::string error = script.lookup(args, 0, list); !error.empty()) return error;
    size_t at = 1;
    std::string text;
    if (!tk_quoted_text(args, at, text)) return "a quoted text";
    FXIcon* icon = nullptr;
    if (at < args.size()) {
        if (std::string error = script.lookup(args, at, icon); !error.empty()) return error;
        ++at;
    }
    if (at != args.size()) return "wrong arguments";
    list->appendItem(FXWString(text.c_str(), "UTF-8"), icon);
    return {};
}

// The notice's name; null for a message that is not an item notice.
const char* notice_name(FXuint type) {
    switch (type) {
    case SEL_SELECTED:
        return "SEL_SELECTED";
    case SEL_DESELECTED:
        return "SEL_DESELECTED";
    case SEL_INSERTED:
        return "SEL_INSERTED";
    case SEL_REPLACED:
        return "SEL_REPLACED";
    case SEL_DELETED:
        return "SEL_DELETED";
    case SEL_CHANGED:
        return "SEL_CHANGED";
    case SEL_CLICKED:
        return "SEL_CLICKED";
    case SEL_DOUBLECLICKED:
        return "SEL_DOUBLECLICKED";
    case SEL_TRIPLECLICKED:
        return "SEL_TRIPLECLICKED";
    case SEL_COMMAND:
        return "SEL_COMMAND";
    default:
        return nullptr;
    }
}

class TkListTarget : public FXObject {
public:
    explicit TkListTarget(TkScript& script) : script_(script) {}

    long handle(FXObject*, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        if (const char* name = notice_name(type))
            script_.print("{\"target\":" + tk_json_string(FXWString(script_.nameOf(this).c_str(), "UTF-8")) +
                          ",\"message\":\"" + name +
                          "\",\"index\":" + std::to_string(FXint(reinterpret_cast<intptr_t>(data))) + "}");
        return 0;
    }

private:
    TkScript& script_;
};

std::string run_listtarget(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    auto* target = new TkListTarget(script);
    std::string error = script.add(args[0], target);
    if (!error.empty()) delete target;
    return error;
}

const TkScriptRegistration listitem_command{"listitem", "NAME \"TEXT\" [ICON]", run_listitem};
const TkScriptRegistration listtarget_command{"listtarget", "NAME", run_listtarget};

} // namespace
