/*
 * Builds fixtures by running shell commands and Python programs and by reading and writing whole
 * files. A Python program goes into a temporary script that is unlinked after the run, and
 * as_nobody wraps a command in setpriv. planting_ground uses that wrapper to find out whether its
 * folders can really be reached.
 */
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

temp_dir::temp_dir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset: both give /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/wiper-test-XXXXXX";
    std::string buffer = pattern;
    char* made = mkdtemp(buffer.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

temp_dir::~temp_dir() {
    std::error_code ec;
    // Directories without write or search permission would stop the removal.
    run_command("chmod -R u+rwx " + shell_quote(path_) + " 2>/dev/null");
    // With ec a failed removal is passed over; an exception leaving a destructor would end the
    // test program.
    std::filesystem::remove_all(path_, ec);
}

std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and a new one opened: it's becomes 'it'\''s'. Empty text still gives one (empty)
        // argument.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

int run_command(const std::string& command) {
    int status = std::system(command.c_str());
    if (status == -1) return -1;
    // A shell that exits with 3 gives 3; one ended by a signal gives -1, as when it could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string command_output(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // Called once the output is read to its end: pclose waits for the command, which could block
    // on a full pipe that nobody reads.
    int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

namespace {
std::string python_file(const std::string& program) {
    // An array, as mkstemp writes the chosen name over the X's.
    char name[] = "/tmp/wiper-test-py-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ssize_t written = ::write(fd, program.data(), program.size());
    ::close(fd);
    if (written != ssize_t(program.size())) throw std::runtime_error("short write");
    return name;
}
} // namespace

// The system's own interpreter starts far faster than a version manager's shim on the PATH.
std::string seeded_noise(size_t size, uint32_t seed) {
    std::string noise(size, '\0');
    for (char& c : noise) {
        // Unsigned 32-bit arithmetic wraps the same everywhere. Seed 1 becomes 0x41C67EA6, and its
        // bits 16 to 23 give the first byte, 0xC6; the lowest bits of such a generator repeat too
        // soon to serve as noise.
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return noise;
}

std::string python_command() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

int run_python(const std::string& program, const std::string& arguments) {
    std::string file = python_file(program);
    int rc = run_command(python_command() + " " + file + " " + arguments);
    ::unlink(file.c_str());
    return rc;
}

std::string python_output(const std::string& program, const std::string& arguments) {
    std::string file = python_file(program);
    std::string out = command_output(python_command() + " " + file + " " + arguments);
    ::unlink(file.c_str());
    return out;
}

bool have_tool(const std::string& name) {
    return run_command("command -v " + shell_quote(name) + " >/dev/null 2>&1") == 0;
}

bool running_as_root() {
    return geteuid() == 0;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string, just as an empty file does.
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::string as_nobody(const std::string& command) {
    // The command is quoted as one argument of the inner shell, so its redirections and && also
    // run as nobody, not in the calling shell.
    return "setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c " + shell_quote(command);
}

std::string why_not_as_nobody() {
    if (!running_as_root()) return "needs root to act as the user nobody";
    if (!have_tool("setpriv")) return "needs setpriv on the PATH";
    return {};
}

planting_ground::planting_ground() {
    // mkdtemp makes a folder only its owner may enter, so it is opened first; otherwise nobody
    // could not reach shared/ below it.
    run_command("chmod 755 " + shell_quote(dir_.path()) + " && mkdir -m 1777 " + shell_quote(shared()) +
                " && mkdir -m 755 " + shell_quote(safe()) + " && chmod 1777 " + shell_quote(shared()));
}

std::string planting_ground::why_unreachable() const {
    if (run_command(as_nobody("test -w " + shell_quote(shared()))) == 0) return {};
    return "the user nobody cannot reach " + shared() + " (is $TMPDIR below a private folder?)";
}
