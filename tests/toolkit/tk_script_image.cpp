// The picture commands of `tk-driver run`:
//
//   image NAME FILE.png     a PNG image read from the file (drawn by its alpha), created at once;
//                           prints {"image":NAME,"width":W,"height":H}. A file that cannot be read
//                           or decoded fails the line.
//   icon NAME FILE.png      the same as an icon (for labels and buttons); prints
//                           {"icon":NAME,"width":W,"height":H}
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXPNGImage.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

// kind: the word the printed line names the picture with.
template <typename Picture>
std::string run_picture(TkScript& script, const TkArgs& args, const char* kind) {
    if (args.size() != 2) return "wrong arguments";
    std::ifstream in(args[1], std::ios::binary);
    if (!in) return "cannot read " + args[1];
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
