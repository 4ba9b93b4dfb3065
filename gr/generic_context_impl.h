// Template bodies of the generic drawing operations (included by generic_context.h).
#pragma once

// ---- colour-independent operations ----

template <class Surf> void GrGenericContextBase<Surf>::getClipBox(GrRect& box) const {
    // The clip is kept in surface coordinates, so the origin is taken off again and the caller
    // gets its own coordinates back. With an origin of 30, a clip starting at surface column 50 is
    // reported as starting at 20.
    box = this->clip_.bounds();
    box.x0 -= this->origin_x_;
    box.x1 -= this->origin_x_;
    box.y0 -= this->origin_y_;
    box.y1 -= this->origin_y_;
}

template <class Surf> void GrGenericContextBase<Surf>::rulePoint(int x, int y) {
    // The stipple is eight rows of eight bits, lowest bit leftmost, and it is anchored to the
    // surface, not to the origin. Neighbouring shapes therefore join without a seam. The point
    // (10, 3) looks at bit 2 of row 3.
    bool bit = this->stipple_[y & 7] >> (x & 7) & 1;
    if (function_ == GrFunctionCopy) {
        if (bit)
            this->put(x, y, fg_pixel_);
        else if (!this->transparent_)
            this->put(x, y, bg_pixel_);
    } else if (bit || !this->transparent_) {
        // Whatever the function is, if it is not the copy it inverts, and then the two pixel
        // colours play no part. A clear stipple bit is inverted too unless the stipple is
        // transparent.
        this->invertRow(x, y, 1);
    }
}

// Gives the same pixels as rulePoint over the whole span, but settles a uniform stipple row with
// one row call. It does no clipping and opens no guard: callers cut the span first and call it
// between beginDraw and endDraw.
template <class Surf> void GrGenericContextBase<Surf>::ruleSpan(int y, int x0, int x1) {
    // Callers pass the raw result of a max and a min, which crosses over when a shape misses a
    // clip span. Such reversed spans have to end here, before a negative length reaches fillRow or
    // invertRow.
    if (x0 >= x1) return;
    const uint8_t row = this->stipple_[y & 7];
    if (function_ == GrFunctionCopy) {
        if (row == 0xFF) return this->fillRow(x0, y, x1 - x0, fg_pixel_);
        if (row == 0 && !this->transparent_) return this->fillRow(x0, y, x1 - x0, bg_pixel_);
        if (row == 0) return;
    } else if (row == 0xFF || !this->transparent_) {
        return this->invertRow(x0, y, x1 - x0);
    }
    for (int x = x0; x < x1; ++x)
        rulePoint(x, y);
}

template <class Surf> void GrGenericContextBase<Surf>::ruleRegion(const GrRegion& region) {
    for (const GrBand& band : region.bands)
        for (int y = band.y0; y < band.y1; ++y)
            for (const GrSpan& s : band.spans)
                ruleSpan(y, s.x0, s.x1);
}

template <class Surf> GrRegion GrGenericContextBase<Surf>::clipped(const GrRect& rect) const {
    GrRegion r(GrMoveRect(rect, this->origin_x_, this->origin_y_));
    r.intersect(this->clip_);
    return r;
}

template <class Surf>
void GrGenericContextBase<Surf>::cutToImage(GrRegion& region, long long x0, long long y0,
                                            const GrImage& image, int sx, int sy) {
    // Pixel (0, 0) of the image falls on surface point (x0 - sx, y0 - sy). With x0 = 100, sx = 10
    // and a width of 50 the image covers columns 90 to 139. After this cut, each image index
    // worked out from the region lies inside the image.
    region.intersectRectangle(GrMoveRect({0, 0, image.width, image.height}, x0 - sx, y0 - sy));
}

template <class Surf>
bool GrGenericContextBase<Surf>::limitRaw(GrRect& r, const GrImage& image, int& sx, int& sy) const {
    // A rectangle starting left of or above the surface, or an image position before the image,
    // moves both ends together so that the correspondence of pixels stays.
    long long x0 = r.x0, y0 = r.y0, isx = sx, isy = sy;
    // The shift is the larger of the two shortfalls. For r.x0 = -5 and sx = 2 it is 5, so the copy
    // starts at surface column 0 and image column 7. An image 20 wide then ends it at column 13 at
    // the latest. The sums are 64-bit so that extreme arguments cannot wrap.
    long long dx = std::max({0LL, -x0, -isx}), dy = std::max({0LL, -y0, -isy});
    x0 += dx;
    isx += dx;
    y0 += dy;
    isy += dy;
    long long x1 = std::min({(long long)r.x1, (long long)this->width_, x0 + image.width - isx});
    long long y1 = std::min({(long long)r.y1, (long long)this->height_, y0 + image.height - isy});
    if (x0 >= x1 || y0 >= y1) return false;
    r = {int(x0), int(y0), int(x1), int(y1)};
    sx = int(isx);
    sy = int(isy);
    return true;
}

