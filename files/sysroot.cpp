#include "files/sysroot.h"

#include "files/trusted_path.h"

#include <cstdlib>

namespace {

struct sysroot_state {
    std::string prefix;  // empty: the machine's own root
    std::string refusal; // why the tree named is not taken; empty when it is
};

// Looked at once: the variable is set before the program starts and never changed.
const sysroot_state& sysroot() {
    static const sysroot_state state = [] {
        sysroot_state s;
        const char* root = std::getenv("WIPER_SYSROOT");
        if (!root || !*root) return s;
        s.prefix = root;
        while (s.prefix.size() > 1 && s.prefix.back() == '/')
            s.prefix.pop_back();
        const trusted_folder folder(s.prefix);
        if (!folder) s.refusal = "WIPER_SYSROOT " + s.prefix + " is refused: " + folder.why();
        return s;
    }();
    return state;
}

} // namespace

std::string sysroot_path(const std::string& path) {
    const sysroot_state& s = sysroot();
    // A refused tree leads nowhere: every path below a device node fails (ENOTDIR), for a look, a
    // folder to be made and a program to be run alike, and nobody can make one there.
    if (!s.refusal.empty()) return "/dev/null" + path;
    return s.prefix.empty() ? path : s.prefix + path;
}

const std::string& sysroot_refusal() {
    return sysroot().refusal;
}
