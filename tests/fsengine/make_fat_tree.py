#!/usr/bin/env python3
"""Writes a random directory tree for a FAT test image and prints what it holds once the files whose
names start with "del_" are deleted again on the image: {"files": N, "directories": N, "bytes": N}
(directories without the root).

usage: make_fat_tree.py DIR SEED SIZE_KIB
Names mix 8.3 names, long names and names that differ only in case; sizes include empty files, files
of one byte and files ending exactly on or just past a 512-byte sector; some directories stay empty.
The total stays below SIZE_KIB.
"""
import json
import os
import random
import sys

root, seed, budget = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]) * 1024
rng = random.Random(seed)
counts = {"files": 0, "directories": 0, "bytes": 0}
used = 0
serial = 0


def name(long):
    global serial
    serial += 1
    if long:
        words = ["Quarterly report", "photo", "notes", "Archive copy", "readme", "data set"]
        return "%s %d of tree %d.%s" % (rng.choice(words), serial, seed, rng.choice(["txt", "bin", "dat"]))
    return "F%05d.%s" % (serial, rng.choice(["TXT", "BIN", "DAT"]))


def size():
    return rng.choice([0, 1, 511, 512, 513, 1024, 4096, 4097, rng.randrange(1, 70000)])


def fill(path, depth):
    global used
    for _ in range(rng.randrange(2, 9)):
        n = size()
        if used + n > budget:
            continue
        deleted = rng.random() < 0.15
        file_name = ("del_" if deleted else "") + name(rng.random() < 0.5)
        with open(os.path.join(path, file_name), "wb") as f:
            f.write(rng.randbytes(n))
        used += n + 512
        if not deleted:
            counts["files"] += 1
            counts["bytes"] += n
    if depth < 3:
        for _ in range(rng.randrange(2 if depth == 0 else 0, 4)):
            sub = os.path.join(path, name(rng.random() < 0.5).rsplit(".", 1)[0])
            os.mkdir(sub)
            counts["directories"] += 1
            if rng.random() < 0.8:
                fill(sub, depth + 1)


os.makedirs(root, exist_ok=True)
fill(root, 0)
os.mkdir(os.path.join(root, "EMPTYDIR"))
counts["directories"] += 1
print(json.dumps(counts))
