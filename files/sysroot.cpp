#include "files/sysroot.h"

#include <cstdlib>

std::string sysroot_path(const std::string& path) {
    const char* root = std::getenv("WIPER_SYSROOT");
    if (!root || !*root) return path;
    std::string prefix = root;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    return prefix + path;
}
