#include "tests/toolkit/tk_png.h"

#include "toolkit/FXStream.h"
#include "toolkit/fxpng.h"
#include "toolkit/fxutils.h"
#include "tests/support/driver_args.h"

#include <cstdio>
#include <string>

int tk_png_copy(const char* in, const char* out) {
    FXuchar* pixels = nullptr;
    FXColor transparent = 0;
    FXint width = 0, height = 0;
    // What is no picture file (a folder, a FIFO, a device, a giant) is said as such.
    const std::string problem = driver_input_problem(in, INPUT_LIMIT_STREAM);
    if (!problem.empty()) {
        std::fprintf(stderr, "tk-driver: %s\n", problem.c_str());
        return 1;
    }
    FXFileStream source;
    if (!source.open(FXWString(in, "UTF-8"), FXStreamLoad) ||
        !fxloadPNG(source, pixels, transparent, width, height)) {
        std::fprintf(stderr, "tk-driver: cannot decode %s\n", in);
        return 1;
    }
    source.close();
    FXFileStream target;
    const bool written = target.open(FXWString(out, "UTF-8"), FXStreamSave) &&
                         fxsavePNG(target, pixels, transparent, width, height) && target.close();
    fxfree(&pixels);
    if (!written) {
        std::fprintf(stderr, "tk-driver: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
