// Makes the bitmap font file "quorcode.qgf" from BDF fonts.
//
//   make_font OUT.qgf ID:WEIGHT:FIXED:FILE.bdf[,MORE.bdf ...] ...
//
// Fonts are written in the order given; the program meets the last one first, so the normal face
// (id 1) goes last. A font's first file gives its look and metrics; the files after the comma lend
// the characters it lacks (scripts the face was never drawn for, the spaces and signs that number
// and time formats put in), first file first. Every glyph of the basic multilingual plane becomes
// part of a set of at most 255 consecutive code points of its page. The default glyph, drawn for
// any character no file has, is a hollow box at U+FFFF (a code point no text holds), so that a
// missing character never passes for a real one such as '?'.
#include "files/byte_order.h"
#include "tools/bdf.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

void put8(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
}
void put16(std::vector<uint8_t>& out, unsigned v) {
    uint8_t b[2];
    put_le16(b, uint16_t(v));
    out.insert(out.end(), b, b + 2);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    put_le32(b, v);
    out.insert(out.end(), b, b + 4);
}

std::vector<uint8_t> font_chunk(int id, int weight, bool fixed, const BdfFont& font, uint32_t default_code) {
    std::vector<uint8_t> c;
    put32(c, 87);
    put8(c, 1);
    put8(c, unsigned(id));
    // The 80-byte description block.
    put32(c, 80);
    put8(c, unsigned(font.ascent + font.descent));
    put8(c, fixed ? 1 : 0);
    put16(c, unsigned(weight));
    put16(c, 0);
    put32(c, default_code);
    put8(c, unsigned(font.ascent));
    put8(c, 1);
    c.resize(6 + 80 + 1, 0);
    return c;
}

std::vector<uint8_t> set_chunk(int id, uint32_t first, int count, const BdfFont& font) {
    std::vector<uint8_t> offsets, data;
    for (int i = 0; i < count; ++i) {
        auto it = font.glyphs.find(first + uint32_t(i));
        if (it == font.glyphs.end()) {
            put16(offsets, 0xFFFF);
            continue;
        }
        const BdfGlyph& g = it->second;
        put16(offsets, unsigned(data.size()));
        put8(data, unsigned(int8_t(g.xoff)));
        put8(data, unsigned(int8_t(g.yoff + g.height)));
        put8(data, unsigned(g.advance));
        put8(data, unsigned(g.height));
        put8(data, unsigned(g.width));
        std::vector<uint8_t> bits((g.pixels.size() + 7) / 8, 0);
        for (std::size_t n = 0; n < g.pixels.size(); ++n)
            if (g.pixels[n]) bits[n / 8] = uint8_t(bits[n / 8] | 1u << (n % 8));
        data.insert(data.end(), bits.begin(), bits.end());
    }
    std::vector<uint8_t> c;
    put32(c, uint32_t(12 + offsets.size() + data.size()));
    put8(c, 2);
    put8(c, unsigned(id));
    put8(c, first >> 8);
    put32(c, first);
    put8(c, unsigned(count));
    c.insert(c.end(), offsets.begin(), offsets.end());
    c.insert(c.end(), data.begin(), data.end());
    return c;
}

// The glyphs of `more` that `font` lacks, as they are: the pen and the baseline are the same in
// every font, so a borrowed glyph stands on the line like the face's own.
void borrow(BdfFont& font, const BdfFont& more) {
    for (const auto& [code, glyph] : more.glyphs)
        if (glyph.advance > 0) font.glyphs.emplace(code, glyph);
}

constexpr uint32_t BOX_CODE = 0xFFFF;

// A hollow box standing on the baseline, as tall as a capital; in a fixed-pitch font as wide as
// every other cell.
BdfGlyph box_glyph(const BdfFont& font, bool fixed) {
    BdfGlyph g;
    g.height = font.ascent > 4 ? font.ascent - 2 : font.ascent;
    g.width = (2 * g.height + 2) / 3;
    g.xoff = 1;
    g.advance = g.width + 2;
    if (fixed) {
        auto m = font.glyphs.find('M');
        const int cell = m != font.glyphs.end() ? m->second.advance : g.advance;
        g.width = cell - 1;
        g.xoff = 0;
        g.advance = cell;
    }
    g.yoff = 0;
    g.pixels.assign(std::size_t(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (y == 0 || y == g.height - 1 || x == 0 || x == g.width - 1) g.pixels[std::size_t(y) * g.width + x] = 1;
    return g;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_font OUT.qgf ID:WEIGHT:FIXED:FILE.bdf ...\n";
        return 2;
    }
    std::vector<std::vector<uint8_t>> chunks;
    for (int a = 2; a < argc; ++a) {
        int id = 0, weight = 0, fixed = 0, used = 0;
        if (std::sscanf(argv[a], "%d:%d:%d:%n", &id, &weight, &fixed, &used) != 3 || id < 1 || id > 255) {
            std::cerr << "make_font: bad font argument " << argv[a] << "\n";
            return 2;
        }
        BdfFont font;
        std::string files = argv[a] + used;
        for (bool first = true; !files.empty(); first = false) {
            const std::size_t comma = files.find(',');
            const std::string path = files.substr(0, comma);
            files = comma == std::string::npos ? std::string() : files.substr(comma + 1);
            BdfFont read;
            if (!read_bdf(path, read) || read.glyphs.empty()) {
                std::cerr << "make_font: cannot read " << path << "\n";
                return 1;
            }
            if (first) font = std::move(read);
            else borrow(font, read);
        }
        font.glyphs[BOX_CODE] = box_glyph(font, fixed != 0);
        const uint32_t default_code = BOX_CODE;
        chunks.push_back(font_chunk(id, weight, fixed != 0, font, default_code));
        for (uint32_t page = 0; page < 256; ++page) {
            auto lo = font.glyphs.lower_bound(page << 8), hi = font.glyphs.lower_bound((page + 1) << 8);
            if (lo == hi) continue;
            uint32_t first = lo->first, last = std::prev(hi)->first;
            // 255 glyphs at most: a full page leaves out one end. Page 0 loses its code 0 (a
            // control code) and page 0xFF its first code (no character); any other page its last
            // code, so that the line drawing signs from U+2500 on stay whole.
            if (last - first + 1 > 255) {
                if (page == 0 || page == 0xFF) first = last - 254;
                else last = first + 254;
            }
            chunks.push_back(set_chunk(id, first, int(last - first + 1), font));
        }
    }
    std::vector<uint8_t> file(148, 0);
    const char16_t magic[6] = {u'Q', u'G', u'F', u'1', u'0', 0};
    for (int i = 0; i < 6; ++i)
        put_le16(&file[2 * i], uint16_t(magic[i]));
    put_le32(&file[12], 0x101);
    const char* notice = "Glyphs from the X11 bitmap fonts";
    for (std::size_t i = 0; i < std::strlen(notice); ++i)
        put_le16(&file[20 + 2 * i], uint16_t(notice[i]));
    uint32_t total = 0;
    for (const auto& c : chunks) {
        total += uint32_t(c.size());
        file.insert(file.end(), c.begin(), c.end());
    }
    put_le32(&file[16], uint32_t(file.size()));
    put_le32(&file[140], uint32_t(chunks.size()));
    put_le32(&file[144], total);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return out ? 0 : 1;
}
