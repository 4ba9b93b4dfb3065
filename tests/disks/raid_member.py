#!/usr/bin/env python3
"""Makes a disk image the member of a RAID set by writing the set's metadata into it.

    raid_member.py IMAGE FORMAT [--data-offset SECTORS] [--area FIRST:COUNT] [--raid-disks N]

FORMAT is one of
  md0.90  the md superblock of version 0.90 in the last 64 KiB-aligned 64 KiB of the disk, with its
          checksum over the 4 KiB block (the set's data, its MBR included, starts at sector 0);
  md1.0   the version-1 superblock 8 KiB before the end, aligned down to 4 KiB (data from sector 0);
  md1.1   the version-1 superblock at byte 0;
  md1.2   the version-1 superblock at 4 KiB;
  isw     Intel Matrix Storage (firmware RAID) metadata in the second-to-last sector;
  lvm     an LVM2 physical volume's label in sector 1 (LABELONE and the PV header), as pvcreate
          leaves it; nothing else of the image is touched, so a table written after it stays valid
          (a stale label from an earlier use).
For md1.1 and md1.2 the set's data starts at --data-offset (2048 sectors by default): what the image
held in its first sectors (an MBR made by sfdisk) is moved there first, where the set keeps its
own table, so that the member's sector 0 holds the superblock or nothing, as mdadm leaves it.

--raid-disks gives the number of devices the md set spans (2 by default), --level its RAID level
(1, a mirror, by default; 0 a stripe, 5 and 6 with parity, 10 with --layout, e.g. 0x102 for two near
copies) as mdadm --examine reads it.

--area makes the member the image's sectors FIRST to FIRST+COUNT-1 (a partition) instead of the
whole image; every offset above is then counted within that area. FIRST and COUNT are 512-byte
units whatever the sector size of the disk the image is later attached as (md's own metadata counts
in them too): a partition of a disk of 4096-byte sectors from sector S is --area 8*S:8*N.

The formats are the public on-disk ones (little-endian, as x86 machines write them); blkid -p names
every md or isw image linux_raid_member or isw_raid_member; wipefs -n lists the LVM label as
LVM2_member at 0x218.
"""

import argparse
import os
import struct
import sys
import zlib

MD_MAGIC = 0xA92B4EFC
MD_RESERVED = 64 * 1024
SET_UUID = bytes(range(0x10, 0x20))
DEVICE_UUID = bytes(range(0x40, 0x50))


def folded(total):
    return ((total & 0xFFFFFFFF) + (total >> 32)) & 0xFFFFFFFF


def md090(component_kib, raid_disks=2, level=1, layout=0):
    words = [0] * 1024
    # The size is what the set uses of the member, up to its superblock: blkid finds where the member
    # starts from it.
    generic = [MD_MAGIC, 0, 90, 0, 0, 0x01234567, 1700000000, level & 0xFFFFFFFF, component_kib, raid_disks,
               raid_disks, 0, 0, 0x89ABCDEF, 0x02468ACE, 0x13579BDF]
    words[:len(generic)] = generic
    # The personality's section: the layout and a chunk of 64 KiB where the level stripes.
    words[64:66] = [layout, 0 if level == 1 else 65536]
    # The generic state: update time, clean state, active, working, failed and spare disk counts,
    # the checksum, and the event counter.
    words[32:38] = [1700000001, 1, raid_disks, raid_disks, 0, 0]
    words[39] = 1
    # This disk's descriptor (number, major, minor, raid disk, state: active and in sync).
    words[992:997] = [0, 8, 16, 0, 6]
    words[38] = folded(sum(words))
    return struct.pack("<1024I", *words)


