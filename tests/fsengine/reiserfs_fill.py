#!/usr/bin/env python3
"""Puts regular files into the root directory of a fresh ReiserFS 3.6 volume (as mkreiserfs or
fs-driver create leave it: one root leaf), with their data blocks scattered over the volume in no
particular order, so that a move has blocks and pointers to carry along. With --split the files'
items go into a leaf of their own under a new internal root node (tree height 3).

usage: reiserfs_fill.py fill IMAGE OFFSET FILES BLOCKS_PER_FILE SEED [--split]
       reiserfs_fill.py verify IMAGE OFFSET    (prints the files' names and whether their data is intact)
OFFSET is the volume's byte offset in IMAGE. Every data block holds bytes naming its file and
position, so verify finds any block that was lost or mixed up."""
import random
import struct
import sys

SB = 65536


def r5(name):
    a = 0
    for c in name.encode():
        a = (a + (c << 4)) & 0xFFFFFFFF
        a = (a + (c >> 4)) & 0xFFFFFFFF
        a = (a * 11) & 0xFFFFFFFF
    return a


def pattern(file_no, index, size):
    head = struct.pack('<II', file_no, index)
    return (head * (size // 8))[:size]


class Volume:
    def __init__(self, path, offset):
        self.f = open(path, 'r+b')
        self.offset = offset
        sb = self.read_bytes(SB, 204)
        self.count, self.free, self.root = struct.unpack_from('<III', sb, 0)
        self.jfirst, = struct.unpack_from('<I', sb, 12)
        self.jsize, = struct.unpack_from('<I', sb, 20)
        self.bs, = struct.unpack_from('<H', sb, 44)
        self.height, self.nbitmaps = struct.unpack_from('<HH', sb, 68)
        self.bpb = self.bs * 8
        self.sb_block = SB // self.bs
        self.reserved_end = self.jfirst + self.jsize + 1
        self.bitmaps = {}  # bitmap blocks read so far, by group (read before any change)

    def read_bytes(self, at, n):
        self.f.seek(self.offset + at)
        return bytearray(self.f.read(n))

    def write_bytes(self, at, data):
        self.f.seek(self.offset + at)
        self.f.write(data)

    def block(self, b):
        return self.read_bytes(b * self.bs, self.bs)

    def put(self, b, data):
        assert len(data) == self.bs
        self.write_bytes(b * self.bs, data)

    def bitmap_block(self, k):
        return self.sb_block + 1 if k == 0 else k * self.bpb

    def used(self, b):
        k = b // self.bpb
        if k not in self.bitmaps:
            self.bitmaps[k] = self.block(self.bitmap_block(k))
        bm = self.bitmaps[k]
        bit = b % self.bpb
        return bm[bit // 8] >> (bit % 8) & 1

    def mark(self, blocks):
        groups = {}
        for b in blocks:
            groups.setdefault(b // self.bpb, []).append(b % self.bpb)
        for k, bits in groups.items():
            bm = self.block(self.bitmap_block(k))
            for bit in bits:
                bm[bit // 8] |= 1 << (bit % 8)
            self.put(self.bitmap_block(k), bm)


def item_head(key, count, length, location, version):
    return struct.pack('<16sHHHH', key, count, length, location, version)


def key_v1(dir_id, obj, offset, kind):
    return struct.pack('<IIQ', dir_id, obj, offset | (kind << 60))


def build_leaf(bs, items):
    """items: list of (key bytes, count field, version, body); kept in the given (sorted) order."""
    leaf = bytearray(bs)
    location = bs
    for n, (key, count, version, body) in enumerate(items):
        location -= len(body)
        leaf[location:location + len(body)] = body
        leaf[24 + 24 * n:48 + 24 * n] = item_head(key, count, len(body), location, version)
    free = location - 24 - 24 * len(items)
    assert free >= 0, 'items do not fit in one leaf'
    struct.pack_into('<HHH', leaf, 0, 1, len(items), free)
    return leaf


def fill(path, offset, files, per_file, seed, split):
    v = Volume(path, offset)
    rng = random.Random(seed)
    root = v.block(v.root)
    level, nitems = struct.unpack_from('<HH', root, 0)
    assert level == 1 and nitems == 2 and v.height == 2, 'not a fresh volume'
    heads = [struct.unpack_from('<16sHHHH', root, 24 + 24 * n) for n in range(2)]
    sd_key, _, sd_len, sd_loc, sd_ver = heads[0]
    dir_key, dir_count, dir_len, dir_loc, dir_ver = heads[1]
    stat = bytearray(root[sd_loc:sd_loc + sd_len])
    entries = root[dir_loc:dir_loc + dir_len]

    # Free blocks to use, scattered: anything free that is neither reserved nor a bitmap block.
    wanted = files * per_file + (2 if split else 0)
    candidates = [b for b in range(v.reserved_end, v.count) if b % v.bpb and not v.used(b)]
    assert len(candidates) >= wanted, 'volume too small'
    chosen = rng.sample(candidates, wanted)
    tree_blocks = chosen[:2] if split else []
    data_blocks = chosen[len(tree_blocks):]

    # Directory entries: the old ones ("." and "..") plus one per file, ordered by hash offset.
    names = []
    olds = []
    for n in range(dir_count):
        off, did, oid, loc, state = struct.unpack_from('<IIIHH', entries, 16 * n)
        end = dir_len if n == 0 else struct.unpack_from('<IIIHH', entries, 16 * (n - 1))[3]
        olds.append((off, did, oid, bytes(entries[loc:end]).rstrip(b'\0'), state))
    used_offsets = {o[0] for o in olds}
    for i in range(files):
        name = f'file{i}.dat'
        off = r5(name) & 0x7FFFFF80
        while off in used_offsets:
            off += 1
        used_offsets.add(off)
        names.append((off, 2, 3 + i, name.encode(), 4))
    all_entries = sorted(olds + names)
    padded = [(e, e[3] + b'\0' * (-len(e[3]) % 8)) for e in all_entries]
    body_len = 16 * len(padded) + sum(len(p) for _, p in padded)
    body = bytearray(body_len)
    loc = body_len
    for n, (e, p) in enumerate(padded):
        loc -= len(p)
        body[loc:loc + len(p)] = p
        struct.pack_into('<IIIHH', body, 16 * n, e[0], e[1], e[2], loc, e[4])
    struct.pack_into('<Q', stat, 8, body_len)  # the directory's size follows its entries

    file_items = []
    for i in range(files):
        pointers = data_blocks[i * per_file:(i + 1) * per_file]
        sd = bytearray(44)
        struct.pack_into('<HHIQIIIIIII', sd, 0, 0o100644, 0, 1, len(pointers) * v.bs, 0, 0,
                         1700000000, 1700000000, 1700000000, len(pointers) * v.bs // 512, 0)
        file_items.append((key_v1(2, 3 + i, 0, 0), 0, 1, bytes(sd)))
        file_items.append((key_v1(2, 3 + i, 1, 1), 0, 1, struct.pack(f'<{len(pointers)}I', *pointers)))
        for k, b in enumerate(pointers):
            v.put(b, pattern(i, k, v.bs))

    dir_items = [(sd_key, 0, sd_ver, bytes(stat)), (dir_key, len(padded), dir_ver, bytes(body))]
    if split:
        left, right, internal = v.root, tree_blocks[0], tree_blocks[1]
        v.put(left, build_leaf(v.bs, dir_items))
        v.put(right, build_leaf(v.bs, file_items))
        node = bytearray(v.bs)
        struct.pack_into('<HHH', node, 0, 2, 1, v.bs - 24 - 16 - 16)
        node[24:40] = file_items[0][0]
        for n, child in enumerate((left, right)):
            used = v.bs - 24 - struct.unpack_from('<H', v.block(child), 4)[0]
            struct.pack_into('<IHH', node, 40 + 8 * n, child, used, 0)
        v.put(internal, node)
        new_root, height = internal, 3
    else:
        v.put(v.root, build_leaf(v.bs, dir_items + file_items))
        new_root, height = v.root, 2

    v.mark(chosen)
    sb = v.read_bytes(SB, 212)
    struct.pack_into('<III', sb, 0, v.count, v.free - wanted, new_root)
    struct.pack_into('<H', sb, 68, height)
    # Object identifiers 1 to 2 + files are in use: the map's first pair ends after them.
    struct.pack_into('<I', sb, 208, 3 + files)
    v.write_bytes(SB, sb)


def leaves(v, b, depth=0):
    node = v.block(b)
    level, nitems = struct.unpack_from('<HH', node, 0)
    if level == 1:
        yield node
        return
    assert depth < 5
    for n in range(nitems + 1):
        child, = struct.unpack_from('<I', node, 24 + 16 * nitems + 8 * n)
        yield from leaves(v, child, depth + 1)


def verify(path, offset):
    v = Volume(path, offset)
    names, pointers = [], {}
    for leaf in leaves(v, v.root):
        nitems, = struct.unpack_from('<H', leaf, 2)
        for n in range(nitems):
            key, count, length, loc, version = struct.unpack_from('<16sHHHH', leaf, 24 + 24 * n)
            obj, = struct.unpack_from('<I', key, 4)
            off, = struct.unpack_from('<Q', key, 8)
            kind = off >> 60 if version == 1 else None
            if kind == 1:
                pointers[obj - 3] = struct.unpack_from(f'<{length // 4}I', leaf, loc)
            elif obj == 2 and version == 0 or kind == 3:
                body = leaf[loc:loc + length]
                for e in range(count):
                    _, _, _, eloc, _ = struct.unpack_from('<IIIHH', body, 16 * e)
                    end = length if e == 0 else struct.unpack_from('<IIIHH', body, 16 * (e - 1))[3]
                    names.append(bytes(body[eloc:end]).rstrip(b'\0').decode())
    bad = 0
    for i, blocks in sorted(pointers.items()):
        for k, b in enumerate(blocks):
            if v.block(b) != pattern(i, k, v.bs):
                bad += 1
    print(' '.join(sorted(names)), 'files', len(pointers), 'bad', bad)


def main():
    if sys.argv[1] == 'fill':
        fill(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]),
             '--split' in sys.argv)
    elif sys.argv[1] == 'verify':
        verify(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
