#!/usr/bin/env python3
"""An algorithm of the user's own, end to end in two starts of the wiper (WIPER_INPUT keys and clicks,
an `idle` line before each step, on the memory display):

  first start   a partition is chosen, then "define a new algorithm": three passes (random, the
                fixed pattern A5 C3, verify), saved as "three" in a folder of drive C: of the file
                browser's tree (the drive mounter's "/mnt"); the window is closed on the summary, so
                nothing is wiped. e2fsprogs must find the file on the drive's file system.
  second start  the same partition, "load an algorithm file", the saved file chosen, Finish: the
                wipe runs to the finish dialog. Every byte of the partition is A5 C3 as the last
                written pattern says (the verify pass passed, or no finish dialog would come), and
                nothing else on the disk changed.

The disk is an sfdisk-made image with a FAT partition (drive C:) and the partition wiped. The wiper
runs in a private mount namespace whose "/mnt" is a tmpfs, so that its drive mounts never reach the
machine's. The kernel may have no FAT driver: an LD_PRELOAD double mounts an ext2 loop device of the
test's own wherever the wiper mounts drive C:, so the file is written through real mounts. Needs
root (mount namespace, loop device); skips with the reason otherwise."""

import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import loop_devices  # noqa: E402
from preloaded_double import preloading  # noqa: E402
from algorithm_run import (DEFINE, FINISH_CLOSE, LOAD, NAME_FIELD, NEXT, PATTERN_FIELD,  # noqa: E402
                           SAVE_IN_FILE, start_wiper, to_algorithm)
from wiper_input import KEYS, Script  # noqa: E402

# Medium-raw codes of the keys typed besides wiper_input's.
KEYS.update({"backspace": 14, "a": 30, "c": 46, "e": 18, "h": 35, "r": 19, "t": 20, "3": 4, "5": 6})

source, build, shim = sys.argv[1], sys.argv[2], sys.argv[3]
SECTOR, MIB = 512, 1 << 20
DISK_MIB = 8
FAT = (2048, 8192)      # drive C:
TARGET = (10240, 6144)  # the partition wiped: it meets drive C: and the disk's end, so the
# cylinder-rounded area the engine wipes for it is the partition itself
PATTERN = bytes([0xA5, 0xC3])


def skip(reason):
    print("skipped: " + reason)
    sys.exit(77)