template <class Surf> void GrGenericContextBase<Surf>::drawPoint(int px, int py) {
    // The sum is made in 64 bits and clamped afterwards, so a huge coordinate cannot wrap round
    // and land inside the clip.
    const int x = GrClampCoord((long long)px + this->origin_x_),
              y = GrClampCoord((long long)py + this->origin_y_);
    if (!this->clip_.contains(x, y)) return;
    GrRegion one(GrRect{x, y, x + 1, y + 1});
    this->beginDraw(one);
    rulePoint(x, y);
    this->endDraw();
}

template <class Surf> void GrGenericContextBase<Surf>::fillRegion(const GrRegion& region) {
    GrRegion r;
    // The move by the origin works on a copy, because the caller's region is const and stays in
    // context coordinates.
    r.assign(region);
    r.moveInto(this->origin_x_, this->origin_y_, this->clip_);
    if (!r.notEmpty()) return;
    this->beginDraw(r);
    ruleRegion(r);
    this->endDraw();
}

template <class Surf> void GrGenericContextBase<Surf>::blendRectangle(const GrRegion& region, int opacity) {
    if (!region.notEmpty()) return;
    // With no image, blendPixels takes the foreground as the source and insists on a constant
    // alpha, which the third field switches on. The first two ask for blending over the
    // destination and for dithering. Only the bounding box of the region is used, and an opacity
    // of 300 counts as 255.
    GrBlendParams params{1, 1, 1, uint8_t(std::clamp(opacity, 0, 255))};
    this->blendPixels(region.bounds(), nullptr, 0, 0, params);
}

