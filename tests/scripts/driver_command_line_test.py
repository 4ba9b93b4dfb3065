#!/usr/bin/env python3
"""The test drivers' and the wiper's command lines: numbers read whole or the run is refused with
nothing written, a range past the disk's end refused with the disk's size, a folder named as an
input file said as such, a wipe the disk turns down said with its reason, --help answered with the
usage. Every run has a bound: one that does not end is a failure.

    driver_command_line_test.py BIN_DIR
"""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile

BIN = os.path.abspath(sys.argv[1])
SECTORS = 64
FILL = b"\xaa"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def driver(name, args, env=None, user=None):
    """The program's status and output; a run that does not end within two minutes is ended and
    answers the status "a hang"."""
    command = [os.path.join(BIN, name)] + args
    if user:
        entry = pwd.getpwnam(user)
        command = ["setpriv", "--reuid=%d" % entry.pw_uid, "--regid=%d" % entry.pw_gid, "--clear-groups"] + command
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL,
                              env=dict(os.environ, **(env or {})))
    except subprocess.TimeoutExpired:
        return "a hang", "", ""
    return done.returncode, done.stdout, done.stderr


def refusals(name, cases, env=None, untouched=(), usage=False):
    """Each case (arguments, exit status, words on the error stream) refused with its words (and,
    with usage, the usage after them), nothing printed on the output stream and none of the
    untouched files changed or made."""
    for args, expected, text in cases:
        before = {path: open(path, "rb").read() if os.path.exists(path) else None for path in untouched}
        status, out, err = driver(name, args, env)
        check(status == expected, "%s %s: exit status %s, not %d (%s)" % (name, args, status, expected, err.strip()[-300:]))
        check(text in err, "%s %s: %r not said: %r" % (name, args, text, err[-300:]))
        check(not usage or "usage: " + name in err, "%s %s: refused without the usage: %r" % (name, args, err[-300:]))
        check(not out, "%s %s printed %r" % (name, args, out[:200]))
        for path, content in before.items():
            now = open(path, "rb").read() if os.path.exists(path) else None
            check(now == content, "%s %s changed or made %s" % (name, args, path))


def image(path):
    with open(path, "wb") as f:
        f.write(FILL * (SECTORS * 512))
    return path


def sectors_of(path):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i * 512:(i + 1) * 512] for i in range(SECTORS)]


def wipe_driver(work):
    disk = image(os.path.join(work, "disk.img"))
    untouched = sectors_of(disk)
    # Refused before anything is written: the numbers, the range, the count of arguments.
    refused = [
        (["abc", "10"], "whole numbers"),
        (["0", "abc"], "whole numbers"),
        (["-1", "10"], "whole numbers"),
        (["+1", "10"], "whole numbers"),
        ([" 1", "10"], "whole numbers"),
        (["1", "10x"], "whole numbers"),
        (["0x", "1"], "whole numbers"),
        (["", "1"], "whole numbers"),
        (["99999999999999999999", "1"], "whole numbers"),
        (["60", "10"], "which has 64 sectors"),
        (["65", "0"], "which has 64 sectors"),
        (["0", "18446744073709551615"], "which has 64 sectors"),
        (["18446744073709551615", "2"], "which has 64 sectors"),
        (["10"], "usage"),
        # An empty range wipes nothing: a word written wrong, not a run that failed.
        (["0", "0"], "COUNT is at least 1"),
        (["0x3f", "0x0"], "COUNT is at least 1"),
    ]
    for numbers, text in refused:
        status, out, err = driver("wipe-driver", [disk, "write = 0x00"] + numbers)
        check(status == 64, "wipe-driver %s: exit status %d, not 64 (%s)" % (numbers, status, err.strip()))
        check(text in err, "wipe-driver %s: %r not said: %r" % (numbers, text, err))
        check(sectors_of(disk) == untouched, "wipe-driver %s wrote to the disk" % numbers)
    # What reads whole runs, exactly over its range: up to the last sector, hexadecimal too.
    for numbers, wiped in ((["60", "4"], range(60, 64)), (["0x10", "0x2"], range(16, 18))):
        status, out, err = driver("wipe-driver", [disk, "write = 0x00"] + numbers)
        check(status == 0 and out.startswith("outcome done"), "wipe-driver %s: %d %r %r" % (numbers, status, out, err))
        after = sectors_of(disk)
        check(all(after[i] == bytes(512) for i in wiped), "wipe-driver %s: its range is not zero" % numbers)
        for i in wiped:
            untouched[i] = bytes(512)
        check(after == untouched, "wipe-driver %s wrote outside its range" % numbers)


