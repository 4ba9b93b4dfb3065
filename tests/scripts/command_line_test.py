#!/usr/bin/env python3
"""The scripts' command lines: each script of scripts/ and bench/ prints its usage for --help and ends
well, refuses an unknown option with its usage, and takes a path starting with '-' after `--`; none of
them builds or makes anything then (in the working folder, the temporary folder or the tree). The
wrong command lines are refused alike in a copy of the tree without build/ (a fresh clone), where
the first thing wrong on the line is named, never the missing default build folder.

    command_line_test.py SOURCE_DIR
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))

SCRIPTS = ["scripts/boot-image", "scripts/boot-medium", "scripts/check_mbr_boot", "scripts/run", "scripts/setup",
           "scripts/test", "bench/fs_relocation.sh", "bench/wipe_throughput.sh", "bench/wipe_bad_sector.sh",
           "bench/relocation_bad_sector.sh", "bench/display_memory.py", "bench/random_input.py",
           "bench/startup_size.py", "scripts/trusted_path.py"]

# Command lines past the options, each refused or stopped before anything is made: the script, its
# arguments, the exit status and a text its output holds.
OPERAND_CASES = [
    # A path after `--` is a path, however it starts.
    ("scripts/check_mbr_boot", ["--", "-nothing"], 2, "no -nothing/disks/mbr_boot.bin"),
    ("bench/fs_relocation.sh", ["--", "-nothing"], 2, "fs-driver not found in -nothing/bin"),
    ("bench/wipe_throughput.sh", ["--", "-nothing"], 1, "no -nothing/bin/wipe-driver"),
    ("bench/wipe_bad_sector.sh", ["--", "-nothing"], 1, "no -nothing/bin/wipe-driver"),
    ("bench/relocation_bad_sector.sh", ["--", "-nothing"], 1, "no -nothing/bin/fs-driver"),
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
    ("bench/wipe_throughput.sh", ["build", ""], 2, "SIZE_MIB is given empty"),
    ("bench/wipe_throughput.sh", ["--", "build", "1", "-1"], 2, "ROUNDS is a whole number from 1 to"),
    ("bench/fs_relocation.sh", ["build", "300", "0"], 2, "ROUNDS is a whole number from 1 to"),
    # Below the smallest volume fatresize shrinks: refused, never a run that fails in the tool.
    ("bench/fs_relocation.sh", ["build", "64", "1"], 2, "SIZE_MIB is a whole number from 261 to"),
    ("bench/fs_relocation.sh", ["build", "18446744073709551616", "1"], 2, "SIZE_MIB is a whole number from 261 to"),
    ("bench/fs_relocation.sh", ["build", "", "1"], 2, "SIZE_MIB is given empty"),
    # Above 2 TiB the engine takes no area and the MBR no partition; fat-in-place's disk holds a
    # fifth more.
    ("bench/fs_relocation.sh", ["build", "1747626", "1"], 2, "SIZE_MIB is a whole number from 261 to 1747625"),
    ("bench/fs_relocation.sh", ["build", "2097151", "1"], 2, "SIZE_MIB is a whole number from 261 to 2097150",
     {"KINDS": "fat ext2"}),
    ("bench/fs_relocation.sh", ["build", "2097152", "1"], 2, "SIZE_MIB is a whole number from 7 to 2097151",
     {"KINDS": "ext2"}),
    # The smallest sizes follow the kinds chosen (the optional fifth element: the environment).
    ("bench/fs_relocation.sh", ["build", "31", "1"], 2, "SIZE_MIB is a whole number from 32 to",
     {"KINDS": "ext2 ext3"}),
    ("bench/fs_relocation.sh", ["build", "6", "1"], 2, "SIZE_MIB is a whole number from 7 to", {"KINDS": "ext2"}),
    ("bench/fs_relocation.sh", ["build", "300", "1"], 2, "KINDS names fat, ext2, ext3 and fat-in-place, not xfs", {"KINDS": "xfs"}),
    ("bench/fs_relocation.sh", ["build", "1", ""], 2, "ROUNDS is given empty"),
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
    # After `--` nothing is an option: a folder named --help is walked (and is not there).
    ("scripts/trusted_path.py", ["--", "--help"], 1, "there is no folder"),
]

# One table of wrong command lines for every script: each is refused with its words and exit status
# 2 before anything is built, downloaded, booted or made (cmake, ctest, ninja, apt-get, qemu and
# python's own runs are stand-ins on the PATH here that leave a mark if they are started).
WRONG_CASES = {
    "scripts/boot-image": [
        (["a", "b", "c"], "too many operands (from c on)"),
        ([""], "OUT_DIR is given empty"),
        (["out", ""], "BUILD_DIR is given empty"),
        (["--help=1"], "unknown option --help=1"),
        (["--image", "x"], "unknown option --image"),
    ],
    "scripts/boot-medium": [
        (["--image", "a", "--image", "b"], "--image is given twice"),
        (["--image", ""], "--image needs a value, not an empty one"),
        (["--image", "--", ""], "--image needs a value, not an empty one"),
        # An option word or a lone `--` where the value stands is a value left out.
        (["--image", "--"], "--image needs a value (the -- after it ends the line)"),
        (["--image", "--help"], "--image needs a value (--help is an option"),
        (["--image", "-x", "out"], "--image needs a value (-x is an option"),
        (["", "build"], "OUT_FILE is given empty"),
        (["a", "b", "c"], "too many operands (from c on)"),
    ],
    "scripts/check_mbr_boot": [
        ([""], "BUILD_DIR is given empty"),
        (["a", "b"], "too many operands (from b on)"),
        (["--help=x"], "unknown option --help=x"),
    ],
    "scripts/setup": [
        (["x"], "too many operands (from x on)"),
        (["--help=1"], "unknown option --help=1"),
        (["--", "x"], "too many operands (from x on)"),
    ],
    "scripts/test": [
        (["-R"], "-R needs a value"),
        (["operand"], "ctest takes no operand (operand)"),
        (["-j", "x"], "-j is a whole number from 1 to"),
        (["-jx"], "-j is a whole number from 1 to"),
        (["-j0"], "-j is a whole number from 1 to"),
        (["-R", "x", "-E"], "-E needs a value"),
        (["--help=1"], "ctest has no option --help=1"),
        (["-R", "a", "-R", "b"], "-R is given twice"),
        (["-R", ""], "-R needs a value, not an empty one"),
        (["--sanitize", "--sanitize"], "--sanitize is given twice"),
        (["-D", "x"], "ctest has no option -D"),
        (["--tests-regex=x"], "ctest has no option --tests-regex=x"),
        (["--", "-R"], "ctest takes no operand (-R)"),
        # One option by its two names is one option given twice.
        (["-R", "a", "--tests-regex", "b"], "--tests-regex is given twice"),
        (["--tests-regex", "a", "-R", "b"], "-R is given twice"),
        (["-j", "2", "--parallel", "3"], "--parallel is given twice"),
        (["-j2", "--parallel", "3"], "--parallel is given twice"),
        (["-V", "--verbose"], "--verbose is given twice"),
        (["-N", "--show-only"], "--show-only is given twice"),
        (["--show-only=json-v1", "-N"], "-N is given twice"),
        (["-E", "a", "--exclude-regex", "b"], "--exclude-regex is given twice"),
        (["-Q", "--quiet"], "--quiet is given twice"),
        (["--union", "-U"], "-U is given twice"),
        # Values ctest would refuse or misread only after the build: checked first.
        (["--show-only=bogus"], "--show-only= takes human or json-v1, not 'bogus'"),
        (["--repeat", "bogus"], "--repeat takes until-fail:N, until-pass:N or after-timeout:N, not 'bogus'"),
        (["--repeat", "until-fail:0"], "the count of --repeat is a whole number from 1 to"),
        (["--repeat", "until-pass:x"], "the count of --repeat is a whole number from 1 to"),
        (["--stop-time", "bogus"], "--stop-time takes a time of day"),
        (["--stop-time", "24:00"], "--stop-time takes a time of day"),
        (["--stop-time", "7:00:00 0400"], "--stop-time takes a time of day"),
        (["-R", "--output-on-failure"], "-R needs a value (--output-on-failure is an option"),
        (["-R", "--"], "-R needs a value (the -- after it ends the line)"),
        (["-E", "--", ""], "-E needs a value, not an empty one"),
        (["-j", "-1"], "-j is a whole number from 1 to 100000, not '-1'"),
        (["--timeout", "--", "-1"], "--timeout is a whole number from 1 to 100000, not '-1'"),
    ],
    "bench/fs_relocation.sh": [
        ([""], "BUILD_DIR is given empty"),
        (["a", "1", "1", "x"], "too many operands (from x on)"),
        (["--bogus"], "unknown option --bogus"),
    ],
    "bench/wipe_throughput.sh": [
        ([""], "BUILD_DIR is given empty"),
        (["a", "1", "1", "x"], "too many operands (from x on)"),
    ],
    "bench/wipe_bad_sector.sh": [
        ([""], "BUILD_DIR is given empty"),
        (["a", "1", "1", "x"], "too many operands (from x on)"),
    ],
    "bench/relocation_bad_sector.sh": [
        ([""], "BUILD_DIR is given empty"),
        (["a", "1", "1", "x"], "too many operands (from x on)"),
    ],
    "bench/display_memory.py": [
        (["--fills", "1", "--fills", "2"], "--fills is given twice"),
        (["--fills", ""], "--fills needs a value, not an empty one"),
        (["--fills=", "1"], "--fills needs a value, not an empty one"),
        (["--fil", "3"], "unrecognized arguments: --fil"),
        (["operand"], "unrecognized arguments: operand"),
        (["--build", "--fills", "2"], "argument --build: expected one argument"),
        (["--build", "--"], "argument --build: expected one argument"),
    ],
    "bench/random_input.py": [
        (["--keep", ""], "--keep needs a value, not an empty one"),
        (["--runs", "1", "--runs=2"], "--runs is given twice"),
        (["--run", "1"], "unrecognized arguments: --run"),
        (["--keep", "--runs", "1"], "argument --keep: expected one argument"),
        # A value starting with '-' that is no option word is still a value: given twice all the same.
        (["--keep", "-5", "--keep", "K"], "--keep is given twice"),
        (["--keep", "-", "--keep", "K"], "--keep is given twice"),
        # The first thing wrong on the line is what is said.
        (["--bogus", "--runs", "1", "--runs", "2"], "unrecognized arguments: --bogus"),
        (["--runs", "0", "--keep", "K", "--keep", "L"], "a whole number from 1 to"),
    ],
    "bench/startup_size.py": [
        (["--disks", ""], "--disks needs a value, not an empty one"),
        (["--disks", "1,,2"], "a whole number from 1 to 256 is needed, not ''"),
        # Blanks are no part of a number, in a list as in --rounds.
        (["--disks", " 1,8"], "a whole number from 1 to 256 is needed, not ' 1'"),
        (["--disks", "1, 8"], "a whole number from 1 to 256 is needed, not ' 8'"),
        (["--disks", "1,8 "], "a whole number from 1 to 256 is needed, not '8 '"),
        (["--rounds", " 1"], "a whole number from 1 to 1000 is needed, not ' 1'"),
        (["--rounds", "1", "--rounds", "2"], "--rounds is given twice"),
        (["x"], "unrecognized arguments: x"),
        (["--busy", "--busy"], "--busy is given twice"),
        (["--boot", "--rounds", "2", "--boot"], "--boot is given twice"),
    ],
    "scripts/run": [
        (["--out", ""], "--out needs a value, not an empty one"),
        (["--disk", ""], "--disk needs a value, not an empty one"),
        (["--limit", "5", "--limit", "6"], "--limit is given twice"),
        (["--mem"], "unrecognized arguments: --mem"),
        (["x"], "unrecognized arguments: x"),
        (["--help=1"], "ignored explicit argument '1'"),
        (["--memory", "--memory"], "--memory is given twice"),
        (["--check", "--vnc", "--check"], "--check is given twice"),
        (["--disk", "--memory"], "argument --disk: expected one argument"),
        (["--out", "--"], "argument --out: expected one argument"),
        (["--build", "-", "--build", "DIR", "--memory", "--out", "O"], "--build is given twice"),
        (["--input", "-", "--input", "x"], "--input is given twice"),
        (["--limit", "-5", "--limit", "5"], "argument --limit: a whole number from 1 to 86400 is needed, not '-5'"),
        (["--out", "--bogus", "--help"], "argument --out: expected one argument"),
    ],
    "scripts/trusted_path.py": [
        ([], "no FOLDER is named"),
        ([""], "FOLDER is given empty"),
        (["--", ""], "FOLDER is given empty"),
        (["--make", ""], "FOLDER is given empty"),
        (["a", "b"], "too many operands (from b on)"),
        (["--make", "--make", "x"], "--make is given twice"),
        (["-x"], "unknown option -x"),
        (["--bogus", "--make", "--make", "x"], "unknown option --bogus"),
        (["x", "--make", "--make"], "--make is given twice"),
    ],
}

STAND_INS = ["cmake", "ctest", "ninja", "make", "apt-get", "qemu-system-x86_64", "qemu-system-i386", "losetup",
             "mount", "sfdisk", "grub-mkrescue"]

# As root, sizes larger than the free space of BENCH_DIR (the test's temporary folder), with a build
# whose drivers are there (never run).
FAKE_BUILD = "{fake build}"
ROOT_CASES = [
    ("bench/fs_relocation.sh", [FAKE_BUILD, "1747625"], 2, "MiB free"),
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


def stand_ins(work, tmp):
    """A folder of programs named as the tools the scripts build, fetch and boot with, each leaving
    a mark in tmp when it is started."""
    folder = os.path.join(work, "stand-ins")
    os.mkdir(folder)
    for name in STAND_INS:
        with open(os.path.join(folder, name), "w") as f:
            f.write("#!/bin/sh\ntouch %s/started-%s\nexit 1\n" % (tmp, name))
        os.chmod(os.path.join(folder, name), 0o755)
    return folder


def run(script, args, stand_in=False, more_env=None, root=ROOT):
    """The script of the tree at root in an empty working folder with an empty temporary folder
    (BENCH_DIR too): its status, its output and whatever it left in either folder. A script that
    does not end within two minutes is a failure, and is ended. With stand_in, the tools it would
    start are stand-ins; more_env holds further environment variables. A script that is imported as
    well as run (no mode to run it) is run by Python."""
    with tempfile.TemporaryDirectory() as work:
        cwd, tmp = os.path.join(work, "cwd"), os.path.join(work, "tmp")
        os.mkdir(cwd)
        os.mkdir(tmp)
        args = [fake_build(work) if arg == FAKE_BUILD else arg for arg in args]
        env = dict(os.environ, TMPDIR=tmp, BENCH_DIR=tmp, PYTHONDONTWRITEBYTECODE="", **(more_env or {}))
        if stand_in:
            env["PATH"] = stand_ins(work, tmp) + os.pathsep + env["PATH"]
        env.pop("PYTHONDONTWRITEBYTECODE")
        # A session of its own, so that a hung script is ended with everything it started.
        path = os.path.join(root, script)
        command = [path] if os.access(path, os.X_OK) else [sys.executable, path]
        process = subprocess.Popen(command + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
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


def explained_usage(what, out):
    """An argparse usage says what the script does in whole sentences and explains every option."""
    paragraphs = out.split("\n\n")
    check(len(paragraphs) >= 3 and paragraphs[1].rstrip().endswith("."),
          "%s --help: its description stops in the middle of a sentence: %r" % (what, paragraphs[1:2]))
    options_part = out[out.find("options:"):].splitlines()[1:]
    for line in options_part:
        words = line.split()
        if not line.startswith("  --") or not words:
            continue
        # "--name VALUE  what it does", or the option alone on its line with the words under it.
        rest = line.strip()[len(words[0]):].strip()
        if len(words) > 1 and words[1].isupper():
            rest = rest[len(words[1]):].strip()
        following = options_part[options_part.index(line) + 1:options_part.index(line) + 2]
        explained = rest or (following and following[0].startswith(" " * 6) and following[0].strip())
        check(bool(explained), "%s --help: %s is not explained" % (what, words[0]))


def usage_and_unknown_options(root, where):
    """--help and --no-such-option of every script of the tree at root."""
    for script in SCRIPTS:
        name = os.path.basename(script)
        status, out, err, left = run(script, ["--help"], root=root)
        check(status == 0, "%s%s --help: exit status %d (%s)" % (script, where, status, err.strip()[-200:]))
        check(name in out and "--help" in out,
              "%s%s --help: no usage naming the script and --help: %r" % (script, where, out[:200]))
        check(not left, "%s%s --help left %s" % (script, where, left))
        if "\noptions:" in out:
            explained_usage(script + where, out)

        status, out, err, left = run(script, ["--no-such-option"], root=root)
        check(status == 2, "%s%s --no-such-option: exit status %d, not 2" % (script, where, status))
        check("--no-such-option" in err and name in err and ("--help" in err or "[-h]" in err),
              "%s%s --no-such-option: not refused with the usage: %r" % (script, where, err[:300]))
        check(not left, "%s%s --no-such-option left %s" % (script, where, left))

        # A wrong word before --help is refused: the first thing wrong is said, as every script says it.
        status, out, err, left = run(script, ["--bogus", "--help"], root=root)
        check(status == 2, "%s%s --bogus --help: exit status %s, not 2" % (script, where, status))
        check("--bogus" in err and not out, "%s%s --bogus --help: %r not refused: %r" % (script, where, out[:100], err[:300]))
        check(not left, "%s%s --bogus --help left %s" % (script, where, left))


def wrong_command_lines(root, where):
    """WRONG_CASES against the scripts of the tree at root."""
    for script, cases in WRONG_CASES.items():
        name = os.path.basename(script)
        for args, text in cases:
            status, out, err, left = run(script, args, stand_in=True, root=root)
            what = "%s%s %s" % (script, where, args)
            check(status == 2, "%s: exit status %s, not 2 (%s)" % (what, status, err.strip()[-200:]))
            check(text in err, "%s: %r not said: %r" % (what, text, err[-300:]))
            check(name in err and ("--help" in err or "[-h]" in err),
                  "%s: refused without the usage: %r" % (what, err[-300:]))
            check(not out, "%s printed %r" % (what, out[:200]))
            check("Traceback" not in err, "%s: a traceback: %s" % (what, err[-500:]))
            check(not left, "%s left or started %s" % (what, left))


def fresh_tree(work):
    """A copy of the tree as a fresh clone has it: no build folder, no .git."""
    copy = os.path.join(work, "fresh")
    shutil.copytree(ROOT, copy, symlinks=True,
                    ignore=lambda top, names: [n for n in names if top == ROOT and (n.startswith("build") or n == ".git")])
    return copy


before = tree(ROOT)
usage_and_unknown_options(ROOT, "")

if os.geteuid() == 0:
    OPERAND_CASES += ROOT_CASES
else:
    print("skipped: the sizes beyond BENCH_DIR's free space (the bench scripts check them as root)")
for script, args, expected, text, *more_env in OPERAND_CASES:
    status, out, err, left = run(script, args, more_env=more_env[0] if more_env else None)
    check(status == expected, "%s %s: exit status %s, not %d (%s)" % (script, args, status, expected, err.strip()[-200:]))
    check(text in out + err, "%s %s: %r not said: %r" % (script, args, text, (out + err)[-300:]))
    check("Traceback" not in out + err, "%s %s: a traceback: %s" % (script, args, err[-500:]))
    check(not left, "%s %s left %s" % (script, args, left))

wrong_command_lines(ROOT, "")
check(set(WRONG_CASES) == set(SCRIPTS), "scripts without a table of wrong command lines: %s"
      % sorted(set(SCRIPTS) - set(WRONG_CASES)))

made = sorted(tree(ROOT) - before)
check(not made, "the scripts made %s in the tree" % made[:10])

# The same lines in a tree without build/: the first thing wrong on the line is said, whatever
# folders are missing.
with tempfile.TemporaryDirectory() as work:
    fresh = fresh_tree(work)
    fresh_before = tree(fresh)
    usage_and_unknown_options(fresh, " (no build/)")
    wrong_command_lines(fresh, " (no build/)")
    made = sorted(tree(fresh) - fresh_before)
    check(not made, "the scripts made %s in the tree without build/" % made[:10])

print("%d failures" % len(failures) if failures else "all command lines answered as expected")
sys.exit(1 if failures else 0)
