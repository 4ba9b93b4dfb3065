// Region and band operations. The operations sweep the two band lists together and write a new
// band list; every band they write is compared with the band before it and joined to it when both
// hold the same spans, so the band structure stays small without changing the covered pixels.
#include "gr/region.h"

#include <algorithm>

// Rectangles that do not meet give the default rectangle rather than one with crossed edges.
GrRect GrIntersectRect(const GrRect& a, const GrRect& b) {
    GrRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (r.empty()) return GrRect{};
    return r;
}

// ---- bands ----

int GrBand::lastSpanStartingAtOrBefore(int x, bool* inside) const {
    // Needs spans sorted by x and disjoint. The search finds the first span starting right of x,
    // and the one before it is the answer, or -1 when x is left of them all. x1 is exclusive: with
    // spans 2-5 and 8-10, x = 5 gives index 0 and `inside` false.
    auto it =
        std::upper_bound(spans.begin(), spans.end(), x, [](int v, const GrSpan& s) { return v < s.x0; });
    int index = int(it - spans.begin()) - 1;
    if (inside) *inside = index >= 0 && x < spans[index].x1;
    return index;
}

// Sorted, disjoint spans have rising ends too, so the ends can be searched the same way. Answers
// spans.size() when every span ends at or before x.
int GrBand::firstSpanEndingAfter(int x) const {
    auto it =
        std::upper_bound(spans.begin(), spans.end(), x, [](int v, const GrSpan& s) { return v < s.x1; });
    return int(it - spans.begin());
}

// Adds pixels a to b - 1 and keeps the spans sorted and disjoint. p and q are the last spans
// starting at or before the first and last new pixel; i and j are the same indices when those
// pixels are already covered, otherwise -1.
void GrBand::addSpan(int a, int b) {
    if (a >= b) return;
    bool a_inside = false, b_inside = false;
    int p = lastSpanStartingAtOrBefore(a, &a_inside);
    int i = a_inside ? p : -1;
    // Looks up b - 1, the last pixel, so a span starting exactly at b is not absorbed: adding 5-8
    // to 2-5 and 8-10 leaves three touching spans.
    int q = lastSpanStartingAtOrBefore(b - 1, &b_inside);
    int j = b_inside ? q : -1;
    if (i >= 0 && i == j) return; // already covered
    if (q < 0) {                  // left of every span
        spans.insert(spans.begin(), GrSpan{a, b});
        return;
    }
    // The last pixel falls in an existing span, so the merged span must reach to that span's end.
    if (j >= 0) b = spans[j].x1;
    // The new span passes the start of at least one later span. Adding 4-13 to 2-5, 8-10 and 12-15
    // gives p = 0, q = 2 and b = 15; spans 1 and 2 are erased and the first becomes 2-15.
    if (q != p) {
        // `a` lies in the gap after p, so the first span to absorb is the next one.
        if (i < 0) ++p;
        if (a < spans[p].x0) spans[p].x0 = a;
        spans.erase(spans.begin() + p + 1, spans.begin() + q + 1);
    } else if (i < 0) {
        spans.insert(spans.begin() + p + 1, GrSpan{a, b});
        ++p;
    }
    // When q equals p and `a` is covered, this line alone does the work, stretching span p to the
    // right.
    spans[p].x1 = b;
}

void GrBand::uniteSpans(const GrBand& other) {
    for (const GrSpan& s : other.spans)
        addSpan(s.x0, s.x1);
}

// Compares only the outer ends, so true is certain but false is not: 0-2 and 8-10 against 4-6
// answers false although they share nothing.
static bool spans_cannot_overlap(const std::vector<GrSpan>& a, const std::vector<GrSpan>& b) {
    return a.empty() || b.empty() || a.front().x0 >= b.back().x1 || b.front().x0 >= a.back().x1;
}

void GrBand::subtractSpans(const GrBand& other) {
    if (spans_cannot_overlap(spans, other.spans)) return;
    std::vector<GrSpan> out;
    out.reserve(spans.size() + other.spans.size());
    for (const GrSpan& s : spans) {
        // `cur` is where the part of s not yet handled begins. Taking 2-4 and 6-12 from 0-10
        // writes 0-2 and 4-6, then leaves cur at 12, past the end, so no tail follows.
        int cur = s.x0;
        for (int k = other.firstSpanEndingAfter(s.x0); k < int(other.spans.size()); ++k) {
            const GrSpan& o = other.spans[k];
            if (o.x0 >= s.x1) break;
            if (o.x0 > cur) out.push_back({cur, o.x0});
            // The maximum matters for a first cut that starts left of s.
            cur = std::max(cur, o.x1);
        }
        if (cur < s.x1) out.push_back({cur, s.x1});
    }
    spans.swap(out);
}

