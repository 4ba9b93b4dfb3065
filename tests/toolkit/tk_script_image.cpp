// The picture command of `tk-driver run`:
//
//   image NAME FILE.png     a PNG image read from the file (drawn by its alpha), created at once;
//                           prints {"image":NAME,"width":W,"height":H}. A file that cannot be read
//                           or decoded fails the line.
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXPNGImage.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string run_image(TkScript& script, const TkArgs& args) {
    if (args.size() != 2) return "wrong arguments";
    std::ifstream in(args[1], std::ios::binary);
    if (!in) return "cannot read " + args[1];
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* image = new FXPNGImage(&script.app(), png.data(), png.size(), IMAGE_ALPHA);
    if (!image->getData()) {
        delete image;
        return "cannot decode " + args[1];
    }
    if (std::string error = script.add(args[0], image); !error.empty()) {
        delete image;
        return error;
    }
    image->create();
    script.print("{\"image\":" + tk_json_string(args[0]) + ",\"width\":" + std::to_string(image->getWidth()) +
                 ",\"height\":" + std::to_string(image->getHeight()) + "}");
    return {};
}

const TkScriptRegistration image_command{"image", "NAME FILE.png", run_image};

} // namespace
