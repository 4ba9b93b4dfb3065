#include "tests/toolkit/tk_png.h"

#include "files/replacing_file.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxpng.h"
#include "toolkit/fxutils.h"
#include "tests/support/driver_args.h"

#include <cstdio>
#include <string>

bool tk_write_output(const std::string& path, const std::string& bytes) {
    // Written beside the path and renamed over it, as every file the program writes: what stands
    // at the name is never written through, and no link or folder another user controls on the way
    // leads the bytes elsewhere. A refusal names the part of the way and why.
    replacing_file file(path);
    if (file && file.write_all(bytes.data(), bytes.size()) && file.commit()) return true;
    std::fprintf(stderr, "tk-driver: cannot write %s: %s\n", path.c_str(), file.why().c_str());
    return false;
}

int tk_png_copy(const char* in, const char* out) {
    // Taken as the driver's other inputs are: no FIFO, device or giant, nothing reached through a
    // link or folder of another user's; the refusal names the part of the way and why.
    std::string png, why;
    if (!driver_read_file(in, png, why, INPUT_LIMIT_STREAM)) {
        std::fprintf(stderr, "tk-driver: %s\n", why.c_str());
        return 1;
    }
    FXuchar* pixels = nullptr;
    FXColor transparent = 0;
    FXint width = 0, height = 0;
    FXMemoryStream source;
    if (!source.open(FXStreamLoad, reinterpret_cast<FXuchar*>(png.data()), png.size()) ||
        !fxloadPNG(source, pixels, transparent, width, height)) {
        std::fprintf(stderr, "tk-driver: cannot decode %s\n", in);
        return 1;
    }
    source.close();
    FXMemoryStream target;
    const bool encoded = target.open(FXStreamSave) && fxsavePNG(target, pixels, transparent, width, height);
    fxfree(&pixels);
    if (!encoded) {
        std::fprintf(stderr, "tk-driver: cannot encode %s again\n", in);
        return 1;
    }
    const FXlong length = target.position();
    FXuchar* bytes = nullptr;
    FXulong space = 0;
    target.takeBuffer(bytes, space);
    const std::string encoded_bytes(reinterpret_cast<const char*>(bytes), size_t(length) < space ? size_t(length) : space);
    fxfree(&bytes);
    target.close();
    return tk_write_output(out, encoded_bytes) ? 0 : 1;
}