template <class Surf> void GrGenericContextBase<Surf>::drawLine(int ax, int ay, int bx, int by) {
    long long x0 = ax + (long long)this->origin_x_, y0 = ay + (long long)this->origin_y_;
    long long x1 = bx + (long long)this->origin_x_, y1 = by + (long long)this->origin_y_;
    if (y1 < y0) { // drawn from the upper end, so a line and its reverse are the same pixels
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Both ends belong to the line, so w and h count pixels, not distances, and are at least 1.
    // That also keeps the divisor in the walk below from being zero.
    const long long w = (x1 > x0 ? x1 - x0 : x0 - x1) + 1, h = y1 - y0 + 1;
    GrRegion r(GrRect{GrClampCoord(std::min(x0, x1)), GrClampCoord(y0), GrClampCoord(std::max(x0, x1) + 1),
                      GrClampCoord(y1 + 1)});
    r.intersect(this->clip_);
    if (!r.notEmpty()) return;
    const GrRect box = r.bounds();
    this->beginDraw(r);
    // The clipped region is at most one column wide here, so a band with a span holds exactly the
    // column x0 and the span itself need not be looked at.
    if (w == 1) {
        for (const GrBand& band : r.bands)
            if (!band.spans.empty())
                for (int y = band.y0; y < band.y1; ++y)
                    rulePoint(int(x0), y);
    } else if (h == 1) {
        if (const GrBand* band = r.findBand(int(y0)))
            for (const GrSpan& s : band->spans)
                ruleSpan(int(y0), s.x0, s.x1);
    } else {
        // The error-term walk from the upper end: after k steps along the longer axis the shorter
        // one has moved floor(k x shorter / longer) times. Only the steps inside the clip's box are
        // visited, however long the line.
        const int xstep = x1 >= x0 ? 1 : -1;
        auto moved = [](long long k, long long num, long long den) {
            return (long long)((unsigned __int128)k * (unsigned __int128)num / (unsigned __int128)den);
        };
        // The column is compared with the box before it is narrowed to int, since a point of a
        // very long line may not fit. Both loops have already limited y to the box.
        auto plot = [&](long long x, long long y) {
            if (x >= box.x0 && x < box.x1 && r.contains(int(x), int(y))) rulePoint(int(x), int(y));
        };
        if (w < h) {
            for (long long y = std::max<long long>(y0, box.y0); y <= std::min<long long>(y1, box.y1 - 1); ++y)
                plot(x0 + xstep * moved(y - y0, w, h), y);
        } else {
            // These are the step numbers at which the line enters and leaves the box, seen in its
            // own direction. Going left from x0 = 100 through a box of columns 20 to 49, the steps
            // are 51 to 80.
            long long first = xstep > 0 ? box.x0 - x0 : x0 - (box.x1 - 1);
            long long last = xstep > 0 ? box.x1 - 1 - x0 : x0 - box.x0;
            for (long long j = std::max(0LL, first); j <= std::min(w - 1, last); ++j) {
                long long y = y0 + moved(j, h, w);
                if (y >= box.y0 && y < box.y1) plot(x0 + xstep * j, y);
            }
        }
    }
    this->endDraw();
}

template <class Surf>
void GrGenericContextBase<Surf>::drawArc(int x, int y, int w, int h, int start, int extent) {
    long long ex, ey;
    if (!arcBox(x, y, w, h, ex, ey)) return;
    // The outline includes both the first and the last row and column of its box, so the box is
    // one pixel larger each way than w and h. The sector is built from the clip, and testing each
    // point against it is the only clipping done here.
    GrEllipseIterator it(int(ex), int(ey), w + 1, h + 1, start, extent, this->clip_);
    if (!it.valid() || !it.sector.notEmpty()) return;
    this->beginDraw(it.sector);
    auto plot = [&](int px, int py) {
        if (it.sector.contains(px, py)) rulePoint(px, py);
    };
    // The first position is plotted before any step is taken. Each step gives up to four mirrored
    // points, and the tests for equal sides drop the repeats on the axes. A pixel ruled twice
    // would be restored when the function inverts.
    do {
        plot(it.right, it.top);
        if (it.left != it.right) plot(it.left, it.top);
        if (it.bottom != it.top) {
            plot(it.left, it.bottom);
            if (it.left != it.right) plot(it.right, it.bottom);
        }
    } while (it.step());
    this->endDraw();
}

template <class Surf>
void GrGenericContextBase<Surf>::fillArc(int x, int y, int w, int h, int start, int extent) {
    long long ex, ey;
    if (!arcBox(x, y, w, h, ex, ey)) return;
    // The fill lies inside the outline that drawArc would draw for the same arguments: one pixel
    // in from the left and top, and two pixels smaller each way than that outline's box. With w =
    // 10 drawArc passes a width of 11 and this passes 9.
    GrEllipseIterator it(int(ex) + 1, int(ey) + 1, w - 1, h - 1, start, extent, this->clip_);
    if (!it.valid()) return;
    // The right end of the walk is inclusive while spans end before their last value, hence the +
    // 1. A sector span beside the row's extent gives a reversed span, which ruleSpan ignores.
    auto fill_row = [&](int row) {
        if (const GrBand* band = it.sector.findBand(row))
            for (const GrSpan& s : band->spans)
                ruleSpan(row, std::max(s.x0, it.left), std::min(s.x1, it.right + 1));
    };
    // An empty sector does not end the method, because the triangles may still cover visible
    // pixels. The guard is closed again before them, as fillTriangle opens one of its own.
    if (it.sector.notEmpty()) {
        this->beginDraw(it.sector);
        do {
            fill_row(it.top);
            if (it.bottom != it.top) fill_row(it.bottom);
        } while (it.stepRow());
        this->endDraw();
    }
    if (it.triangleCount == 0) return;
    // The pie's sides: only where the sector does not reach, so no pixel is filled twice.
    GrRegion outside;
    outside.assign(this->clip_);
    outside.subtract(it.sector);
    for (int i = 0; i < it.triangleCount; ++i)
        fillTriangle(it.triangles[i], outside);
}

template <class Surf>
bool GrGenericContextBase<Surf>::arcBox(int x, int y, int w, int h, long long& ex, long long& ey) const {
    // A box far off every surface, or too big for the walk, draws nothing.
    ex = x + (long long)this->origin_x_;
    ey = y + (long long)this->origin_y_;
    // The limits are tested on the 64-bit sums before the callers narrow ex and ey to int.
    // Changing the order would let a wrapped position pass as a near one.
    const long long far = 2LL * GrCoordLimit;
    return w >= 0 && h >= 0 && w < GrEllipseIterator::MaxSize && h < GrEllipseIterator::MaxSize &&
           ex > -far && ex < far && ey > -far && ey < far;
}

template <class Surf>
void GrGenericContextBase<Surf>::fillTriangle(const GrEllipseIterator::Triangle& t, const GrRegion& within) {
    const int ymin = std::min({t.y[0], t.y[1], t.y[2]}), ymax = std::max({t.y[0], t.y[1], t.y[2]});
    const int xmin = std::min({t.x[0], t.x[1], t.x[2]}), xmax = std::max({t.x[0], t.x[1], t.x[2]});
    GrRegion area(GrRect{xmin, ymin, xmax + 1, ymax + 1});
    area.intersect(within);
    if (!area.notEmpty()) return;
    this->beginDraw(area);
    for (int y = ymin; y <= ymax; ++y) {
        // Each row runs between the edges' positions, both ends included.
        long lo = xmax + 1L, hi = xmin - 1L;
        // An edge that meets the row widens [lo, hi] to take in its crossing point. The corners
        // may come in any order, so each edge is first turned to run downwards.
        for (int e = 0; e < 3; ++e) {
            int xa = t.x[e], ya = t.y[e], xb = t.x[(e + 1) % 3], yb = t.y[(e + 1) % 3];
            if (ya > yb) {
                std::swap(xa, xb);
                std::swap(ya, yb);
            }
            if (y < ya || y > yb) continue;
            // A level edge has no single crossing and would divide by zero below, so both of its
            // ends are taken in.
            if (ya == yb) {
                lo = std::min<long>({lo, xa, xb});
                hi = std::max<long>({hi, xa, xb});
                continue;
            }
            long num = long(y - ya) * (xb - xa), den = yb - ya;
            // This rounds up for either sign: a positive quotient is pushed up by den - 1, and a
            // negative one is already rounded towards zero. Half of 3 gives 2 and half of -3 gives
            // -1, so edges leaning left and right follow one rule.
            long ex = xa + (num >= 0 ? (num + den - 1) / den : -((-num) / den));
            lo = std::min(lo, ex);
            hi = std::max(hi, ex);
        }
        if (lo > hi) continue;
        if (const GrBand* band = area.findBand(y))
            for (const GrSpan& s : band->spans)
                ruleSpan(y, int(std::max<long>(s.x0, lo)), int(std::min<long>(s.x1, hi + 1)));
    }
    this->endDraw();
}

// Two chains of edges leave the topmost point, one backwards and one forwards through the list,
// and each row is filled between their current edges until they meet at the bottom. A row is thus
// a single span, which is all of it for a convex outline. The closing edge is implied, so the
// first point need not be repeated.
template <class Surf> void GrGenericContextBase<Surf>::fillPolygon(const int16_t* points, int count) {
    if (!points || count < 3) return;
    // Points are 16-bit and origins bounded, so these sums need no clamping.
    const long ox = this->origin_x_, oy = this->origin_y_;
    auto px = [&](int i) { return long(points[2 * i]) + ox; };
    auto py = [&](int i) { return long(points[2 * i + 1]) + oy; };
    int top = 0;
    long bx0 = px(0), bx1 = px(0) + 1, by0 = py(0), by1 = py(0) + 1;
    for (int i = 1; i < count; ++i) {
        // The strict comparison keeps the first of several equally high points. A level top edge
        // is then passed on the first row, because its far end already satisfies y >= py.
        if (py(i) < py(top)) top = i;
        bx0 = std::min(bx0, px(i));
        bx1 = std::max(bx1, px(i) + 1);
        by0 = std::min(by0, py(i));
        by1 = std::max(by1, py(i) + 1);
    }
    GrRegion r(GrRect{int(bx0), int(by0), int(bx1), int(by1)});
    r.intersect(this->clip_);
    if (!r.notEmpty()) return;
    // x of the edge (a -> b) on row y: xa + ceil((y - ya) (xb - xa) / (yb - ya)).
    auto edge_x = [&](int a, int b, long y) {
        long dy = py(b) - py(a), num = (y - py(a)) * (px(b) - px(a));
        if (dy <= 0) return long(px(a));
        return px(a) + (num >= 0 ? (num + dy - 1) / dy : -((-num) / dy));
    };
    auto next = [&](int i) { return i + 1 == count ? 0 : i + 1; };
    auto prev = [&](int i) { return i == 0 ? count - 1 : i - 1; };
    // Each chain passes at most `count` vertices, whatever order the points come in.
    int back_from = top, back_to = prev(top), back_steps = 0;
    int fwd_from = top, fwd_to = next(top), fwd_steps = 0;
    this->beginDraw(r);
    // For the square (0,0), (10,0), (10,10), (0,10), row 0 moves the forward chain past (10,0) and
    // fills columns 0 to 9. On row 10 the chains meet and the loop stops before filling. Right and
    // bottom edges stay unpainted, so polygons sharing an edge do not overlap there.
    for (long y = py(top); y < by1; ++y) {
        bool done = false;
        // When the loop ends without `done`, the edge starts at or above row y and ends strictly
        // below it, so edge_x has a real crossing to work out. It is a loop, not a single test,
        // because several points can share a row.
        while (!done && y >= py(back_to)) {
            if (back_to == fwd_to || ++back_steps > count)
                done = true;
            else
                back_from = back_to, back_to = prev(back_to);
        }
        while (!done && y >= py(fwd_to)) {
            if (fwd_to == back_to || ++fwd_steps > count)
                done = true;
            else
                fwd_from = fwd_to, fwd_to = next(fwd_to);
        }
        if (done) break;
        long xa = edge_x(back_from, back_to, y), xb = edge_x(fwd_from, fwd_to, y);
        // Which chain is on the left depends on the direction in which the points were given, so
        // the ends are sorted on each row.
        long lo = std::min(xa, xb), hi = std::max(xa, xb);
        if (const GrBand* band = r.findBand(int(y)))
            for (const GrSpan& s : band->spans)
                ruleSpan(int(y), int(std::max<long>(s.x0, lo)), int(std::min<long>(s.x1, hi)));
    }
    this->endDraw();
}

template <class Surf>
void GrGenericContextBase<Surf>::writeBits(long long bx, long long by, int bw, int bh, const uint8_t* bits,
                                           std::size_t stride, bool opaque) {
    GrRegion r(GrMoveRect({0, 0, bw, bh}, bx, by));
    r.intersect(this->clip_);
    if (!r.notEmpty() || !bits) return;
    const std::size_t w = std::size_t(bw);
    this->beginDraw(r);
    for (const GrBand& band : r.bands)
        for (int y = band.y0; y < band.y1; ++y)
            for (const GrSpan& s : band.spans)
                for (int x = s.x0; x < s.x1; ++x) {
                    // The clipped region lies inside the box, so both differences are non-negative
                    // and fit the unsigned type.
                    std::size_t u = std::size_t(x - bx), row = std::size_t(y - by);
                    // Without a stride the bits are one stream of w bits a row.
                    std::size_t n = stride ? row * stride * 8 + u : row * w + u;
                    bool bit = bits[n / 8] >> (n % 8) & 1;
                    // Opaque bits go straight to the surface in the foreground or background, past
                    // the stipple and the function. Otherwise set bits follow the stipple rule and
                    // clear ones leave the surface alone.
                    if (opaque)
                        this->put(x, y, bit ? fg_pixel_ : bg_pixel_);
                    else if (bit)
                        rulePoint(x, y);
                }
    this->endDraw();
}

template <class Surf> void GrGenericContextBase<Surf>::drawBitmap(int x, int y, const GrBitmap& bitmap) {
    writeBits(x + (long long)this->origin_x_, y + (long long)this->origin_y_, bitmap.width, bitmap.height,
              bitmap.bits, bitmap.rowBytes(), true);
}

template <class Surf>
void GrGenericContextBase<Surf>::drawBitmapStippled(int x, int y, const GrBitmap& bitmap) {
    writeBits(x + (long long)this->origin_x_, y + (long long)this->origin_y_, bitmap.width, bitmap.height,
              bitmap.bits, bitmap.rowBytes(), false);
}

template <class Surf> void GrGenericContextBase<Surf>::fillPlain(const GrRegion& region, uint32_t pixel) {
    // The region is filled as it is given, so callers must have cut it to the clip already.
    if (!region.notEmpty()) return;
    this->beginDraw(region);
    for (const GrBand& band : region.bands)
        for (int y = band.y0; y < band.y1; ++y)
            for (const GrSpan& s : band.spans)
                this->fillRow(s.x0, y, s.x1 - s.x0, pixel);
    this->endDraw();
}

template <class Surf>
void GrGenericContextBase<Surf>::drawGlyph(const GrGlyphInfo& g, long long gx, long long gy, bool opaque,
                                           bool over) {
    if (g.depth != 8) {
        writeBits(gx, gy, g.width, g.height, g.bits, g.stride, opaque);
        return;
    }
    // Coverage bytes lent as the alpha plane of an image without colour pixels: the foreground
    // mixed over the backdrop by each byte.
    GrImage coverage;
    // The bytes are only lent by the glyph, and detach releases them before `coverage` is
    // destroyed. The blend steps from row to row by the image width, so 8-bit coverage must be
    // packed with g.width bytes a row; g.stride is not passed on.
    coverage.wrap(g.width, g.height, nullptr, const_cast<uint8_t*>(g.bits), GrImageAlpha);
    // blendPixels adds the origin itself, so it is taken off here; otherwise the glyph would be
    // moved twice.
    const GrRect box = GrMoveRect({0, 0, g.width, g.height}, gx - this->origin_x_, gy - this->origin_y_);
    this->blendPixels(box, &coverage, 0, 0, GrBlendParams{uint8_t(over), 0, 0, 0});
    coverage.detach();
}

template <class Surf>
template <class Unit>
void GrGenericContextBase<Surf>::drawUnits(int x, int y, const Unit* text, int count,
                                           const GrFontHandle* font, bool transparent) {
    if (!font || !font->valid || !text || count <= 0) return;
    long long pen = x + (long long)this->origin_x_;
    const long long base = y + (long long)this->origin_y_;
    const int bold = font->syntheticBold ? 1 : 0;
    // One guard over the whole string (it hides no pointer; each glyph's own guard nests inside).
    this->beginDraw(GrRegion());
    GrRegion background;
    if (!transparent) {
        // The end of the text is unknown until the glyphs have been measured, so the background
        // starts out as the whole line to the right of the pen. Each glyph box is then taken out
        // of it, and the rest is cut at the final pen position.
        background.assign(this->clip_);
        background.intersectRectangle(
            GrMoveRect({0, 0, 2 * GrCoordLimit, font->lineHeight}, pen, base - font->ascent));
    }
    for (int i = 0; i < count; ++i) {
        GrGlyphInfo g;
        if (!GrGetGlyph(font, uint32_t(text[i]), g)) continue; // the pen stays
        // The position is taken from the pen before it advances, as the bearing is measured from
        // this glyph's own start. Synthetic bold adds one pixel to each advance to make room for
        // the second copy.
        const long long gx = pen + g.bearing, gy = base - g.top;
        pen += g.advance + bold;
        // The glyph paints the background inside its own box, so that box is removed here and is
        // not painted over afterwards. For transparent text the background is empty and this
        // changes nothing.
        background.subtractRectangle(GrMoveRect({0, 0, g.width + bold, g.height}, gx, gy));
        drawGlyph(g, gx, gy, !transparent, transparent);
        if (bold) {
            if (!transparent) {
                // The bold copy is shifted by one pixel and reaches a column that the first copy
                // did not clear. For a glyph 8 wide at gx, that is column gx + 8, which needs its
                // background before the copy is drawn.
                GrRegion column(GrMoveRect({0, 0, 1, g.height}, gx + g.width, gy));
                column.intersect(this->clip_);
                fillPlain(column, bg_pixel_);
            }
            // The second copy is drawn over the first and not opaquely, since an opaque one would
            // erase the strokes already there with its background pixels.
            drawGlyph(g, gx + 1, gy, false, true);
        }
    }
    // Opaque text paints the line from x to where the pen ended, and nothing beyond.
    if (background.notEmpty()) {
        background.intersectRectangle(
            GrRect{-2 * GrCoordLimit, -2 * GrCoordLimit, GrClampCoord(pen), 2 * GrCoordLimit});
        fillPlain(background, bg_pixel_);
    }
    this->endDraw();
}

template <class Surf>
void GrGenericContextBase<Surf>::copyRows(const GrRegion& region, long long x0, long long y0,
                                          const GrImage& image, int sx, int sy, bool to_surface) {
    const std::size_t row_bytes = image.rowBytes();
    for (const GrBand& band : region.bands)
        for (int y = band.y0; y < band.y1; ++y)
            for (const GrSpan& s : band.spans) {
                // Surface point (x0, y0) matches image pixel (sx, sy), and the rest follows by
                // offset. Nothing is checked here: the region must already be cut to both the
                // image and the surface, by cutToImage and the clip or by limitRaw.
                uint8_t* img = image.pixels + std::size_t(sy + y - y0) * row_bytes +
                               std::size_t(sx + s.x0 - x0) * S::bytes;
                this->copyRow(s.x0, y, s.x1 - s.x0, img, to_surface);
            }
}

template <class Surf>
void GrGenericContextBase<Surf>::drawImageMasked(const GrRect& rect, const GrImage& image,
                                                 const GrBitmap& mask, int sx, int sy) {
    // The mask is looked up with the image's own coordinates, so the two must have the same size.
    // Nothing is converted either: an image in another pixel layout draws nothing.
    if (image.width != mask.width || image.height != mask.height || !mask.bits || !copyable(image)) return;
    GrRegion r = clipped(rect);
    const long long x0 = rect.x0 + (long long)this->origin_x_, y0 = rect.y0 + (long long)this->origin_y_;
    cutToImage(r, x0, y0, image, sx, sy);
    if (!r.notEmpty()) return;
    this->beginDraw(r);
    for (const GrBand& band : r.bands)
        for (int y = band.y0; y < band.y1; ++y)
            for (const GrSpan& s : band.spans)
                for (int x = s.x0; x < s.x1; ++x) {
                    int ix = int(sx + x - x0), iy = int(sy + y - y0);
                    if (!mask.bit(ix, iy)) continue;
                    // The pixel is stored directly, so neither the stipple nor the function
                    // affects a masked image.
                    this->put(x, y, S::read(image.pixels + (std::size_t(iy) * image.width + ix) * S::bytes));
                }
    this->endDraw();
}

template <class Surf>
void GrGenericContextBase<Surf>::drawImage(const GrRect& rect, const GrImage& image, int sx, int sy) {
    // Alpha images, and RGBA images drawn into another format, are blended.
    if (image.alpha || (image.rgba() && !this->rgba_storage_)) {
        // The fields ask for blending over the destination unless the image is marked opaque, and
        // for dithering unless it is marked nearest. The constant alpha is off, so the image's own
        // alpha plane decides. An opaque alpha image is mixed with the background colour instead
        // of the surface.
        GrBlendParams params{uint8_t(!(image.options & GrImageOpaque)),
                             uint8_t(!(image.options & GrImageNearest)), 0, 0};
        this->blendPixels(rect, &image, sx, sy, params);
        return;
    }
    copyClipped(rect, image, sx, sy, true);
}

template <class Surf>
void GrGenericContextBase<Surf>::readImage(const GrRect& rect, GrImage& image, int sx, int sy) {
    copyClipped(rect, image, sx, sy, false);
}

template <class Surf>
void GrGenericContextBase<Surf>::copyClipped(const GrRect& rect, const GrImage& image, int sx, int sy,
                                             bool to_surface) {
    if (!copyable(image)) return;
    GrRegion r = clipped(rect);
    const long long x0 = rect.x0 + (long long)this->origin_x_, y0 = rect.y0 + (long long)this->origin_y_;
    cutToImage(r, x0, y0, image, sx, sy);
    if (!r.notEmpty()) return;
    // Reading takes the same guard as drawing, so copies in both directions are bracketed alike.
    this->beginDraw(r);
    copyRows(r, x0, y0, image, sx, sy, to_surface);
    this->endDraw();
}

template <class Surf>
void GrGenericContextBase<Surf>::putMaskedImage(const GrRect& rect, const GrImage& image,
                                                const GrBitmap& mask, int sx, int sy) {
    GrRect r = rect;
    if (!copyable(image) || !mask.bits || !limitRaw(r, image, sx, sy)) return;
    // The mask is read with the image's row length; it must hold that many bytes.
    const std::size_t mask_row = std::size_t((image.width + 7) / 8);
    if (mask_row * std::size_t(image.height) > mask.rowBytes() * std::size_t(mask.height)) return;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            // limitRaw has moved r, sx and sy together, so the offsets must be counted from r and
            // not from the original rectangle.
            std::size_t ix = std::size_t(sx + x - r.x0), iy = std::size_t(sy + y - r.y0);
            if (!(mask.bits[iy * mask_row + ix / 8] >> (ix % 8) & 1)) continue;
            this->put(x, y, S::read(image.pixels + (iy * image.width + ix) * S::bytes));
        }
}

