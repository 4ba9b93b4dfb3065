// `tk-driver run SCRIPT`: the application the script drives, over the display WIPER_DISPLAY
// chooses and, with WIPER_INPUT, the scripted keyboard and mouse.
#include "tests/toolkit/tk_script_main.h"

#include "gr/input_devices.h"
#include "gr/input_hooks.h"
#include "gr/input_script.h"
#include "tests/gr/built_layouts.h"
#include "tests/toolkit/tk_app_factory.h"
#include "tests/toolkit/tk_input.h"
#include "tests/toolkit/tk_recording.h"
#include "tests/toolkit/tk_script.h"
#include "tests/toolkit/tk_virtual_time.h"
#include "tests/support/driver_args.h"
#include "toolkit/FXGrDisplay.h"

#include <sstream>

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

// The keyboard layouts of this build; every other resource (the desktop's logo) from the program's
// archive, which the driver has beside it.
si_file* open_driver_resource(const char* name) {
    if (si_file* layouts = open_built_layouts(name)) return layouts;
    return open_resource(name);
}

} // namespace

int tk_run_script(const char* path) {
    std::string text, why;
    if (!driver_read_file(path, text, why)) {
        std::fprintf(stderr, "tk-driver: %s\n", why.c_str());
        return 2;
    }
    std::istringstream in(text);
    // The keyboard layouts of this build, for scripted keys.
    resource_open_hook = open_driver_resource;
    GrSetInputHooks(GrInputScriptActive() ? GrDeviceInputHooks() : GrInputHooks{});
    bool ok = false;
    {
        // The pointer and key lines put their input in front of the display's; timed waits step
        // the script's own clock.
        TkInjectingDisplay input(FXGrDisplay::shared());
        tk_set_input(&input);
        FakeClock clock;
        TkTimeDisplay display(input, clock);
        std::unique_ptr<FXApp> application = tk_make_app(FXWString(u"tk-driver"), FXWString(u"wiper"));
        FXApp& app = *application;
        app.setClock(&clock);
        app.setDisplay(&display);
        app.openDisplay();
        app.create();
        TkScript script(app);
        ok = script.run(in);
    }
    tk_set_input(nullptr);
    GrSetInputHooks(GrInputHooks{});
    return ok ? 0 : 1;
}
