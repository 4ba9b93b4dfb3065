#!/usr/bin/env python3
"""The wiper in the boot image, driven only through QEMU (keys and screendumps on its monitor, a USB
tablet's positions and clicks through QMP), over two small virtio disks of the test's own, in one
boot. The guest's run (wiper-scenarios) starts the
wiper once for each scenario and prints its exit status when everything is on the disks; between
the runs the host reads the image files.

  whole    disk 1 wiped whole with one pass of zeros, chosen by the mouse alone: the pointer moved
           onto the buttons and disk 1's tile and clicked there (each click must change the
           screen); every byte of disk 1 zero; disk 2 unchanged.
  format   disk 2's FAT partition wiped with zeros and formatted again: its data area zero in
           every byte, fsck.fat clean and blkid "vfat" at the same place, the table as before,
           nothing outside the partition changed, disk 1 as the first run left it.
  cancel   disk 2's Linux partition with three passes, its first write held in QEMU until the run
           is cancelled from the pending dialog and the question confirmed: the partition holds one
           pass's bytes over a prefix and the pass before's (or its old zeros) behind it, cut short
           before its end; the report of the stopped run instead of the congratulation; nothing
           outside the partition and nothing of disk 1 changed.

Before them, the pointer: moved by the tablet to pixels near each corner of the screen (with the
values QEMU's window and VNC server give the tablet for them), the tip of the wiper's arrow is on
that very pixel.

The other scenarios are typed on the keyboard: the wizard's pages, the disk map (Tab to it, arrows,
Space) and the algorithm box (Down drops the list) all take keys, and keys arrive one by one, in
order, each taken before the next is typed (the screen has changed and settled). The mouse is QEMU's
usb-tablet, as scripts/run gives it: a position sent to it reaches the wiper through the kernel's
mouse device (scaled to the screen's pixels by the init) and gpm's repeater as moves that put the
wiper's pointer on that pixel; the jumps between the buttons and the tile are long, left and down
as well as right and up, so the moves come in the repeater's largest packets. Each screen the test
waits for is known by colours only its windows have; the pointer, which may be anywhere, is too
small to matter to them.

    wiper_boot_test.py IMAGE_DIR

Exit status 0 passed, 1 failed, 77 skipped (QEMU, the boot image or a checking tool missing; the
reason is printed).
"""

import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qemu_machine import SCREEN, BootFailure, Machine, cannot_boot, in_scratch_folder, pixel  # noqa: E402

SECTOR = 512
MIB = 1 << 20

# Disk 1: one Linux partition, wiped whole. Disk 2: a FAT partition of 4 MiB (formatted again after
# its wipe) and, after it, a Linux partition of 16 MiB left sparse (zero) in the image, whose wipe
# is cancelled while QEMU holds its first write.
DISK1 = ("disk1.img", 4, 4, "label: dos\nstart=2048, type=83\n")
DISK2 = ("disk2.img", 21, 5, "label: dos\nstart=2048, size=8192, type=c\nstart=10240, type=83\n")
FAT, FAT_SIZE = 2048, 8192
LINUX = 10240
# The passes of "Three passes, verified" in the order they run, each over the whole area, as (the
# byte it writes, None for random data; the byte the area holds before it): a run cut short leaves
# one pass's bytes over a prefix and the pass before's behind it.
THREE_PASSES = [(b"\x55", b"\0"), (b"\xaa", b"\x55"), (None, b"\xaa")]

# The keys of each scenario from the welcome page to the run's start (QEMU's key names). The disk
# page opens with the keys on the disk map, disk 1's tile current; Down goes to disk 2's tile, Right
# through its free space to its partitions; Space ticks. Return is Next on every choosing page (a
# partition has the after-wipe page, a whole disk not). On the algorithm page the keys are on the
# list: each Down goes one entry further, four for the fourth, "Three passes, verified", and Return
# takes it. The summary opens with the keys on Back, as Finish starts what cannot be undone: Tab
# goes on to Finish and Space presses it.
MAP = ["ret"]
FINISH = ["tab", "spc"]
KEYS = {
    "format": MAP + ["down", "right", "right", "spc", "ret", "ret", "ret"] + FINISH,
    "cancel": MAP + ["down", "right", "right", "right", "spc", "ret", "ret",
                     "down", "down", "down", "down", "ret", "ret"] + FINISH,
}

