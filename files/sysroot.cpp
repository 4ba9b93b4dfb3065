#include "files/sysroot.h"

#include "files/regular_input.h"
#include "files/trusted_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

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

std::string read_tree_file(const std::string& path) {
    std::string text, why;
    if (read_trusted_input(path, TREE_FILE_LIMIT, text, &why)) return text;
    // Nothing there (or below a refused tree, which said its own line) reads as an empty file.
    if (errno != ENOENT && errno != ENOTDIR) {
        static std::mutex& lock = *new std::mutex;
        static std::set<std::string>& said = *new std::set<std::string>;
        std::lock_guard<std::mutex> hold(lock);
        if (said.insert(path).second) std::fprintf(stderr, "wiper: %s is not read: %s\n", path.c_str(), why.c_str());
    }
    return {};
}

std::vector<std::string> tree_folder_names(const std::string& path) {
    std::vector<std::string> names;
    const trusted_object place(path);
    const int fd = place && S_ISDIR(place.status().st_mode) ? place.open(O_RDONLY | O_DIRECTORY) : -1;
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int open_tree_node(const std::string& path, int flags) {
    const trusted_object place(path);
    if (!place) {
        errno = place.error();
        return -1;
    }
    if (S_ISFIFO(place.status().st_mode) || S_ISSOCK(place.status().st_mode)) {
        errno = ENXIO;
        return -1;
    }
    const int fd = place.open(flags | O_NONBLOCK);
    if (fd < 0) return -1;
    // A node asked for no O_NONBLOCK gets its reads waited on as usual.
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