template <class Surf>
void GrGenericContextBase<Surf>::putImage(const GrRect& rect, const GrImage& image, int sx, int sy) {
    // Raw transfers work in surface coordinates: they apply no origin and no clip and open no
    // guard. limitRaw is their only bounds check, and it changes this copy of the rectangle.
    GrRect r = rect;
    if (!copyable(image) || !limitRaw(r, image, sx, sy)) return;
    copyRows(GrRegion(r), r.x0, r.y0, image, sx, sy, true);
}

template <class Surf>
void GrGenericContextBase<Surf>::getImage(const GrRect& rect, GrImage& image, int sx, int sy) {
    GrRect r = rect;
    if (!copyable(image) || !limitRaw(r, image, sx, sy)) return;
    copyRows(GrRegion(r), r.x0, r.y0, image, sx, sy, false);
}

// ---- colour operations ----

template <class Surf, class C> uint32_t GrGenericContext<Surf, C>::readPixel(int px, int py) {
    const int x = GrClampCoord((long long)px + this->origin_x_),
              y = GrClampCoord((long long)py + this->origin_y_);
    // Outside the clip the answer is 0, and the surface is not touched.
    if (!this->clip_.contains(x, y)) return 0;
    GrRegion one(GrRect{x, y, x + 1, y + 1});
    this->beginDraw(one);
    const uint32_t pixel = this->get(x, y);
    this->endDraw();
    return C::toWord(pixel);
}

