// Helpers shared by the unit tests: a temporary directory removed at the end, running a python or
// shell snippet to build fixtures, and skipping with a reason when a tool or root is absent.
#pragma once

#include <gtest/gtest.h>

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
// True when the named program is on the PATH.
bool have_tool(const std::string& name);
bool running_as_root();

// Quotes a text for the shell.
std::string shell_quote(const std::string& text);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);

#define SKIP_UNLESS_TOOL(tool)                                                                       \
    do {                                                                                             \
        if (!have_tool(tool)) GTEST_SKIP() << "needs " tool " on the PATH";                          \
    } while (0)

#define SKIP_UNLESS_ROOT()                                                                           \
    do {                                                                                             \
        if (!running_as_root()) GTEST_SKIP() << "needs root";                                        \
    } while (0)
