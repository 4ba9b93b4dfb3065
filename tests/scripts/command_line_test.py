#!/usr/bin/env python3
"""The scripts' command lines: each script of scripts/ and bench/ prints its usage for --help and ends
well, refuses an unknown option with its usage, and takes a path starting with '-' after `--`; none of
them builds or makes anything then (in the working folder, the temporary folder or the tree).

    command_line_test.py SOURCE_DIR
"""

import os
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))

SCRIPTS = ["scripts/boot-image", "scripts/boot-medium", "scripts/check_mbr_boot", "scripts/run", "scripts/setup",
           "scripts/test", "bench/fs_relocation.sh", "bench/wipe_throughput.sh", "bench/display_memory.py",
           "bench/random_input.py", "bench/startup_size.py"]

# Command lines past the options, each refused or stopped before anything is made: the script, its
# arguments, the exit status and a text its output holds.
OPERAND_CASES = [
    # A path after `--` is a path, however it starts.
    ("scripts/check_mbr_boot", ["--", "-nothing"], 2, "no -nothing/disks/mbr_boot.bin"),
    ("bench/fs_relocation.sh", ["--", "-nothing"], 2, "fs-driver not found in -nothing/bin"),
    ("bench/wipe_throughput.sh", ["--", "-nothing"], 1, "no -nothing/bin/wipe-driver"),
    ("scripts/run", ["--build=-nothing"], 1, "-nothing/bin/wiper is not built"),
    # Without `--` it is an option, and no script knows it.
    ("scripts/check_mbr_boot", ["-nothing"], 2, "unknown option -nothing"),
    ("scripts/boot-image", ["out", "build", "-x"], 2, "unknown option -x"),
    ("scripts/boot-medium", ["--image"], 2, "--image needs a value"),
    ("scripts/boot-medium", ["a", "b", "c"], 2, "too many operands"),
    ("scripts/setup", ["build"], 2, "too many operands"),
    ("scripts/test", ["-R", "x", "--no-such-ctest-option"], 2, "ctest has no option --no-such-ctest-option"),
    # Right after an option that takes a value, `--` says the word after it is that value.
    ("scripts/boot-medium", ["--image", "--", "-nothing"], 2, "can't cd to -nothing"),
    ("scripts/run", ["--build", "--", "-nothing"], 1, "-nothing/bin/wiper is not built"),
    ("bench/random_input.py", ["--build", "--", "-nothing"], 2, "there is no folder -nothing"),
    ("bench/startup_size.py", ["--build", "--", "-nothing"], 2, "there is no folder -nothing"),
    # Numbers read strictly within their range, before anything is built or made: never wrapped,
    # never a default where one was given empty.
    ("bench/wipe_throughput.sh", ["build", "12x"], 2, "SIZE_MIB is a whole number from 1 to"),
    ("bench/wipe_throughput.sh", ["build", ""], 2, "SIZE_MIB is a whole number from 1 to"),
    ("bench/wipe_throughput.sh", ["--", "build", "1", "-1"], 2, "ROUNDS is a whole number from 1 to"),
    ("bench/fs_relocation.sh", ["build", "64", "0"], 2, "ROUNDS is a whole number from 1 to"),
    ("bench/fs_relocation.sh", ["build", "18446744073709551616", "1"], 2, "SIZE_MIB is a whole number from 1 to"),
    ("bench/fs_relocation.sh", ["build", "", "1"], 2, "SIZE_MIB is a whole number from 1 to"),
    ("bench/fs_relocation.sh", ["build", "1", ""], 2, "ROUNDS is a whole number from 1 to"),
    ("bench/startup_size.py", ["--disks", "0"], 2, "a whole number from 1 to 256 is needed, not '0'"),
    ("bench/startup_size.py", ["--disks", "1,abc"], 2, "a whole number from 1 to 256 is needed, not 'abc'"),
    ("bench/startup_size.py", ["--rounds", "0"], 2, "a whole number from 1 to"),
    ("bench/startup_size.py", ["--rounds", "-1"], 2, "a whole number from 1 to"),
    ("bench/startup_size.py", ["--build", "/nonexistent"], 2, "there is no folder /nonexistent"),
    ("bench/display_memory.py", ["--fills", "-1"], 2, "a whole number from 1 to"),
    ("bench/display_memory.py", ["--build", "/nonexistent"], 2, "there is no folder /nonexistent"),
    ("bench/random_input.py", ["--runs", "-1"], 2, "a whole number from 1 to"),
    ("bench/random_input.py", ["--events", "1e3"], 2, "a whole number from 1 to"),
    ("bench/random_input.py", ["--jobs", "0"], 2, "a whole number from 1 to"),
    ("scripts/run", ["--check", "--limit", "0"], 2, "a whole number from 1 to"),
]

