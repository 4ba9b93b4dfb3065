#!/usr/bin/env python3
"""The wiper started the README's way (scripts/run) over two sfdisk-made images: it scans them,
shows its first window (a screenshot is written), closes on Escape with exit status 0, and leaves
both images byte for byte as they were, and nothing behind beside the built program (no settings
file, no scratch folder)."""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

source, build = sys.argv[1], sys.argv[2]
if not shutil.which("sfdisk"):
    print("skipped: sfdisk is not installed")
    sys.exit(77)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


work = tempfile.mkdtemp(prefix="wiper-start-test-")
try:
    images = []
    for name, layout in (("a.img", "label: dos\nstart=2048, size=4096, type=c\nstart=6144, type=83\n"),
                         ("b.img", "label: dos\nstart=2048, type=83\n")):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.truncate(4 << 20)
        subprocess.run(["sfdisk", "-q", path], input=layout.encode(), check=True)
        images.append(path)
    before = [digest(p) for p in images]
    bin_dir = os.path.join(build, "bin")

    def beside_program():
        """What a run might leave beside the program: settings files (and their times), folders."""
        found = {}
        for name in os.listdir(bin_dir):
            path = os.path.join(bin_dir, name)
            if name.endswith(".ini") or name.startswith("wiper-disks-"):
                found[name] = os.stat(path).st_mtime_ns
        return found

    left_before = beside_program()
    out = os.path.join(work, "shots")
    run = subprocess.run([os.path.join(source, "scripts", "run"), "--build", build, "--out", out] +
                         sum((["--disk", p] for p in images), []),
                         capture_output=True, text=True, timeout=100)
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    failures = []
    if run.returncode != 0:
        failures.append("exit status %d, not 0" % run.returncode)
    shot = os.path.join(out, "01-first-window.png")
    if not os.path.exists(shot):
        failures.append("no screenshot of the first window")
    else:
        with open(shot, "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                failures.append("the screenshot is not a PNG")
    if beside_program() != left_before:
        failures.append("the run left something beside the program: %s" % sorted(beside_program()))
    for path, old in zip(images, before):
        if digest(path) != old:
            failures.append("%s was changed" % os.path.basename(path))
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)
finally:
    shutil.rmtree(work, ignore_errors=True)
