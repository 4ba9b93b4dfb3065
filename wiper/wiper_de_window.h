// wiper_de_window: the sector editor window the wiper opens from its disk viewer. It is the editor
// window as it stands (read-only under the wiper's policy), except that it always starts in the hex
// view: the user came to see what the wipe left, byte by byte.
#pragma once

#include "editor/fx_de_window.h"

class wiper_de_window : public fx_de_window {
public:
    using fx_de_window::fx_de_window;
    bool startsInHexView() override { return true; }
};