def md1(super_offset, data_offset, data_size, raid_disks=2, level=1, layout=0):
    max_dev = 128
    sb = bytearray(256 + 2 * max_dev)
    struct.pack_into("<III", sb, 0, MD_MAGIC, 1, 0)
    sb[16:32] = SET_UUID
    sb[32:42] = b"testhost:0"
    struct.pack_into("<QiIQII", sb, 64, 1700000000, level, layout, data_size, 0 if level == 1 else 128,
                     raid_disks)
    struct.pack_into("<QQQQ", sb, 128, data_offset, data_size, super_offset, 0)
    struct.pack_into("<I", sb, 160, 0)
    sb[168:184] = DEVICE_UUID
    struct.pack_into("<QQQ", sb, 192, 1700000001, 1, 0xFFFFFFFFFFFFFFFF)
    struct.pack_into("<I", sb, 220, max_dev)
    for i in range(max_dev):
        struct.pack_into("<H", sb, 256 + 2 * i, 0 if i < raid_disks else 0xFFFF)
    total = sum(struct.unpack_from("<%dI" % (len(sb) // 4), sb))
    struct.pack_into("<I", sb, 216, folded(total))
    return bytes(sb)


def isw():
    mpb = bytearray(512)
    mpb[0:32] = b"Intel Raid ISM Cfg Sig. 1.0.00\0\0"
    struct.pack_into("<III", mpb, 36, len(mpb), 0x5A5A5A5A, 1)
    # The sum of the block's words, the checksum left out, is the checksum.
    total = sum(struct.unpack_from("<128I", mpb)) & 0xFFFFFFFF
    struct.pack_into("<I", mpb, 32, total)
    return bytes(mpb)


def lvm_crc(data):
    # LVM's own CRC: the reflected CRC-32 polynomial from a fixed seed, without the final inversion.
    return ~zlib.crc32(data, ~0xF597A6CF & 0xFFFFFFFF) & 0xFFFFFFFF


def lvm_label(device_bytes):
    label = bytearray(512)
    label[0:8] = b"LABELONE"
    struct.pack_into("<QII", label, 8, 1, 0, 32)
    label[24:32] = b"LVM2 001"
    # The PV header: its UUID, the device's size and empty lists of data and metadata areas.
    label[32:64] = b"TestPVuuid0123456789abcdefghijkl"
    struct.pack_into("<Q", label, 64, device_bytes)
    struct.pack_into("<I", label, 16, lvm_crc(bytes(label[20:])))
    return bytes(label)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("image")
    parser.add_argument("format", choices=["md0.90", "md1.0", "md1.1", "md1.2", "isw", "lvm"])
    parser.add_argument("--data-offset", type=int, default=2048)
    parser.add_argument("--area")
    parser.add_argument("--raid-disks", type=int, default=2)
    parser.add_argument("--level", type=int, default=1)
    parser.add_argument("--layout", type=lambda n: int(n, 0), default=0)
    args = parser.parse_args()
    base, size = 0, os.path.getsize(args.image)
    if args.area:
        first, count = (int(n) for n in args.area.split(":"))
        base, size = first * 512, count * 512
    sectors = size // 512
    with open(args.image, "r+b") as f:
        if args.format == "md0.90":
            at = (size & ~(MD_RESERVED - 1)) - MD_RESERVED
            block = md090(at // 1024, args.raid_disks, args.level, args.layout)
        elif args.format == "md1.0":
            at = (size & ~0xFFF) - 0x2000
            block = md1(at // 512, 0, at // 512, args.raid_disks, args.level, args.layout)
        elif args.format == "isw":
            at, block = (sectors - 2) * 512, isw()
        elif args.format == "lvm":
            at, block = 512, lvm_label(size)
        else:
            at = 0 if args.format == "md1.1" else 4096
            data = args.data_offset
            f.seek(base)
            head = f.read(512)
            f.seek(base)
            f.write(bytes(data * 512))
            f.seek(base + data * 512)
            f.write(head)
            block = md1(at // 512, data, sectors - data, args.raid_disks, args.level, args.layout)
        f.seek(base + at)
        f.write(block)
    return 0


if __name__ == "__main__":
    sys.exit(main())