# As root, sizes larger than the free space of BENCH_DIR (the test's temporary folder), with a build
# whose drivers are there (never run).
FAKE_BUILD = "{fake build}"
ROOT_CASES = [
    ("bench/fs_relocation.sh", [FAKE_BUILD, "16777216"], 2, "MiB free"),
    ("bench/wipe_throughput.sh", [FAKE_BUILD, "16777216", "1"], 1, "MiB free in BENCH_DIR"),
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def tree(folder):
    """Every path under folder but the build folders (which other tests write into)."""
    found = set()
    for top, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not (top == folder and (d.startswith("build") or d == ".git"))]
        found.update(os.path.join(top, name) for name in dirs + files)
    return found


def fake_build(work):
    """A build folder whose drivers are executable files that do nothing."""
    build = os.path.join(work, "build")
    os.makedirs(os.path.join(build, "bin"))
    for name in ("fs-driver", "wipe-driver"):
        with open(os.path.join(build, "bin", name), "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(os.path.join(build, "bin", name), 0o755)
    return build


def run(script, args):
    """The script in an empty working folder with an empty temporary folder (BENCH_DIR too): its
    status, its output and whatever it left in either folder. A script that does not end within two
    minutes is a failure, and is ended."""
    with tempfile.TemporaryDirectory() as work:
        cwd, tmp = os.path.join(work, "cwd"), os.path.join(work, "tmp")
        os.mkdir(cwd)
        os.mkdir(tmp)
        args = [fake_build(work) if arg == FAKE_BUILD else arg for arg in args]
        env = dict(os.environ, TMPDIR=tmp, BENCH_DIR=tmp, PYTHONDONTWRITEBYTECODE="")
        env.pop("PYTHONDONTWRITEBYTECODE")
        # A session of its own, so that a hung script is ended with everything it started.
        process = subprocess.Popen([os.path.join(ROOT, script)] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   start_new_session=True)
        try:
            out, err = process.communicate(timeout=120)
            status = process.returncode
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
            status, err = "a hang", err + "(ended after 120 s)"
        left = sorted(os.listdir(cwd) + os.listdir(tmp))
    return status, out, err, left


before = tree(ROOT)
for script in SCRIPTS:
    name = os.path.basename(script)
    status, out, err, left = run(script, ["--help"])
    check(status == 0, "%s --help: exit status %d (%s)" % (script, status, err.strip()[-200:]))
    check(name in out and "--help" in out, "%s --help: no usage naming the script and --help: %r" % (script, out[:200]))
    check(not left, "%s --help left %s" % (script, left))

    status, out, err, left = run(script, ["--no-such-option"])
    check(status == 2, "%s --no-such-option: exit status %d, not 2" % (script, status))
    check("--no-such-option" in err and name in err and ("--help" in err or "[-h]" in err),
          "%s --no-such-option: not refused with the usage: %r" % (script, err[:300]))
    check(not left, "%s --no-such-option left %s" % (script, left))

if os.geteuid() == 0:
    OPERAND_CASES += ROOT_CASES
else:
    print("skipped: the sizes beyond BENCH_DIR's free space (the bench scripts check them as root)")
for script, args, expected, text in OPERAND_CASES:
    status, out, err, left = run(script, args)
    check(status == expected, "%s %s: exit status %s, not %d (%s)" % (script, args, status, expected, err.strip()[-200:]))
    check(text in out + err, "%s %s: %r not said: %r" % (script, args, text, (out + err)[-300:]))
    check("Traceback" not in out + err, "%s %s: a traceback: %s" % (script, args, err[-500:]))
    check(not left, "%s %s left %s" % (script, args, left))

made = sorted(tree(ROOT) - before)
check(not made, "the scripts made %s in the tree" % made[:10])

print("%d failures" % len(failures) if failures else "all command lines answered as expected")
sys.exit(1 if failures else 0)
