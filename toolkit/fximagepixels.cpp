/*
 * Works on caller-owned, tightly packed buffers: each function reads src or pixels and writes its
 * whole result to a separate destination, which must not overlap the source. Offsets are computed
 * in size_t so that large images do not overflow an int. fxpixelbytes is the size check to make
 * before a buffer is allocated. Scaling runs one line resampler twice through a scratch buffer, a
 * half turn is passed on to the mirror function, and both mask builders share the row layout of
 * fxmaskbytes.
 */
#include "toolkit/fximagepixels.h"

#include "gr/image.h"

#include <algorithm>
#include <cstring>

namespace {

// One line of n source pixels into m destination pixels, `step` bytes between pixels on each side.
// Every source pixel carries weight m and every destination pixel collects weight n; a source pixel
// that straddles two destination pixels gives each its share.
void resample_line(FXuchar* dst, size_t dstep, FXint m, const FXuchar* src, size_t sstep, FXint n, FXint channels) {
    // Room for four channels at most.
    unsigned long long sum[4] = {0, 0, 0, 0};
    // Both sides total n x m, so source and destination run out together; n must be at least 1.
    // Three pixels 10, 20, 40 into two: the first collects 10 x 2 + 20 x 1 = 40 and gives 40 / 3 =
    // 13, the second 20 x 1 + 40 x 2 = 100 and gives 33.
    long long left = m; // weight the current source pixel still has to give
    long long need = n; // weight the current destination pixel still lacks
    FXint i = 0;
    for (FXint j = 0; j < m;) {
        const long long take = std::min(left, need);
        for (FXint c = 0; c < channels; ++c)
            sum[c] += (unsigned long long)src[size_t(i) * sstep + size_t(c)] * (unsigned long long)take;
        left -= take;
        need -= take;
        if (left == 0) {
            ++i;
            left = m;
        }
        if (need == 0) {
            for (FXint c = 0; c < channels; ++c) {
                // The weights collected add up to n, so the quotient is a weighted average and
                // fits a byte.
                dst[size_t(j) * dstep + size_t(c)] = FXuchar(sum[c] / (unsigned long long)n);
                sum[c] = 0;
            }
            ++j;
            need = n;
        }
    }
}

FXColor corner(const FXuchar* pixels, FXint w, FXint x, FXint y, FXint channels) {
    const FXuchar* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * size_t(channels);
    return FXRGB(p[0], p[1], p[2]);
}

} // namespace

FXbool fxpixelbytes(FXint width, FXint height, FXint channels, size_t& bytes) {
    // The sign is checked before the cast, which would turn a negative count into a huge one.
    return channels > 0 && GrBufferSize(width, height, size_t(channels), bytes);
}

void fxscalepixels(FXuchar* dst, FXint dw, FXint dh, const FXuchar* src, FXint sw, FXint sh, FXint channels) {
    const size_t px = size_t(channels);
    // Rows first: sw x sh into dw x sh.
    FXuchar* rows = new FXuchar[size_t(dw) * size_t(sh) * px];
    for (FXint y = 0; y < sh; ++y)
        resample_line(rows + size_t(y) * size_t(dw) * px, px, dw, src + size_t(y) * size_t(sw) * px, px, sw, channels);
    // Then columns: dw x sh into dw x dh.
    const size_t stride = size_t(dw) * px;
    // A column is a line whose pixels lie one row apart, so the row stride serves as the pixel
    // step on both sides.
    for (FXint x = 0; x < dw; ++x)
        resample_line(dst + size_t(x) * px, stride, dh, rows + size_t(x) * px, stride, sh, channels);
    delete[] rows;
}

void fxmirrorpixels(FXuchar* dst, const FXuchar* src, FXint w, FXint h, FXint channels, FXbool horizontal,
                    FXbool vertical) {
    const size_t px = size_t(channels), row = size_t(w) * px;
    for (FXint y = 0; y < h; ++y) {
        // With h = 3 a vertical mirror fills row 0 from row 2. Row order is settled here, pixel
        // order within the row below.
        const FXuchar* from = src + size_t(vertical ? h - 1 - y : y) * row;
        FXuchar* to = dst + size_t(y) * row;
        if (!horizontal) {
            std::memcpy(to, from, row);
            continue;
        }
        for (FXint x = 0; x < w; ++x)
            std::memcpy(to + size_t(x) * px, from + size_t(w - 1 - x) * px, px);
    }
}