void GrBand::intersectSpans(const GrBand& other) {
    if (spans_cannot_overlap(spans, other.spans)) {
        spans.clear();
        return;
    }
    std::vector<GrSpan> out;
    for (const GrSpan& s : spans) {
        // The search starts afresh for each span, because one span of `other` may overlap several
        // spans here.
        for (int k = other.firstSpanEndingAfter(s.x0); k < int(other.spans.size()); ++k) {
            const GrSpan& o = other.spans[k];
            if (o.x0 >= s.x1) break;
            out.push_back({std::max(s.x0, o.x0), std::min(s.x1, o.x1)});
        }
    }
    spans.swap(out);
}

void GrBand::copy(const GrBand& other) {
    y0 = other.y0;
    y1 = other.y1;
    spans = other.spans;
}

// Spans are sorted, so the first and last give the limits. A band without spans answers 0 and 0.
void GrBand::extent(int& x0, int& x1) const {
    if (spans.empty()) {
        x0 = x1 = 0;
        return;
    }
    x0 = spans.front().x0;
    x1 = spans.back().x1;
}

void GrBand::shift(int dx) {
    for (GrSpan& s : spans) {
        s.x0 += dx;
        s.x1 += dx;
    }
}

// ---- regions ----

namespace {

// Appends a written band, joining it to the band before it when both hold the same spans.
void write_band(std::vector<GrBand>& out, int y0, int y1, std::vector<GrSpan> spans) {
    // Callers may pass a gap of no rows; dropping it here saves them the test.
    if (y0 >= y1) return;
    if (!out.empty() && out.back().y1 == y0 && out.back().spans == spans) {
        out.back().y1 = y1;
        return;
    }
    GrBand band(y0, y1);
    band.spans = std::move(spans);
    out.push_back(std::move(band));
}

// Writes the rows from y to the end of band o (at most `stop`) with `spans` combined with o's spans;
// answers where the written band ends.
int write_combined(std::vector<GrBand>& out, int y, int stop, const std::vector<GrSpan>& spans,
                   const GrBand& o, void (GrBand::*combine)(const GrBand&)) {
    // Band o must contain row y; then `end` is beyond y and the callers' loops advance.
    const int end = std::min(stop, o.y1);
    GrBand part;
    part.spans = spans;
    (part.*combine)(o);
    write_band(out, y, end, std::move(part.spans));
    return end;
}

std::vector<GrSpan> united(const std::vector<GrSpan>& a, const GrBand& b) {
    GrBand band;
    band.spans = a;
    band.uniteSpans(b);
    // A member is not moved implicitly on return, so without the move the spans would be copied.
    return std::move(band.spans);
}

} // namespace

void GrRegion::assign(const GrRegion& other) {
    if (&other != this) bands = other.bands;
}

void GrRegion::setRectangle(const GrRect& r) {
    bands.clear();
    if (r.empty()) return;
    GrBand band(r.y0, r.y1);
    band.spans.push_back({r.x0, r.x1});
    bands.push_back(std::move(band));
}

void GrRegion::uniteRectangle(const GrRect& r) {
    if (r.empty()) return;
    if (!notEmpty()) {
        setRectangle(r);
        return;
    }
    unite(GrRegion(r));
}

void GrRegion::subtractRectangle(const GrRect& r) {
    if (r.empty()) return;
    subtract(GrRegion(r));
}

void GrRegion::intersectRectangle(const GrRect& r) {
    if (r.empty()) {
        bands.clear();
        return;
    }
    intersect(GrRegion(r));
}

