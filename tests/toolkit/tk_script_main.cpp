// `tk-driver run SCRIPT`: the application the script drives, over the display WIPER_DISPLAY
// chooses and, with WIPER_INPUT, the scripted keyboard and mouse.
#include "tests/toolkit/tk_script_main.h"

#include "gr/input_devices.h"
#include "gr/input_hooks.h"
#include "gr/input_script.h"
#include "tests/gr/built_layouts.h"
#include "tests/toolkit/tk_input.h"
#include "tests/toolkit/tk_recording.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXGrDisplay.h"

#include <fstream>

namespace {

// object NAME: an object that only records what it receives (a target for timers and chores).
std::string run_object(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    auto* object = new TkRecording<FXObject>(script);
    std::string error = script.add(args[0], object);
    if (!error.empty()) delete object;
    return error;
}

const TkScriptRegistration object_command{"object", "NAME", run_object};

} // namespace

int tk_run_script(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "tk-driver: cannot read %s\n", path);
        return 2;
    }
    // The keyboard layouts of this build, for scripted keys.
    resource_open_hook = open_built_layouts;
    GrSetInputHooks(GrInputScriptActive() ? GrDeviceInputHooks() : GrInputHooks{});
    bool ok = false;
    {
        // The pointer and key lines put their input in front of the display's.
        TkInjectingDisplay input(FXGrDisplay::shared());
        tk_set_input(&input);
        FXApp app(FXWString(u"tk-driver"), FXWString(u"wiper"));
        app.setDisplay(&input);
        app.openDisplay();
        app.create();
        TkScript script(app);
        ok = script.run(in);
    }
    tk_set_input(nullptr);
    GrSetInputHooks(GrInputHooks{});
    return ok ? 0 : 1;
}