def wipe_driver_read_only(work):
    """A read-only image: the run is aborted and says why."""
    user = None
    if os.geteuid() == 0:
        if not shutil.which("setpriv"):
            print("skipped: the read-only image (setpriv is missing to run as the user nobody)")
            return
        try:
            pwd.getpwnam("nobody")
        except KeyError:
            print("skipped: the read-only image (there is no user nobody)")
            return
        user = "nobody"
    os.chmod(work, 0o755)
    disk = image(os.path.join(work, "read-only.img"))
    os.chmod(disk, 0o444)
    untouched = sectors_of(disk)
    status, out, err = driver("wipe-driver", [disk, "write = 0x00", "0", "4"], user=user)
    check(status == 1, "wipe-driver on a read-only image: exit status %d, not 1 (%s)" % (status, err.strip()))
    check("the run was aborted" in err and "Permission denied" in err,
          "wipe-driver on a read-only image does not say why: %r %r" % (out, err))
    check(sectors_of(disk) == untouched, "wipe-driver wrote to the read-only image")


def da_driver(work):
    folder = os.path.join(work, "a-folder")
    os.mkdir(folder)
    # Nothing of this machine's: the device tree is an empty folder.
    env = {"WIPER_SYSROOT": os.path.join(work, "empty-root")}
    os.mkdir(env["WIPER_SYSROOT"])
    algorithms = os.path.join(work, "algoritm.ini")
    with open(algorithms, "w") as f:
        f.write("[Zeros]\nwrite = 0x00\n")
    wipe = ["wipe", "--algorithms", algorithms, "--algorithm", "1"]
    refusals("da-driver", [
        (["wipe", "--disk", "1", "--algorithms", folder, "--algorithm", "1"], 64, folder + " is a folder"),
        (["wipe", "--disk", "1", "--algorithms", os.path.join(work, "missing"), "--algorithm", "1"], 64,
         "cannot open"),
        (["run", folder], 2, folder + " is a folder"),
        (["run", os.path.join(work, "missing")], 2, "cannot open"),
        # Given, but no disk: disks count from 1.
        (wipe + ["--disk", "0"], 64, "--disk counts from 1"),
        # Numbers read whole: no sign, no blank, nothing past 64 bits, no octal.
        (wipe + ["--disk", "-1"], 64, "cannot read --disk -1"),
        (wipe + ["--disk", " 1"], 64, "cannot read --disk  1"),
        (wipe + ["--disk", "18446744073709551616"], 64, "cannot read --disk 18446744073709551616"),
        (wipe + ["--disk", "4294967297"], 64, "no such disk"),
        (wipe + ["--disk", "1", "--at", "-1"], 64, "cannot read --at -1"),
        (wipe + ["--disk", "1", "--at", "0x"], 64, "cannot read --at 0x"),
        (["wipe", "--algorithms", algorithms, "--disk", "1", "--algorithm", "''"], 64, "cannot read --algorithm"),
        (wipe + ["--disk", "1"], 64, "no such disk"),
    ], env)


