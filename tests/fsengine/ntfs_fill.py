#!/usr/bin/env python3
"""Fills a mounted NTFS volume with a random tree that exercises what a relocation must carry along:
many small files (the MFT grows), deep directories, fragmented files, a sparse file, compressed files,
a large file and files whose records overflow into attribute lists (many hard links, many fragments).

usage: ntfs_fill.py MOUNTPOINT SEED SCALE [--no-compression]
SCALE is a small integer (1 for a few megabytes of data)."""
import os
import random
import sys


def main():
    root, seed, scale = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    compression = '--no-compression' not in sys.argv
    rng = random.Random(seed)

    def data(n):
        return rng.randbytes(n)

    # Many small files in deep directories.
    for d in range(8 * scale):
        path = os.path.join(root, *[f'dir{d}_{k}' for k in range(d % 5 + 1)])
        os.makedirs(path, exist_ok=True)
        for f in range(25):
            with open(os.path.join(path, f'file {f} with a long name {rng.random()}.bin'), 'wb') as fh:
                fh.write(data(rng.choice([0, 1, 700, 3000, 9000, 40000])))

    # Fragmented files: written in turns, unbuffered, so each piece is placed as it comes.
    handles = [open(os.path.join(root, f'fragmented{i}'), 'wb', buffering=0) for i in range(4)]
    for _ in range(40 * scale):
        for fh in handles:
            fh.write(data(4096))
    for fh in handles:
        fh.close()

    # Holes: delete every other small file of one directory, then write into the gaps.
    gaps = os.path.join(root, 'gaps')
    os.makedirs(gaps)
    for i in range(60):
        with open(os.path.join(gaps, f'g{i}'), 'wb') as fh:
            fh.write(data(8192))
    for i in range(0, 60, 2):
        os.unlink(os.path.join(gaps, f'g{i}'))
    with open(os.path.join(root, 'fills the gaps'), 'wb') as fh:
        fh.write(data(8192 * 30))

    # A file with so many fragments that its runlist leaves the base record: an attribute list.
    with open(os.path.join(root, 'many runs'), 'wb', buffering=0) as many, \
            open(os.path.join(root, 'spacer'), 'wb', buffering=0) as spacer:
        for _ in range(300 * scale):
            many.write(data(4096))
            spacer.write(data(4096))

    # A file with many long names: its names leave the base record too.
    linked = os.path.join(root, 'linked')
    os.makedirs(linked)
    target = os.path.join(linked, 'original')
    with open(target, 'wb') as fh:
        fh.write(data(5000))
    for i in range(40):
        os.link(target, os.path.join(linked, f'another name for the same file, number {i:03d}' + 'x' * 60))

    # Sparse and large files.
    with open(os.path.join(root, 'sparse'), 'wb') as fh:
        fh.seek(6 << 20)
        fh.write(data(5000))
        fh.seek(20 << 20)
        fh.write(b'end')
    with open(os.path.join(root, 'large'), 'wb') as fh:
        for _ in range(scale * 4):
            fh.write(data(1 << 20))

    # Compressed files: a directory marked compressed passes the mark to what is made inside it.
    if compression:
        packed = os.path.join(root, 'compressed')
        os.makedirs(packed)
        os.setxattr(packed, 'system.ntfs_attrib_be', (0x800).to_bytes(4, 'big'))
        for i in range(10):
            with open(os.path.join(packed, f'c{i}.txt'), 'wb') as fh:
                fh.write((b'compressible text %d ' % i) * (3000 * (i + 1)) + data(3000))


if __name__ == '__main__':
    main()
