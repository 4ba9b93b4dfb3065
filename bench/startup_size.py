#!/usr/bin/env python3
"""Size and start-up time of the boot environment's wiper, printed as a small table.

    bench/startup_size.py [--build DIR] [--rounds N] [--disks 1,8,16|none] [--busy] [--boot]

Sizes: the static wiper (build/boot/bin/wiper-static, made by `cmake --build build --target wiper-static`),
its resource archive wiper.dat, the boot image's kernel and initramfs files (scripts/boot-image:
the real-use one compressed and unpacked, and the tests' one) and the bootable medium
(build/boot/wiper-boot.iso, scripts/boot-medium) where they are built.

Start-up: the time from exec to the first window drawn, on the memory display over two scratch
disks (the ones scripts/run makes), for the static wiper and, beside it, the normal build's
build/bin/wiper. The input script waits until the wiper has nothing left to do (`idle`), then
writes two screenshots in a row and closes the wiper. The first screenshot's file is complete when
the first window was drawn plus one screenshot's writing; the second screenshot's writing, timed
between the two files' modification times, stands for that writing and is taken off. Each figure
is the median of ROUNDS runs (7 by default) after one run that warms the caches.

Start-up with more disks: the normal build's wiper to its first window over 1, 8 and 16 image-file
disks (copies of the two scratch disks, taken in turn; --disks changes the counts, --disks none leaves
the rows out), each as the median of ROUNDS runs, and its ratio to the time with the first count.
The disks' transfer rates are measured after the first window, so the ratio stays near 1. --busy
measures these rows with a busy loop on every core beside them (a machine that is busy with
something else), ended when the rows are done.

--boot adds one boot in QEMU of the bootable medium from the CD drive, through its boot loader,
over the two scratch disks (`scripts/run --check --medium build/boot/wiper-boot.iso`), and one of the boot image's kernel
and initramfs (`scripts/run --check`): the seconds from QEMU's start to the wiper's first window
on its screen (with KVM where /dev/kvm can be opened, else software emulation).

A benchmark, never a test: nothing here asserts a time.
"""

import argparse
import importlib.machinery
import importlib.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# scripts/run's scratch disks, device tree and staging of the wiper, so both measure the same thing.
_loader = importlib.machinery.SourceFileLoader("scripts_run", os.path.join(ROOT, "scripts", "run"))
run = importlib.util.module_from_spec(importlib.util.spec_from_loader(_loader.name, _loader))
_loader.exec_module(run)
options = run.options  # scripts/options.py: the command line read as scripts/run reads its own

# Waits for the first window, two screenshots in a row, then Escape and Return (yes to closing).
INPUT = "idle\nscreenshot %s\nscreenshot %s\nkey 1\nkey 129\nidle\nkey 28\nkey 156\n"


def size(path):
    if not os.path.exists(path):
        return "not built"
    return "%.2f MiB (%d bytes)" % (os.path.getsize(path) / (1 << 20), os.path.getsize(path))


def start_up(staged, sysroot, folder):
    """Milliseconds from exec of the staged wiper to its first window drawn, and the screenshot's
    writing time."""
    script = os.path.join(folder, "input")
    first, second = os.path.join(folder, "first.png"), os.path.join(folder, "second.png")
    with open(script, "w") as f:
        f.write(INPUT % (first, second))
    for old in (first, second, staged + ".ini"):
        if os.path.exists(old):
            os.remove(old)
    env = {k: v for k, v in os.environ.items() if not k.startswith("WIPER_")}
    # No WIPER_SCREENSHOT: the wiper would write a picture of its own on the way to the first.
    env.update(WIPER_DISPLAY="memory:%dx%dx32" % run.SCREEN, WIPER_INPUT=script, WIPER_SYSROOT=sysroot)
    started = time.time_ns()
    subprocess.run([staged], env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=120, check=True)
    if not (os.path.exists(first) and os.path.exists(second)):
        raise RuntimeError("%s wrote no screenshots" % staged)
    writing = os.stat(second).st_mtime_ns - os.stat(first).st_mtime_ns
    return (os.stat(first).st_mtime_ns - started - writing) / 1e6, writing / 1e6


def disks_for(work, count):
    """count image-file disks in a folder of their own: the scratch disks, copied in turn."""
    folder = os.path.join(work, "disks-%d" % count)
    os.makedirs(folder)
    originals = run.make_scratch_disks(folder)
    disks = []
    for i in range(count):
        source = originals[i % len(originals)]
        target = os.path.join(folder, "disk-%d.img" % i)
        shutil.copyfile(source, target)
        disks.append(target)
    return disks


class BusyCores:
    """A busy loop on every core, for as long as the object is entered; each loop is ended by its
    own pid."""

    def __enter__(self):
        self.loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                      for _ in range(os.cpu_count() or 1)]
        return self

    def __exit__(self, *exc):
        for loop in self.loops:
            loop.kill()
            loop.wait()
        return False