def failing_file(work):
    program = os.path.join(BIN, "failing-file")
    if not os.path.exists(program):
        print("skipped: failing-file (not built here: FUSE's development files are missing)")
        return
    disk = image(os.path.join(work, "failing.img"))
    mount_point = os.path.join(work, "mnt")
    os.mkdir(mount_point)
    untouched = sectors_of(disk)
    # Each list is refused before anything is mounted (a mount would hold the run until unmounted).
    refusals("failing-file", [
        ([mount_point, disk, "-1"], 2, "bad sector list"),
        ([mount_point, disk, "18446744073709551616"], 2, "bad sector list"),
        ([mount_point, disk, "1,,2"], 2, "bad sector list"),
        ([mount_point, disk, "1,"], 2, "bad sector list"),
        ([mount_point, disk, " 1"], 2, "bad sector list"),
        ([mount_point, disk, "%d" % SECTORS], 2, "it has %d sectors" % SECTORS),
        ([mount_point, disk, "-", "1x"], 2, "bad sector list"),
        ([mount_point, disk, "+1"], 2, "bad sector list"),
        (["--lie-after-write-error", mount_point, disk, "-", "1x"], 2, "bad sector list"),
        # Decimal digits alone, as every driver but wipe-driver and da-driver reads its numbers.
        ([mount_point, disk, "0x1"], 2, "bad sector list"),
        ([mount_point, disk, "-", "1,0x2"], 2, "bad sector list"),
        (["--lie-after-write-error", "--lie-after-write-error", mount_point, disk, "-"], 2,
         "--lie-after-write-error is given twice"),
    ], usage=True)
    # A list taken by mistake mounts and runs until the guard ends it: its mount is undone here.
    with open("/proc/self/mounts") as f:
        mounted = any((" " + mount_point + " ") in line for line in f)
    if mounted:
        subprocess.run(["fusermount3", "-u", mount_point], stderr=subprocess.DEVNULL)
    check(not mounted, "failing-file mounted over %s" % mount_point)
    check(sectors_of(disk) == untouched, "failing-file wrote to its image")
    check(not os.listdir(mount_point), "failing-file mounted something")


def fs_driver_refusals(work):
    disk = image(os.path.join(work, "fs.img"))
    untouched = sectors_of(disk)
    area = ["--first", "0", "--count", "8"]
    cases = [
        (["analyse", disk, "--first", ""], 2, "--first lacks its value (an empty one was given)"),
        (["analyse", disk, "--first", "-1"], 2, "not a number: -1"),
        (["check", disk, "--first", "0", "--count", "18446744073709551616"], 2, "not a number"),
        (["create", disk, "--first", "010", "--count", "8", "--kind", "-1"], 2, "not a number: -1"),
        (["resize", disk] + area + ["--to-first", "0", "--to-count", " 8"], 2, "not a number:  8"),
        # The kinds are 0 to 7: another number is a mistake said, never a call the engine answers.
        (["analyse", disk, "--first", "0", "--kind", "8"], 2, "--kind is 0 to 7, not 8"),
        (["create", disk] + area + ["--kind", "4294967296"], 2, "--kind is 0 to 7, not 4294967296"),
        # Decimal digits alone, as the usage writes the numbers: 0x is no number here.
        (["resize", disk] + area + ["--to-first", "0", "--to-count", "8", "--kind", "0x8"], 2, "not a number: 0x8"),
        (["analyse", disk, "--first", "0x10"], 2, "not a number: 0x10"),
        (["check", disk, "--first", "0", "--count", "0x10"], 2, "not a number: 0x10"),
        (["analyse", disk, "--first", "0", "--kind", "0x5"], 2, "not a number: 0x5"),
        (["analyse", disk, "--first", "+0"], 2, "not a number: +0"),
        (["resize", disk] + area + ["--to-first", "0x0", "--to-count", "8"], 2, "not a number: 0x0"),
        (["create", disk] + area + ["--kind", "6", "--cluster", "0x8"], 2, "--cluster takes 0 to 255 sectors"),
    ]
    refusals("fs-driver", cases)
    # A disk that cannot be opened is no wrong command line: one line under fs-driver's own name
    # says why, without the usage.
    missing, folder = os.path.join(work, "missing.img"), os.path.join(work, "a-folder")
    os.mkdir(folder)
    for image_path, why in ((missing, "No such file or directory"), (folder, "it is neither a block device nor a regular file")):
        for program, arguments, expected in (("fs-driver", ["analyse", image_path, "--first", "0"], 2),
                                             ("wipe-driver", [image_path, "write = 0x00"], 1)):
            status, out, err = driver(program, arguments)
            line = "%s: cannot open %s: %s\n" % (program, image_path, why)
            check(status == expected and out == "" and err == line,
                  "%s %s: %s %r, not %d and the one line %r" % (program, arguments, status, err[-300:], expected, line))
    # An area past the image's end is refused alike by every command, with the engine's answer to
    # a volume that does not fit on its disk.
    for operation in ("analyse", "check", "label", "create", "resize"):
        extra = {"label": ["--label", "X"], "create": ["--kind", "6"],
                 "resize": ["--to-first", "0", "--to-count", "8"]}[operation] if operation != "analyse" and \
            operation != "check" else []
        for area in (["--first", "60", "--count", "8"], ["--first", "%d" % SECTORS, "--count", "1"],
                     ["--first", "1", "--count", "18446744073709551615"]):
            status, out, err = driver("fs-driver", [operation, disk] + area + extra)
            check(status == 1 and '"code": 6' in out and "Invalid partition size" in out,
                  "fs-driver %s %s: %s %r %r" % (operation, area, status, out[:120], err[-200:]))
    check(sectors_of(disk) == untouched, "fs-driver wrote to the image")


