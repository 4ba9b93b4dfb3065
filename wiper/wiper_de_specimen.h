// The wiper's policy for the sector editor: it may change nothing and it is not the application's
// main window, so every editor window is read-only and closing it ends only its own loop.
#pragma once

#include "editor/de_specimen.h"

class wiper_de_specimen_t final : public de_specimen {
public:
    bool mayModify() override { return false; }
    bool ownsApplication() override { return false; }
};

// The one policy object, static, handed to de_init.
extern wiper_de_specimen_t wiper_de_specimen;