template <class Surf, class C>
void GrGenericContext<Surf, C>::writeColor(int x, int y, int r, int g, int b, bool dither, int32_t* column,
                                           int32_t* carry) {
    // Without dithering the two error pointers are not used, which is why blendSpan may pass a
    // null `column`.
    if (!(dither && C::dithers)) {
        this->put(x, y, C::toPixel(GrColorWord(r, g, b)));
        return;
    }
    int v[3] = {r, g, b}, value[3];
    // The wanted colour, with the errors from the left and from above added, is kept in `value`
    // before quantise replaces v with the colour actually stored. The clamp also bounds the
    // errors, so they cannot build up across a large area.
    for (int c = 0; c < 3; ++c)
        value[c] = v[c] = std::clamp(v[c] + carry[c] + column[c], 0, 255);
    this->put(x, y, C::quantise(v));
    // Half of the error goes to the next pixel in the row and half to the same column one row
    // down. If 100 is wanted and 90 is stored, each gets 5. An odd remainder is dropped.
    for (int c = 0; c < 3; ++c)
        column[c] = carry[c] = (value[c] - v[c]) / 2;
}

template <class Surf, class C>
void GrGenericContext<Surf, C>::blendSpan(int y0, int y1, int x0, int x1, const GrImage* image, int ix,
                                          int iy, const GrBlendParams& params) {
    const int n = x1 - x0;
    const bool dither = params.dither && C::dithers && this->errors_;
    // The buffer holds three values a column and is indexed from the span's left end, so errors
    // left by an earlier span would belong to other columns. Within one call they pass from row to
    // row, while `carry` starts again on each row.
    if (dither) std::fill(this->errors_, this->errors_ + 3 * n, 0);
    const bool image_pixels = image && image->pixels;
    const uint8_t* alpha_plane = params.constantAlpha || !image ? nullptr : image->alpha;
    for (int y = y0; y < y1; ++y) {
        int32_t carry[3] = {0, 0, 0};
        const std::size_t row =
            image ? std::size_t(iy + y - y0) * std::size_t(image->width) + std::size_t(ix) : 0;
        for (int k = 0; k < n; ++k) {
            // A constant alpha comes before the alpha plane, and with neither of them the pixel
            // counts as solid.
            const int a = params.constantAlpha ? params.alpha : alpha_plane ? alpha_plane[row + k] : 255;
            if (a == 0) {
                // With alpha 0 the source is not read at all. The surface stays as it is, or gets
                // the background when the blend is not over the destination.
                if (!params.overDestination) this->put(x0 + k, y, this->bg_pixel_);
                continue;
            }
            // An image without colour pixels supplies only coverage, and the foreground is its
            // colour. This is how 8-bit glyphs are drawn.
            const uint32_t source = image_pixels ? get_le32(image->pixels + 4 * (row + k)) : this->fg_word_;
            if (a == 255 && !(dither)) {
                // The source as it is; an RGBA context keeps even its top byte.
                this->put(x0 + k, y, C::toPixel(source));
                continue;
            }
            int out[3] = {GrRed(source), GrGreen(source), GrBlue(source)};
            if (a != 255) {
                // Pixels with an alpha plane are already multiplied by it, so scaling them again
                // would darken them. For alpha 128, source 200 and backdrop 100, the source part
                // is 200 * 128 / 256 = 100, the backdrop part is 49 and the result 149. Stored
                // premultiplied as 100, the source gives the same 149.
                const bool multiply = params.constantAlpha || !image_pixels;
                const uint32_t under = params.overDestination ? C::toWord(this->get(x0 + k, y)) : this->bg_word_;
                const int u[3] = {GrRed(under), GrGreen(under), GrBlue(under)};
                for (int c = 0; c < 3; ++c)
                    out[c] = std::min(255, (multiply ? out[c] * a / 256 : out[c]) + u[c] * (255 - a) / 256);
            }
            writeColor(x0 + k, y, out[0], out[1], out[2], dither, dither ? this->errors_ + 3 * k : nullptr, carry);
        }
    }
}