# The clicks of the mouse's scenario, as screen pixels (800x600): the wizard's Next button (Finish on
# the summary) and disk 1's tile on the disk map. The pages in between: the disks, the algorithm
# (its first entry, one pass of zeros, is chosen), the summary.
NEXT = (575, 504)
DISK1_TILE = (137, 195)
CLICKS = {
    "whole": [("Next on the welcome page", NEXT), ("disk 1's tile", DISK1_TILE), ("Next on the disk map", NEXT),
              ("Next on the algorithm page", NEXT), ("Finish", NEXT)],
}

# Colours (RGB) that tell the screens apart, each with how many pixels of it make the screen there.
DIALOG_BACK = bytes.fromhex("f8f6e6")   # the windows' face
PANEL = bytes.fromhex("3366cc")         # the banner panel of the pending and finish dialogs
WELCOME = [(bytes.fromhex("a9b3c2"), 800), (bytes.fromhex("d6dbe5"), 600)]  # the welcome picture
FINISHED = [(bytes.fromhex("5ca967"), 1000), (bytes.fromhex("319545"), 500)]  # the tick and its wave
QUESTION = [(bytes.fromhex("7a96df"), 2000), (bytes.fromhex("2777c7"), 500)]  # pending dialog inactive, "?"
WARNING = bytes.fromhex("f9cc27")       # the warning triangle


class Failed(Exception):
    pass


def check(condition, why):
    if not condition:
        raise Failed(why)


def count(screen, colour):
    # Counted in the raw bytes: a colour split across two pixels is too rare to matter here.
    return screen[2].count(colour)


def has(screen, signature):
    return all(count(screen, colour) >= least for colour, least in signature)


def is_welcome(screen):
    return has(screen, WELCOME)


def is_pending(screen):
    return count(screen, PANEL) > 2000 and not has(screen, FINISHED) and not has(screen, QUESTION)


def is_finished(screen):
    return has(screen, FINISHED)


def is_report(screen):
    # A message box alone on the desktop: the warning sign, no wizard behind, no panel.
    return count(screen, WARNING) > 300 and count(screen, PANEL) == 0 and count(screen, DIALOG_BACK) < 60000


class Screen:
    """The guest's screen, read through screendumps into one file of the test's folder."""

    def __init__(self, machine, work):
        self.machine = machine
        self.path = os.path.join(work, "screen.ppm")
        self.last = None

    def take(self):
        self.last = self.machine.screendump(self.path)
        return self.last

    def wait(self, what, good, limit=120, bad=None, pause=0.3):
        """Screendumps until `good` accepts one; a failure naming `what` when `bad` accepts one or
        the time is up (the last screen is kept beside the log)."""
        end = time.monotonic() + limit
        while True:
            screen = self.take()
            if good(screen):
                return screen
            if bad and bad(screen):
                self.fail("instead of %s the screen shows something else" % what)
            if time.monotonic() > end:
                self.fail("%s did not come in %d s" % (what, limit))
            time.sleep(pause)

    def changed(self, before, what, limit=120):
        """The screen once it differs from `before` and has settled: the input sent after `before`
        was taken (a slow guest can take its time) and what it did is drawn."""
        self.wait(what, lambda screen: screen != before, limit)
        return self.settled()

    def settled(self, limit=60):
        """Waits until two screendumps a moment apart are the same: the program has taken the
        last key and drawn what it does."""
        end = time.monotonic() + limit
        before = self.take()
        while True:
            time.sleep(0.25)
            now = self.take()
            if now == before:
                return now
            if time.monotonic() > end:
                self.fail("the screen did not settle in %d s" % limit)
            before = now

    def fail(self, why):
        kept = os.path.join(os.path.dirname(self.path), "failed.ppm")
        if os.path.exists(self.path):
            shutil.copyfile(self.path, kept)
        raise Failed("%s (the last screen is %s)\n--- console log ---\n%s" % (why, kept, self.machine.log()))


