// Running helper programs: lines, exit statuses, the time limit, what the child inherits, and how a
// password reaches it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/mounter/helper_process.h"
#include "files/mounter/secret_text.h"
#include "tests/files/mounter_fixture.h"

namespace {

std::string script(const temp_dir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir / name;
    write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

struct run_result {
    int status;
    std::vector<std::string> lines;
};

run_result run_script(const std::string& path, std::vector<std::string> arguments = {},
                      const secret_text* input = nullptr) {
    run_result r;
    helper_request request;
    request.arguments.push_back(path);
    for (auto& a : arguments) request.arguments.push_back(a);
    request.on_line = [&r](std::string_view line) { r.lines.emplace_back(line); };
    request.input = input;
    r.status = run_helper(request);
    return r;
}

struct output_case {
    const char* body;
    std::vector<std::string> lines;
    int status;
};

TEST(HelperProcess, LinesAndStatuses) {
    const output_case cases[] = {
        {"printf 'one\\ntwo\\n'", {"one", "two"}, 0},
        {"printf 'one\\nlast without end'", {"one", "last without end"}, 0},
        {"printf '\\n\\nx\\n'; exit 5", {"", "", "x"}, 5},
        {"exit 3", {}, 3},
        {"printf 'a b  c\\r\\n'", {"a b  c\r"}, 0},
        {"kill -KILL $$", {}, -1},
    };
    temp_dir dir;
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.body);
        run_result r = run_script(script(dir, "helper", std::string(c.body) + "\n"));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.lines, c.lines);
    }
}

TEST(HelperProcess, AMissingProgramExits127) {
    temp_dir dir;
    EXPECT_EQ(run_script(dir / "absent").status, 127);
    const std::string plain = dir / "not-executable";
    write_file(plain, "#!/bin/sh\necho hi\n");
    EXPECT_EQ(run_script(plain).status, 127);
}

TEST(HelperProcess, OverLongLinesAreDroppedWhole) {
    temp_dir dir;
    const std::string body = "head -c " + std::to_string(HELPER_LINE_LIMIT + 10) +
                             " /dev/zero | tr '\\0' x; printf '\\nshort\\n'\n";
    run_result r = run_script(script(dir, "long", body));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, std::vector<std::string>{"short"});
}

TEST(HelperProcess, AHelperThatHangsIsKilledWithWhatItStarted) {
    temp_dir dir;
    // Long enough for the shell to start, print and fork on a loaded machine before the limit ends it.
    time_limit limit(2000);
    // The helper's own child keeps the output pipe open after the helper is gone.
    const std::string pid_file = dir / "child.pid";
    run_result r = run_script(script(dir, "hang", "echo started\nsleep 30 & echo $! > '" + pid_file + "'\nwait\n"));
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.lines, std::vector<std::string>{"started"}) << "lines before the limit are still read";
    const std::string child = read_file(pid_file);
    ASSERT_FALSE(child.empty());
    int alive = 0;
    for (int i = 0; i < 200 && (alive = (kill(std::stoi(child), 0) == 0)); ++i) usleep(10000);
    EXPECT_FALSE(alive) << "the helper's child must be killed too";

    // A helper that closes its output and lives on is not waited for either.
    EXPECT_EQ(run_script(script(dir, "quiet", "exec >/dev/null\nsleep 30\n")).status, -1);
}

TEST(HelperProcess, TheChildInheritsNoDescriptorAndDefaultSignals) {
    temp_dir dir;
    // A descriptor opened the way a raw disk might be: without close-on-exec.
    int opened = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(opened, 0);
    int held = fcntl(opened, F_DUPFD, 50);
    close(opened);
    ASSERT_GE(held, 50);
    signal(SIGPIPE, SIG_IGN);
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &old);
    // The shell's signal state read by grep put in its place: dash blocks every signal while it
    // forks, so its status read by a child of its own would show that mask now and then.
    run_result r = run_script(script(dir, "fds",
                                     "ls /proc/$$/fd\n"
                                     "exec grep -E '^(SigIgn|SigBlk):' /proc/self/status\n"));
    sigprocmask(SIG_SETMASK, &old, nullptr);
    close(held);
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> fds;
    for (const std::string& line : r.lines) {
        if (line.rfind("Sig", 0) == 0) {
            uint64_t mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
            EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
            if (line.rfind("SigBlk", 0) == 0) {
                EXPECT_EQ(mask, 0u) << line;
            }
        } else {
            fds.push_back(line);
        }
    }
    // Only the shell's own few descriptors (its standard ones and the script it reads) are open.
    ASSERT_GE(fds.size(), 3u);
    for (const std::string& fd : fds) EXPECT_LE(std::stoi(fd), 10) << "descriptor " << fd << " was inherited";
}

TEST(HelperProcess, APasswordTravelsOnStandardInputOnly) {
    temp_dir dir;
    const std::string password = "s3cret pass\\x41";
    secret_text secret(password);
    const std::string body = "cat > '" + (dir / "stdin") + "'\n"
                             "tr '\\0' ' ' < /proc/$$/cmdline > '" + (dir / "cmdline") + "'\n"
                             "cat /proc/$$/environ > '" + (dir / "environ") + "'\n";
    run_result r = run_script(script(dir, "reader", body), {"shares", "10.0.0.1", "HOST", "alice", "-"}, &secret);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "stdin"), password);
    const std::string cmdline = read_file(dir / "cmdline");
    EXPECT_NE(cmdline.find("alice -"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("s3cret"), std::string::npos) << cmdline;
    EXPECT_EQ(read_file(dir / "environ").find("s3cret"), std::string::npos);

    // Without a secret the child reads an empty input, and a helper that never reads it is fine.
    run_result quiet = run_script(script(dir, "ignores", "exit 0\n"), {}, &secret);
    EXPECT_EQ(quiet.status, 0);
}

TEST(SecretText, CopiesAndClears) {
    secret_text a("pw");
    secret_text b = a;
    EXPECT_EQ(b.view(), "pw");
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.view(), "pw");
    b.assign("");
    EXPECT_TRUE(b.empty());
}

} // namespace
