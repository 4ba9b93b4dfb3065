#!/usr/bin/env python3
"""What is no input file, given to every test driver that reads one: a FIFO (which would hold an
open or a read for ever), a folder, a device node like /dev/null, and a giant sparse file far
larger than any script, algorithm or settings file. Each is refused at once with one line that
names the file and what it is, with the driver's exit status for a bad input, and nothing is
written or mounted; so are they named in tk-driver's picture lines (image, icon). failing-file mounts only on a folder and serves only a regular file.

    driver_inputs_test.py BUILD_DIR

A driver that hangs ends by the timeout, a guard only: it is said as a failure.
"""

import os
import subprocess
import sys
import tempfile

BIN = os.path.join(os.path.abspath(sys.argv[1]), "bin")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from planted_paths import NOT_INPUTS, remove  # noqa: E402
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def drivers(work, out):
    """(program, arguments with {} for the input, exit status, words before the input's path)."""
    draw = ["draw", "--depth", "8", "--size", "4x4", "--out", out]
    return [
        ("da-driver", ["run", "{}"], 2, "da-driver: "),
        ("da-driver", ["wipe", "--disk", "1", "--algorithms", "{}", "--algorithm", "1"], 64, "da-driver wipe: "),
        ("tk-driver", ["settings", "{}"], 1, "tk-driver: "),
        ("tk-driver", ["settings-copy", "{}", out], 1, "tk-driver: "),
        ("tk-driver", ["png-copy", "{}", out], 1, "tk-driver: "),
        ("tk-driver", ["run", "{}"], 2, "tk-driver: "),
        ("gr-driver", draw + ["{}"], 2, "gr-driver: "),
        ("gr-driver", ["play", "{}"], 2, "gr-driver: "),
    ]


def mounts_under(folder):
    with open("/proc/self/mountinfo") as f:
        return [line for line in f if folder in line]


def main():
    if os.geteuid() != 0:
        print("SKIPPED: needs root to make a device node")
        return 77
    work = tempfile.mkdtemp(prefix="driver-inputs-")
    try:
        out = os.path.join(work, "out")
        env = dict(os.environ, WIPER_DISPLAY="memory:640x480x8", WIPER_SYSROOT=os.path.join(work, "machine"))
        os.makedirs(os.path.join(work, "machine", "dev"))
        inputs = os.path.join(work, "inputs")
        os.mkdir(inputs)
        for kind, make, _ in NOT_INPUTS:
            make(os.path.join(inputs, kind))
        listing = sorted(os.listdir(work))
        for program, arguments, status, before in drivers(work, out):
            for kind, _, said in NOT_INPUTS:
                path = os.path.join(inputs, kind)
                command = [os.path.join(BIN, program)] + [path if a == "{}" else a for a in arguments]
                what = "%s %s with %s" % (program, " ".join(arguments), kind)
                try:
                    done = subprocess.run(command, capture_output=True, text=True, timeout=60, env=env,
                                          stdin=subprocess.DEVNULL)
                except subprocess.TimeoutExpired:
                    check(False, "%s: still running after a minute" % what)
                    continue
                check(done.returncode == status, "%s: exit status %d, not %d" % (what, done.returncode, status))
                line = before + path + " " + said
                check(done.stderr.startswith(line) and done.stderr.count("\n") == 1,
                      "%s: not one line %r: %r" % (what, line, done.stderr[-300:]))
                check(sorted(os.listdir(work)) == listing, "%s: written: %s" % (what, sorted(os.listdir(work))))
                remove(out)

        # tk-driver's picture lines read their file whole as every driver input is read: refused at
        # once, the line failing with the file's path and what it is.
        scripts = os.path.join(work, "picture-scripts")
        os.mkdir(scripts)
        for command in ("image", "icon"):
            for kind, _, said in NOT_INPUTS:
                path = os.path.join(inputs, kind)
                script = os.path.join(scripts, "%s-%s" % (command, kind))
                with open(script, "w") as f:
                    f.write("%s P %s\n" % (command, path))
                what = "tk-driver run with %s %s" % (command, kind)
                try:
                    done = subprocess.run([os.path.join(BIN, "tk-driver"), "run", script], capture_output=True,
                                          text=True, timeout=60, env=env, stdin=subprocess.DEVNULL)
                except subprocess.TimeoutExpired:
                    check(False, "%s: still running after a minute" % what)
                    continue
                check(done.returncode == 1, "%s: exit status %d, not 1" % (what, done.returncode))
                line = "tk-driver: %s: %s %s" % (command, path, said)
                check(done.stderr.startswith(line), "%s: %r not said: %r" % (what, line, done.stderr[-300:]))
                check(done.stdout == "", "%s: a picture was made: %r" % (what, done.stdout[-200:]))

        # failing-file: the image must be a regular file (a big one is an image like any other), the
        # mount point a folder; nothing is mounted otherwise.
        program = os.path.join(BIN, "failing-file")
        if os.path.exists(program):
            mount_point = os.path.join(work, "mnt")
            os.mkdir(mount_point)
            image = os.path.join(work, "disk.img")
            with open(image, "wb") as f:
                f.truncate(1 << 20)
            cases = [([mount_point, os.path.join(inputs, kind), "-"], "%s is not a regular file" % kind)
                     for kind in ("fifo", "folder", "device")]
            cases += [([os.path.join(inputs, kind), image, "-"], "%s is not a folder to mount on" % kind)
                      for kind in ("fifo", "device")]
            cases.append(([image, image, "-"], "%s is not a folder to mount on" % image))
            for arguments, said in cases:
                what = "failing-file %s" % " ".join(arguments)
                try:
                    done = subprocess.run([program] + arguments, capture_output=True, text=True, timeout=60,
                                          stdin=subprocess.DEVNULL)
                except subprocess.TimeoutExpired:
                    check(False, "%s: still running after a minute" % what)
                    subprocess.run(["fusermount3", "-u", arguments[0]], stderr=subprocess.DEVNULL)
                    continue
                check(done.returncode == 2, "%s: exit status %d, not 2" % (what, done.returncode))
                check(said in done.stderr and done.stderr.count("\n") == 1,
                      "%s: not one line %r: %r" % (what, said, done.stderr[-300:]))
                check(not mounts_under(work), "%s: something was mounted" % what)
        else:
            print("skipped: failing-file (not built here: FUSE's development files are missing)")
    finally:
        for line in mounts_under(work):
            subprocess.run(["fusermount3", "-u", line.split()[4]], stderr=subprocess.DEVNULL)
        remove(work)
    print("%d failures" % len(failures) if failures else "every driver refused what is no input file at once")
    return 1 if failures else 0


sys.exit(main())