def run(*command, **kw):
    return subprocess.run(list(command), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def link(target, name):
    os.makedirs(os.path.dirname(name), exist_ok=True)
    os.symlink(target, name)


def make_machine(work):
    """The disk image and a sysroot that shows it as sdx with its two partitions (the kernel's
    partition list and sysfs, for the drive mounter) and as the engine's disk."""
    disk = os.path.join(work, "disk.img")
    with open(disk, "wb") as f:
        f.write(random.Random(56).randbytes(DISK_MIB * MIB))
    layout = "label: dos\nstart=%d, size=%d, type=6\nstart=%d, size=%d, type=83\n" % (FAT + TARGET)
    subprocess.run(["sfdisk", "-q", disk], input=layout.encode(), check=True, stdout=subprocess.DEVNULL)
    run("mkfs.fat", "-F", "16", "-s", "1", "-n", "DATA", "--offset", str(FAT[0]), disk, str(FAT[1] // 2))
    root = os.path.join(work, "root")
    run(sys.executable, os.path.join(source, "tests", "disks", "make_sysroot.py"), root, "plain:" + disk)
    link(disk, os.path.join(root, "dev", "sdx"))
    link(os.path.join(root, "sys", "devices", "virtual", "block", "sdx"), os.path.join(root, "sys", "class", "block", "sdx"))
    listing = "major minor  #blocks  name\n\n   8        0  %8d sdx\n" % (DISK_MIB * 1024)
    for n, (start, count) in enumerate((FAT, TARGET), 1):
        name = "sdx%d" % n
        folder = os.path.join(root, "sys", "devices", "virtual", "block", "sdx", name)
        os.makedirs(folder)
        for field, value in (("partition", n), ("start", start)):
            with open(os.path.join(folder, field), "w") as f:
                f.write("%d\n" % value)
        link(folder, os.path.join(root, "sys", "class", "block", name))
        link(disk, os.path.join(root, "dev", name))
        listing += "   8  %8d  %8d %s\n" % (n, count // 2, name)
    os.makedirs(os.path.join(root, "proc"), exist_ok=True)
    with open(os.path.join(root, "proc", "partitions"), "w") as f:
        f.write(listing)
    return disk, root


def stage(work):
    """The wiper in a folder of its own, where its settings file stays between the two starts."""
    folder = os.path.join(work, "stage")
    os.makedirs(folder)
    wiper = os.path.join(build, "bin", "wiper")
    shutil.copy2(wiper, os.path.join(folder, "wiper"))
    shutil.copy2(os.path.realpath(wiper + ".dat"), os.path.join(folder, "wiper.dat"))
    return folder


def main():
    if os.geteuid() != 0:
        skip("needs root for a private mount namespace and a loop device")
    for tool in ("sfdisk", "mkfs.fat", "mke2fs", "debugfs", "losetup", "unshare"):
        if not shutil.which(tool):
            skip("%s is not installed" % tool)
    if not os.path.exists("/mnt"):
        skip("the machine has no /mnt directory to cover")
    work = tempfile.mkdtemp(prefix="wiper-algorithm-file-")
    loop, failures = None, []
    try:
        disk, root = make_machine(work)
        content = os.path.join(work, "content")
        os.makedirs(os.path.join(content, "work"))
        ext2 = os.path.join(work, "ext2.img")
        run("mke2fs", "-q", "-F", "-t", "ext2", "-d", content, ext2, "4M")
        attach = subprocess.run(["losetup", "--find", "--show", ext2], capture_output=True, text=True)
        if attach.returncode != 0:
            skip("cannot attach a loop device: " + attach.stderr.strip())
        loop = attach.stdout.strip()
        folder = stage(work)
        with open(disk, "rb") as f:
            before = f.read()

        s = first_start(Script())
        failure = start_wiper(work, folder, root, s, "first", preloading(shim, WIPER_TEST_MOUNT_DEVICE=loop))
        if failure:
            failures.append(failure)
        saved = subprocess.run(["debugfs", "-R", "cat /work/three.alg", ext2], capture_output=True)
        if not saved.stdout:
            failures.append("the first start saved no /work/three.alg on the drive")
        with open(disk, "rb") as f:
            if f.read() != before:
                failures.append("the first start changed the disk")

        if not failures:
            s = second_start(Script())
            failure = start_wiper(work, folder, root, s, "second", preloading(shim, WIPER_TEST_MOUNT_DEVICE=loop))
            if failure:
                failures.append(failure)
            with open(disk, "rb") as f:
                after = f.read()
            first, end = TARGET[0] * SECTOR, (TARGET[0] + TARGET[1]) * SECTOR
            wanted = PATTERN * ((end - first) // len(PATTERN))
            if after[first:end] != wanted:
                wrong = sum(1 for i in range(first, end) if after[i] != wanted[i - first])
                failures.append("%d bytes of the partition are not A5 C3" % wrong)
            moved = [n for n in range(len(before) // SECTOR) if not first <= n * SECTOR < end and
                     before[n * SECTOR:(n + 1) * SECTOR] != after[n * SECTOR:(n + 1) * SECTOR]]
            if moved or len(after) != len(before):
                failures.append("sectors outside the partition changed: %d, %s ... %s" % (len(moved), moved[:3], moved[-3:]))
    finally:
        if loop:
            failure = loop_devices.detach(loop)
            if failure:
                failures.append(failure)
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


PASSES_UP = (270, 176)
PASS_ROWS = [(300, 200), (300, 214), (300, 228)]
RANDOM, VERIFY, PATTERN_FIELD = (143, 233), (143, 310), (680, 204)
SAVE_IN_FILE = (153, 225)
DRIVE_C, DRIVE_C_EXPAND, WORK_FOLDER = (182, 169), (121, 169), (185, 205)
NAME_FIELD = (660, 441)
SAVED_FILE = (210, 222)


def first_start(s):
    to_algorithm(s, DEFINE)
    s.click(*PASSES_UP).idle().click(*PASSES_UP).idle()
    s.click(*NEXT).idle()
    # Random, then the fixed pattern typed over the 00 shown, then verify. The passes page opens
    # with the first pass chosen: Next edits it (a click on it would take it out again).
    s.click(*NEXT).idle()
    s.click(*RANDOM).idle().click(*NEXT).idle()
    s.click(*PASS_ROWS[1]).idle().click(*NEXT).idle()
    s.click(*PATTERN_FIELD).idle().key("backspace").key("backspace")
    for name in "a5c3":
        s.key(name)
    s.idle().click(*NEXT).idle()
    s.click(*PASS_ROWS[2]).idle().click(*NEXT).idle()
    s.click(*VERIFY).idle().click(*NEXT).idle()
    s.click(*NEXT).idle()
    s.click(*SAVE_IN_FILE).idle().click(*NEXT).idle()
    # The folder on drive C:, opened from the tree, and the name typed over the one proposed.
    s.click(*DRIVE_C).idle().click(*DRIVE_C_EXPAND).idle().click(*WORK_FOLDER).idle()
    s.click(*NAME_FIELD).idle()
    for _ in "algorithm.alg":
        s.key("backspace")
    for name in "three":
        s.key(name)
    # Return hands the typed name to the browser; Next saves.
    s.idle().key("return").idle().click(*NEXT).idle()
    s.key("esc").idle().key("return").idle()
    return s


def second_start(s):
    to_algorithm(s, LOAD)
    # The browser opens where the first start saved (the settings file beside the program).
    s.click(*SAVED_FILE).idle().click(*NEXT).idle()  # the file -> its name and description
    s.click(*NEXT).idle()                             # -> the summary
    s.click(*NEXT)                                    # Finish: the wipe runs
    # The finish dialog comes when the run has got so far; its Close lands on nothing before.
    return s.clicks([FINISH_CLOSE], 40)


if __name__ == "__main__":
    sys.exit(main())
