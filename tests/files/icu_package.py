#!/usr/bin/env python3
"""Writes an ICU common data package (the format ICU's icupkg and pkgdata make) holding one data
item whose payload is a NUL-terminated text, for the tests of ICU data over the resource opener.

    icu_package.py OUTPUT PACKAGE ITEM TEXT

PACKAGE is the package's name (icudt72l for ICU 72, little-endian); ITEM the item's name with its
type, such as probe.wpt.
"""
import struct
import sys

output, package, item, text = sys.argv[1:5]


def header(data_format, format_version, data_version):
    # Header size, two magic bytes, then the 20-byte data information: size, reserved, little
    # endian, ASCII family, 2-byte UChar, reserved, format, versions. Padded to 16 bytes.
    info = struct.pack("<HHBBBB4s4s4s", 20, 0, 0, 0, 2, 0, data_format, bytes(format_version),
                       bytes(data_version))
    size = (4 + len(info) + 15) // 16 * 16
    return (struct.pack("<HBB", size, 0xDA, 0x27) + info).ljust(size, b"\0")


def pad16(data):
    return data + b"\xaa" * (-len(data) % 16)


payload = header(b"Wpt ", [1, 0, 0, 0], [1, 0, 0, 0]) + text.encode("utf-8") + b"\0"
name = ("%s/%s" % (package, item)).encode("ascii") + b"\0"
# Table of contents: the count, then per item the offsets of its name and of its data, both
# counted from the start of the table.
toc_head = 4 + 8
names = pad16(struct.pack("<I", 1) + struct.pack("<II", toc_head, 0) + name)
toc = struct.pack("<I", 1) + struct.pack("<II", toc_head, len(names)) + names[toc_head:]
with open(output, "wb") as f:
    f.write(header(b"CmnD", [1, 0, 0, 0], [3, 0, 0, 0]) + toc + pad16(payload))
