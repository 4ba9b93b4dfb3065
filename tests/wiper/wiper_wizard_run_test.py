#!/usr/bin/env python3
"""The wipe wizard end to end: the wiper (watched by wiper-journal-probe, which prints the engine's
journal whenever it changes) on the memory display over two sfdisk-made images, driven by an input
script of keys and mouse clicks with `idle` lines between the steps.

First run: a whole disk, then a partition with the delete-after action, then a free region reach
the summary; each time Back takes the queued group away and Next queues it again, once. Cancel on
the summary ends the program. Second run: a partition formatted again, with the second algorithm
of the list, reaches the summary and the window is closed with Escape. The journal's states must be exactly the ones `da-driver wipe` queues
for the same choices (run over copies of the images), with an empty journal between them; the free
region's line must name the sector that `da-driver list` gives as the region's start, and
`da-driver wipe --at` that sector must find it. Both images stay byte for byte as they were."""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

source, build = sys.argv[1], sys.argv[2]
for tool in ("sfdisk",):
    if not shutil.which(tool):
        print("skipped: %s is not installed" % tool)
        sys.exit(77)

BIN = os.path.join(build, "bin")
ALGORITHMS = os.path.join(source, "resources", "algoritm.ini")
MIB = 1 << 20
# Disk 1: two primaries with free space before, between and after them; disk 2: an empty table.
LAYOUTS = [("a.img", 8, "label: dos\nstart=2048, size=4096, type=83\nstart=10240, size=4096, type=c\n"),
           ("b.img", 4, "label: dos\n")]

# Where things are on the 800x600 screen (the wizard is centred, 600 x 440): the disk map's tiles
# (disk 1's line above disk 2's) and the wizard's buttons, and the after-wipe page's radios.
DISK2_TILE = (135, 255)
PART1_TILE = (315, 205)  # primary at 2048
FREE_TILE = (435, 205)   # the free region between the primaries
PART2_TILE = (555, 205)  # primary at 10240
BACK, NEXT, CANCEL = (505, 504), (575, 504), (655, 504)
DELETE_RADIO = (166, 221)
# The algorithm page's box, and the second entry of its dropped list: the algorithm numbered 2.
ALGORITHM_BOX = (400, 177)
SECOND_ALGORITHM = (236, 214)

