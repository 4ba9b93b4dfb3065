#!/usr/bin/env python3
"""How long the disk layer takes to list a disk with many partitions, beside sfdisk and partx.

    bench/list_speed.py [--build DIR] [--rounds N]

Two image files are laid out in a scratch folder, their tables written here: a GUID partition table of 16,384 entries, every
one a partition of 8 sectors, and an MBR whose extended partition holds a chain
of 1000 logical partitions (sfdisk makes at most 60). For each, the
time of `da-driver list` over a device tree holding that one disk (the disk layer's whole reading:
the tables, the account of what the disk holds, libblkid's probes), of `sfdisk -J IMAGE` and of
`partx --show IMAGE` are taken in turn, ROUNDS times (5 by default) after one round that warms the
caches; printed are the median of each and the median of the per-round ratios of da-driver to
each of the others, both of the wall-clock time and of the processor time (user and system) each
took: on a machine busy with other work the wall-clock figures wander, the processor ones less.

A benchmark, never a test: nothing here asserts a time.
"""

import argparse
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import zlib

sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import options  # noqa: E402  (scripts/options.py: the command line read as the other scripts read theirs)

SECTOR = 512


def guid_table(path, entries=16384, size=8):
    """A 256 MiB image with a GUID table of `entries` entries, each a Linux partition of `size`
    sectors, its headers, entry arrays and protective MBR written here (sfdisk takes minutes to add
    that many)."""
    sectors = (256 << 20) // SECTOR
    array_sectors = entries * 128 // SECTOR
    first_usable, last_usable = 2 + array_sectors, sectors - 2 - array_sectors
    linux = uuid.UUID("0FC63DAF-8483-4772-8E79-3D69D8477DE4").bytes_le
    array = b"".join(linux + uuid.UUID(int=k + 1).bytes_le +
                     struct.pack("<QQQ", first_usable + k * size, first_usable + (k + 1) * size - 1, 0) +
                     ("p%d" % (k + 1)).encode("utf-16-le").ljust(72, b"\0") for k in range(entries))

    def header(own, other, entries_at):
        fields = struct.pack("<8sIIIIQQQQ16sQIII", b"EFI PART", 0x10000, 92, 0, 0, own, other, first_usable,
                             last_usable, uuid.UUID(int=0xD15C).bytes_le, entries_at, entries, 128,
                             zlib.crc32(array))
        fields = fields[:16] + struct.pack("<I", zlib.crc32(fields)) + fields[20:]
        return fields.ljust(SECTOR, b"\0")

    mbr = bytearray(SECTOR)
    mbr[446:462] = entry(0xEE, 1, min(sectors - 1, 0xFFFFFFFF))
    mbr[510:512] = b"\x55\xaa"
    with open(path, "wb") as f:
        f.truncate(sectors * SECTOR)
        for at, data in ((0, bytes(mbr)), (1, header(1, sectors - 1, 2)), (2, array),
                         (last_usable + 1, array), (sectors - 1, header(sectors - 1, 1, last_usable + 1))):
            f.seek(at * SECTOR)
            f.write(data)


def entry(kind, first, count):
    """One 16-byte MBR entry, its CHS fields the all-ones that LBA-only entries carry."""
    return struct.pack("<B3sB3sII", 0, b"\xfe\xff\xff", kind, b"\xfe\xff\xff", first, count)


def logical_chain(path, logicals=1000, stride=256):
    """A 256 MiB image whose MBR holds one extended partition with a chain of `logicals` EBRs, one
    every `stride` sectors, each with a Linux partition of its own after it."""
    start = 2048
    with open(path, "wb") as f:
        f.truncate(256 << 20)
        mbr = bytearray(SECTOR)
        mbr[446:462] = entry(0x05, start, logicals * stride)
        mbr[510:512] = b"\x55\xaa"
        f.seek(0)
        f.write(mbr)
        for k in range(logicals):
            ebr = bytearray(SECTOR)
            ebr[446:462] = entry(0x83, 64, stride - 64)
            if k + 1 < logicals:
                ebr[462:478] = entry(0x05, (k + 1) * stride, stride)
            ebr[510:512] = b"\x55\xaa"
            f.seek((start + k * stride) * SECTOR)
            f.write(ebr)


def sysroot_for(work, image):
    root = os.path.join(work, "root-" + os.path.basename(image))
    subprocess.run([sys.executable, os.path.join(ROOT, "tests", "disks", "make_sysroot.py"), root,
                    "plain:" + image], check=True)
    return root


def timed(command, env=None):
    """The command's wall-clock seconds and the processor seconds (user and system) it took."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.perf_counter()
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def measure(driver, work, image, rounds):
    env = {k: v for k, v in os.environ.items() if not k.startswith("WIPER_")}
    env["WIPER_SYSROOT"] = sysroot_for(work, image)
    commands = {"da-driver list": ([driver, "list"], env),
                "sfdisk -J": (["sfdisk", "-J", image], None),
                "partx --show": (["partx", "--show", image], None)}
    times = {name: [] for name in commands}
    for round_ in range(rounds + 1):
        for name, (command, environment) in commands.items():
            seconds = timed(command, environment)
            if round_:  # the first round only warms the caches
                times[name].append(seconds)
    ours = times["da-driver list"]

    def figures(name, kind):
        return statistics.median(t[kind] for t in times[name])

    rows = [("da-driver list", "%.3f s wall, %.3f s processor, medians of %d"
             % (figures("da-driver list", 0), figures("da-driver list", 1), rounds))]
    for name in ("sfdisk -J", "partx --show"):
        ratios = [statistics.median(a[kind] / b[kind] for a, b in zip(ours, times[name])) for kind in (0, 1)]
        rows.append((name, "%.3f s wall, %.3f s processor; da-driver %.2f x wall, %.2f x processor"
                     % (figures(name, 0), figures(name, 1), ratios[0], ratios[1])))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=options.trusted_folder, default=os.path.join(ROOT, "build"),
                        help="the build folder whose bin/da-driver is timed (default build/)")
    parser.add_argument("--rounds", type=options.whole_number(1, 1000), default=5,
                        help="timed rounds of each command (default 5)")
    args = options.parse(parser, sys.argv[1:])
    driver = os.path.join(os.path.abspath(args.build), "bin", "da-driver")
    if not os.access(driver, os.X_OK):
        print("list_speed.py: no %s: build the tree first" % driver, file=sys.stderr)
        return 1
    for tool in ("sfdisk", "partx"):
        if not shutil.which(tool):
            print("list_speed.py: %s is not installed" % tool, file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="wiper-list-speed-")
    try:
        layouts = (("GUID table, 16,384 partitions", guid_table, "gpt.img"),
                   ("MBR, 1000 logical partitions", logical_chain, "logicals.img"))
        for title, make, name in layouts:
            image = os.path.join(work, name)
            make(image)
            print(title)
            for row in measure(driver, work, image, args.rounds):
                print("  %-16s %s" % row)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
