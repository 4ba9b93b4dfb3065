#!/usr/bin/env python3
"""The README's demonstration, where a user saves an algorithm and loads it again: the machine that
`scripts/run --memory` makes (its own scratch disks and device tree, made by its own functions: the
disks are image files, so the kernel lists no partition of them), the wiper on the memory display
with scripted keys and clicks (an `idle` line before each step), in two starts:

  first start   "define a new algorithm": one pass of the fixed pattern A5 C3, saved as "demo" on
                drive C: (the FAT partition of the first disk, which the wiper reaches through a
                loop device over its area); the window is closed on the summary, nothing is wiped.
                mtype must find the file on the image's partition and fsck.fat -n the FAT sound.
  second start  "load an algorithm file", the saved file, Finish: the Linux partition beside the
                FAT is wiped with it. Every byte of that partition is A5 C3, and nothing else on the
                disk changed.

After each start no loop device is left over the images. The wiper runs in a private mount
namespace whose "/mnt" is a tmpfs. Where the kernel has no FAT driver, an LD_PRELOAD double has
fusefat serve each FAT mount from the loop device the wiper made; the loop device, its range, the
mount's flags, the remount for writing and every release stay the wiper's own. Needs root, loop
devices and fusefat there; skips with the reason otherwise."""

import glob
import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import loop_devices  # noqa: E402
from preloaded_double import preloading  # noqa: E402
from algorithm_run import (DEFINE, FINISH_CLOSE, LOAD, NAME_FIELD, NEXT, PATTERN_FIELD,  # noqa: E402
                           SAVE_IN_FILE, start_wiper, to_algorithm)
from wiper_input import KEYS, Script  # noqa: E402

KEYS.update({"backspace": 14, "a": 30, "c": 46, "d": 32, "e": 18, "m": 50, "o": 24, "3": 4, "5": 6})

source, build, shim = sys.argv[1], sys.argv[2], sys.argv[3]
SECTOR = 512
PATTERN = bytes([0xA5, 0xC3])


def skip(reason):
    print("skipped: " + reason)
    sys.exit(77)


