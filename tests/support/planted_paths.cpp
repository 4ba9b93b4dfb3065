#include "tests/support/planted_paths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

planted_paths::planted_paths(const planting_ground& ground) : ground_(ground) {
    why_not_ = why_not_as_nobody();
    if (why_not_.empty()) why_not_ = ground.why_unreachable();
    if (!why_not_.empty()) return;
    const std::string safe = ground.safe(), shared = ground.shared();
    const std::string by_root = "cd " + shell_quote(safe) +
                                " && mkdir -m 700 victim && mkdir -m 755 target && ln -s target rootlink"
                                " && mkdir open && chmod 777 open && cd " +
                                shell_quote(shared) + " && mkdir -m 755 mine";
    const std::string by_nobody = "cd " + shell_quote(shared) +
                                  " && ln -s ../safe/victim evil && mkdir -m 755 nd && ln -s ../../safe/victim nd/sub";
    if (run_command(by_root) != 0 || run_command(as_nobody(by_nobody)) != 0 ||
        run_command("mkdir -m 755 " + shell_quote(shared + "/nd/rootsub")) != 0)
        why_not_ = "the planted tree could not be made in " + ground.shared();
}

std::vector<planted_paths::way> planted_paths::ways(const std::string& leaf) const {
    const std::string safe = ground_.safe(), shared = ground_.shared();
    const char* link = "is a symbolic link that belongs to another user (uid 65534)";
    const char* folder = "belongs to another user (uid 65534)";
    std::vector<way> ways = {
        {"another user's link as the first folder", shared + "/evil/" + leaf, "", link, ""},
        {"another user's link, then ..", shared + "/evil/../" + leaf, "", link, shared + "/" + leaf},
        {"another user's link in another user's folder", shared + "/nd/sub/" + leaf, "", folder, ""},
        {"another user's folder as the last folder", shared + "/nd/" + leaf, "", folder, ""},
        {"root's folder inside another user's folder", shared + "/nd/rootsub/" + leaf, "", folder, ""},
        {"a folder all may write that is not sticky", safe + "/open/" + leaf, "", "others may write the folder", ""},
        {"root's folder in a sticky folder", shared + "/mine/" + leaf, shared + "/mine/" + leaf, "", ""},
        {"root's own link to root's folder", safe + "/rootlink/" + leaf, safe + "/target/" + leaf, "", ""},
        {"a sticky folder all may write", shared + "/" + leaf, shared + "/" + leaf, "", ""},
    };
    for (way& w : ways)
        if (w.lexically.empty()) w.lexically = w.lands;
    return ways;
}

std::string planted_paths::entries_named(const std::string& leaf) const {
    const std::string root = ground_ / "";
    return command_output("cd " + shell_quote(root) + " && find . -name " + shell_quote("*" + leaf + "*") +
                          " | LC_ALL=C sort");
}

namespace {

// Run as nobody in the sticky folder: race is a folder of theirs, race-swap their link to root's
// folder; renameat2's exchange swaps the two names in one step, so race is always there, as one or
// the other.
const char* const swapper_program = R"(
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
os.mkdir("race", 0o755)
os.symlink("../safe/victim", "race-swap")
exchanges = 0
def exchange():
    if libc.renameat2(-100, b"race", -100, b"race-swap", 2) != 0:
        sys.exit("renameat2: " + os.strerror(ctypes.get_errno()))
exchange()
exchanges += 1
print("ready", flush=True)
while exchanges < 1000000 and not os.path.exists("race-stop"):
    exchange()
    exchanges += 1
print(exchanges, flush=True)
)";

} // namespace

race_swapper::race_swapper(const planting_ground& ground) : ground_(ground) {
    why_not_ = why_not_as_nobody();
    if (!why_not_.empty()) return;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        why_not_ = "no pipe";
        return;
    }
    const std::string command = "cd " + shell_quote(ground.shared()) + " && " +
                                as_nobody(python_command() + " -c " + shell_quote(swapper_program));
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(pipe_fds[1], 1);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    output_ = pipe_fds[0];
    if (pid_ < 0) {
        why_not_ = "cannot start the swapper";
        return;
    }
    // The first line comes once the way has changed once: no write starts before the race does.
    std::string line;
    char c = 0;
    while (::read(output_, &c, 1) == 1 && c != '\n')
        line += c;
    if (line != "ready") why_not_ = "the swapper did not start: " + line;
}

long race_swapper::stop() {
    if (pid_ <= 0) return -1;
    write_file(ground_.shared() + "/race-stop", "");
    std::string said;
    char buffer[64];
    ssize_t n;
    while ((n = ::read(output_, buffer, sizeof buffer)) > 0)
        said.append(buffer, size_t(n));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    ::close(output_);
    output_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::strtol(said.c_str(), nullptr, 10);
}

race_swapper::~race_swapper() {
    stop();
}

int race_rounds() {
    return std::getenv("CI") ? 20 : 200;
}
