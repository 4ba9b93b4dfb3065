#include "files/sysroot.h"

#include "files/trusted_path.h"

#include <cstdlib>
#include <mutex>

namespace {

struct sysroot_state {
    std::string named;   // the variable's value the state is of
    std::string prefix;  // empty: the machine's own root
    std::string refusal; // why the tree named is not taken; empty when it is
};

// Walked again only when the variable names another tree (tests lay out one machine after
// another in one process). Never destroyed: the drives are released at exit by a finaliser made
// before this state would be, which still asks where the mount points are.
sysroot_state sysroot() {
    static std::mutex& lock = *new std::mutex;
    static sysroot_state& state = *new sysroot_state;
    const char* root = std::getenv("WIPER_SYSROOT");
    const std::string named = root ? root : "";
    std::lock_guard<std::mutex> hold(lock);
    if (named == state.named && (named.empty() || !state.prefix.empty())) return state;
    state = sysroot_state{};
    state.named = named;
    if (named.empty()) return state;
    state.prefix = named;
    while (state.prefix.size() > 1 && state.prefix.back() == '/')
        state.prefix.pop_back();
    const trusted_folder folder(state.prefix);
    if (!folder) state.refusal = "WIPER_SYSROOT " + state.prefix + " is refused: " + folder.why();
    return state;
}

} // namespace

std::string sysroot_path(const std::string& path) {
    const sysroot_state s = sysroot();
    // A refused tree leads nowhere: every path below a device node fails (ENOTDIR), for a look, a
    // folder to be made and a program to be run alike, and nobody can make one there.
    if (!s.refusal.empty()) return "/dev/null" + path;
    return s.prefix.empty() ? path : s.prefix + path;
}

std::string sysroot_refusal() {
    return sysroot().refusal;
}
