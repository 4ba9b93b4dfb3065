// The input devices behind the display's hooks (gr/input_hooks.h): the console keyboard, the gpm
// mouse reader and the software pointer, or the scripted keyboard and mouse when WIPER_INPUT names
// an input script. The display uses them unless other hooks are installed; a device that cannot be
// opened (no console, no mouse server) is left out and the display runs without it.
#pragma once

#include "gr/input_hooks.h"

GrInputHooks GrDeviceInputHooks();
