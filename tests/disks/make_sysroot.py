#!/usr/bin/env python3
"""Builds a small machine under ROOT for WIPER_SYSROOT: a devfs-style device tree whose whole-disk
entries link to the given image files or loop devices, the IDE media files, and optionally the boot
environment's drive table with its kernel command line.

    make_sysroot.py ROOT [--tree devfs|dev] [--bios] [--cmdline TEXT] KIND:PATH ...

KIND is one of
    ide     an IDE drive (hda, hdb, ... in entry order), media "disk"
    cdrom   an IDE drive whose media is "cdrom" (the program must leave it out)
    scsi    a SCSI drive (host 0, bus 0, target 0, 1, ... in entry order)
    plain   a discN directory of its own, holding the "disc" link

Entries become disc0, disc1, ... in the order given. With --bios every entry but the CD-ROMs becomes
BIOS drive 0x80, 0x81, ... in that order: "/proc/cmdline" carries MBRCRCS= with the Adler-32 of each
one's first 512 bytes, and "/dev/mem" (a sparse file) holds the drive table at 0x700. --cmdline
replaces the command line written (with or without --bios).
"""

import argparse
import os
import struct
import sys
import zlib


def first_sector(path):
    with open(path, "rb") as f:
        data = f.read(512)
    return data.ljust(512, b"\0")


def size_in_sectors(path):
    with open(path, "rb") as f:
        f.seek(0, os.SEEK_END)
        return f.tell() // 512


def drive_record(sectors):
    """A 53-byte record: geometry of 255 heads and 63 sectors, and parameters giving the size."""
    max_head, per_track = 254, 63
    max_cylinder = min(max(sectors // (255 * 63) - 1, 0), 1023)
    record = bytearray(53)
    record[0] = 0x04  # parameter block valid
    record[1] = max_head
    record[2] = per_track | ((max_cylinder >> 2) & 0xC0)
    record[3] = max_cylinder & 0xFF
    parameters = bytearray(33)
    struct.pack_into("<QH", parameters, 19, sectors, 512)
    record[4:37] = parameters
    return bytes(record)


def drive_table(records):
    table = bytearray(b"BIOS" + bytes([len(records)]) + b"\0\0\0\0" + b"".join(records))
    struct.pack_into("<I", table, 5, zlib.adler32(bytes(table), 1) & 0xFFFFFFFF)
    return bytes(table)


def link(target, name):
    os.makedirs(os.path.dirname(name), exist_ok=True)
    if os.path.lexists(name):
        os.unlink(name)
    os.symlink(target, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("root")
    parser.add_argument("--tree", choices=["devfs", "dev"], default="devfs")
    parser.add_argument("--bios", action="store_true")
    parser.add_argument("--cmdline")
    parser.add_argument("entries", nargs="*")
    args = parser.parse_intermixed_args()

    root = os.path.abspath(args.root)
    tree = os.path.join(root, args.tree)
    os.makedirs(os.path.join(tree, "discs"), exist_ok=True)
    ide = scsi = 0
    bios = []
    for number, entry in enumerate(args.entries):
        kind, sep, path = entry.partition(":")
        if not sep or kind not in ("ide", "cdrom", "scsi", "plain"):
            sys.exit("make_sysroot: entry %r is not KIND:PATH" % entry)
        path = os.path.abspath(path)
        disc = os.path.join(tree, "discs", "disc%d" % number)
        if kind in ("ide", "cdrom"):
            where = "ide/host%d/bus%d/target%d/lun0" % (ide // 4, (ide // 2) % 2, ide % 2)
            media = os.path.join(root, "proc", "ide", "hd" + chr(ord("a") + ide), "media")
            os.makedirs(os.path.dirname(media), exist_ok=True)
            with open(media, "w") as f:
                f.write("disk\n" if kind == "ide" else "cdrom\n")
            ide += 1
        elif kind == "scsi":
            where = "scsi/host0/bus0/target%d/lun0" % scsi
            scsi += 1
        if kind == "plain":
            link(path, os.path.join(disc, "disc"))
        else:
            link(path, os.path.join(tree, where, "disc"))
            link("../" + where, disc)
        if kind != "cdrom":
            bios.append(path)

    cmdline = args.cmdline
    if args.bios:
        fingerprints = "".join("%08x," % (zlib.adler32(first_sector(p), 1) & 0xFFFFFFFF) for p in bios)
        if cmdline is None:
            cmdline = "root=/dev/ram0 MBRCRCS=" + fingerprints
        os.makedirs(os.path.join(root, "dev"), exist_ok=True)
        with open(os.path.join(root, "dev", "mem"), "wb") as f:
            f.seek(0x700)
            f.write(drive_table([drive_record(size_in_sectors(p)) for p in bios]))
            f.truncate(0x100000)
    if cmdline is not None:
        os.makedirs(os.path.join(root, "proc"), exist_ok=True)
        with open(os.path.join(root, "proc", "cmdline"), "w") as f:
            f.write(cmdline + "\n")


if __name__ == "__main__":
    main()