template <class Surf, class C>
void GrGenericContext<Surf, C>::blendPixels(const GrRect& rect, const GrImage* image, int sx, int sy,
                                            const GrBlendParams& params) {
    // blendSpan reads four bytes for each colour pixel, so other layouts are refused here. An
    // image with neither colours nor alpha has nothing to blend.
    if (image && (!image->rgba() || (!image->pixels && !image->alpha))) return;
    if (!image && !params.constantAlpha) return; // no alpha to blend with
    GrRegion r = this->clipped(rect);
    const long long x0 = rect.x0 + (long long)this->origin_x_, y0 = rect.y0 + (long long)this->origin_y_;
    if (image) this->cutToImage(r, x0, y0, *image, sx, sy);
    if (!r.notEmpty()) return;
    this->beginDraw(r);
    // Each span is blended through the full height of its band in one call, which lets dithering
    // errors run down the rows. They start afresh with the next span.
    for (const GrBand& band : r.bands)
        for (const GrSpan& s : band.spans)
            blendSpan(band.y0, band.y1, s.x0, s.x1, image, int(sx + s.x0 - x0), int(sy + band.y0 - y0),
                      params);
    this->endDraw();
}

template <class Surf, class C>
void GrGenericContext<Surf, C>::putBlendedImage(const GrRect& rect, const GrImage& image, int sx, int sy,
                                                const GrBlendParams& params) {
    GrRect r = rect;
    if (!image.rgba() || (!image.pixels && !image.alpha) || !this->limitRaw(r, image, sx, sy)) return;
    blendSpan(r.y0, r.y1, r.x0, r.x1, &image, sx, sy, params);
}

