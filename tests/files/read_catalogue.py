#!/usr/bin/env python3
"""Reads a compiled message catalogue on its own, as a check on the program's loader.

    read_catalogue.py FILE

Prints one line per message number: NUMBER, TAB, the text as UTF-8 in hexadecimal (narrow entries
as their bytes). Exits with 1 and a reason when the file is malformed.
"""
import struct
import sys

COUNT = 2300
NARROW = {166, 294, 295, 296, 298, 1468}

data = open(sys.argv[1], "rb").read()
if len(data) < 8 + 4 * COUNT:
    sys.exit("shorter than its header")
count, block_size = struct.unpack_from("<II", data, 0)
if count != COUNT:
    sys.exit("count %d" % count)
offsets = struct.unpack_from("<%dI" % COUNT, data, 8)
block = data[8 + 4 * COUNT:8 + 4 * COUNT + block_size]
if len(block) != block_size:
    sys.exit("short block")
for n, offset in enumerate(offsets):
    if n in NARROW:
        end = block.index(b"\0", offset)
        text = block[offset:end]
    else:
        if offset % 2:
            sys.exit("odd offset for text %d" % n)
        end = offset
        while block[end:end + 2] != b"\0\0":
            end += 2
            if end + 2 > block_size:
                sys.exit("text %d unterminated" % n)
        text = block[offset:end].decode("utf-16-le").encode("utf-8")
    print("%d\t%s" % (n, text.hex()))
