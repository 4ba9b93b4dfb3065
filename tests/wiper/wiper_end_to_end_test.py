#!/usr/bin/env python3
"""The wiper from its first page to its end, driven by scripted mouse and keys (WIPER_INPUT) over
two images of the test's own (through scripts/run, as the README runs it). Each run is judged by
outside tools and by the bytes:

  format   a FAT partition of disk 1 and the whole of disk 2, with "format them again": disk 2 zero
           in every byte with no table sfdisk can find; the partition wiped (its data area zero, no
           sector of it as before), formatted again at the same place (fsck.fat clean, blkid vfat, sfdisk's entry as
           before); nothing else on disk 1 changed; the finish dialog shown; exit status 0.
  delete   the second partition of disk 1 with "delete them": sfdisk lists exactly that entry
           gone; the partition's bytes zero; nothing else but the table's sector changed; disk 2,
           not chosen, never opened for writing (the kernel's inotify: no IN_CLOSE_WRITE).
  cancel   a partition, "delete them" and seven passes, on a disk that holds the run's writes until
           the user has answered; the run cancelled from the pending dialog and the question
           confirmed: a wiped prefix only (none where no write got past before the question), the partition still in the table (no after-action), no
           congratulation.
  answered_by_keys  the same, but the question is first answered with the keys to its other
           button (Right, then Return), which keeps the run going, before it is asked again.
  verify   a verified zero wipe of a disk that reads one sector back wrong: the question comes,
           Abort ends in the failure report, not the congratulation; disk 2 never opened for writing.
  rates    eight disks, on to the summary of a whole-disk wipe (its time estimate needs the disk's
           transfer rate): no disk's rate is measured before the first window is drawn (its
           screenshot written), and the disk the summary needs is measured; nothing is written.
  gpt_by_key, gpt_by_mouse  a machine whose only disk carries a GUID partition table (as most
           machines brought today): the disk map shows the table's one area, ticked with the arrow
           key and Space or with a click; the whole disk is wiped (every sector after the first zero,
           nothing left for blkid or sfdisk to find) and the finish dialog shown.

An input script cannot wait for a window, so the windows that come when a run has got so far are
clicked at their buttons again and again, at points where nothing acts in any other window, for as
long as the run may take (a watchdog, not a measure of the machine's speed). That makes the ending
an oracle of its own: a success run ends only through the finish dialog's Close
button, a failed or cancelled run only through the report's OK, where the finish dialog has none;
any other ending leaves the program waiting, and the run times out."""

import ctypes
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from preloaded_double import preloading  # noqa: E402
from wiper_input import Script  # noqa: E402

source, build, shim = sys.argv[1], sys.argv[2], sys.argv[3]
for tool in ("sfdisk", "mkfs.fat", "fsck.fat", "blkid"):
    if not shutil.which(tool):
        print("skipped: %s is not installed" % tool)
        sys.exit(77)

SECTOR = 512
MIB = 1 << 20
PANEL = (51, 102, 204)  # the wiper's picture panel, 0xFFCC6633

# Disk 1: 1 MiB free, a FAT partition of 4 MiB, a Linux one of 3 MiB. Disk 2: one partition.
DISK1 = ("disk1.img", 8, "label: dos\nstart=2048, size=8192, type=c\nstart=10240, type=83\n")
DISK2 = ("disk2.img", 4, "label: dos\nstart=2048, type=83\n")
P1, P1_SIZE = 2048, 8192
P2, P2_SIZE = 10240, 6144
# The only disk of a GPT machine: two partitions.
GPT_DISK = ("gpt.img", 64, "label: gpt\nstart=2048, size=32768\nstart=40960, size=32768\n")

# Where things are on the 800 x 600 memory display.
DISK2_TILE = (135, 245)   # disk 2's own tile: the whole disk
P1_TILE = (300, 200)      # disk 1's FAT partition
P2_TILE = (590, 200)      # disk 1's Linux partition
DISK2_P1_TILE = (380, 245)
GPT_AREA_TILE = (430, 205)  # the one area of the GPT machine's disk
NEXT = (575, 504)         # Next, and Finish on the summary page
# Buttons of the windows that come during and after a run; each lands on nothing that acts in the
# run's dialog, so it can be clicked until its window is there.
FINISH_CLOSE = (415, 451)
IO_ABORT = (550, 334)     # the verify question of the test's disk
# The OK of the report of a stopped and of a failed run: the box grows with the lines that say how
# far the run came over each area, and is centred on the screen.
OUTCOME_OK_STOPPED = (400, 340)
OUTCOME_OK_FAILED = (400, 361)
AFTER_DELETE = (153, 221)
# The algorithm page's box, and the entries of its dropped list (18 pixels a line).
ALGORITHM_BOX = (400, 177)
ALGORITHM = {"zeros": (148, 196), "zeros verified": (148, 214), "seven passes": (148, 268)}

