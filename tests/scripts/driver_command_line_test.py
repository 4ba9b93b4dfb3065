#!/usr/bin/env python3
"""The test drivers' command lines: numbers read whole or the run is refused with nothing written,
a range past the disk's end refused with the disk's size, a folder named as an input file said as
such, a wipe the disk turns down said with its reason, --help answered with the usage.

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
    command = [os.path.join(BIN, name)] + args
    if user:
        entry = pwd.getpwnam(user)
        command = ["setpriv", "--reuid=%d" % entry.pw_uid, "--regid=%d" % entry.pw_gid, "--clear-groups"] + command
    done = subprocess.run(command, capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, **(env or {})))
    return done.returncode, done.stdout, done.stderr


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
    cases = [
        (["wipe", "--disk", "1", "--algorithms", folder, "--algorithm", "1"], 64, folder + " is a folder"),
        (["wipe", "--disk", "1", "--algorithms", os.path.join(work, "missing"), "--algorithm", "1"], 64,
         "cannot open"),
        (["run", folder], 2, folder + " is a folder"),
        (["run", os.path.join(work, "missing")], 2, "cannot open"),
    ]
    for args, expected, text in cases:
        status, out, err = driver("da-driver", args, env)
        check(status == expected, "da-driver %s: exit status %d, not %d (%s)" % (args, status, expected, err.strip()))
        check(text in err, "da-driver %s: %r not said: %r" % (args, text, err))
        check(not out, "da-driver %s printed %r" % (args, out))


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
fs_driver()
print("%d failures" % len(failures) if failures else "the drivers answered as expected")
sys.exit(1 if failures else 0)