def start_up_by_disks(wiper, data, work, counts, rounds, busy=False):
    """Rows of the median start-up over each count of disks, and its ratio to the first count's."""
    if busy:
        with BusyCores():
            rows = start_up_by_disks(wiper, data, work, counts, rounds)
        return [(name + ", every core busy", value) for name, value in rows]
    rows, first = [], None
    for count in counts:
        sysroot = run.make_sysroot(os.path.join(work, "disks-%d" % count), disks_for(work, count))
        folder = os.path.join(work, "by-disks-%d" % count)
        os.makedirs(folder)
        staged = run.staged_wiper(wiper, folder, data)
        start_up(staged, sysroot, folder)  # warms the caches
        median = statistics.median(start_up(staged, sysroot, folder)[0] for _ in range(rounds))
        first = first or median
        rows.append(("start-up to first window, %d disk%s" % (count, "" if count == 1 else "s"),
                     "%.0f ms median of %d, %.2f x the time with %d" % (median, rounds, median / first, counts[0])))
    return rows


def unpacked_size(path):
    """The size of a zstd-compressed file unpacked."""
    if not os.path.exists(path) or not shutil.which("zstd"):
        return "not built"
    with open(path, "rb") as f:
        unpacked = subprocess.run(["zstd", "-dc"], stdin=f, capture_output=True).stdout
    return "%.2f MiB (%d bytes)" % (len(unpacked) / (1 << 20), len(unpacked))


def boot_time(build, *extra):
    done = subprocess.run([os.path.join(ROOT, "scripts", "run"), "--check", "--build", build] + list(extra),
                          capture_output=True, text=True)
    for line in done.stdout.splitlines():
        if "first window is on the screen" in line:
            return line.split(" on the screen ", 1)[1].split(" s ", 1)[0] + " s"
    return "not measured (%s)" % (done.stdout.strip().splitlines() or ["exit %d" % done.returncode])[-1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=options.trusted_folder, default=os.path.join(ROOT, "build"),
                        help="the build folder whose static wiper and boot image are measured (default build/)")
    parser.add_argument("--rounds", type=options.whole_number(1, 1000), default=7,
                        help="start-ups timed for each row (default 7)")
    # No disk at all is no count: the wiper would wait for one for ever.
    counts = options.whole_numbers(1, 256)
    parser.add_argument("--disks", type=lambda text: [] if text == "none" else counts(text), default=[1, 8, 16],
                        help="disk counts for the start-up rows, 1 to 256 each ('none' leaves the rows out)")
    parser.add_argument("--busy", action="store_true", help="the start-up rows with a busy loop on every core")
    parser.add_argument("--boot", action="store_true", help="also one boot in QEMU to the first window")
    args = options.parse(parser, sys.argv[1:])
    build = os.path.abspath(args.build)
    static, data = os.path.join(build, "boot", "bin", "wiper-static"), os.path.join(build, "bin", "wiper.dat")
    medium = os.path.join(build, "boot", "wiper-boot.iso")

    rows = [("static wiper (boot/bin/wiper-static)", size(static)),
            ("resource archive (bin/wiper.dat)", size(data)),
            ("boot image kernel (boot/vmlinuz)", size(os.path.join(build, "boot", "vmlinuz"))),
            ("boot image initramfs, real use (boot/initramfs.img)", size(os.path.join(build, "boot", "initramfs.img"))),
            ("  the same unpacked", unpacked_size(os.path.join(build, "boot", "initramfs.img"))),
            ("boot image initramfs, tests (boot/initramfs-test.img)",
             size(os.path.join(build, "boot", "initramfs-test.img"))),
            ("bootable medium (boot/wiper-boot.iso)", size(medium))]

    # Ctrl+C and a polite kill leave through the finally below, which removes the scratch folder.
    for stop in (signal.SIGINT, signal.SIGTERM):
        signal.signal(stop, run._interrupted)
    # As scripts/run makes its own: only where no link or folder another user controls leads.
    try:
        work = run.scratch_folder("wiper-bench-")
    except run.Failed as failure:
        print("startup_size.py: %s" % failure, file=sys.stderr)
        return 1
    try:
        sysroot = run.make_sysroot(work, run.make_scratch_disks(work))
        for name, wiper in (("static wiper", static), ("normal build's bin/wiper", os.path.join(build, "bin", "wiper"))):
            if not os.access(wiper, os.X_OK):
                rows.append(("start-up, %s" % name, "not built"))
                continue
            folder = os.path.join(work, name.split()[0])
            os.makedirs(folder)
            staged = run.staged_wiper(wiper, folder, data)
            start_up(staged, sysroot, folder)  # warms the caches
            times = [start_up(staged, sysroot, folder) for _ in range(args.rounds)]
            rows.append(("start-up to first window, %s" % name,
                         "%.0f ms median of %d (%.0f..%.0f; screenshot writing %.0f ms taken off)"
                         % (statistics.median(t for t, _ in times), len(times), min(t for t, _ in times),
                            max(t for t, _ in times), statistics.median(w for _, w in times))))
        normal = os.path.join(build, "bin", "wiper")
        if args.disks and os.access(normal, os.X_OK):
            rows += start_up_by_disks(normal, data, work, args.disks, args.rounds, args.busy)
    except KeyboardInterrupt:
        return 130
    except (subprocess.SubprocessError, RuntimeError) as failure:
        print("startup_size.py: %s" % failure, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if args.boot:
        rows.append(("medium booted in QEMU to first window (scripts/run --check --medium ISO)",
                     boot_time(build, "--medium", medium) if os.path.exists(medium) else "not built"))
        rows.append(("boot image in QEMU to first window (scripts/run --check)", boot_time(build)))

    width = max(len(name) for name, _ in rows)
    for name, value in rows:
        print("%-*s  %s" % (width, name, value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