# How long the clicks at a coming window go on: rounds of a quarter of a second, nearly as long as
# a run may take (run_wiper's limit), far beyond what any run needs.
RUN_LIMIT = 150
WATCHDOG_ROUNDS = 4 * (RUN_LIMIT - 10)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def make_disk(folder, spec, seed):
    name, mib, layout = spec
    path = os.path.join(folder, name)
    # Random bytes everywhere, so that every sector a wipe touches shows.
    rng = random.Random(seed)
    with open(path, "wb") as f:
        f.write(rng.randbytes(mib * MIB))
    subprocess.run(["sfdisk", "-q", path], input=layout.encode(), check=True)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def changed_sectors(before, after):
    return [s for s in range(len(before) // SECTOR)
            if before[s * SECTOR:(s + 1) * SECTOR] != after[s * SECTOR:(s + 1) * SECTOR]]


def entries(path):
    """sfdisk's partition entries as (start, size, type); None without a table."""
    out = subprocess.run(["sfdisk", "-d", path], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    found = []
    for line in out.stdout.splitlines():
        m = re.search(r"start=\s*(\d+), size=\s*(\d+), type=(\w+)", line)
        if m:
            found.append((int(m.group(1)), int(m.group(2)), m.group(3)))
    return found


def colour_count(path, rgb):
    """How many pixels of an 8-bit RGB or RGBA PNG (without interlace) have the colour; 0 without
    the file."""
    if not os.path.exists(path):
        return 0
    data = read(path)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG form"
    n = 3 if colour == 2 else 4
    idat, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw, stride = zlib.decompress(idat), width * n
    prev, count, wanted = bytearray(stride), 0, bytes(rgb)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b, c = prev[i], (prev[i - n] if i >= n else 0)
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        count += sum(1 for x in range(0, stride, n) if line[x:x + 3] == wanted)
        prev = line
    return count


def remove_scratch_of(work):
    """scripts/run's scratch folder beside the program, which a stopped run leaves: the one whose
    machine links to this test's images (other tests may have folders of their own there)."""
    bin_dir = os.path.join(build, "bin")
    for name in os.listdir(bin_dir):
        folder = os.path.join(bin_dir, name)
        if not name.startswith("wiper-disks-"):
            continue
        for top, _, files in os.walk(folder):
            if any(os.path.islink(os.path.join(top, f)) and os.readlink(os.path.join(top, f)).startswith(work)
                   for f in files):
                shutil.rmtree(folder, ignore_errors=True)
                break


class CloseWatch:
    """Which files were closed after being open for writing: the kernel's inotify says
    IN_CLOSE_WRITE only for a descriptor that was open for writing, IN_CLOSE_NOWRITE otherwise."""
    CLOSE_WRITE, CLOSE_NOWRITE, NONBLOCK = 0x8, 0x10, 0o4000

    def __init__(self, *paths):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(self.NONBLOCK)
        self.watches = {self.libc.inotify_add_watch(self.fd, p.encode(), self.CLOSE_WRITE | self.CLOSE_NOWRITE): p
                        for p in paths}

    def closes(self):
        """{path: (closes after writing, closes read-only)} since the watch began; ends the watch."""
        seen = {p: [0, 0] for p in self.watches.values()}
        while True:
            try:
                data = os.read(self.fd, 4096)
            except BlockingIOError:
                break
            at = 0
            while at + 16 <= len(data):
                wd, mask, _, length = struct.unpack_from("iIII", data, at)
                if wd in self.watches:
                    seen[self.watches[wd]][0] += bool(mask & self.CLOSE_WRITE)
                    seen[self.watches[wd]][1] += bool(mask & self.CLOSE_NOWRITE)
                at += 16 + length
        os.close(self.fd)
        return seen


def run_wiper(work, name, script, images, env=None):
    """The wiper over the images with the script; its exit status and the screenshot folder."""
    shots = os.path.join(work, name + "-shots")
    path = os.path.join(work, name + ".input")
    script.write(path)
    full_env = dict(os.environ)
    full_env.update(env or {})
    # A session of its own, so that a run that never ends is stopped with the wiper it started.
    run = subprocess.Popen([os.path.join(source, "scripts", "run"), "--build", build, "--out", shots, "--input", path] +
                           sum((["--disk", p] for p in images), []),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=full_env,
                           start_new_session=True)
    try:
        output, _ = run.communicate(timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        os.killpg(run.pid, signal.SIGKILL)
        output, _ = run.communicate()
        print("%s: the wiper did not end; stopped" % name)
        remove_scratch_of(work)
    if run.returncode != 0:
        sys.stdout.write(output)
    return run.returncode, shots


def to_summary(script, *tiles, after=None, algorithm="zeros"):
    """From the welcome page to the summary: the tiles ticked, the after-wipe choice when the page
    comes, the algorithm."""
    script.idle().key("return").idle()
    for tile in tiles:
        script.click(*tile).idle()
    script.click(*NEXT).idle()
    if after is not None:
        if after:
            script.click(*after).idle()
        script.click(*NEXT).idle()
    script.click(*ALGORITHM_BOX).idle().click(*ALGORITHM[algorithm]).idle().click(*NEXT).idle()
    return script


def scenario_format(work):
    disk1, disk2 = make_disk(work, DISK1, 1), make_disk(work, DISK2, 2)
    subprocess.run(["mkfs.fat", "--offset", str(P1), disk1, str(P1_SIZE // 2)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    before1, table1 = read(disk1), entries(disk1)
    s = to_summary(Script(), P1_TILE, DISK2_TILE, after=False)
    s.click(*NEXT).clicks([FINISH_CLOSE], WATCHDOG_ROUNDS)
    status, shots = run_wiper(work, "format", s, [disk1, disk2])
    check(status == 0, "format: exit status %d, not 0 (or the finish dialog never came)" % status)
    after1, after2 = read(disk1), read(disk2)
    check(after2 == bytes(len(after2)), "format: disk 2 is not zero in every byte")
    check(entries(disk2) is None, "format: sfdisk still finds a table on disk 2")
    moved = changed_sectors(before1, after1)
    check(all(P1 <= s < P1 + P1_SIZE for s in moved),
          "format: sectors outside the partition changed: %s" % [s for s in moved if not P1 <= s < P1 + P1_SIZE][:5])
    # The new file system's data area holds what the wipe left (zeros), and none of it is as before
    # (the old bytes there were random); only the format's own sectors may repeat the old format's.
    boot = after1[P1 * SECTOR:(P1 + 1) * SECTOR]
    reserved, fats, roots, fat_size = (struct.unpack("<H", boot[14:16])[0], boot[16], struct.unpack("<H", boot[17:19])[0],
                                       struct.unpack("<H", boot[22:24])[0])
    data = P1 + reserved + fats * fat_size + roots * 32 // SECTOR
    check(P1 < data < P1 + P1_SIZE and after1[data * SECTOR:(P1 + P1_SIZE) * SECTOR] == bytes((P1 + P1_SIZE - data) * SECTOR),
          "format: the data area is not zero")
    check(all(s in moved for s in range(data, P1 + P1_SIZE)), "format: sectors of the data area are as before")
    check(entries(disk1) == table1, "format: the table changed: %s" % entries(disk1))
    part = os.path.join(work, "p1.img")
    with open(part, "wb") as f:
        f.write(after1[P1 * SECTOR:(P1 + P1_SIZE) * SECTOR])
    fsck = subprocess.run(["fsck.fat", "-n", part], capture_output=True, text=True)
    check(fsck.returncode == 0, "format: fsck.fat finds errors: %s" % fsck.stdout)
    blkid = subprocess.run(["blkid", "-o", "value", "-s", "TYPE", part], capture_output=True, text=True)
    check(blkid.stdout.strip() == "vfat", "format: blkid says %r" % blkid.stdout.strip())


def scenario_delete(work):
    disk1, disk2 = make_disk(work, DISK1, 3), make_disk(work, DISK2, 4)
    before1, before2, table1 = read(disk1), read(disk2), entries(disk1)
    s = to_summary(Script(), P2_TILE, after=AFTER_DELETE)
    s.click(*NEXT).clicks([FINISH_CLOSE], WATCHDOG_ROUNDS)
    watch = CloseWatch(disk1, disk2)
    status, shots = run_wiper(work, "delete", s, [disk1, disk2])
    closes = watch.closes()
    check(closes[disk1][0] >= 1, "delete: disk 1 was never opened for writing: %s" % closes[disk1])
    check(closes[disk2][0] == 0 and closes[disk2][1] >= 1,
          "delete: disk 2, not chosen, was opened for writing (or never looked at): %s" % closes[disk2])
    check(status == 0, "delete: exit status %d, not 0 (or the finish dialog never came)" % status)
    after1 = read(disk1)
    check(entries(disk1) == [e for e in table1 if e[0] != P2], "delete: sfdisk lists %s" % entries(disk1))
    check(after1[P2 * SECTOR:(P2 + P2_SIZE) * SECTOR] == bytes(P2_SIZE * SECTOR), "delete: the partition is not zero")
    outside = [s for s in changed_sectors(before1, after1) if not P2 <= s < P2 + P2_SIZE]
    check(outside == [0], "delete: outside the partition changed %s, not only the table's sector" % outside[:5])
    check(read(disk2) == before2, "delete: disk 2 changed")


def scenario_cancel(work, name="cancel", before_yes=()):
    """`before_yes`: keys pressed on a first question, which its answer closes without stopping the
    run, before the question is asked again and answered yes."""
    disk1, disk2 = make_disk(work, DISK1, 5), make_disk(work, DISK2, 6)
    before1, before2, table2 = read(disk1), read(disk2), entries(disk2)
    s = to_summary(Script(), DISK2_P1_TILE, after=AFTER_DELETE, algorithm="seven passes")
    s.click(*NEXT).idle()
    if before_yes:
        s.key("esc").idle()
        for key in before_yes:
            s.key(key).idle()
    # Finish; the cancel button (Escape) asks. A stray Return keeps the run going (No is the
    # default); asked again, Tab moves to Yes and Space presses it. The outcome box closes with OK.
    # The disk holds the run's writes from the partition's start until the yes has been taken (the
    # screenshot after it), so the answers come while the run is going however busy the machine.
    s.key("esc").idle().key("return").idle()
    s.key("esc").idle().screenshot("question.png").key("tab").key("space").screenshot("answered.png")
    s.clicks([OUTCOME_OK_STOPPED], WATCHDOG_ROUNDS)
    status, shots = run_wiper(work, name, s, [disk1, disk2],
                              preloading(shim, WIPER_TEST_BAD_IMAGE=os.path.realpath(disk2),
                                         WIPER_TEST_HOLD_FROM="2048",
                                         WIPER_TEST_HOLD_UNTIL=os.path.join(work, name + "-shots", "answered.png")))
    check(status == 0, "%s: exit status %d, not 0" % (name, status))
    # The run waits before its next write while the question is open, so a yes taken before any
    # write got past leaves the disk as it was (the question said so); else a prefix was written.
    moved = changed_sectors(before2, read(disk2))
    start = 2048
    check(not moved or (moved[0] == start and moved == list(range(start, moved[-1] + 1))),
          "%s: the changed sectors are not a prefix of the partition: %s" % (name, moved[:3] + moved[-3:]))
    check(not moved or moved[-1] < len(before2) // SECTOR - 1, name + ": the wipe ran to the partition's end")
    check(entries(disk2) == table2, "%s: the after-action ran: %s" % (name, entries(disk2)))
    check(read(disk1) == before1, name + ": disk 1 changed")
    check(colour_count(os.path.join(shots, "question.png"), PANEL) > 2000, name + ": the run's dialog was not shown")


def scenario_answered_by_keys(work):
    # The question answered no after the focus went over to Yes and back (it opens on No: Left,
    # Right, then Return): the question goes, the run goes on, and it can still be stopped.
    scenario_cancel(work, "answered_by_keys", ("left", "right", "return"))


def scenario_verify(work):
    disk1, disk2 = make_disk(work, DISK1, 7), make_disk(work, DISK2, 8)
    before2, table1 = read(disk2), entries(disk1)
    mark = os.path.join(work, "spoiled")
    bad = P2 + 1000
    s = to_summary(Script(), P2_TILE, after=False, algorithm="zeros verified")
    s.click(*NEXT).clicks([IO_ABORT, OUTCOME_OK_FAILED], WATCHDOG_ROUNDS // 2)
    watch = CloseWatch(disk2)
    status, shots = run_wiper(work, "verify", s, [disk1, disk2],
                              preloading(shim, WIPER_TEST_BAD_IMAGE=os.path.realpath(disk1),
                                         WIPER_TEST_BAD_SECTOR=str(bad), WIPER_TEST_BAD_MARK=mark))
    check(status == 0, "verify: exit status %d, not 0" % status)
    check(os.path.exists(mark), "verify: the spoiled sector was never read back")
    check(entries(disk1) == table1, "verify: the table changed")
    check(read(disk2) == before2, "verify: disk 2 changed")
    closes = watch.closes()[disk2]
    check(closes[0] == 0 and closes[1] >= 1, "verify: disk 2, not chosen, was opened for writing: %s" % closes)
    return shots


def scenario_gpt(work, name, tick):
    disk = make_disk(work, GPT_DISK, 9)
    s = Script().idle().key("return").idle()
    tick(s)
    s.idle().screenshot("ticked.png")
    # A whole disk has no after-wipe page; the algorithm list starts at "zeros".
    s.click(*NEXT).idle().click(*NEXT).idle().screenshot("summary.png")
    s.click(*NEXT).clicks([FINISH_CLOSE], 40)
    status, shots = run_wiper(work, name, s, [disk])
    check(status == 0, "%s: exit status %d, not 0 (or the finish dialog never came)" % (name, status))
    check(os.path.exists(os.path.join(shots, "summary.png")), name + ": the summary was never reached")
    after = read(disk)
    check(after[SECTOR:] == bytes(len(after) - SECTOR), name + ": a sector after the first is not zero")
    check(not entries(disk), "%s: sfdisk still finds partitions: %s" % (name, entries(disk)))
    blkid = subprocess.run(["blkid", "-p", "-o", "export", disk], capture_output=True, text=True)
    check(blkid.stdout == "", "%s: blkid still finds %r" % (name, blkid.stdout))


def scenario_gpt_by_key(work):
    # The disk page opens with the keys on the disk's own tile: Right reaches the table's area.
    scenario_gpt(work, "gpt_by_key", lambda s: s.key("right").idle().key("space"))


def scenario_gpt_by_mouse(work):
    scenario_gpt(work, "gpt_by_mouse", lambda s: s.click(*GPT_AREA_TILE))


def scenario_rates(work):
    disks = [make_disk(work, DISK1, 9), make_disk(work, DISK2, 10)]
    for i in range(6):
        copy = os.path.join(work, "disk%d.img" % (i + 3))
        shutil.copyfile(disks[i % 2], copy)
        disks.append(copy)
    before = [read(d) for d in disks]
    log = os.path.join(work, "rate-reads")
    s = to_summary(Script(), DISK2_TILE).screenshot("summary.png")
    # Leaving: Escape asks whether to close the wiper, Return says yes.
    s.key("esc").idle().key("return").idle()
    status, shots = run_wiper(work, "rates", s, disks,
                              preloading(shim, WIPER_TEST_RATE_READS=log,
                                         WIPER_TEST_FIRST_WINDOW=os.path.join(work, "rates-shots", "01-first-window.png")))
    check(status == 0, "rates: exit status %d, not 0" % status)
    check(os.path.exists(os.path.join(shots, "summary.png")), "rates: the summary page was not reached")
    reads = read(log).decode().split() if os.path.exists(log) else []
    check(reads, "rates: no transfer rate was measured, though the summary needs one")
    check("before" not in reads, "rates: %d of %d measurement reads came before the first window was drawn"
          % (reads.count("before"), len(reads)))
    check([read(d) for d in disks] == before, "rates: a disk was written")


work = tempfile.mkdtemp(prefix="wiper-e2e-")
keep = os.environ.get("WIPER_E2E_KEEP")
try:
    chosen = sys.argv[4:] or ["format", "delete", "cancel", "answered_by_keys", "verify", "gpt_by_key",
                              "gpt_by_mouse", "rates"]
    for name in chosen:
        folder = os.path.join(work, name)
        os.makedirs(folder)
        globals()["scenario_" + name](folder)
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)
finally:
    if keep:
        print("kept", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