def script_drivers(work):
    """gr-driver and tk-driver: a folder named as a script is said, not read as an empty script."""
    folder = os.path.join(work, "scripts")
    os.mkdir(folder)
    picture = os.path.join(work, "out.png")
    env = {"WIPER_DISPLAY": "memory:640x480x8"}
    draw = ["draw", "--depth", "8", "--size", "4x4", "--out", picture]
    refusals("gr-driver", [
        (["play", folder], 2, folder + " is a folder"),
        (draw + [folder], 2, folder + " is a folder"),
        (draw + [os.path.join(work, "missing")], 2, "cannot open"),
        (["draw", "--depth", "8x", "--size", "4x4", "--out", picture, "-"], 2, "usage"),
        # A depth is one of the depths as written: no leading zero, sign or 0x.
        (["draw", "--depth", "08", "--size", "4x4", "--out", picture, "-"], 2, "--depth is 4, 8, 15, 16, 24 or 32"),
        (["draw", "--depth", "0x8", "--size", "4x4", "--out", picture, "-"], 2, "--depth is 4, 8, 15, 16, 24 or 32"),
        (["draw", "--depth", "+8", "--size", "4x4", "--out", picture, "-"], 2, "--depth is 4, 8, 15, 16, 24 or 32"),
        # Sizes in digits alone: no blank, no sign, nothing after them.
        (["draw", "--depth", "8", "--size", " 8x8", "--out", picture, "-"], 2, "--size is WIDTHxHEIGHT"),
        (["draw", "--depth", "8", "--size", "+8x8", "--out", picture, "-"], 2, "--size is WIDTHxHEIGHT"),
        (["draw", "--depth", "8", "--size", "8x 8", "--out", picture, "-"], 2, "--size is WIDTHxHEIGHT"),
        (["draw", "--depth", "8", "--size", "8x+8", "--out", picture, "-"], 2, "--size is WIDTHxHEIGHT"),
        (["draw", "--depth", "8", "--size", "8x8 ", "--out", picture, "-"], 2, "--size is WIDTHxHEIGHT"),
        (["draw", "--depth", "8", "--size", "0x8", "--out", picture, "-"], 2, "--size is WIDTHxHEIGHT"),
        (["draw", "--depth", "8", "--size", "00004097x8", "--out", picture, "-"], 2, "--size is WIDTHxHEIGHT"),
        (["draw", "--depth", "8", "--size", "8x8x8", "--out", picture, "-"], 2, "--size is WIDTHxHEIGHT"),
    ], env, untouched=[picture])
    # Leading zeros are no mistake: the size reads as it is written in decimal.
    status, out, err = driver("gr-driver", ["draw", "--depth", "8", "--size", "0004x04", "--out", picture, "-"], env)
    check(status == 0 and os.path.exists(picture), "gr-driver --size 0004x04: %s %r" % (status, err[-300:]))
    refusals("tk-driver", [
        (["run", folder], 2, folder + " is a folder"),
        (["run", os.path.join(work, "missing")], 2, "cannot open"),
    ], env)


