// A private copy of resource_probe in a temporary tree (bin/ for the program and its archives,
// work/ as its working directory), so tests can lay out archives beside it and run it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

using zip_members = std::vector<std::pair<std::string, std::string>>;

// Writes an archive with python's zipfile; method is a zipfile constant name.
inline void make_zip(const std::string& path, const zip_members& members,
                     const std::string& method = "ZIP_DEFLATED") {
    std::string arguments = shell_quote(path) + " " + method;
    for (const auto& [name, content] : members)
        arguments += " " + shell_quote(name) + " " + shell_quote(content);
    int rc = run_python(R"(
import sys, zipfile
path, method, rest = sys.argv[1], getattr(zipfile, sys.argv[2]), sys.argv[3:]
with zipfile.ZipFile(path, "w", compression=method) as z:
    for name, content in zip(rest[0::2], rest[1::2]):
        z.writestr(name, content.encode("utf-8"))
)",
                        arguments);
    if (rc != 0) ADD_FAILURE() << "making " << path << " failed";
}

class probe_tree {
public:
    probe_tree() {
        run_command("mkdir -p " + shell_quote(dir_ / "bin") + " " + shell_quote(dir_ / "work"));
        if (run_command("cp " + shell_quote(WIPER_RESOURCE_PROBE) + " " + shell_quote(probe())) != 0)
            ADD_FAILURE() << "cannot copy the probe";
    }

    std::string operator/(const std::string& name) const { return dir_ / name; }
    std::string probe() const { return dir_ / "bin/resource_probe"; }

    // Appends a fresh archive to the program, as a build would append resources to it.
    void append_zip(const zip_members& members) {
        make_zip(dir_ / "appended.zip", members);
        run_command("cat " + shell_quote(dir_ / "appended.zip") + " >> " + shell_quote(probe()));
    }

    // Runs the probe in work/ with the arguments; standard output and error, then the exit status
    // as "exit N" when it is not 0 (a signal shows as 128 + its number).
    std::string run(const std::string& arguments) const {
        std::string out = command_output("cd " + shell_quote(dir_ / "work") + " && " + shell_quote(probe()) +
                                         " " + arguments + " 2>&1; rc=$?; [ $rc -eq 0 ] || echo exit $rc");
        return out;
    }

    std::string open(const std::vector<std::string>& names) const {
        std::string arguments = "open";
        for (const std::string& name : names)
            arguments += " " + shell_quote(name);
        return run(arguments);
    }

private:
    temp_dir dir_;
};
