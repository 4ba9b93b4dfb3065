// The layout file this build made, opened in place of the resource archive's: test programs run
// from the build tree, where no archive travels with them.
#pragma once

#include "files/resource.h"

#include <string>

inline si_file* open_built_layouts(const char* name) {
    if (std::string(name) != "keyboard.kbd") return nullptr;
    return open_resource(GR_KEYBOARD_FILE);
}
