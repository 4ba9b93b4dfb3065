// Saves one setting from a working folder of the caller's choosing, in a process of its own (the
// file library fixes the working folder at its first use):
//
//   registry_probe FOLDER SETTINGS_FILE    exit 0 when the settings were saved, 1 when not
#include <unistd.h>

#include "widgets/FXQRegistry.h"

int main(int argc, char** argv) {
    if (argc != 3 || chdir(argv[1]) != 0) return 2;
    FXQRegistry registry;
    registry.setFileName(FXWString(argv[2]));
    registry.writeStringEntry(FXWString("SETTINGS"), FXWString("name"), FXWString("new"));
    return registry.write() && !registry.isModified() ? 0 : 1;
}
