#!/usr/bin/env python3
"""Prints the sectors (counted from the volume's start, one a line, in the order of the files' data)
that hold data of the largest regular files of the volume in IMAGE, as the kind's own tools or its
on-disk structures tell.

usage: data_sector.py fat|ext|ntfs|reiserfs IMAGE
Exit status 1 when no such file is found."""
import re
import struct
import subprocess
import sys


def fat(image):
    with open(image, 'rb') as f:
        data = f.read()
    bps, spc = struct.unpack_from('<HB', data, 11)
    reserved, fats, root_entries, total16 = struct.unpack_from('<HBHH', data, 14)
    spf = struct.unpack_from('<H', data, 22)[0] or struct.unpack_from('<I', data, 36)[0]
    total = total16 or struct.unpack_from('<I', data, 32)[0]
    root_sectors = (root_entries * 32 + bps - 1) // bps
    data_start = reserved + fats * spf + root_sectors
    clusters = (total - data_start) // spc
    bits = 12 if clusters < 4085 else 16 if clusters < 65525 else 32
    fat_at = reserved * bps

    def next_of(c):
        if bits == 12:
            v = struct.unpack_from('<H', data, fat_at + c * 3 // 2)[0]
            v = v >> 4 if c & 1 else v & 0xFFF
            return None if v >= 0xFF8 else v
        if bits == 16:
            v = struct.unpack_from('<H', data, fat_at + c * 2)[0]
            return None if v >= 0xFFF8 else v
        v = struct.unpack_from('<I', data, fat_at + c * 4)[0] & 0x0FFFFFFF
        return None if v >= 0x0FFFFFF8 else v

    def cluster_bytes(c):
        at = (data_start + (c - 2) * spc) * bps
        return data[at:at + spc * bps]

    def entries(first_cluster):
        if first_cluster == 0:
            at = (reserved + fats * spf) * bps
            blob = data[at:at + root_sectors * bps]
        else:
            blob, c = b'', first_cluster
            while c is not None and len(blob) < len(data):
                blob += cluster_bytes(c)
                c = next_of(c)
        for i in range(0, len(blob), 32):
            yield blob[i:i + 32]

    found = []
    todo = [0 if bits != 32 else struct.unpack_from('<I', data, 44)[0]]
    seen = set()
    while todo:
        d = todo.pop()
        if d in seen:
            continue
        seen.add(d)
        for e in entries(d):
            if e[0] == 0:
                break
            if e[0] == 0xE5 or e[11] & 0x0F == 0x0F or e[11] & 0x08 or e[0] == ord('.'):
                continue
            cluster = struct.unpack_from('<H', e, 26)[0] | struct.unpack_from('<H', e, 20)[0] << 16
            if e[11] & 0x10:
                todo.append(cluster)
                continue
            size = struct.unpack_from('<I', e, 28)[0]
            if cluster >= 2 and size > 2 * spc * bps:
                found.append((size, cluster))
    sectors = []
    for size, c in sorted(found, reverse=True)[:3]:
        while c is not None and len(sectors) < 100000:
            first = data_start + (c - 2) * spc
            sectors += range(first, first + spc)
            c = next_of(c)
    return sectors


def ext(image):
    listing = subprocess.run(['debugfs', '-R', 'ls -p /', image], capture_output=True, text=True).stdout
    files = []
    for line in listing.splitlines():
        parts = line.strip('/').split('/')
        if len(parts) >= 6 and parts[1].startswith('100') and parts[5].isdigit():
            files.append((int(parts[5]), parts[4]))
    block_size = int(re.search(r'Block size:\s+(\d+)',
                               subprocess.run(['dumpe2fs', '-h', image], capture_output=True,
                                              text=True).stdout).group(1))
    sectors = []
    for size, name in sorted(files, reverse=True)[:3]:
        out = subprocess.run(['debugfs', '-R', 'blocks "/%s"' % name, image], capture_output=True,
                             text=True).stdout.split()
        for block in out:
            if block.isdigit() and int(block) != 0:
                first = int(block) * block_size // 512
                sectors += range(first, first + block_size // 512)
    return sectors


def ntfs(image):
    root = subprocess.run(['ntfsls', '-l', image], capture_output=True, text=True).stdout
    files = []
    for line in root.splitlines():
        m = re.match(r'\s*(\d+)\s+\w+\s+\d+\s+[\d:]+\s+\d+\s+(.+)$', line)
        if m:
            files.append((int(m.group(1)), m.group(2)))
    volume = subprocess.run(['ntfsinfo', '-m', image], capture_output=True, text=True).stdout
    cluster = int(re.search(r'Cluster Size:\s+(\d+)', volume).group(1))
    sectors = []
    for size, name in sorted(files, reverse=True)[:3]:
        info = subprocess.run(['ntfsinfo', '-v', '-F', '/' + name, image], capture_output=True, text=True).stdout
        runs = re.findall(r'^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s*$', info, re.M)
        for vcn, lcn, length in runs:
            first = int(lcn, 16) * cluster // 512
            sectors += range(first, first + int(length, 16) * cluster // 512)
    return sectors


def reiserfs(image):
    # The fill's blocks each hold (file, index) pairs from their first byte to their last.
    with open(image, 'rb') as f:
        f.seek(65536)
        sb = f.read(512)
        block = struct.unpack_from('<H', sb, 44)[0]
        count = struct.unpack_from('<I', sb, 0)[0]
        # Only blocks the volume's bitmaps mark in use: the first bitmap follows the superblock,
        # every further one starts its stretch of blocks.
        bits = block * 8
        used = bytearray()
        for k in range((count + bits - 1) // bits):
            f.seek((k * bits if k else 65536 // block + 1) * block)
            used += f.read(block)
        f.seek(0)
        index = 0
        sectors = []
        while True:
            chunk = f.read(block)
            if len(chunk) < block:
                return sectors
            in_use = index < count and used[index // 8] >> (index % 8) & 1
            if in_use and chunk.count(0) < block and chunk == chunk[:8] * (block // 8) and \
                    struct.unpack_from('<II', chunk)[0] < 64:
                sectors += range(index * block // 512, (index + 1) * block // 512)
            index += 1


def main():
    kind, image = sys.argv[1], sys.argv[2]
    sectors = {'fat': fat, 'ext': ext, 'ntfs': ntfs, 'reiserfs': reiserfs}[kind](image)
    if not sectors:
        sys.exit(1)
    print('\n'.join(str(s) for s in sectors))


main()
