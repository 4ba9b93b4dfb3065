#!/usr/bin/env python3
"""Writes onto a disk image a layout whose sectors the system's own readers (the kernel, libblkid,
sfdisk, wipefs) hold although a table writer might not have made it so.

    held_layouts.py IMAGE LAYOUT [--sector-size N]
    held_layouts.py --held DEVICE

The second form prints what the system's readers hold on a device or image, one "FIRST COUNT WHAT"
line an item, in its sectors: each partition `sfdisk -J` lists (an extended one only by its first
sector, where its chain starts), each signature `wipefs -n` lists (its sector), a GUID table that
`wipefs -n` finds beside an MBR as sfdisk reads it once the MBR is made protective (its header and
entries before the first usable sector and after the last, and its partitions), and the ext4 in each
partition over the blocks its superblock gives (dumpe2fs -h).

The image must exist with its final size. Offsets are counted in sectors of N bytes (512 by default;
4096 for an image meant for a loop device of 4096-byte sectors). Every volume is an ext4 made by
mkfs.ext4 in a file of its own and copied into place, labelled after where it lies.

LAYOUT is one of
  ebr-gap     an extended partition whose EBR chain runs EBR 1 (logical 5) -> EBR 2 (its first entry
              all zero, only the link) -> EBR 3 (logical 6, ext4 "L6"), as a chain looks where a
              logical in its middle was removed without relinking;
  type0       a primary entry of type 0 with a start and a size, holding an ext4 "T0", and an ext4
              "P2" in partition 2 after it;
  type0-ebr   the same type-0 entry as the data entry of the first EBR of a chain (logical 5, ext4
              "T0"), then logical 6 (ext4 "L6");
  ext85       a Linux extended partition (0x85) whose chain (its links 0x85 as well) holds three
              logicals, each an ext4 ("L5", "L6", "L7");
  longer      an ext4 "BIG" made over twice the sectors its partition entry gives, and partition 2
              (ext4 "P2") after the ext4's end;
  gpt-beside  a GUID table of three partitions (ext4 "G1", "G2", "G3") beside an MBR that has no 0xEE
              entry, only one mirroring the first GUID partition (a hybrid whose protective entry an
              MBR-only tool dropped).
"""

import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

MIB = 1 << 20