def wiper_usage(work):
    """wiper --help prints its options and environment variables and ends, before any display or
    disk is opened (the memory display and an empty device tree stand ready in case it does not)."""
    root = os.path.join(work, "root")
    os.mkdir(root)
    script = os.path.join(work, "input")
    open(script, "w").close()
    env = {"WIPER_DISPLAY": "memory:640x480x8", "WIPER_INPUT": script, "WIPER_SYSROOT": root,
           "WIPER_SCREENSHOT": os.path.join(work, "shot.png")}
    for flag in ("--help", "-h"):
        status, out, err = driver("wiper", [flag], env)
        check(status == 0, "wiper %s: exit status %s, not 0 (%s)" % (flag, status, err.strip()[-300:]))
        for words in ("usage: wiper", "-tracelevel", "-maxcolors", "--help", "WIPER_DISPLAY", "WIPER_INPUT",
                      "WIPER_SCREENSHOT", "WIPER_SYSROOT", "WIPER_MOUSE"):
            check(words in out, "wiper %s: %r not in its usage: %r" % (flag, words, out[:500]))
        check(not os.path.exists(env["WIPER_SCREENSHOT"]), "wiper %s drew its first window" % flag)


def wrong_command_lines(work):
    """Every program of build/bin but the test programs, each with a table of command lines it must
    refuse before it does anything: the exit status and the words on the error stream, nothing on
    the output stream, no image written, no picture drawn, nothing mounted, no hang (the bound of
    driver()); and --help answered with the usage on the output stream and exit status 0."""
    disk = image(os.path.join(work, "wrong.img"))
    root = os.path.join(work, "root")
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run([sys.executable, os.path.join(here, "..", "disks", "make_sysroot.py"), root, "plain:" + disk],
                   check=True)
    folder = os.path.join(work, "a-folder")
    os.mkdir(folder)
    mount_point = os.path.join(work, "mnt")
    os.mkdir(mount_point)
    picture = os.path.join(work, "shot.png")
    algorithms = os.path.join(work, "zeros.ini")
    with open(algorithms, "w") as f:
        f.write("[Zeros]\nwrite = 0x00\n")
    settings = os.path.join(work, "tool.ini")
    draw = ["draw", "--depth", "8", "--size", "4x4", "--out", picture]
    wipe = ["wipe", "--disk", "1", "--algorithms", algorithms, "--algorithm", "1"]
    area = ["--first", "0", "--count", "8"]
    env = {"WIPER_SYSROOT": root, "WIPER_DISPLAY": "memory:640x480x8", "WIPER_SCREENSHOT": picture,
           "WIPER_INPUT": os.path.join(work, "no-input")}
    open(env["WIPER_INPUT"], "w").close()
    usage_of_wiper = "usage: wiper [-tracelevel LEVEL]"
    tables = {
        "da-driver": [
            ([], 64, "no command given"),
            (["nothing"], 64, "unknown command nothing"),
            (["--bogus"], 64, "unknown option --bogus"),
            (["--help=x"], 64, "unknown option --help=x"),
            (["list", "extra"], 64, "too many operands (from extra on)"),
            (["list", "--all"], 64, "unknown option --all"),
            (["run"], 64, "missing operands"),
            (["run", "a", "b"], 64, "too many operands (from b on)"),
            (["run", ""], 64, "an operand is empty"),
            (wipe + ["--disk", "1"], 64, "--disk is given twice"),
            (wipe + ["--at", "0", "--at", "8"], 64, "--at is given twice"),
            (wipe + ["--at"], 64, "--at lacks its value"),
            (wipe + ["--after", ""], 64, "--after lacks its value (an empty one was given)"),
            (wipe + ["--bogus", "1"], 64, "unknown option --bogus"),
            (wipe + ["extra"], 64, "too many operands (from extra on)"),
            # An option word or a lone `--` where a value stands is a value left out.
            (["wipe", "--disk", "--algorithms", algorithms, "--algorithm", "1"], 64,
             "--disk lacks its value (--algorithms is an option"),
            (wipe + ["--at", "--"], 64, "--at lacks its value (-- ends the line)"),
            (wipe + ["--after", "--bogus"], 64, "--after lacks its value (--bogus is an option"),
        ],
        "wipe-driver": [
            ([], 64, "missing operands"),
            ([disk], 64, "missing operands"),
            ([disk, "write = ", "0", "1"], 64, "the pass line 'write = ' names no pattern"),
            ([disk, "write = "], 64, "names no pattern"),
            ([disk, "write = 0x00|"], 64, "the pass line '' names no pattern"),
            ([disk, ""], 64, "the pass line '' names no pattern"),
            ([disk, "write 0x00"], 64, "the pass lines do not read as an algorithm"),
            ([disk, "write = 0x00", "0", "1", "2"], 64, "too many operands (from 2 on)"),
            ([disk, "write = 0x00", "--bogus"], 64, "unknown option --bogus"),
            ([disk, "write = 0x00", "0", "0"], 64, "COUNT is at least 1"),
            (["", "write = 0x00"], 64, "DEVICE is empty"),
            (["--help=1"], 64, "unknown option --help=1"),
        ],
        "fs-driver": [
            ([], 2, "no command given"),
            (["bogus", disk, "--first", "0"], 2, "unknown operation bogus"),
            (["--help=1"], 2, "unknown option --help=1"),
            (["analyse", "--first", "0"], 2, "missing operands"),
            (["analyse", disk, "extra", "--first", "0"], 2, "too many operands (from extra on)"),
            (["analyse", disk, "--first"], 2, "--first lacks its value"),
            (["analyse", disk, "--first", "0", "--dest", disk], 2, "unknown option --dest"),
            (["analyse", disk, "--first", "0", "--label", "X"], 2, "unknown option --label"),
            (["create", disk, "--first", "2", "--first", "0", "--kind", "6"], 2, "--first is given twice"),
            (["create", disk, "--first", "0", "--count", "", "--kind", "6"], 2, "--count lacks its value (an empty one was given)"),
            (["create", disk] + area + ["--kind", "6", "--to-first", "0"], 2, "unknown option --to-first"),
            (["resize", disk] + area + ["--to-first", "0", "--to-count", "8", "--label", "X"], 2,
             "unknown option --label"),
            (["analyse", disk, "--first", "--count", "8"], 2, "--first lacks its value (--count is an option"),
            (["label", disk, "--first", "0", "--label", "--"], 2, "--label lacks its value (-- ends the line)"),
            (["label", disk, "--first", "0", "--label", "-x"], 2, "--label lacks its value (-x is an option"),
            (["create", disk] + area + ["--kind", "8"], 2, "--kind is 0 to 7, not 8"),
        ],
        "gr-driver": [
            ([], 2, "no command given"),
            (["paint"], 2, "unknown command paint"),
            (draw + ["--depth", "8"], 2, "--depth is given twice"),
            (draw + ["--screen", "--screen"], 2, "--screen is given twice"),
            (["draw", "--depth", "8", "--size", "4x4", "--out", ""], 2, "--out lacks its value (an empty one was given)"),
            (["draw", "--depth", "8", "--size", "4x4"], 2, "--out names the PNG file to write"),
            (draw + ["-", "-"], 2, "too many operands (from - on)"),
            (draw + ["--bogus"], 2, "unknown option --bogus"),
            (["play", "a", "b"], 2, "too many operands (from b on)"),
            (["console", "extra"], 2, "too many operands (from extra on)"),
            # Not a file named --screen: the value of --out was left out.
            (["draw", "--depth", "8", "--size", "8x8", "--out", "--screen", "-"], 2,
             "--out lacks its value (--screen is an option"),
            (["draw", "--depth", "8", "--size", "8x8", "--out", "--"], 2, "--out lacks its value (-- ends the line)"),
            (["draw", "--depth", "8", "--size", "+8x8", "--out", picture], 2, "--size is WIDTHxHEIGHT"),
            (["draw", "--depth", "8", "--size", " 8x8", "--out", picture], 2, "--size is WIDTHxHEIGHT"),
        ],
        "tk-driver": [
            ([], 2, "no command given"),
            (["--bogus"], 2, "unknown option --bogus"),
            (["classes", "extra"], 2, "too many operands (from extra on)"),
            (["hash"], 2, "missing operands"),
            (["hash", ""], 2, "an operand is empty"),
            (["accel", ""], 2, "an operand is empty"),
            (["run"], 2, "missing operands"),
            (["run", ""], 2, "an operand is empty"),
            (["png-copy", "a"], 2, "missing operands"),
            (["match", "a", "b", "--bogus"], 2, "unknown option --bogus"),
            (["settings", "a", "b"], 2, "too many operands (from b on)"),
            # Not a wrong command line, but a folder where a settings file was meant: said, not
            # read as a file without entries.
            (["settings", folder], 1, folder + " is a folder"),
            (["settings-copy", folder, os.path.join(work, "copy.ini")], 1, folder + " is a folder"),
            (["match", "a", "b", " 1"], 2, "FLAGS is a whole number, not ' 1'"),
            (["match", "a", "b", "+1"], 2, "FLAGS is a whole number, not '+1'"),
            (["match", "a", "b", "0x100000000"], 2, "FLAGS is a whole number, not '0x100000000'"),
            (["match", "a", "a", "0x1"], 2, "FLAGS is a whole number, not '0x1'"),
            (["match", "a", "a", "-1"], 2, "FLAGS is a whole number, not '-1'"),
            # Only the bits the match knows (1, 2, 4, 8, 16): another would be passed over.
            (["match", "a", "a", "32"], 2, "FLAGS holds only the bits 1, 2, 4, 8 and 16, not '32'"),
            (["match", "a", "a", "4294967295"], 2, "FLAGS holds only the bits"),
        ],
        "registry_probe": [
            ([], 2, "missing operands"),
            ([work], 2, "missing operands"),
            ([work, settings, "extra"], 2, "too many operands (from extra on)"),
            ([os.path.join(work, "missing"), settings], 2, "cannot change into"),
            (["--bogus", work, settings], 2, "unknown option --bogus"),
        ],
        "resource_probe": [
            ([], 2, "no command given"),
            (["bogus"], 2, "unknown command bogus"),
            (["open"], 2, "open needs a NAME"),
            (["open", "--bogus"], 2, "unknown option --bogus"),
            (["open", "a", "--replace", "x"], 2, "--replace needs FROM and TO"),
            (["catalogue", "extra"], 2, "too many operands (from extra on)"),
            (["icu", "a"], 2, "missing operands"),
            (["open", ""], 2, "a NAME is empty"),
            (["open", "--", ""], 2, "a NAME is empty"),
            (["open", "a", ""], 2, "a NAME is empty"),
            (["open", "a", "--replace", "", "b"], 2, "--replace's FROM is empty"),
            (["open", "a", "--replace", "b", "--bogus"], 2, "unknown option --bogus"),
            (["open", "--replace", "a", "b"], 2, "open needs a NAME"),
        ],
        "failing-file": [
            ([], 2, "missing operands"),
            ([mount_point, disk], 2, "missing operands"),
            ([mount_point, disk, "-", "-", "extra"], 2, "too many operands (from extra on)"),
            ([mount_point, "", "-"], 2, "an operand is empty"),
            (["--bogus", mount_point, disk, "-"], 2, "unknown option --bogus"),
            (["--help=1"], 2, "unknown option --help=1"),
            # A list that does not read is a wrong line like the others: said with the usage.
            ([mount_point, disk, "1,,2"], 2, "bad sector list"),
            ([mount_point, disk, "-", "%d" % SECTORS], 2, "it has %d sectors" % SECTORS),
        ],
        "wiper": [
            (["--bogus"], 2, "wiper: unknown option --bogus"),
            (["operand"], 2, "wiper: unexpected operand operand"),
            (["--help=x"], 2, "wiper: unknown option --help=x"),
            (["-display", "x"], 2, "wiper: unknown option -display"),
            (["--", "--help"], 2, "wiper: unknown option --"),
            (["-tracelevel", "1", "-tracelevel", "2"], 2, "wiper: -tracelevel is given twice"),
            (["-maxcolors", "8", "x"], 2, "wiper: unexpected operand x"),
            # The toolkit's own options, refused by the toolkit (its words, its exit status).
            (["-tracelevel"], 1, "::init: missing argument for -tracelevel."),
            (["-maxcolors", ""], 1, "::init: expected number of colors > 2."),
            # Digits alone: a blank or a sign is a mistake, not a number.
            (["-tracelevel", " 5"], 1, "::init: expected trace level number."),
            (["-tracelevel", "+5"], 1, "::init: expected trace level number."),
            (["-tracelevel", "0x5"], 1, "::init: expected trace level number."),
            (["-maxcolors", " 5"], 1, "::init: expected number of colors > 2."),
            (["-maxcolors", "+5"], 1, "::init: expected number of colors > 2."),
            (["-maxcolors", "5 "], 1, "::init: expected number of colors > 2."),
        ],
        "wiper-journal-probe": [
            (["--bogus"], 2, "wiper-journal-probe: unknown option --bogus"),
        ],
        # The benchmarks, where they were built (cmake --build build --target ...).
        "draw_bench": [
            (["bogus"], 2, "ROUNDS is a whole number from 1 to 1000, not 'bogus'"),
            (["0"], 2, "ROUNDS is a whole number from 1 to 1000, not '0'"),
            (["1", "2"], 2, "too many operands (from 2 on)"),
            (["--bogus"], 2, "unknown option --bogus"),
        ],
        "algorithm_file_bench": [
            (["--bogus"], 2, "unknown option --bogus"),
            (["operand"], 2, "too many operands (from operand on)"),
        ],
    }
    # The first words of each usage asked for (Google Benchmark prints its own for --help).
    help_starts = {"algorithm_file_bench": ("benchmark [", "usage: algorithm_file_bench")}
    untouched = sectors_of(disk)
    for name, cases in tables.items():
        if not os.path.exists(os.path.join(BIN, name)):
            print("skipped: %s (not built here)" % name)
            continue
        for args, expected, text in cases:
            status, out, err = driver(name, args, env)
            check(status == expected, "%s %s: exit status %s, not %d (%s)" % (name, args, status, expected,
                                                                           err.strip()[-300:]))
            check(text in err, "%s %s: %r not said: %r" % (name, args, text, err[-300:]))
            if expected == 2 or expected == 64:
                check("usage: " in err, "%s %s: refused without the usage: %r" % (name, args, err[-300:]))
            if name.startswith("wiper") and expected == 2:
                check(usage_of_wiper.replace("wiper", name, 1) in err, "%s %s: not its usage: %r" % (name, args, err))
            check(not out, "%s %s printed %r" % (name, args, out[:200]))
            check(sectors_of(disk) == untouched, "%s %s wrote to the disk" % (name, args))
            check(not os.path.exists(picture), "%s %s drew a picture" % (name, args))
            check(not os.path.exists(settings), "%s %s saved settings" % (name, args))
            check(not os.listdir(mount_point), "%s %s mounted something" % (name, args))
        for flag in ("--help", "-h"):
            status, out, err = driver(name, [flag], env)
            check(status == 0, "%s %s: exit status %s, not 0 (%s)" % (name, flag, status, err.strip()[-300:]))
            starts = help_starts.get(name, ("usage: " + name,))
            check(out.startswith(starts) and not err,
                  "%s %s: no usage on the output stream alone: %r %r" % (name, flag, out[:200], err[:200]))
            check(not os.path.exists(picture), "%s %s drew a picture" % (name, flag))


def fs_driver():
    for flag in ("--help", "-h"):
        status, out, err = driver("fs-driver", [flag])
        check(status == 0 and out.startswith("usage: fs-driver") and not err,
              "fs-driver %s: %d %r %r" % (flag, status, out[:80], err[:80]))
    status, out, err = driver("fs-driver", [])
    check(status == 2 and "usage: fs-driver" in err, "fs-driver without arguments: %d %r" % (status, err[:80]))


with tempfile.TemporaryDirectory() as work:
    wipe_driver(work)
with tempfile.TemporaryDirectory() as work:
    wipe_driver_read_only(work)
with tempfile.TemporaryDirectory() as work:
    da_driver(work)
with tempfile.TemporaryDirectory() as work:
    failing_file(work)
with tempfile.TemporaryDirectory() as work:
    fs_driver_refusals(work)
with tempfile.TemporaryDirectory() as work:
    script_drivers(work)
with tempfile.TemporaryDirectory() as work:
    wiper_usage(work)
with tempfile.TemporaryDirectory() as work:
    wrong_command_lines(work)
fs_driver()
print("%d failures" % len(failures) if failures else "the drivers answered as expected")
sys.exit(1 if failures else 0)
