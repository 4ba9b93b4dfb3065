#!/usr/bin/env python3
"""Writes onto a disk image a partition table of a kind other than an MBR or a GUID table, or one
sharing sector 0 with an MBR, as the system's other readers (the kernel's partition scan, libblkid)
take it. Every layout keeps one partition at bytes [100000 * 512, +20000 * 512), where no MBR entry
lies: what only another reader holds.

    other_tables.py IMAGE LAYOUT [--sector-size N]

The image must exist with its final size (64 MiB or more). Places are given in bytes, so that a layout
means the same on sectors of 512 and of 4096 bytes; only an MBR's entries count the disk's sectors.

LAYOUT is one of
  sgi        an MBR with one partition (1 MiB, 32 MiB), an SGI volume header in its boot code;
  sun        an MBR with one partition, a Sun label sharing its sector (magic at byte 508, its
             checksum making bytes 510-511 the MBR's 55 AA);
  minix      an MBR partition of type 0x81 whose first sector holds a Minix sub-table: one slice
             inside it, one outside;
  solaris    an MBR partition of type 0x82 with a Solaris x86 VTOC in its sector 1 (512-byte units):
             one slice inside it, one outside;
  unixware   an MBR partition of type 0x63 with a UnixWare disk label in its sector 29: one slice
             inside, one outside;
  osf        an OSF/1 disk label at byte 64 of sector 0;
  bsd        a BSD disk label at byte 512, no MBR;
  karma      a Karma table (0xAB56 at byte 510);
  amiga      an Amiga rigid disk block with one partition;
  acorn      an Acorn ICS table;
  ldm        an MBR whose one entry is of type 0x42 and a "PRIVHEAD" at byte 6 * 512.
"""

import argparse
import os
import struct
import sys

FAR, FAR_COUNT = 100000, 20000  # the partition only another reader holds, in 512-byte units
MIB = 1 << 20