RETURN, ESCAPE = 28, 1


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Script:
    """An input script: each step waits for the wiper to be idle first."""

    def __init__(self):
        self.lines = []

    def idle(self):
        self.lines.append("idle")

    def key(self, code):
        self.idle()
        self.lines.append("keys %d %d" % (code, code | 0x80))

    def click(self, at):
        """Back to the top left corner (the pointer stops there), then to the point, and a left
        click. A movement above 5 counts double, so steps are sized for that; no half of a packet's
        movement goes below -120, where its byte would look like the start of a packet."""
        self.idle()
        self.lines += ["mouse -200 -200 7"] * 2
        moves = [self._steps(at[0]), self._steps(at[1])]
        for i in range(max(len(moves[0]), len(moves[1]))):
            dx = moves[0][i] if i < len(moves[0]) else 0
            dy = moves[1][i] if i < len(moves[1]) else 0
            self.lines.append("mouse %d %d 7" % (dx, dy))
        self.lines += ["mouse 0 0 3", "mouse 0 0 7"]

    @staticmethod
    def _steps(distance):
        steps = []
        while distance > 0:
            v = distance if distance <= 5 else min(distance // 2, 200)
            steps.append(v)
            distance -= 2 * v if v > 5 else v
        return steps

    def write(self, path):
        # WIPER_RUN_SHOTS=FOLDER: a screenshot after every step, to see where a run went astray.
        shots = os.environ.get("WIPER_RUN_SHOTS")
        if shots:
            lines, n = [], 0
            for line in self.lines:
                if line == "idle" and lines:
                    n += 1
                    lines += ["idle", "screenshot %s/step-%02d.png" % (shots, n)]
                lines.append(line)
            self.lines = lines
        with open(path, "w") as f:
            f.write("\n".join(self.lines + ["idle"]) + "\n")


def make_images(folder):
    paths = []
    for name, mib, layout in LAYOUTS:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.truncate(mib * MIB)
        subprocess.run(["sfdisk", "-q", path], input=layout.encode(), check=True)
        paths.append(path)
    return paths


def sysroot(folder, images):
    root = os.path.join(folder, "root")
    subprocess.run([sys.executable, os.path.join(source, "tests", "disks", "make_sysroot.py"), root] +
                   ["plain:" + i for i in images], check=True)
    return root


def driver_schedule(work, images, arguments, algorithm=1):
    """What `da-driver wipe` queues for the choice, on copies of the images."""
    folder = tempfile.mkdtemp(dir=work)
    copies = []
    for image in images:
        copy = os.path.join(folder, os.path.basename(image))
        shutil.copyfile(image, copy)
        copies.append(copy)
    env = dict(os.environ, WIPER_SYSROOT=sysroot(folder, copies))
    run = subprocess.run([os.path.join(BIN, "da-driver"), "wipe", "--algorithms", ALGORITHMS, "--algorithm", str(algorithm)] +
                         arguments, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    lines = [json.loads(l)["schedule"] for l in run.stdout.splitlines() if l.startswith('{"schedule"')]
    if not lines:
        raise SystemExit("da-driver wipe %s queued nothing: %s" % (" ".join(arguments), run.stderr))
    shutil.rmtree(folder, ignore_errors=True)
    return lines


def free_region_start(root, disk, inside):
    """The first sector `da-driver list` gives for the free region of the disk that holds a sector."""
    run = subprocess.run([os.path.join(BIN, "da-driver"), "list"], env=dict(os.environ, WIPER_SYSROOT=root),
                         capture_output=True, text=True, timeout=60)
    for line in run.stdout.splitlines():
        h = json.loads(line)
        if h.get("disk") == disk and h.get("kind") == "free" and h["first"] <= inside < h["first"] + h["count"]:
            return h["first"]
    raise SystemExit("no free region of disk %d holds sector %d" % (disk, inside))


def run_wiper(work, root, script, name):
    """The probe staged in a folder of its own (its settings file goes there); the journal states."""
    stage = os.path.join(work, "stage-" + name)
    os.makedirs(stage)
    probe = os.path.join(stage, "wiper-journal-probe")
    shutil.copy2(os.path.join(BIN, "wiper-journal-probe"), probe)
    shutil.copy2(os.path.realpath(os.path.join(BIN, "wiper-journal-probe.dat")), probe + ".dat")
    input_path = os.path.join(work, name + ".input")
    script.write(input_path)
    env = dict(os.environ, WIPER_DISPLAY="memory:800x600x32", WIPER_INPUT=input_path, WIPER_SYSROOT=root,
               WIPER_SCREENSHOT=os.path.join(work, name + "-first.png"))
    run = subprocess.run([probe], env=env, cwd=stage, capture_output=True, text=True, timeout=120)
    states, current = [], None
    for line in run.stdout.splitlines():
        if line == "journal":
            current = []
        elif line == "end" and current is not None:
            states.append(current)
            current = None
        elif line.startswith("step ") and current is not None:
            current.append(line[5:])
    return run, states


def main():
    work = tempfile.mkdtemp(prefix="wiper-wizard-run-")
    failures = []
    try:
        images = make_images(work)
        before = [digest(p) for p in images]
        root = sysroot(work, images)

        whole = driver_schedule(work, images, ["--disk", "2"])
        deleted = driver_schedule(work, images, ["--disk", "1", "--at", "2048", "--after", "delete"])
        formatted = driver_schedule(work, images, ["--disk", "1", "--at", "10240", "--after", "format"], 2)
        free_first = free_region_start(root, 1, 8192)
        free = driver_schedule(work, images, ["--disk", "1", "--at", str(free_first), "--after", "format"])
        shown = re.search(r"free space of disk 1, sectors (\d+) to", free[0])
        if not shown or int(shown.group(1)) != free_first:
            failures.append("the free region's line names another sector than its start %d: %s" % (free_first, free))

        # First run: whole disk 2, a partition deleted after the wipe, a free region; Cancel.
        s = Script()
        s.key(RETURN)  # the welcome page
        s.click(DISK2_TILE)
        s.key(RETURN)  # disks -> algorithm (a whole disk has no after-wipe page)
        s.key(RETURN)  # algorithm -> summary: queued
        s.click(BACK)  # taken out
        s.click(NEXT)  # queued again
        s.click(BACK)
        s.click(BACK)  # the disk page
        s.click(DISK2_TILE)  # unticked
        s.click(PART1_TILE)
        s.click(NEXT)  # disks -> after the wipe
        s.click(DELETE_RADIO)
        s.click(NEXT)  # -> algorithm
        s.click(NEXT)  # -> summary: queued
        s.click(BACK)
        s.click(NEXT)
        s.click(BACK)
        s.click(BACK)
        s.click(BACK)  # the disk page
        s.click(PART1_TILE)  # unticked
        s.click(FREE_TILE)
        s.click(NEXT)  # disks -> algorithm (free space has no after-wipe page)
        s.click(NEXT)  # -> summary: queued
        s.click(CANCEL)
        s.key(RETURN)  # yes, stop
        run, states = run_wiper(work, root, s, "first")
        expected = [[], whole, [], whole, [], deleted, [], deleted, [], free]
        if run.returncode != 0:
            failures.append("first run: exit status %d: %s" % (run.returncode, run.stderr[-2000:]))
        if states != expected:
            failures.append("first run: the journal went through\n  %s\nnot\n  %s" % (states, expected))

        # Second run: a partition formatted again (the default) with the second algorithm, then the
        # window closed.
        s = Script()
        s.key(RETURN)
        s.click(PART2_TILE)
        s.click(NEXT)  # -> after the wipe
        s.click(NEXT)  # -> algorithm
        s.click(ALGORITHM_BOX)  # the list drops
        s.click(SECOND_ALGORITHM)
        s.click(NEXT)  # -> summary
        s.key(ESCAPE)
        s.key(RETURN)  # yes, close
        run, states = run_wiper(work, root, s, "second")
        if run.returncode != 0:
            failures.append("second run: exit status %d: %s" % (run.returncode, run.stderr[-2000:]))
        if states != [[], formatted]:
            failures.append("second run: the journal went through\n  %s\nnot\n  %s" % (states, [[], formatted]))

        for path, old in zip(images, before):
            if digest(path) != old:
                failures.append("%s was changed" % os.path.basename(path))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
