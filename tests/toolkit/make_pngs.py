#!/usr/bin/env python3
"""Writes PNG pictures chunk by chunk with zlib, for the toolkit's PNG decoder tests.

    make_pngs.py DIR
    make_pngs.py --decode IN.png OUT.rgba

For every good case NAME it writes DIR/NAME.png and DIR/NAME.rgba, the pixels a decoder into 8-bit
RGBA must give: width and height as 4-byte little-endian values, then red, green, blue, alpha bytes
row by row. 16-bit samples keep their high byte; grey below 8 bits is scaled to 0-255; a tRNS
chunk makes the matching colour (or palette entry) transparent. Every filter type is used, and
the interlaced cases go through all seven Adam7 passes.

For every damaged case NAME it writes DIR/bad_NAME.png only: no decoder may accept it.
"""
import random
import struct
import sys
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def ihdr(w, h, depth, colour, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace))


def pack_row(samples, depth):
    """Samples of one row (already flattened channels) as bytes."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, bpp):
    """Each row with a filter byte; row i uses filter type i mod 5."""
    out, prior = bytearray(), bytes(len(rows[0])) if rows else b""
    for i, row in enumerate(rows):
        kind = i % 5
        line = bytearray([kind])
        for x, v in enumerate(row):
            a = row[x - bpp] if x >= bpp else 0
            b = prior[x]
            c = prior[x - bpp] if x >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            line.append((v - pred) & 0xFF)
        out += line
        prior = row
    return bytes(out)


def image_data(pixels, w, h, depth, colour, interlace):
    """The uncompressed IDAT stream of rows of pixel tuples."""
    ch = CHANNELS[colour]
    bpp = max(1, ch * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    data = b""
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, w, dx))
        ys = list(range(y0, h, dy))
        if not xs or not ys:
            continue
        rows = [pack_row([s for x in xs for s in pixels[y][x]], depth) for y in ys]
        data += filter_rows(rows, bpp)
    return data


def to_rgba(value, colour, depth, palette, trns):
    """What the decoder must give for one pixel tuple."""
    def eight(s):
        if depth == 16:
            return s >> 8
        return s * 255 // ((1 << depth) - 1)
    if colour == 3:
        r, g, b = palette[value[0]]
        a = trns[value[0]] if trns is not None and value[0] < len(trns) else 255
        return (r, g, b, a)
    if colour == 0:
        v = eight(value[0])
        return (v, v, v, 0 if trns is not None and value[0] == trns else 255)
    if colour == 4:
        v = eight(value[0])
        return (v, v, v, eight(value[1]))
    if colour == 2:
        a = 0 if trns is not None and tuple(value) == tuple(trns) else 255
        return tuple(eight(s) for s in value) + (a,)
    return tuple(eight(s) for s in value)


def make_case(rng, w, h, depth, colour, interlace=False, trns=False, palette_size=None):
    ch = CHANNELS[colour]
    top = (1 << depth) - 1
    palette, trns_value = None, None
    if colour == 3:
        n = palette_size or (1 << depth)
        palette = [tuple(rng.randrange(256) for _ in range(3)) for _ in range(n)]
        pixels = [[(rng.randrange(n),) for _ in range(w)] for _ in range(h)]
        if trns:
            trns_value = [rng.choice([0, 0, 128, 255]) for _ in range(max(1, n // 2))]
    else:
        pixels = [[tuple(rng.randrange(top + 1) for _ in range(ch)) for _ in range(w)] for _ in range(h)]
        if trns:
            trns_value = pixels[0][0][0] if colour == 0 else pixels[0][0]
            # Some more pixels take the transparent colour, so that the test sees several.
            for y in range(0, h, 3):
                pixels[y][(y * 7) % w] = pixels[0][0]
    png = b"\x89PNG\r\n\x1a\n" + ihdr(w, h, depth, colour, 1 if interlace else 0)
    if palette:
        png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns_value is not None:
        if colour == 3:
            png += chunk(b"tRNS", bytes(trns_value))
        elif colour == 0:
            png += chunk(b"tRNS", struct.pack(">H", trns_value))
        else:
            png += chunk(b"tRNS", struct.pack(">HHH", *trns_value))
    raw = image_data(pixels, w, h, depth, colour, interlace)
    z = zlib.compress(raw, 9)
    # Two IDAT chunks, to show that the data may be split anywhere.
    png += chunk(b"IDAT", z[: len(z) // 2]) + chunk(b"IDAT", z[len(z) // 2:]) + chunk(b"IEND", b"")
    rgba = struct.pack("<II", w, h) + b"".join(
        bytes(to_rgba(p, colour, depth, palette, trns_value)) for row in pixels for p in row)
    return png, rgba


GOOD = {
    "grey1": dict(w=13, h=5, depth=1, colour=0),
    "grey2": dict(w=11, h=4, depth=2, colour=0),
    "grey4": dict(w=9, h=6, depth=4, colour=0),
    "grey8": dict(w=7, h=7, depth=8, colour=0),
    "grey16": dict(w=6, h=5, depth=16, colour=0),
    "grey8_trns": dict(w=8, h=8, depth=8, colour=0, trns=True),
    "grey16_trns": dict(w=5, h=6, depth=16, colour=0, trns=True),
    "grey2_trns": dict(w=10, h=3, depth=2, colour=0, trns=True),
    "rgb8": dict(w=9, h=6, depth=8, colour=2),
    "rgb16": dict(w=5, h=4, depth=16, colour=2),
    "rgb8_trns": dict(w=6, h=6, depth=8, colour=2, trns=True),
    "palette1": dict(w=17, h=3, depth=1, colour=3),
    "palette2": dict(w=9, h=5, depth=2, colour=3),
    "palette4": dict(w=7, h=5, depth=4, colour=3),
    "palette8": dict(w=12, h=7, depth=8, colour=3, palette_size=200),
    "palette8_trns": dict(w=10, h=6, depth=8, colour=3, trns=True, palette_size=16),
    "palette4_trns": dict(w=5, h=9, depth=4, colour=3, trns=True),
    "grey_alpha8": dict(w=6, h=5, depth=8, colour=4),
    "grey_alpha16": dict(w=4, h=3, depth=16, colour=4),
    "rgba8": dict(w=8, h=7, depth=8, colour=6),
    "rgba16": dict(w=5, h=5, depth=16, colour=6),
    "one_pixel": dict(w=1, h=1, depth=8, colour=6),
    "adam7_rgba8": dict(w=11, h=9, depth=8, colour=6, interlace=True),
    "adam7_grey2": dict(w=13, h=10, depth=2, colour=0, interlace=True),
    "adam7_palette4_trns": dict(w=9, h=11, depth=4, colour=3, interlace=True, trns=True),
    "adam7_rgb16": dict(w=3, h=2, depth=16, colour=2, interlace=True),
}


def bad_cases(rng):
    good, _ = make_case(rng, 8, 8, 8, 6)
    sig = good[:8]
    body = lambda w, h, d, c: ihdr(w, h, d, c)
    idat = lambda raw: chunk(b"IDAT", zlib.compress(raw))
    iend = chunk(b"IEND", b"")
    row = lambda n: b"\x00" + bytes(n)
    cases = {
        "empty": b"",
        "signature_only": sig,
        "not_png": b"GIF89a" + bytes(40),
        "no_idat": sig + body(4, 4, 8, 6) + iend,
        "header_crc": sig + good[8:20] + bytes([good[20] ^ 0xFF]) + good[21:],
        "idat_crc": good[:-13] + bytes([good[-13] ^ 0x01]) + good[-12:],
        "width_zero": sig + body(0, 4, 8, 6) + idat(row(0) * 4) + iend,
        "height_zero": sig + body(4, 0, 8, 6) + idat(b"") + iend,
        "huge_width": sig + body(0x7FFFFFFF, 1, 8, 6) + idat(row(16)) + iend,
        "huge_both": sig + body(100000, 100000, 8, 6) + idat(row(16)) + iend,
        "over_side_limit": sig + body(16385, 1, 8, 0) + idat(row(16385)) + iend,
        "over_byte_limit": sig + body(16384, 16384, 8, 6) + idat(row(16)) + iend,
        "bad_depth": sig + body(4, 4, 3, 0) + idat(row(2) * 4) + iend,
        "bad_colour_type": sig + body(4, 4, 8, 5) + idat(row(4) * 4) + iend,
        "palette_missing": sig + body(4, 4, 8, 3) + idat(row(4) * 4) + iend,
        "idat_short": sig + body(8, 8, 8, 6) + idat(row(32) * 3) + iend,
        "bad_filter": sig + body(4, 2, 8, 0) + idat(b"\x09" + bytes(4) + b"\x00" + bytes(4)) + iend,
        "zlib_garbage": sig + body(4, 4, 8, 0) + chunk(b"IDAT", bytes(rng.randrange(256) for _ in range(40))) + iend,
        "chunk_length_huge": sig + good[8:33] + struct.pack(">I", 0x7FFFFFFF) + good[37:],
        "truncated_in_idat": good[: len(good) - 30],
        "truncated_before_iend": good[:-12],
    }
    return cases


def decode(path, out):
    """Decodes an 8-bit RGB-with-alpha PNG that is not interlaced (what the toolkit writes) into the
    .rgba form, checking every chunk's CRC on the way; exits with 1 on anything else."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            sys.exit("bad CRC")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
        if kind == b"IEND":
            break
    w, h, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"unexpected format {depth} {colour} {interlace}")
    raw, stride, prior, rows = zlib.decompress(idat), w * 4, bytes(w * 4), []
    for y in range(h):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            a = row[x - 4] if x >= 4 else 0
            b = prior[x]
            c = prior[x - 4] if x >= 4 else 0
            row[x] = (row[x] + [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) & 0xFF
        rows.append(bytes(row))
        prior = row
    with open(out, "wb") as f:
        f.write(struct.pack("<II", w, h) + b"".join(rows))


def main():
    if sys.argv[1] == "--decode":
        decode(sys.argv[2], sys.argv[3])
        return
    out = sys.argv[1]
    rng = random.Random(1234)
    for name, spec in GOOD.items():
        png, rgba = make_case(rng, **spec)
        with open(f"{out}/{name}.png", "wb") as f:
            f.write(png)
        with open(f"{out}/{name}.rgba", "wb") as f:
            f.write(rgba)
    for name, data in bad_cases(rng).items():
        with open(f"{out}/bad_{name}.png", "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