def scripts_run():
    """scripts/run as a module: the demonstration's machine is made by its own functions."""
    path = os.path.join(source, "scripts", "run")
    loader = importlib.machinery.SourceFileLoader("scripts_run", path)
    spec = importlib.util.spec_from_loader("scripts_run", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def kernel_mounts_fat():
    with open("/proc/filesystems") as f:
        return any(line.split()[-1] == "vfat" for line in f if line.strip())


def loops_over(images):
    """The loop devices whose backing file is one of the images."""
    wanted = {os.path.realpath(i) for i in images}
    return [os.path.basename(os.path.dirname(os.path.dirname(p)))
            for p in glob.glob("/sys/block/loop*/loop/backing_file")
            if (loop_devices.backing_file(os.path.basename(os.path.dirname(os.path.dirname(p)))) or "") in wanted]


def released(images):
    """None once no loop device is over the images (a file-system daemon lets go after its
    unmount, and a probe may hold one a moment), else which still are."""
    end = time.monotonic() + loop_devices.RELEASE_LIMIT
    while loops_over(images):
        if time.monotonic() > end:
            return "loop devices left over the images: %s" % ", ".join(loops_over(images))
        time.sleep(0.01)
    return None


def partition_bytes(image, start, sectors):
    with open(image, "rb") as f:
        f.seek(start * SECTOR)
        return f.read(sectors * SECTOR)


def judge_saved_file(work, image, fat, mtools_env):
    """What mtype and fsck.fat say of the saved file and of the FAT that holds it."""
    failures = []
    typed = subprocess.run(["mtype", "-i", "%s@@%d" % (image, fat[0] * SECTOR), "::demo.alg"],
                           capture_output=True, env=dict(os.environ, **mtools_env))
    text = typed.stdout.decode("latin-1")
    if typed.returncode != 0 or "A5" not in text.upper():
        failures.append("mtype finds no algorithm of the pattern A5 C3 in C:\\demo.alg (%d): %r %s"
                        % (typed.returncode, text[:300], typed.stderr.decode("latin-1")[:300]))
    area = os.path.join(work, "fat.img")
    with open(area, "wb") as f:
        f.write(partition_bytes(image, *fat))
    checked = subprocess.run(["fsck.fat", "-n", area], capture_output=True, text=True)
    if checked.returncode != 0:
        failures.append("fsck.fat -n finds the FAT unsound: %s" % (checked.stdout + checked.stderr)[-600:])
    return failures


DRIVE_C = (182, 169)
SAVED_FILE = (210, 187)


def first_start(s):
    to_algorithm(s, DEFINE)
    s.click(*NEXT).idle()
    # The one pass, chosen as the page opens: Next edits it; the fixed pattern typed over the 00.
    s.click(*NEXT).idle()
    s.click(*PATTERN_FIELD).idle().key("backspace").key("backspace")
    for name in "a5c3":
        s.key(name)
    s.idle().click(*NEXT).idle()
    s.click(*NEXT).idle()
    s.click(*SAVE_IN_FILE).idle().click(*NEXT).idle()
    # Drive C: chosen in the tree, and the name typed over the one proposed.
    s.click(*DRIVE_C).idle()
    s.click(*NAME_FIELD).idle()
    for _ in "algorithm.alg":
        s.key("backspace")
    for name in "demo":
        s.key(name)
    s.idle().key("return").idle().click(*NEXT).idle()
    s.key("esc").idle().key("return").idle()
    return s


def second_start(s):
    to_algorithm(s, LOAD)
    # The browser opens where the first start saved (the settings file beside the program).
    s.click(*SAVED_FILE).idle().click(*NEXT).idle()
    s.click(*NEXT).idle()
    s.click(*NEXT)
    return s.clicks([FINISH_CLOSE], 40)


def main():
    if os.geteuid() != 0:
        skip("needs root for a private mount namespace and loop devices")
    for tool in ("sfdisk", "mkfs.fat", "mtype", "fsck.fat", "unshare"):
        if not shutil.which(tool):
            skip("%s is not installed" % tool)
    if not os.path.exists("/dev/loop-control"):
        skip("the machine has no loop devices (/dev/loop-control)")
    if not os.path.exists("/mnt"):
        skip("the machine has no /mnt directory to cover")
    env_more, mtools_env = {}, {}
    if not kernel_mounts_fat():
        if not shutil.which("fusefat") or not os.path.exists("/dev/fuse"):
            skip("the kernel mounts no FAT here, and fusefat (or /dev/fuse) is not there to serve it")
        env_more = preloading(shim, WIPER_TEST_MOUNT_FUSEFAT="1")
        # fusefat leaves the FAT's second entry marked as after an I/O error, which mtools refuses
        # to read past (fsck.fat, which judges the file system, takes it as it is).
        mtools_env = {"MTOOLS_SKIP_CHECK": "1"}
    run = scripts_run()
    work = tempfile.mkdtemp(prefix="wiper-demonstration-")
    failures = []
    images = []
    try:
        images = run.make_scratch_disks(work)
        root = run.make_sysroot(work, images)
        name, _, layout, file_systems = run.LAYOUTS[0]
        image = images[0]
        fat = next((start, sectors) for kind, start, sectors in file_systems if kind == "fat")
        linux = (fat[0] + fat[1], os.path.getsize(image) // SECTOR - fat[0] - fat[1])
        folder = os.path.join(work, "stage")
        os.makedirs(folder)
        run.staged_wiper(os.path.join(build, "bin", "wiper"), folder)
        with open(image, "rb") as f:
            before = f.read()

        failure = start_wiper(work, folder, root, first_start(Script()), "first", env_more, timeout=180)
        failures += [failure] if failure else []
        failures += [f for f in [released(images)] if f]
        failures += judge_saved_file(work, image, fat, mtools_env)

        if not failures:
            failure = start_wiper(work, folder, root, second_start(Script()), "second", env_more, timeout=180)
            failures += [failure] if failure else []
            failures += [f for f in [released(images)] if f]
            with open(image, "rb") as f:
                after = f.read()
            first, end = linux[0] * SECTOR, (linux[0] + linux[1]) * SECTOR
            wanted = PATTERN * ((end - first) // len(PATTERN))
            if after[first:end] != wanted:
                wrong = sum(1 for i in range(first, end) if after[i] != wanted[i - first])
                failures.append("%d bytes of the Linux partition are not A5 C3" % wrong)
            fat_first, fat_end = fat[0] * SECTOR, (fat[0] + fat[1]) * SECTOR
            outside = [n for n in range(len(before) // SECTOR)
                       if not first <= n * SECTOR < end and not fat_first <= n * SECTOR < fat_end and
                       before[n * SECTOR:(n + 1) * SECTOR] != after[n * SECTOR:(n + 1) * SECTOR]]
            if outside or len(after) != len(before):
                failures.append("sectors outside both partitions changed: %s" % outside[:5])
            failures += judge_saved_file(work, image, fat, mtools_env)
    finally:
        leftover = released(images) if images else None
        if leftover:
            failures.append(leftover)
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
