// The bitmap font file "quorcode.qgf" and the font handles over it. The file holds several fonts
// (normal, bold, fixed pitch), each with glyph sets of up to 255 consecutive code points of one
// 256-code page. The file is untrusted input: every size, offset and range is checked against the
// bytes read before it is used, and a file that does not add up is refused.
//
// Layout (little-endian, packed): a 148-byte header (magic "QGF10\0" in UTF-16, format 0x101, file
// size at 16, notice, chunk count at 140, chunk byte total at 144), then chunks, each a 32-bit size
// (head included) and a type byte: 1 a font (87 bytes: id, line height, fixed-pitch flag, weight,
// default code point, ascent, bits per pixel), 2 a glyph set (font id, page, first code point,
// count, count 16-bit glyph offsets or 0xFFFF, glyph data). A glyph record is x offset, top,
// advance, height, width (5 bytes) and the bitmap: 1 bit a pixel as one stream of width x height
// bits (lowest bit first), or one coverage byte a pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

constexpr std::size_t QGF_HeaderSize = 148;
constexpr std::size_t QGF_FontChunkSize = 87;
constexpr std::size_t QGF_SetHeadSize = 12;
constexpr std::size_t QGF_GlyphHeadSize = 5;

struct QGF_Glyph {
    int8_t xOffset = 0; // of the bitmap from the pen
    int8_t top = 0;     // rows of the bitmap above the baseline
    uint8_t advance = 0;
    uint8_t height = 0, width = 0;
    long offset = -1;                // of the record in the set's glyph data
    const uint8_t* bitmap = nullptr; // inside the set's copy of the data
};

class QGF_Set {
public:
    uint8_t page = 0;
    uint32_t first = 0;
    uint8_t count = 0;
    std::vector<std::unique_ptr<QGF_Glyph>> glyphs; // null where the file has 0xFFFF
    std::vector<uint8_t> data;

    // The set of a type-2 chunk of `size` bytes for a font of `bits` bits a pixel; null when its
    // range leaves its page or a glyph record or bitmap lies outside the chunk.
    static std::unique_ptr<QGF_Set> parse(const uint8_t* chunk, std::size_t size, int bits);
};

class QGF_Font {
public:
    uint8_t id = 0;
    uint8_t lineHeight = 0;
    uint8_t fixedPitch = 0;
    uint16_t weight = 0;
    uint32_t defaultCode = 0;
    uint8_t ascent = 0;
    uint8_t bitsPerPixel = 1;
    std::array<std::unique_ptr<QGF_Set>, 256> sets;
    const QGF_Glyph* defaultGlyph = nullptr;

    // The glyph to draw for c: the set's glyph, else (no set, no glyph, advance 0) the default
    // glyph, which may be none.
    const QGF_Glyph* getGlyph(uint32_t c) const;
    // The set's glyph alone, without the default.
    const QGF_Glyph* ownGlyph(uint32_t c) const;
    void addSet(std::unique_ptr<QGF_Set> set);
};

class QGF_ChunkProcessor {
public:
    virtual ~QGF_ChunkProcessor() = default;
    virtual bool processChunk(const uint8_t* chunk, std::size_t size) = 0;
};

class QGF_Container : public QGF_ChunkProcessor {
public:
    // Parses a whole file held in memory; false on a wrong magic, a bad chunk or chunk sizes that
    // do not add up (fonts added before the failure stay).
    bool load(const uint8_t* buffer, std::size_t size);
    bool processChunk(const uint8_t* chunk, std::size_t size) override;
    QGF_Font* findFontById(int id) const;
    // The first font with the fixed-pitch flag, or (without the request) of exactly this weight.
    QGF_Font* findFont(bool fixed_pitch, int weight) const;
    std::size_t fontCount() const { return fonts_.size(); }

private:
    uint8_t header_[QGF_HeaderSize] = {};
    std::list<std::unique_ptr<QGF_Font>> fonts_; // the last font chunk of the file first
};

// Glyph pixel access: 8 bits a pixel, or 1 bit a pixel packed (or with rows padded to bytes).
int QGF_GetPixel(const uint8_t* bitmap, int bits, bool padded, int width, int x, int y);
void QGF_SetPixel(uint8_t* bitmap, int bits, bool padded, int width, int x, int y, int value);

// ---- font handles ----

struct GrFontHandle {
    const QGF_Font* font = nullptr;
    int kind = 0; // 2: a bitmap font
    int lineHeight = 1, ascent = 1;
    bool flag = false;
    bool antialias = false;
    int weight = 0;
    bool syntheticBold = false;
    bool valid = false;
};

// What text drawing needs of one glyph.
struct GrGlyphInfo {
    int top = 0, bearing = 0, advance = 0, width = 0, height = 0;
    std::size_t stride = 0; // 0: the bits are one stream
    int depth = 1;
    const uint8_t* bits = nullptr;
};

// The one container of the process; GrOpenFont fills it from "quorcode.qgf" through the resource
// opener while it holds no font 1.
QGF_Container& GrFontContainer();
void GrOpenFont(GrFontHandle& handle, const char* name, bool fixed_pitch, int weight, bool antialias);
void GrCloseFont(GrFontHandle& handle);
// Pixels: the advances (1 for a unit without any glyph, 1 a unit for an invalid handle), plus the
// unit count with synthetic bold; the 8-bit form without that extra.
int GrTextWidth(const GrFontHandle& handle, const uint16_t* text, int count);
int GrTextWidth8(const GrFontHandle& handle, const uint8_t* text, int count);
bool GrGetGlyph(const GrFontHandle* handle, uint32_t c, GrGlyphInfo& glyph);
