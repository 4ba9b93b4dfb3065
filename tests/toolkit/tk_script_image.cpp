// The picture commands of `tk-driver run`:
//
//   image NAME FILE.png     a PNG image read from the file (drawn by its alpha), created at once;
//                           prints {"image":NAME,"width":W,"height":H}. A file that cannot be read
//                           or decoded fails the line, and so does one the driver's inputs may not
//                           be (driver_read_file: no FIFO, device or giant, nothing reached through
//                           another user's link or folder).
//   icon NAME FILE.png      the same as an icon (for labels and buttons); prints
//                           {"icon":NAME,"width":W,"height":H}
#include "tests/support/driver_args.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXPNGImage.h"

#include <string>

namespace {

// kind: the word the printed line names the picture with.
template <typename Picture>
std::string run_picture(TkScript& script, const TkArgs& args, const char* kind) {
    if (args.size() != 2) return "wrong arguments";
    // Taken as the driver's other inputs are (a FIFO would hold the script for ever, a giant be read
    // into memory, another user's link or folder lend her file or root's): the refusal names the
    // part of the way and why.
    std::string png, why;
    if (!driver_read_file(args[1], png, why, INPUT_LIMIT_STREAM)) return why;
    auto* picture = new Picture(&script.app(), png.data(), png.size(), IMAGE_ALPHA);
    if (!picture->getData()) {
        delete picture;
        return "cannot decode " + args[1];
    }
    if (std::string error = script.add(args[0], picture); !error.empty()) {
        delete picture;
        return error;
    }
    picture->create();
    script.print(std::string("{\"") + kind + "\":" + tk_json_string(args[0]) + ",\"width\":" +
                 std::to_string(picture->getWidth()) + ",\"height\":" + std::to_string(picture->getHeight()) + "}");
    return {};
}

std::string run_image(TkScript& script, const TkArgs& args) {
    return run_picture<FXPNGImage>(script, args, "image");
}

// The icon's transparent colour is the decoder's; it is drawn by its alpha.
struct PNGIconPicture : FXPNGIcon {
    PNGIconPicture(FXApp* a, const void* png, size_t size, FXuint opts) : FXPNGIcon(a, png, size, 0, opts) {}
};

std::string run_icon(TkScript& script, const TkArgs& args) {
    return run_picture<PNGIconPicture>(script, args, "icon");
}

const TkScriptRegistration image_command{"image", "NAME FILE.png", run_image};
const TkScriptRegistration icon_command{"icon", "NAME FILE.png", run_icon};

} // namespace