// Sweeps both lists from the top, cutting bands wherever either list has an edge. Rows 0-10 united
// with rows 5-15 give 0-5 from this region, 5-10 combined and 10-15 from `other`. Gaps between the
// two regions are filled with bands without spans, so the list has no missing rows; subtract and
// intersect rely on that.
void GrRegion::unite(const GrRegion& other) {
    if (&other == this || !other.notEmpty()) return;
    if (!notEmpty()) {
        assign(other);
        return;
    }
    const std::size_t n = bands.size(), on = other.bands.size();
    // Bands that end at or above the first row of `other` cannot change and are moved over whole.
    std::size_t i = firstBandEndingAfter(other.firstY());
    std::vector<GrBand> out(std::make_move_iterator(bands.begin()),
                            std::make_move_iterator(bands.begin() + long(i)));
    std::size_t j = 0;
    int ty = i < n ? bands[i].y0 : 0; // start of what is left of bands[i]
    int oy = other.bands[0].y0;       // start of what is left of other.bands[j]
    while (i < n && j < on) {
        const GrBand& t = bands[i];
        const GrBand& o = other.bands[j];
        if (oy < ty) { // o begins above t: its upper part stands alone
            int end = std::min(o.y1, ty);
            write_band(out, oy, end, o.spans);
            if (end == o.y1) {
                if (++j < on)
                    oy = other.bands[j].y0;
                else
                    write_band(out, end, ty, {});
            } else {
                oy = end;
            }
        } else if (ty < oy) { // t begins above o: split t where o begins
            int end = std::min(t.y1, oy);
            // The spans are copied, not moved, because the rest of t may be written again in a
            // later step.
            write_band(out, ty, end, t.spans);
            if (end == t.y1) {
                if (++i < n)
                    ty = bands[i].y0;
                else
                    write_band(out, end, oy, {});
            } else {
                ty = end;
            }
        } else { // rows both cover
            int end = std::min(t.y1, o.y1);
            write_band(out, ty, end, united(t.spans, o));
            // Both starts advance to the same row; a list whose band is used up then goes on to
            // its next band, and the other stays inside its current one.
            ty = oy = end;
            if (end == t.y1 && ++i < n) ty = bands[i].y0;
            if (end == o.y1 && ++j < on) oy = other.bands[j].y0;
        }
    }
    if (i < n) { // other ran out: the rest of this region follows unchanged
        // Only this first band can be partly used, so it is written from ty; those after it are
        // whole and can be moved.
        write_band(out, ty, bands[i].y1, bands[i].spans);
        for (++i; i < n; ++i)
            out.push_back(std::move(bands[i]));
    }
    // This region ran out: the rest of other follows, after a band without spans over any gap.
    if (j < on && !out.empty() && out.back().y1 < oy) write_band(out, out.back().y1, oy, {});
    for (; j < on; ++j) {
        write_band(out, oy, other.bands[j].y1, other.bands[j].spans);
        // Just the first remaining band may start midway, at oy; later ones start at their own
        // top.
        if (j + 1 < on) oy = other.bands[j + 1].y0;
    }
    bands.swap(out);
}

// Rows outside those of `other` keep their spans. Taking rows 5-10 from a band of rows 0-20 writes
// 0-5 unchanged, 5-10 cut and 10-20 unchanged. A band that loses all its spans stays in the list,
// so the rows remain contiguous.
void GrRegion::subtract(const GrRegion& other) {
    if (!notEmpty() || !other.notEmpty()) return;
    if (&other == this) {
        bands.clear();
        return;
    }
    if (other.firstY() >= lastY() || firstY() >= other.lastY()) return;
    const int ofirst = other.firstY(), olast = other.lastY();
    std::size_t i = firstBandEndingAfter(ofirst);
    std::vector<GrBand> out(std::make_move_iterator(bands.begin()),
                            std::make_move_iterator(bands.begin() + long(i)));
    for (; i < bands.size(); ++i) {
        GrBand& t = bands[i];
        if (t.y0 >= olast) { // below other: stays as it is
            out.push_back(std::move(t));
            continue;
        }
        int y = t.y0;
        while (y < t.y1) {
            if (y < ofirst || y >= olast) {
                int end = y < ofirst ? std::min(t.y1, ofirst) : t.y1;
                write_band(out, y, end, t.spans);
                y = end;
                continue;
            }
            // findBand cannot answer null here: y lies between the first and last row of `other`,
            // whose bands leave no row out.
            y = write_combined(out, y, t.y1, t.spans, *other.findBand(y), &GrBand::subtractSpans);
        }
    }
    bands.swap(out);
}

