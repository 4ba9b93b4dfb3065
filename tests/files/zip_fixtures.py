#!/usr/bin/env python3
"""Makes the zip archives the zip reader's tests read, with tools nobody here wrote: python's
zipfile and, when it is on the PATH, Info-ZIP's zip.

    zip_fixtures.py OUTDIR

OUTDIR/payload/ holds the members as plain files (the expected contents); each archive is
OUTDIR/NAME.zip (or .bin for archives appended to other data). Archives that need Info-ZIP are
left out when zip is absent, and the tests skip them.
"""
import os
import random
import shutil
import subprocess
import sys
import zipfile

out = sys.argv[1]
payload = os.path.join(out, "payload")
os.makedirs(os.path.join(payload, "Dir"), exist_ok=True)

rng = random.Random(1234)
words = [b"wipe", b"sector", b"pass", b"verify", b"pattern", b"random", b"disk", b"zero"]
# Compressible text mixed with incompressible runs: several 32 KiB input chunks when deflated.
big = bytearray()
while len(big) < 300000:
    if rng.random() < 0.1:
        big += rng.randbytes(rng.randrange(100, 3000))
    else:
        big += b" ".join(rng.choice(words) for _ in range(rng.randrange(5, 40))) + b"\n"
members = {
    "small.txt": b"A small member, read whole.\n",
    "big.bin": bytes(big),
    "empty.txt": b"",
    "Dir/Mixed.Case.txt": b"found without regard to case\n",
}
for name, data in members.items():
    with open(os.path.join(payload, name), "wb") as f:
        f.write(data)
order = list(members)


def python_zip(path, method, names=order, comment=b""):
    with zipfile.ZipFile(path, "w", compression=method) as z:
        for name in names:
            z.writestr(name, members[name])
        z.comment = comment


def at(name):
    return os.path.join(out, name)


python_zip(at("py_deflated.zip"), zipfile.ZIP_DEFLATED)
python_zip(at("py_stored.zip"), zipfile.ZIP_STORED)
python_zip(at("py_bzip2.zip"), zipfile.ZIP_BZIP2, names=["small.txt"])
python_zip(at("py_small_stored.zip"), zipfile.ZIP_STORED, names=["small.txt", "Dir/Mixed.Case.txt"])
python_zip(at("py_small_deflated.zip"), zipfile.ZIP_DEFLATED, names=["small.txt", "Dir/Mixed.Case.txt"])
# Comments of these lengths put the end record on both sides of, and across, every 1 KiB
# boundary counted from the end of the file, and at the farthest place a comment allows.
for length in (0, 1000, 1001, 1002, 1003, 1004, 1005, 2023, 2024, 2025, 65535):
    python_zip(at("py_comment_%d.zip" % length), zipfile.ZIP_DEFLATED, names=["small.txt"],
               comment=bytes(rng.choice(b"abcdefgh") for _ in range(length)))
# An archive whose comment is a whole second archive: the end record nearer the end of the
# file wins, and that archive reads at its own place.
with open(at("py_small_stored.zip"), "rb") as f:
    inner = f.read()
python_zip(at("py_nested.zip"), zipfile.ZIP_DEFLATED, names=["big.bin"], comment=inner)

# Data that stands in for an executable in front of an appended archive.
with open(at("front.bin"), "wb") as f:
    f.write(b"\x7fELF" + rng.randbytes(7000))

if shutil.which("zip"):
    def run(*args, **kw):
        subprocess.run(args, check=True, cwd=payload, **kw)

    listed = ["small.txt", "big.bin", "empty.txt", "Dir/Mixed.Case.txt"]
    run("zip", "-q", "-X", at("iz_deflated.zip"), *listed)
    run("zip", "-q", "-X", "-0", at("iz_stored.zip"), *listed)
    run("zip", "-q", "-X", "-fd", at("iz_descriptors.zip"), *listed)
    # Written to a pipe, zip cannot go back to fill in sizes: data descriptors follow the data.
    streamed = subprocess.run(["zip", "-q", "-X", "-", *listed], check=True, cwd=payload,
                              stdout=subprocess.PIPE).stdout
    with open(at("iz_streamed.zip"), "wb") as f:
        f.write(streamed)
    # Content from a pipe as well: the member is named "-" and its size is unknown in advance.
    piped = subprocess.run(["zip", "-q", "-X", "-", "-"], check=True, input=members["big.bin"],
                           stdout=subprocess.PIPE).stdout
    with open(at("iz_piped.zip"), "wb") as f:
        f.write(piped)
    with open(at("iz_appended.bin"), "wb") as f:
        for part in ("front.bin", "iz_deflated.zip"):
            with open(at(part), "rb") as p:
                f.write(p.read())
    shutil.copy(at("iz_appended.bin"), at("iz_adjusted.bin"))
    run("zip", "-q", "-A", at("iz_adjusted.bin"))