template <class Surf, class C>
void GrGenericContext<Surf, C>::sourceColor(const uint8_t* pixels, int step, std::size_t k, int v[3]) {
    const uint8_t* s = pixels + k * std::size_t(step);
    v[0] = s[0];
    v[1] = s[1];
    v[2] = s[2];
    // Without an alpha plane the fourth byte is ignored and the colours stay unmultiplied.
    if (!this->alpha_) return;
    // Three bytes a pixel carry no alpha: reading one would take the next pixel's red, or run past
    // the end of the source on the last pixel.
    const int a = step >= 4 ? s[3] : 255;
    this->alpha_[k] = uint8_t(a);
    // The scaling matches the one in blendSpan, which later takes these pixels as premultiplied:
    // 200 with alpha 128 is stored as 100.
    for (int c = 0; c < 3; ++c)
        v[c] = v[c] * a / 256;
}

template <class Surf, class C> void GrGenericContext<Surf, C>::importRGBA(const uint8_t* pixels, int step) {
    if (!pixels || step < 3) return;
    if constexpr (C::dithers) {
        // A format that dithers takes the error-diffusion route unless the image asks for the
        // nearest colour. The plain loop below serves the remaining cases.
        if (!(this->options_ & GrImageNearest)) return importDithered(pixels, nullptr, step);
    }
    const std::size_t count = std::size_t(this->width_) * std::size_t(this->height_);
    for (std::size_t k = 0; k < count; ++k) {
        int v[3];
        sourceColor(pixels, step, k, v);
        // In this loop sourceColor runs even when there is no colour storage, because it also
        // fills the alpha plane.
        if (this->pixels_) S::write(this->pixels_ + k * S::bytes, C::toPixel(GrColorWord(v[0], v[1], v[2])));
    }
}

