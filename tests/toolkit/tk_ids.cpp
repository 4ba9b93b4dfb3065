/*
 * Turns the message-id words of a script into numbers through one table shared by the whole
 * program. Registration objects fill the table while static objects are being constructed, and the
 * window ids at the end of the file enter it the same way. Later, parsing a selector parameter
 * tries the word as a number and then looks it up here. Names are only ever added, so a lookup
 * sees whatever has been registered up to that moment.
 */
#include "tests/toolkit/tk_ids.h"

#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

#include <map>

namespace {

// The map is a local static so that it is constructed on first use. Registration objects in other
// source files may be initialised before this file's own globals, and a plain global map could
// then be filled before it exists.
std::map<std::string, FXuint>& id_names() {
    static std::map<std::string, FXuint> names;
    return names;
}

} // namespace

TkMessageIdNames::TkMessageIdNames(std::initializer_list<std::pair<const char*, FXuint>> names) {
    for (const auto& [name, value] : names) {
        // An existing entry is not overwritten by emplace, so repeating a name with the same value
        // is harmless, while a different value is reported and the first one stays in the table.
        // Two names for one value are simply two entries.
        auto [it, added] = id_names().emplace(name, value);
        if (!added && it->second != value) fxerror("tk-driver: message id %s registered with two values\n", name);
    }
}

// The match is exact and case-sensitive, and value is left untouched when the name isn't found.
bool tk_message_id(const std::string& name, FXuint& value) {
    auto it = id_names().find(name);
    if (it == id_names().end()) return false;
    value = it->second;
    return true;
}

std::string tk_selector(TkParams& params, const char* name, FXSelector& value) {
    if (!params.has(name)) return {};
    std::string word;
    params.text(name).toUTF8String(word);
    FXint number = 0;
    FXuint id = 0;
    // The number is tried first, so selector=5 gives 5 without consulting the table. If both
    // attempts fail, value still holds what the caller put there.
    if (tk_parse_int(word, number))
        value = FXSelector(number);
    else if (tk_message_id(word, id))
        value = id;
    else
        return std::string(name) + ": not a number or message id: " + word;
    return {};
}

namespace {

// Nothing reads this object; constructing it is what registers the names, so it must stay even
// though it looks unused. The values come from the FXWindow constants, so they follow any
// renumbering there.
const TkMessageIdNames window_ids{
    {"ID_NONE", FXWindow::ID_NONE},
    {"ID_HIDE", FXWindow::ID_HIDE},
    {"ID_SHOW", FXWindow::ID_SHOW},
    {"ID_TOGGLESHOWN", FXWindow::ID_TOGGLESHOWN},
    {"ID_LOWER", FXWindow::ID_LOWER},
    {"ID_RAISE", FXWindow::ID_RAISE},
    {"ID_DELETE", FXWindow::ID_DELETE},
    {"ID_DISABLE", FXWindow::ID_DISABLE},
    {"ID_ENABLE", FXWindow::ID_ENABLE},
    {"ID_UNCHECK", FXWindow::ID_UNCHECK},
    {"ID_CHECK", FXWindow::ID_CHECK},
    {"ID_UNKNOWN", FXWindow::ID_UNKNOWN},
    {"ID_UPDATE", FXWindow::ID_UPDATE},
    {"ID_AUTOSCROLL", FXWindow::ID_AUTOSCROLL},
    {"ID_HSCROLLED", FXWindow::ID_HSCROLLED},
    {"ID_VSCROLLED", FXWindow::ID_VSCROLLED},
    {"ID_SETVALUE", FXWindow::ID_SETVALUE},
    {"ID_SETINTVALUE", FXWindow::ID_SETINTVALUE},
    {"ID_SETREALVALUE", FXWindow::ID_SETREALVALUE},
    {"ID_SETSTRINGVALUE", FXWindow::ID_SETSTRINGVALUE},
    {"ID_SETINTRANGE", FXWindow::ID_SETINTRANGE},
    {"ID_SETREALRANGE", FXWindow::ID_SETREALRANGE},
    {"ID_GETINTVALUE", FXWindow::ID_GETINTVALUE},
    {"ID_GETREALVALUE", FXWindow::ID_GETREALVALUE},
    {"ID_GETSTRINGVALUE", FXWindow::ID_GETSTRINGVALUE},
    {"ID_GETINTRANGE", FXWindow::ID_GETINTRANGE},
    {"ID_GETREALRANGE", FXWindow::ID_GETREALRANGE},
    {"ID_QUERY_TIP", FXWindow::ID_QUERY_TIP},
    {"ID_QUERY_HELP", FXWindow::ID_QUERY_HELP},
    {"ID_QUERY_MENU", FXWindow::ID_QUERY_MENU},
    {"ID_HOTKEY", FXWindow::ID_HOTKEY},
    {"ID_ACCEL", FXWindow::ID_ACCEL},
    {"ID_UNPOST", FXWindow::ID_UNPOST},
    {"ID_POST", FXWindow::ID_POST},
    {"ID_MDI_TILE_HORIZONTAL", FXWindow::ID_MDI_TILE_HORIZONTAL},
    {"ID_MDI_TILE_VERTICAL", FXWindow::ID_MDI_TILE_VERTICAL},
    {"ID_MDI_CASCADE", FXWindow::ID_MDI_CASCADE},
    {"ID_MDI_MAXIMIZE", FXWindow::ID_MDI_MAXIMIZE},
    {"ID_MDI_MINIMIZE", FXWindow::ID_MDI_MINIMIZE},
    {"ID_MDI_RESTORE", FXWindow::ID_MDI_RESTORE},
    {"ID_MDI_CLOSE", FXWindow::ID_MDI_CLOSE},
    {"ID_MDI_WINDOW", FXWindow::ID_MDI_WINDOW},
    {"ID_MDI_MENU_WINDOW", FXWindow::ID_MDI_MENU_WINDOW},
    {"ID_MDI_MENU_MINIMIZE", FXWindow::ID_MDI_MENU_MINIMIZE},
    {"ID_MDI_MENU_RESTORE", FXWindow::ID_MDI_MENU_RESTORE},
    {"ID_MDI_MENU_CLOSE", FXWindow::ID_MDI_MENU_CLOSE},
    {"ID_MDI_NEXT", FXWindow::ID_MDI_NEXT},
    {"ID_MDI_PREVIOUS", FXWindow::ID_MDI_PREVIOUS},
    {"ID_MDI_CLOSE_DOCUMENT", FXWindow::ID_MDI_CLOSE_DOCUMENT},
    {"ID_MDI_CLOSE_ALL", FXWindow::ID_MDI_CLOSE_ALL},
    {"ID_OWNERSTATE", FXWindow::ID_OWNERSTATE},
    {"ID_CHANGES", FXWindow::ID_CHANGES},
    {"ID_PARENTSHOWN", FXWindow::ID_PARENTSHOWN},
    {"ID_LAST", FXWindow::ID_LAST},
};

} // namespace