class image:
    def __init__(self, path, sector_size):
        self.path = path
        self.ss = sector_size

    def put(self, offset, data):
        with open(self.path, "r+b") as f:
            f.seek(offset)
            f.write(data)

    def get(self, offset, count):
        with open(self.path, "rb") as f:
            f.seek(offset)
            return f.read(count)

    def mbr(self, entries, sector0=None):
        """Sector 0's entries (type, first byte, bytes), in the disk's sectors, CHS fields zero,
        with 55 AA; the bytes before them are `sector0`'s where given."""
        data = bytearray(sector0 if sector0 is not None else self.get(0, 512))
        for i in range(4):
            t, first, size = entries[i] if i < len(entries) else (0, 0, 0)
            data[446 + 16 * i:462 + 16 * i] = struct.pack("<B3sB3sII", 0, bytes(3), t, bytes(3), first // self.ss,
                                                          size // self.ss)
        data[510:512] = b"\x55\xaa"
        self.put(0, bytes(data))


PARENT, PARENT_SIZE = MIB, 32 * MIB  # the MBR's partition, in bytes


def sgi(w):
    h = bytearray(512)
    struct.pack_into(">I", h, 0, 0x0BE5A941)
    struct.pack_into(">III", h, 312, FAR_COUNT, FAR, 3)  # partition 0: blocks, first, type
    w.mbr([(0x83, PARENT, PARENT_SIZE)], h)
    # The checksum (every big-endian word sums to 0) is made up in a spare word of the device
    # parameters, so that the checksum's own field stays 0 and the MBR's last entry empty.
    h = bytearray(w.get(0, 512))
    total = sum(struct.unpack(">128I", bytes(h))) & 0xFFFFFFFF
    struct.pack_into(">I", h, 68, (-total) & 0xFFFFFFFF)
    w.put(0, bytes(h))


def sun(w):
    # The Sun slots at byte 444 overlay the MBR's entries: slot 0's start cylinder is the first
    # entry's byte 447 (its first CHS byte), its size that entry's bytes 448-451 (CHS, type, CHS).
    h = bytearray(512)
    h[0:16] = b"wiper test label"
    struct.pack_into(">HH", h, 436, 16, 2048)  # tracks, sectors: 32768 sectors a cylinder
    w.mbr([(0x83, PARENT, PARENT_SIZE)], h)
    h = bytearray(w.get(0, 512))
    h[447] = 3                  # slot 0 from cylinder 3: sector 98304
    h[448:452] = bytes([0, 0, 0x83, 0x20])  # 0x8320 = 33568 sectors
    struct.pack_into(">H", h, 508, 0xDABE)
    # Every big-endian half-word XORs to 0, the last being the MBR's 55 AA.
    x = 0
    for (v,) in struct.iter_unpack(">H", bytes(h)):
        x ^= v
    struct.pack_into(">H", h, 126, x)
    w.put(0, bytes(h))


def minix(w):
    w.mbr([(0x81, PARENT, PARENT_SIZE)])
    sub = bytearray(512)
    units = PARENT // 512
    for i, (first, count) in enumerate([(units + 64, 1000), (FAR, FAR_COUNT)]):
        sub[446 + 16 * i:462 + 16 * i] = struct.pack("<B3sB3sII", 0, bytes(3), 0x81, bytes(3), first, count)
    sub[510:512] = b"\x55\xaa"
    w.put(PARENT, bytes(sub))


def solaris(w):
    w.mbr([(0x82, PARENT, PARENT_SIZE)])
    units = PARENT // 512
    vtoc = bytearray(512)
    struct.pack_into("<II", vtoc, 12, 0x600DDEEE, 1)
    struct.pack_into("<H", vtoc, 30, 8)
    # Slices count from the parent's start.
    for i, (first, count) in enumerate([(64, 1000), (FAR - units, FAR_COUNT)]):
        struct.pack_into("<HHII", vtoc, 72 + 12 * i, 2, 0, first, count)
    w.put(PARENT + 512, bytes(vtoc))


def unixware(w):
    w.mbr([(0x63, PARENT, PARENT_SIZE)])
    units = PARENT // 512
    label = bytearray(512)
    struct.pack_into("<I", label, 4, 0xCA5E600D)
    struct.pack_into("<II", label, 156, 0x600DDEEE, 1)
    struct.pack_into("<H", label, 172, 16)
    # Slice 0 stands for the whole disk, and no reader takes it.
    for i, (first, count) in enumerate([(0, PARENT_SIZE // 512), (units + 64, 1000), (FAR, FAR_COUNT)]):
        struct.pack_into("<HHII", label, 216 + 12 * i, 1 if i else 5, 0, first, count)
    w.put(PARENT + 29 * 512, bytes(label))


def disklabel(partitions):
    """A BSD-style disk label (OSF/1 uses the same) of 8 partitions, its checksum right."""
    d = bytearray(148 + 16 * 8)
    struct.pack_into("<I", d, 0, 0x82564557)
    struct.pack_into("<I", d, 40, 512)
    struct.pack_into("<I", d, 132, 0x82564557)
    struct.pack_into("<HH", d, 136, 0, 8)
    for i, (first, count) in enumerate(partitions):
        struct.pack_into("<IIIBBH", d, 148 + 16 * i, count, first, 0, 7, 0, 0)
    x = 0
    for (v,) in struct.iter_unpack("<H", bytes(d)):
        x ^= v
    struct.pack_into("<H", d, 136, x)
    return bytes(d)


def osf(w):
    w.put(64, disklabel([(FAR, FAR_COUNT)]))


def bsd(w):
    w.put(512, disklabel([(FAR, FAR_COUNT)]))


def karma(w):
    s = bytearray(512)
    struct.pack_into("<BBBBII", s, 270, 0x4D, 0, 0, 0, FAR, FAR_COUNT)
    struct.pack_into("<H", s, 510, 0xAB56)
    w.put(0, bytes(s))


def amiga_checksum(block, longs):
    struct.pack_into(">i", block, 8, 0)
    total = sum(struct.unpack(">%dI" % longs, bytes(block[:4 * longs]))) & 0xFFFFFFFF
    struct.pack_into(">I", block, 8, (-total) & 0xFFFFFFFF)


def amiga(w):
    rdb = bytearray(512)
    rdb[0:4] = b"RDSK"
    struct.pack_into(">IiIIIII", rdb, 4, 64, 0, 7, 512, 0, 0xFFFFFFFF, 1)  # partition list at block 1
    amiga_checksum(rdb, 64)
    part = bytearray(512)
    part[0:4] = b"PART"
    struct.pack_into(">IiII", part, 4, 64, 0, 7, 0xFFFFFFFF)
    part[36:41] = b"\x04DH0"
    env = [16, 128, 0, 1, 1, 1000, 0, 0, 0, FAR // 1000, (FAR + FAR_COUNT) // 1000 - 1]  # 1000 blocks a cylinder
    struct.pack_into(">%dI" % len(env), part, 128, *env)
    amiga_checksum(part, 64)
    w.put(0, bytes(rdb))
    w.put(512, bytes(part))


def acorn(w):
    s = bytearray(512)
    struct.pack_into("<Ii", s, 0, FAR, FAR_COUNT)
    struct.pack_into("<I", s, 508, (sum(s[:508]) + 0x50617274) & 0xFFFFFFFF)
    w.put(0, bytes(s))


def ldm(w):
    size = os.path.getsize(w.path)
    w.mbr([(0x42, 63 * 512 if w.ss == 512 else w.ss, size - MIB)])
    w.put(6 * 512, b"PRIVHEAD" + bytes(504))


LAYOUTS = {f.__name__: f for f in (sgi, sun, minix, solaris, unixware, osf, bsd, karma, amiga, acorn, ldm)}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("image")
    p.add_argument("layout", choices=sorted(LAYOUTS))
    p.add_argument("--sector-size", type=int, default=512)
    a = p.parse_args()
    LAYOUTS[a.layout](image(a.image, a.sector_size))


if __name__ == "__main__":
    sys.exit(main())