template <class Surf, class C>
void GrGenericContext<Surf, C>::importDithered(const uint8_t* pixels, const uint8_t* mask, int step) {
    if constexpr (!C::dithers) {
        return;
    } else {
        if (!pixels || step < 3 || !this->pixels_ || !this->errors_) return;
        std::fill(this->errors_, this->errors_ + 3 * std::size_t(this->width_), 0);
        for (int y = 0; y < this->height_; ++y) {
            int32_t carry[3] = {0, 0, 0};
            for (int x = 0; x < this->width_; ++x) {
                const std::size_t k = std::size_t(y) * std::size_t(this->width_) + std::size_t(x);
                // The mask has one byte a pixel in rows of the image width, and only 0xFF lets a
                // pixel through. A skipped pixel keeps its colour and alpha, and the error in
                // `carry` moves on to the next pixel drawn.
                if (mask && mask[k] != 0xFF) continue;
                int v[3];
                sourceColor(pixels, step, k, v);
                writeColor(x, y, v[0], v[1], v[2], true, this->errors_ + 3 * x, carry);
            }
        }
    }
}

template <class Surf, class C> void GrGenericContext<Surf, C>::exportPixels(uint8_t* out, int step) {
    const std::size_t count = std::size_t(this->width_) * std::size_t(this->height_);
    if (!out || step < 3 || count == 0 || !this->pixels_) return;
    for (std::size_t k = 0; k < count; ++k) {
        uint8_t word[4];
        put_le32(word, C::toWord(S::read(this->pixels_ + k * S::bytes)));
        // Four bytes are written at a time even when the step is 3, and the next pixel then
        // overwrites the extra byte, so the loop must run upwards. Two pixels at step 3 write
        // bytes 0 to 3 and then 3 to 5. The last copy is shortened to stay within a 6-byte buffer.
        std::memcpy(out + k * std::size_t(step), word, k + 1 == count ? 3 : 4);
    }
}
