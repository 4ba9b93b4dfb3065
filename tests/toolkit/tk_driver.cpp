// tk-driver: a script front end over the toolkit for tests and for looking at it by hand.
//
//   tk-driver hash TEXT     fxstrhash of the text, in decimal
//   tk-driver accel TEXT    fxparseaccel of the text, as 0x-hex
//   tk-driver classes       the names of every registered class record, as a JSON array
//
// Texts arrive as UTF-8. Exit codes: 0 done, 2 wrong usage.
#include "toolkit/FXObject.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: tk-driver hash TEXT | accel TEXT | classes\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const char* command = argv[1];
    if (std::strcmp(command, "hash") == 0 && argc == 3) {
        FXWString text(argv[2], "UTF-8");
        std::printf("%u\n", fxstrhash(text.text()));
        return 0;
    }
    if (std::strcmp(command, "accel") == 0 && argc == 3) {
        FXWString text(argv[2], "UTF-8");
        std::printf("0x%x\n", fxparseaccel(text));
        return 0;
    }
    if (std::strcmp(command, "classes") == 0 && argc == 2) {
        std::vector<const FXMetaClass*> records = FXClassRegistry::process().records();
        std::vector<std::string> names;
        for (const FXMetaClass* record : records)
            names.push_back(record->getClassName());
        std::sort(names.begin(), names.end());
        std::string out = "[";
        for (size_t i = 0; i < names.size(); ++i)
            // Class names are C++ identifiers: nothing in them needs escaping.
            out += std::string(i ? "," : "") + "\"" + names[i] + "\"";
        std::printf("%s]\n", out.c_str());
        return 0;
    }
    return usage();
}
