// Helpers shared by the unit tests: a temporary directory removed at the end, running a python or
// shell snippet to build fixtures, and skipping with a reason when a tool or root is absent.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A fresh directory under $TMPDIR, removed with everything in it when the object goes.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs a shell command; returns its exit status (-1 when it could not run).
int run_command(const std::string& command);
// Runs a shell command and returns what it printed on its standard output.
std::string command_output(const std::string& command, int* status = nullptr);
// The python3 to run fixture scripts with.
std::string python_command();
// Runs python3 with the given program text; the arguments are passed after it.
int run_python(const std::string& program, const std::string& arguments = "");
std::string python_output(const std::string& program, const std::string& arguments = "");
// size bytes of noise drawn from seed (the same bytes for the same seed on every machine): a file
// damaged at random.
std::string seeded_noise(size_t size, uint32_t seed);
// True when the named program is on the PATH.
bool have_tool(const std::string& name);
bool running_as_root();

// The shell command as the user nobody (uid and gid 65534, no supplementary groups) runs it: how
// tests plant files and links as another local user would.
std::string as_nobody(const std::string& command);
// Empty when as_nobody can run (root, setpriv on the PATH); otherwise why not.
std::string why_not_as_nobody();

// A scratch tree the user nobody can reach, for files planted as another user: shared/ open to
// all and sticky (as /tmp is), safe/ that only root may write.
class planting_ground {
public:
    planting_ground();
    std::string operator/(const std::string& name) const { return dir_ / name; }
    std::string shared() const { return dir_ / "shared"; }
    std::string safe() const { return dir_ / "safe"; }
    // Empty when nobody can make entries in shared/ (a $TMPDIR below a private folder stops it).
    std::string why_unreachable() const;

private:
    temp_dir dir_;
};

// Quotes a text for the shell.
std::string shell_quote(const std::string& text);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);

#define SKIP_UNLESS_TOOL(tool)                                                                       \
    do {                                                                                             \
        if (!have_tool(tool)) GTEST_SKIP() << "needs " tool " on the PATH";                          \
    } while (0)

#define SKIP_UNLESS_NOBODY()                                                                                 \
    do {                                                                                                     \
        const std::string why_not = why_not_as_nobody();                                                     \
        if (!why_not.empty()) GTEST_SKIP() << why_not;                                                       \
    } while (0)

// Skips unless files can be planted as the user nobody in the ground.
#define SKIP_UNLESS_PLANTING(ground)                                                                         \
    do {                                                                                                     \
        SKIP_UNLESS_NOBODY();                                                                                \
        const std::string unreachable = (ground).why_unreachable();                                          \
        if (!unreachable.empty()) GTEST_SKIP() << unreachable;                                               \
    } while (0)

#define SKIP_UNLESS_ROOT()                                                                           \
    do {                                                                                             \
        if (!running_as_root()) GTEST_SKIP() << "needs root";                                        \
    } while (0)