class layout_writer:
    def __init__(self, image, sector_size):
        self.image = image
        self.ss = sector_size
        self.sectors = os.path.getsize(image) // sector_size
        self.mib = MIB // sector_size  # sectors in a MiB

    def write(self, sector, data):
        with open(self.image, "r+b") as f:
            f.seek(sector * self.ss)
            f.write(data)

    def read(self, sector, count=1):
        with open(self.image, "rb") as f:
            f.seek(sector * self.ss)
            return f.read(count * self.ss)

    def ext4(self, sector, sectors, label):
        """An ext4 of `sectors` sectors made at `sector`."""
        with tempfile.TemporaryDirectory() as d:
            vol = os.path.join(d, "v.img")
            with open(vol, "wb") as f:
                f.truncate(sectors * self.ss)
            subprocess.run(["mkfs.ext4", "-q", "-F", "-b", "4096", "-L", label, vol], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(vol, "rb") as src:
                self.write(sector, src.read())

    def mbr_entries(self, sector, entries):
        """Writes up to four entries (type, first, count) into the table sector at `sector`, with
        its 55 AA; the boot code and the other bytes of the sector are kept."""
        data = bytearray(self.read(sector)[:512])
        for i in range(4):
            e = entries[i] if i < len(entries) else (0, 0, 0)
            t, first, count = e
            raw = bytes(16) if e == (0, 0, 0) else struct.pack(
                "<B3sB3sII", 0, b"\xfe\xff\xff", t, b"\xfe\xff\xff", first, count)
            data[446 + 16 * i:462 + 16 * i] = raw
        data[510:512] = b"\x55\xaa"
        self.write(sector, bytes(data) + bytes(self.ss - 512))

    def chain(self, ext_first, ext_type, link_type, logicals, zero_first_of=()):
        """An extended partition's chain: one EBR before each logical (ext4 of `count` sectors
        labelled `label`), at the sector 1 MiB before it, its link to the next EBR of `link_type`.
        The EBRs whose index is in zero_first_of keep only their link."""
        ebrs = [first - self.mib for first, _, _, _ in logicals]
        assert ebrs[0] == ext_first
        for i, (first, count, label, dtype) in enumerate(logicals):
            data = (0, 0, 0) if i in zero_first_of else (dtype, first - ebrs[i], count)
            link = ((link_type, ebrs[i + 1] - ext_first, logicals[i + 1][1] + self.mib) if i + 1 < len(ebrs) else
                    (0, 0, 0))
            self.mbr_entries(ebrs[i], [data, link])
            if i not in zero_first_of and label:
                self.ext4(first, count, label)


def write_gpt(w, parts):
    """A GUID table (128 entries of 128 bytes) with the partitions (first, count, name) at the start
    and its backup at the end, with valid CRCs."""
    ss = w.ss
    entries = bytearray(128 * 128)
    linux = bytes.fromhex("af3dc60f838472478e793d69d8477de4")
    for i, (first, count, name) in enumerate(parts):
        uniq = bytes([i + 1] * 16)
        nm = name.encode("utf-16-le").ljust(72, b"\0")
        entries[128 * i:128 * (i + 1)] = linux + uniq + struct.pack("<QQQ", first, first + count - 1, 0) + nm
    entries = bytes(entries)
    array_sectors = (len(entries) + ss - 1) // ss
    last = w.sectors - 1
    first_usable = 2 + array_sectors
    last_usable = last - 1 - array_sectors

    def header(current, backup, array_lba):
        h = bytearray(struct.pack("<8sIIII", b"EFI PART", 0x10000, 92, 0, 0))
        h += struct.pack("<QQQQ", current, backup, first_usable, last_usable)
        h += bytes(range(16))
        h += struct.pack("<QIII", array_lba, 128, 128, zlib.crc32(entries) & 0xffffffff)
        h[16:20] = struct.pack("<I", zlib.crc32(bytes(h)) & 0xffffffff)
        return bytes(h) + bytes(ss - len(h))

    w.write(1, header(1, last, 2))
    w.write(2, entries)
    w.write(last - array_sectors, entries)
    w.write(last, header(last, 1, last - array_sectors))


def make(w, layout):
    m = w.mib
    if layout == "ebr-gap":
        # Extended from 16 MiB: EBR 1 at 16 MiB (logical 5 at 17 MiB), EBR 2 at 28 MiB whose first entry
        # is gone, EBR 3 at 40 MiB (logical 6 at 41 MiB, ext4 "L6").
        ext = 16 * m
        w.mbr_entries(0, [(0x83, m, 8 * m), (0x05, ext, 48 * m)])
        w.chain(ext, 0x05, 0x05, [(17 * m, 8 * m, "", 0x83), (29 * m, 8 * m, "", 0x83), (41 * m, 16 * m, "L6", 0x83)],
                zero_first_of=(1,))
    elif layout == "type0":
        w.mbr_entries(0, [(0x00, m, 16 * m), (0x83, 24 * m, 16 * m)])
        w.ext4(m, 16 * m, "T0")
        w.ext4(24 * m, 16 * m, "P2")
    elif layout == "type0-ebr":
        ext = 8 * m
        w.mbr_entries(0, [(0x83, m, 4 * m), (0x05, ext, 48 * m)])
        w.chain(ext, 0x05, 0x05, [(9 * m, 16 * m, "T0", 0x00), (27 * m, 16 * m, "L6", 0x83)])
    elif layout == "ext85":
        ext = 8 * m
        w.mbr_entries(0, [(0x83, m, 4 * m), (0x85, ext, 48 * m)])
        w.chain(ext, 0x85, 0x85, [(9 * m, 12 * m, "L5", 0x83), (22 * m, 12 * m, "L6", 0x83),
                                  (35 * m, 12 * m, "L7", 0x83)])
    elif layout == "longer":
        w.mbr_entries(0, [(0x83, m, 16 * m), (0x83, 40 * m, 16 * m)])
        w.ext4(m, 32 * m, "BIG")
        w.ext4(40 * m, 16 * m, "P2")
    elif layout == "gpt-beside":
        parts = [(m, 8 * m, "one"), (12 * m, 16 * m, "two"), (32 * m, 16 * m, "three")]
        write_gpt(w, parts)
        w.mbr_entries(0, [(0x83, m, 8 * m)])
        for (first, count, _), label in zip(parts, ("G1", "G2", "G3")):
            w.ext4(first, count, label)
    else:
        raise SystemExit("unknown layout " + layout)


def run_json(*args):
    """A tool's JSON output; sfdisk may print a remark (an empty logical it omits) before it."""
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return json.loads(out[out.find("{"):])


def sfdisk_json(image, ss):
    """`sfdisk -J` of an image of `ss`-byte sectors: through a read-only loop device of that sector
    size where it is not 512 (sfdisk takes a file's sectors as 512 bytes), detached afterwards."""
    if ss == 512:
        return run_json("sfdisk", "-J", image)["partitiontable"]
    loop = subprocess.run(["losetup", "-f", "--show", "-r", "--sector-size", str(ss), image], check=True,
                          capture_output=True, text=True).stdout.strip()
    try:
        return run_json("sfdisk", "-J", loop)["partitiontable"]
    finally:
        subprocess.run(["losetup", "-d", loop], check=False)


def device_size(path):
    with open(path, "rb") as f:
        return f.seek(0, os.SEEK_END)


def held(device):
    table = run_json("sfdisk", "-J", device)["partitiontable"]
    ss = table.get("sectorsize", 512)
    sectors = device_size(device) // ss
    items = []
    partitions = [(p["start"], p["size"], int(p["type"], 16) if len(p["type"]) <= 2 else 0)
                  for p in table.get("partitions", [])]
    for sig in run_json("wipefs", "-n", "-J", device).get("signatures", []):
        at = int(sig["offset"], 16) // ss
        items.append((at, 1, "signature " + sig["type"]))
        if sig["type"] == "gpt" and table["label"] == "dos" and at == 1:
            # The GUID table beside the MBR, as sfdisk reads it where the MBR is protective.
            with tempfile.TemporaryDirectory() as d:
                copy = os.path.join(d, "copy.img")
                subprocess.run(["dd", "if=" + device, "of=" + copy, "bs=1M", "status=none"], check=True)
                with open(copy, "r+b") as f:
                    f.seek(446)
                    f.write(struct.pack("<B3sB3sII", 0, b"\0\2\0", 0xEE, b"\xff\xff\xff", 1,
                                        min(sectors - 1, 0xFFFFFFFF)) + bytes(48))
                gpt = sfdisk_json(copy, ss)
            items.append((1, gpt["firstlba"] - 1, "gpt table"))
            items.append((gpt["lastlba"] + 1, sectors - gpt["lastlba"] - 1, "gpt backup"))
            partitions += [(p["start"], p["size"], 0) for p in gpt.get("partitions", [])]
    for first, count, ptype in partitions:
        if ptype in (0x05, 0x0F, 0x85):
            items.append((first, 1, "extended"))
            continue
        items.append((first, count, "partition"))
        with tempfile.TemporaryDirectory() as d:
            copy = os.path.join(d, "v.img")
            subprocess.run(["dd", "if=" + device, "of=" + copy, "bs=%d" % ss, "skip=%d" % first, "status=none"],
                           check=True)
            out = subprocess.run(["dumpe2fs", "-h", copy], capture_output=True, text=True).stdout
        fields = dict(line.split(":", 1) for line in out.splitlines() if ":" in line)
        if "Block count" in fields and "Block size" in fields:
            blocks = int(fields["Block count"]) * int(fields["Block size"]) // ss
            items.append((first, blocks, "ext4 " + fields.get("Filesystem volume name", "").strip()))
    for first, count, what in items:
        print(first, count, what)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("image")
    p.add_argument("layout", nargs="?")
    p.add_argument("--sector-size", type=int, default=512)
    p.add_argument("--held", action="store_true")
    a = p.parse_args()
    if a.held:
        held(a.image)
    else:
        make(layout_writer(a.image, a.sector_size), a.layout)


if __name__ == "__main__":
    sys.exit(main())
