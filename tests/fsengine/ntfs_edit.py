#!/usr/bin/env python3
"""Edits one field of an NTFS volume made by mkntfs, for the corruption tests: finds the file record by
number through the boot sector (records must lie in the MFT's first run) and changes it in place.

usage: ntfs_edit.py IMAGE OFFSET_BYTES EDIT
EDIT is one of: record-sequence N, attribute-length N TYPE, runlist-past-end N TYPE,
mft-size-odd, record-free N, bitmap-clear-mft, claim-twice N M, dirty, clean"""
import struct
import sys


def main():
    image, base, edit, args = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    with open(image, 'r+b') as f:
        f.seek(base)
        boot = f.read(512)
        per_cluster = boot[0x0D] * 512
        mft = struct.unpack_from('<Q', boot, 0x30)[0] * per_cluster
        mirror = struct.unpack_from('<Q', boot, 0x38)[0] * per_cluster
        value = struct.unpack_from('<b', boot, 0x40)[0]
        record_bytes = value * per_cluster if value > 0 else 1 << -value

        def record_at(n):
            return base + mft + n * record_bytes

        def load(n):
            f.seek(record_at(n))
            return bytearray(f.read(record_bytes))

        def store(n, rec):
            f.seek(record_at(n))
            f.write(rec)
            if n < 4 and edit in ('dirty', 'clean'):
                # The mirror keeps the first records too; a flag edit must not make them differ.
                f.seek(base + mirror + n * record_bytes)
                f.write(rec)

        def attribute(rec, kind):
            at = struct.unpack_from('<H', rec, 0x14)[0]
            while struct.unpack_from('<I', rec, at)[0] != 0xFFFFFFFF:
                if struct.unpack_from('<I', rec, at)[0] == kind:
                    return at
                at += struct.unpack_from('<I', rec, at + 4)[0]
            raise SystemExit(f'no attribute {kind:#x}')

        def first_run(rec, at):
            pairs = at + struct.unpack_from('<H', rec, at + 0x20)[0]
            header = rec[pairs]
            size, delta = header & 15, header >> 4
            length = int.from_bytes(rec[pairs + 1:pairs + 1 + size], 'little')
            lcn = int.from_bytes(rec[pairs + 1 + size:pairs + 1 + size + delta], 'little', signed=True)
            return pairs, lcn, length

        def field(v):
            n = 1
            while not -(1 << (8 * n - 1)) <= v < (1 << (8 * n - 1)):
                n += 1
            return n, v.to_bytes(n, 'little', signed=True)

        if edit == 'record-free':
            n = int(args[0])
            rec = load(n)
            struct.pack_into('<H', rec, 0x16, struct.unpack_from('<H', rec, 0x16)[0] & ~1)
            store(n, rec)
        elif edit == 'bitmap-clear-mft':
            rec = load(6)
            _, bitmap, _ = first_run(rec, attribute(rec, 0x80))
            mft_cluster = mft // per_cluster
            f.seek(base + bitmap * per_cluster + mft_cluster // 8)
            byte = f.read(1)[0]
            f.seek(base + bitmap * per_cluster + mft_cluster // 8)
            f.write(bytes([byte & ~(1 << (mft_cluster % 8))]))
        elif edit == 'claim-twice':
            # Record N's first run is pointed at record M's first cluster: two files, one cluster.
            n, m = int(args[0]), int(args[1])
            other = load(m)
            _, lcn, _ = first_run(other, attribute(other, 0x80))
            rec = load(n)
            pairs, _, length = first_run(rec, attribute(rec, 0x80))
            ls, lb = field(length)
            ds, db = field(lcn)
            rec[pairs:pairs + 2 + ls + ds] = bytes([ls | ds << 4]) + lb + db + b'\0'
            store(n, rec)
        elif edit == 'record-sequence':
            n = int(args[0])
            rec = load(n)
            rec[510] ^= 0xFF
            store(n, rec)
        elif edit == 'attribute-length':
            n, kind = int(args[0]), int(args[1], 0)
            rec = load(n)
            struct.pack_into('<I', rec, attribute(rec, kind) + 4, record_bytes * 4)
            store(n, rec)
        elif edit == 'runlist-past-end':
            n, kind = int(args[0]), int(args[1], 0)
            rec = load(n)
            at = attribute(rec, kind)
            pairs = at + struct.unpack_from('<H', rec, at + 0x20)[0]
            rec[pairs:pairs + 7] = bytes([0x41, 0x01]) + struct.pack('<I', 0x7FFFFFF0) + b'\0'
            store(n, rec)
        elif edit == 'mft-size-odd':
            rec = load(0)
            at = attribute(rec, 0x80)
            size = struct.unpack_from('<Q', rec, at + 0x30)[0]
            struct.pack_into('<Q', rec, at + 0x30, size + 1)
            store(0, rec)
        elif edit in ('dirty', 'clean'):
            rec = load(3)
            at = attribute(rec, 0x70)
            flags = at + struct.unpack_from('<H', rec, at + 0x14)[0] + 0x0A
            old = struct.unpack_from('<H', rec, flags)[0]
            struct.pack_into('<H', rec, flags, old | 1 if edit == 'dirty' else old & ~1)
            store(3, rec)
        else:
            raise SystemExit('unknown edit ' + edit)


if __name__ == '__main__':
    main()
