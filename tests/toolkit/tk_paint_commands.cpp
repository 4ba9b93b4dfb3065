// The drawing commands of `tk-driver run`:
//
//   paint NAME OPERATION ARGS...   one device-context call on the window or image NAME, named as
//                                  the device context names it (drawLine 0 0 9 9, fillRectangle
//                                  X Y W H, setForeground #RRGGBB, fillPolygon X,Y X,Y X,Y ...;
//                                  the forms are listed in tests/toolkit/tk_paint.cpp); the state
//                                  set by earlier paint lines on the same NAME stays in force
//   drawimage NAME IMAGE X Y       the picture IMAGE (drawn as an icon when it is one) at X, Y
//   text NAME X Y "TEXT" [bold|fixed]
//                                  TEXT with its baseline's left end at X, Y, in the normal font
//                                  or the one named, in the colour the paint lines set
//   screenshot                     the screen as PNG, written where WIPER_SCREENSHOT says
//
// Painting draws at once on what is shown: scripts `process` first, so that the exposures of new
// windows are painted before the lines draw over them.
#include "gr/display.h"
#include "tests/gr/test_font.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_paint.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXDrawable.h"
#include "toolkit/FXImage.h"

#include <cstdlib>

namespace {

// The font file this build made, loaded before the application creates its fonts: test programs
// run from the build tree, where the driver's resource hook serves only the keyboard layouts.
[[maybe_unused]] const bool font_loaded = load_test_font();

TkPainter& painter(TkScript& script) {
    static TkScript* owner = nullptr;
    static TkPainter* shared = nullptr;
    if (owner != &script) {
        delete shared;
        owner = &script;
        shared = new TkPainter([&script](const std::string& name) {
            FXObject* object = script.find(name);
            return tk_is_class(object, "FXImage") ? static_cast<FXImage*>(object) : nullptr;
        });
    }
    return *shared;
}

std::string run_paint(TkScript& script, const TkArgs& args) {
    FXDrawable* drawable = nullptr;
    if (std::string error = script.lookup(args, 0, drawable); !error.empty()) return error;
    if (!drawable->id()) return args[0] + " is not created";
    std::string error;
    painter(script).paint(drawable, TkArgs(args.begin() + 1, args.end()), error);
    return error;
}

std::string run_drawimage(TkScript& script, const TkArgs& args) {
    if (args.size() != 4) return "wrong arguments";
    FXDrawable* drawable = nullptr;
    if (std::string error = script.lookup(args, 0, drawable); !error.empty()) return error;
    if (!drawable->id()) return args[0] + " is not created";
    FXObject* image = script.find(args[1]);
    if (!tk_is_class(image, "FXImage")) return "no picture named " + args[1];
    if (!static_cast<FXImage*>(image)->id()) return args[1] + " is not created";
    std::string error;
    painter(script).drawPicture(drawable, args[1], args[2], args[3], error);
    return error;
}

std::string run_text(TkScript& script, const TkArgs& args) {
    if (args.size() < 4) return "wrong arguments";
    FXDrawable* drawable = nullptr;
    if (std::string error = script.lookup(args, 0, drawable); !error.empty()) return error;
    if (!drawable->id()) return args[0] + " is not created";
    size_t index = 3;
    std::string text;
    if (!tk_quoted_text(args, index, text)) return "the text must be quoted";
    if (args.size() > index + 1) return "wrong arguments";
    std::string font = index < args.size() ? args[index] : "normal";
    if (font != "normal" && font != "bold" && font != "fixed") return "unknown font " + font;
    std::string error;
    painter(script).text(drawable, args[1], args[2], text, font, error);
    return error;
}

std::string run_screenshot(TkScript& script, const TkArgs& args) {
    if (!args.empty()) return "wrong arguments";
    const char* path = std::getenv("WIPER_SCREENSHOT");
    if (!path || !*path) return "WIPER_SCREENSHOT is not set";
    if (!GrScreenshot()) return std::string("the screenshot cannot be written to ") + path;
    script.print("{\"screenshot\":" + tk_json_string(std::string(path)) + "}");
    return {};
}

const TkScriptRegistration paint_command{"paint", "NAME OPERATION ARGS...", run_paint};
const TkScriptRegistration drawimage_command{"drawimage", "NAME IMAGE X Y", run_drawimage};
const TkScriptRegistration text_command{"text", "NAME X Y \"TEXT\" [bold|fixed]", run_text};
const TkScriptRegistration screenshot_command{"screenshot", "", run_screenshot};

} // namespace