// Degrees other than 180 and 90 are all handled as 270.
void fxrotatepixels(FXuchar* dst, const FXuchar* src, FXint w, FXint h, FXint channels, FXint degrees) {
    if (degrees == 180) {
        fxmirrorpixels(dst, src, w, h, channels, TRUE, TRUE);
        return;
    }
    // A quarter turn: the result is h wide and w high.
    const size_t px = size_t(channels);
    for (FXint r = 0; r < w; ++r) {
        for (FXint c = 0; c < h; ++c) {
            FXint sx, sy;
            if (degrees == 90) {
                // With w = 3 the first result pixel comes from source column 2 of row 0: the
                // top-right corner moves to the top left.
                sx = w - 1 - r;
                sy = c;
            } else {
                // Here the bottom-left corner moves to the top left.
                sx = r;
                sy = h - 1 - c;
            }
            std::memcpy(dst + (size_t(r) * size_t(h) + size_t(c)) * px, src + (size_t(sy) * size_t(w) + size_t(sx)) * px,
                        px);
        }
    }
}

// The block must lie inside the source: x + cw may not exceed w, and the source height is not even
// passed in.
void fxcroppixels(FXuchar* dst, FXint cw, FXint ch, const FXuchar* src, FXint w, FXint x, FXint y, FXint channels) {
    const size_t px = size_t(channels), row = size_t(cw) * px;
    for (FXint r = 0; r < ch; ++r)
        std::memcpy(dst + size_t(r) * row, src + ((size_t(y) + size_t(r)) * size_t(w) + size_t(x)) * px, row);
}

// Rows are padded to whole bytes: w = 10 takes 2 bytes a row.
size_t fxmaskbytes(FXint w, FXint h) {
    return size_t((w + 7) / 8) * size_t(h);
}

void fxshapemask(FXuchar* mask, const FXuchar* pixels, FXint w, FXint h, FXint channels, FXbool by_alpha,
                 FXColor transparent) {
    const size_t px = size_t(channels), row = size_t((w + 7) / 8);
    std::memset(mask, 0, fxmaskbytes(w, h));
    for (FXint y = 0; y < h; ++y) {
        for (FXint x = 0; x < w; ++x) {
            const FXuchar* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * px;
            // By alpha, pixels without an alpha channel set no bit, so a three-channel image gives
            // an empty mask.
            const bool drawn = by_alpha ? channels == 4 && p[3] != 0
                                        : p[0] != FXREDVAL(transparent) || p[1] != FXGREENVAL(transparent) ||
                                              p[2] != FXBLUEVAL(transparent);
            // Pixel x = 10 sets bit 2 of the row's second byte.
            if (drawn) mask[size_t(y) * row + size_t(x / 8)] |= FXuchar(1 << (x % 8));
        }
    }
}

void fxetchmask(FXuchar* mask, const FXuchar* pixels, FXint w, FXint h, FXint channels) {
    const size_t px = size_t(channels), row = size_t((w + 7) / 8);
    std::memset(mask, 0, fxmaskbytes(w, h));
    for (FXint y = 0; y < h; ++y) {
        for (FXint x = 0; x < w; ++x) {
            const FXuchar* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * px;
            // The limit lies near half of 3 x 255: grey 127 sums to 381 and sets its bit, grey 128
            // sums to 384 and does not.
            if (p[0] + p[1] + p[2] < 382) mask[size_t(y) * row + size_t(x / 8)] |= FXuchar(1 << (x % 8));
        }
    }
}

FXColor fxguesscorners(const FXuchar* pixels, FXint w, FXint h, FXint channels) {
    const FXColor corners[4] = {corner(pixels, w, 0, 0, channels), corner(pixels, w, w - 1, 0, channels),
                                corner(pixels, w, 0, h - 1, channels), corner(pixels, w, w - 1, h - 1, channels)};
    int best = 0, best_count = -1;
    for (int i = 0; i < 4; ++i) {
        int count = 0;
        for (int j = 0; j < 4; ++j)
            count += j != i && corners[j] == corners[i];
        // Strictly greater keeps the earlier corner on a tie, and the start at -1 lets the first
        // corner win when all four differ.
        if (count > best_count) {
            best = i;
            best_count = count;
        }
    }
    return corners[best];
}