void GrRegion::intersect(const GrRegion& other) {
    if (!notEmpty() || &other == this) return;
    if (!other.notEmpty() || other.firstY() >= lastY() || firstY() >= other.lastY()) {
        bands.clear();
        return;
    }
    const int ofirst = other.firstY(), olast = other.lastY();
    std::vector<GrBand> out;
    for (std::size_t i = firstBandEndingAfter(ofirst); i < bands.size(); ++i) {
        const GrBand& t = bands[i];
        // Only the rows both regions reach are visited, which also keeps findBand below from
        // answering null.
        int y = std::max(t.y0, ofirst);
        const int stop = std::min(t.y1, olast);
        if (y >= olast) break;
        while (y < stop) {
            y = write_combined(out, y, stop, t.spans, *other.findBand(y), &GrBand::intersectSpans);
        }
    }
    bands.swap(out);
}

// The result is this region moved and then clipped to `limit`, but the clipping is done before the
// move, against the limit shifted back. With dx = 5 and a limit of x 0-10, the shifted limit is -5
// to 5; a span 3-8 is cut to 3-5 and moves to 8-10.
void GrRegion::moveInto(int dx, int dy, const GrRegion& limit) {
    GrRegion back;
    back.assign(limit);
    back.translate(-dx, -dy);
    intersect(back);
    translate(dx, dy);
}

// All bands and spans shift by the same amount, so order and joining stay valid without a rebuild.
void GrRegion::translate(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    for (GrBand& b : bands) {
        b.y0 += dy;
        b.y1 += dy;
        if (dx) b.shift(dx);
    }
}

GrRect GrRegion::bounds() const {
    GrRect r;
    bool any = false;
    for (const GrBand& b : bands) {
        // Bands without spans only fill gaps and must not widen the result.
        if (b.spans.empty()) continue;
        if (!any) {
            r = {b.spans.front().x0, b.y0, b.spans.back().x1, b.y1};
            any = true;
            continue;
        }
        // Bands are in row order, so the first one with spans fixes the top and the latest the
        // bottom; left and right can come from any band.
        r.x0 = std::min(r.x0, b.spans.front().x0);
        r.x1 = std::max(r.x1, b.spans.back().x1);
        r.y1 = b.y1;
    }
    return r;
}

// Bands left without spans cover nothing, so a list with bands in it can still be an empty region.
bool GrRegion::notEmpty() const {
    for (const GrBand& b : bands)
        if (!b.spans.empty()) return true;
    return false;
}

bool GrRegion::contains(int x, int y) const {
    const GrBand* band = findBand(y);
    if (!band) return false;
    bool inside = false;
    band->lastSpanStartingAtOrBefore(x, &inside);
    return inside;
}

// The topmost row with pixels, and its leftmost pixel. An empty region answers (0, 0), which is
// also a possible point, so callers that must tell them apart need notEmpty.
void GrRegion::firstPoint(int& x, int& y) const {
    for (const GrBand& b : bands) {
        if (b.spans.empty()) continue;
        x = b.spans.front().x0;
        y = b.y0;
        return;
    }
    x = y = 0;
}

// May return a band without spans for a row in a gap. The pointer goes into the band list and
// lasts only until the region changes.
const GrBand* GrRegion::findBand(int y) const {
    bool inside = false;
    long index = lastBandStartingAtOrBefore(y, &inside);
    return inside ? &bands[std::size_t(index)] : nullptr;
}

// A band whose y1 equals y does not count, since y1 is exclusive. Answers bands.size() when none
// reaches below y.
std::size_t GrRegion::firstBandEndingAfter(int y) const {
    auto it =
        std::upper_bound(bands.begin(), bands.end(), y, [](int v, const GrBand& b) { return v < b.y1; });
    return std::size_t(it - bands.begin());
}

// Answers -1 when y is above every band; `inside` then becomes false without indexing the list.
long GrRegion::lastBandStartingAtOrBefore(int y, bool* inside) const {
    auto it =
        std::upper_bound(bands.begin(), bands.end(), y, [](int v, const GrBand& b) { return v < b.y0; });
    long index = long(it - bands.begin()) - 1;
    if (inside) *inside = index >= 0 && y < bands[std::size_t(index)].y1;
    return index;
}