def make_disk(work, spec, seed):
    """An image with random bytes over its first MiBs (so every sector a wipe touches there shows),
    sparse zeros behind them, and sfdisk's table."""
    name, mib, random_mib, layout = spec
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(random.Random(seed).randbytes(random_mib * MIB))
        f.truncate(mib * MIB)
    subprocess.run(["sfdisk", "-q", path], input=layout.encode(), check=True)
    return path


def read(path, first=0, end=None):
    """The image's sectors first to end (its end by default)."""
    with open(path, "rb") as f:
        f.seek(first * SECTOR)
        return f.read() if end is None else f.read((end - first) * SECTOR)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest()


def changed_sectors(before, after, first=0):
    """The sectors that differ between two reads that start at sector `first`."""
    return [first + s for s in range(len(before) // SECTOR)
            if before[s * SECTOR:(s + 1) * SECTOR] != after[s * SECTOR:(s + 1) * SECTOR]]


def table(path):
    out = subprocess.run(["sfdisk", "-d", path], capture_output=True, text=True)
    return re.findall(r"start=\s*\d+, size=\s*\d+, type=\w+", out.stdout) if out.returncode == 0 else None


def welcome(machine, screen, name):
    """The wiper's start in the guest for the scenario, and its welcome page settled."""
    machine.wait_for("@@ wiper start " + name)
    screen.wait("the welcome page", is_welcome)
    return screen.settled()


def run_scenario(machine, screen, name, before_last=None, shown=None):
    """The scenario's keys or clicks from the welcome page (`shown`, when the wiper has started
    already), each taken (the screen changed) before the next comes; the last one starts the run,
    after `before_last` is called."""
    shown = shown or welcome(machine, screen, name)
    if name in CLICKS:
        at = None
        for number, (what, (x, y)) in enumerate(CLICKS[name], 1):
            machine.point(x, y)
            # A pointer sent elsewhere changes the screen; one sent where it is already does not.
            pointed = screen.changed(shown, "%s: the pointer on %s" % (name, what)) if (x, y) != at else screen.settled()
            at = (x, y)
            if number == len(CLICKS[name]) and before_last:
                before_last()
            machine.tablet_click()
            if number < len(CLICKS[name]):
                shown = screen.changed(pointed, "%s: what the click on %s at %d,%d does" % (name, what, x, y))
        return
    for key in KEYS[name][:-1]:
        machine.keys(key)
        shown = screen.changed(shown, "%s: what %s does" % (name, key))
    if before_last:
        before_last()
    machine.keys(KEYS[name][-1])


# Pixels near the screen's corners, on the desktop around the wizard, and a place away from them.
EXACT_POINTS = [(3, 4), (9, 593), (795, 6), (790, 597)]
AWAY = (200, 30)


def pointer_lands_on_the_pixel(machine, screen, shown):
    """The tip of the arrow (its black hot spot, with nothing of the arrow left of it or above it)
    is on each pixel the tablet was moved to, as a viewer moves it; the screen at the end."""
    for x, y in EXACT_POINTS:
        machine.point(*AWAY)
        away = shown = screen.changed(shown, "the pointer away from %d,%d" % (x, y))
        machine.point(x, y)
        shown = screen.changed(shown, "the pointer on %d,%d" % (x, y))
        check(pixel(away, x, y) != b"\0\0\0", "the desktop at %d,%d is black" % (x, y))
        tip = pixel(shown, x, y) == b"\0\0\0"
        left, above = (pixel(shown, x - 1, y) == pixel(away, x - 1, y), pixel(shown, x, y - 1) == pixel(away, x, y - 1))
        check(tip and left and above, "the pointer sent to %d,%d is not there (tip drawn %s, the pixel left of it %s, "
              "above it %s)" % (x, y, tip, "free" if left else "drawn", "free" if above else "drawn"))
    print("ok: the pointer lands on the pixel the tablet was sent to, at %s" % EXACT_POINTS)
    return shown


def wiper_ended(machine, name):
    lines = machine.wait_for("@@ wiper exit %s " % name)
    status = machine.log().split("@@ wiper exit %s " % name, 1)[1].split("\n", 1)[0].strip()
    check(status == "0", "%s: the wiper ended with status %s" % (name, status))
    return lines


def whole(machine, screen, disk1, disk2):
    before2 = digest(disk2)
    shown = pointer_lands_on_the_pixel(machine, screen, welcome(machine, screen, "whole"))
    run_scenario(machine, screen, "whole", shown=shown)
    screen.wait("the finish dialog", is_finished, bad=is_report)
    machine.keys("ret")  # Close
    wiper_ended(machine, "whole")
    after1 = read(disk1)
    check(after1 == bytes(len(after1)), "whole: disk 1 is not zero in every byte")
    check(table(disk1) is None, "whole: sfdisk still finds a table on disk 1")
    check(digest(disk2) == before2, "whole: disk 2 changed")
    print("ok: whole, by the mouse: disk 1 zero in every byte, disk 2 unchanged, the finish dialog shown")


def format_after(machine, screen, disk1, disk2, work):
    before1, head, tail, table2 = digest(disk1), read(disk2, 0, LINUX), read(disk2, LINUX), table(disk2)
    run_scenario(machine, screen, "format")
    screen.wait("the finish dialog", is_finished, bad=is_report)
    machine.keys("ret")
    wiper_ended(machine, "format")
    check(digest(disk1) == before1, "format: disk 1 changed")
    after = read(disk2, 0, LINUX)
    moved = changed_sectors(head, after)
    outside = [s for s in moved if not FAT <= s < FAT + FAT_SIZE]
    check(not outside, "format: sectors outside the partition changed: %s" % outside[:5])
    check(read(disk2, LINUX) == tail, "format: the partition behind the FAT one changed")
    check(table(disk2) == table2, "format: the table changed: %s" % table(disk2))
    # The new file system's data area holds what the wipe wrote, zeros, in every sector (all of
    # them were random before); the format itself writes only the sectors before it.
    boot = after[FAT * SECTOR:(FAT + 1) * SECTOR]
    reserved, fats, roots = int.from_bytes(boot[14:16], "little"), boot[16], int.from_bytes(boot[17:19], "little")
    fat_size = int.from_bytes(boot[22:24], "little")
    data = FAT + reserved + fats * fat_size + roots * 32 // SECTOR
    end = FAT + FAT_SIZE
    check(FAT < data < end, "format: no FAT boot sector at the partition's start")
    check(after[data * SECTOR:end * SECTOR] == bytes((end - data) * SECTOR), "format: the data area is not zero")
    check(changed_sectors(head[data * SECTOR:end * SECTOR], after[data * SECTOR:end * SECTOR], data) ==
          list(range(data, end)), "format: sectors of the data area are as before")
    part = os.path.join(work, "fat.img")
    with open(part, "wb") as f:
        f.write(after[FAT * SECTOR:end * SECTOR])
    fsck = subprocess.run(["fsck.fat", "-n", part], capture_output=True, text=True)
    check(fsck.returncode == 0, "format: fsck.fat finds errors: %s" % fsck.stdout)
    blkid = subprocess.run(["blkid", "-p", "-o", "value", "-s", "TYPE", part], capture_output=True, text=True)
    check(blkid.stdout.strip() == "vfat", "format: blkid says %r, not vfat" % blkid.stdout.strip())
    print("ok: format: the partition's data area zero, fsck.fat clean and blkid vfat there, nothing else changed")


def cut_short(partition):
    """Which pass of THREE_PASSES a cancel stopped in, and after how many bytes, for the partition's
    bytes; None when they are not what such a run leaves. The pass's bytes fill a prefix of whole
    sectors, and the pass before's (the image's zeros before the first) all the rest; the random
    pass's prefix holds no sector of a fixed pass."""
    for number, (byte, under) in enumerate(THREE_PASSES, 1):
        if byte:
            cut = len(partition) - len(partition.lstrip(byte))
        else:
            cut = -(-len(partition.rstrip(under)) // SECTOR) * SECTOR
        if not (0 < cut < len(partition) and cut % SECTOR == 0) or partition.find(under * SECTOR, cut) != cut:
            continue
        if partition[cut:].lstrip(under):
            continue
        if byte or all(partition.find(fixed * SECTOR, 0, cut) < 0 for fixed in (b"\0", b"\x55", b"\xaa")):
            return number, cut
    return None


def cancel(machine, screen, disk1, disk2):
    before1, head, table2 = digest(disk1), read(disk2, 0, LINUX), table(disk2)
    # The run's first write to disk 2 waits in QEMU until the user has answered: the cancel comes
    # while the run goes, however fast or slow the machine.
    run_scenario(machine, screen, "cancel", before_last=lambda: machine.hold_writes(1))
    machine.wait_until_held(1)
    asking = screen.wait("the pending dialog", is_pending, bad=is_finished)
    machine.keys("esc")  # the pending dialog's Cancel asks first
    asked = screen.wait("the question whether to stop", lambda s: has(s, QUESTION), bad=is_finished)
    # No is the question's default: Tab goes over to Yes and Space presses it.
    machine.keys("tab")
    screen.changed(asked, "the keys on Yes")
    machine.keys("spc")
    screen.wait("the question answered", lambda s: is_pending(s) and s != asking, bad=is_finished)
    machine.release_writes(1)
    screen.wait("the report of the stopped run", is_report, bad=is_finished)
    machine.keys("ret")  # OK
    wiper_ended(machine, "cancel")
    check(digest(disk1) == before1, "cancel: disk 1 changed")
    check(table(disk2) == table2, "cancel: the table changed: %s" % table(disk2))
    outside = changed_sectors(head, read(disk2, 0, LINUX))
    check(not outside, "cancel: sectors outside the partition changed: %s" % outside[:5])
    partition = read(disk2, LINUX)
    found = cut_short(partition)
    check(found, "cancel: the partition holds no pass cut short (it starts %s, ends %s)"
          % (partition[:8].hex(), partition[-8:].hex()))
    print("ok: cancel: stopped in pass %d after %d of %d sectors and reported; nothing else changed"
          % (found[0], found[1] // SECTOR, len(partition) // SECTOR))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    image = sys.argv[1]
    for tool in ("sfdisk", "mkfs.fat", "fsck.fat", "blkid"):
        if not shutil.which(tool):
            print("SKIPPED: %s is not installed" % tool)
            return 77
    unable = cannot_boot(image)
    if unable:
        print(unable[1])
        return unable[0]

    def run(work):
        disk1, disk2 = make_disk(work, DISK1, 1), make_disk(work, DISK2, 2)
        subprocess.run(["mkfs.fat", "--offset", str(FAT), disk2, str(FAT_SIZE // 2)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with Machine(image, work, "wiper-scenarios", disks=[disk1, disk2], tablet=True) as machine:
            screen = Screen(machine, work)
            # The init found the tablet and scaled it to the screen.
            machine.wait_for("@@ pointer tablet %dx%d" % SCREEN)
            whole(machine, screen, disk1, disk2)
            format_after(machine, screen, disk1, disk2, work)
            cancel(machine, screen, disk1, disk2)
            check(machine.finish() == 0, "the guest's run failed:\n" + machine.log())
    return in_scratch_folder("boot-wiper-", run, (Failed, BootFailure))


if __name__ == "__main__":
    sys.exit(main())
