// Saves one setting from a working folder of the caller's choosing, in a process of its own (the
// file library fixes the working folder at its first use):
//
//   registry_probe FOLDER SETTINGS_FILE    exit 0 when the settings were saved, 1 when not
//
// --help prints the usage; a wrong command line, or a folder it cannot change into, is refused
// with the reason (exit status 2).
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "tests/support/driver_command_line.h"
#include "widgets/FXQRegistry.h"

int main(int argc, char** argv) {
    constexpr driver_usage usage{"registry_probe", "usage: registry_probe FOLDER SETTINGS_FILE\n", 2};
    const std::vector<std::string> words = driver_command_line(usage, argc, argv, 1, {}, {2, 2}).operands();
    if (chdir(words[0].c_str()) != 0)
        driver_refuse(usage, "cannot change into " + words[0] + ": " + std::strerror(errno));
    FXQRegistry registry;
    registry.setFileName(FXWString(words[1].c_str()));
    registry.writeStringEntry(FXWString("SETTINGS"), FXWString("name"), FXWString("new"));
    return registry.write() && !registry.isModified() ? 0 : 1;
}
