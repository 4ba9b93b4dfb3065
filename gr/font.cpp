// The font container: parsing "quorcode.qgf" with every size and offset checked, glyph look-up,
// and the font handles with their width functions.
#include "gr/font.h"

#include "files/byte_order.h"
#include "files/resource.h"

#include <cstring>

namespace {

// Bytes of a glyph bitmap; the caller checks them against what the data holds.
std::size_t bitmap_bytes(int bits, int width, int height) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    // One-bit rows are not padded, so only the total is rounded up: 9 x 7 is 63 bits, (63 + 7) / 8
    // = 8 bytes, against 63 bytes at 8 bits a pixel.
    return bits == 8 ? pixels : (pixels + 7) / 8;
}

const char16_t Magic[6] = {u'Q', u'G', u'F', u'1', u'0', 0};

} // namespace

// The glyph data is copied out of the chunk, so the set does not need the file buffer once this
// returns. A refusal drops the half-built set with its glyphs.
std::unique_ptr<QGF_Set> QGF_Set::parse(const uint8_t* chunk, std::size_t size, int bits) {
    if (size < QGF_SetHeadSize) return nullptr;
    auto set = std::make_unique<QGF_Set>();
    set->page = chunk[6];
    set->first = get_le32(chunk + 7);
    set->count = chunk[11];
    // A set covers consecutive code points of its own page, never beyond it.
    if (set->first > 0xFFFF || (set->first >> 8) != set->page || (set->first & 0xFF) + set->count > 256)
        return nullptr;
    // Glyph offsets count from the end of the offset table, not from the chunk's start: with 3
    // glyphs the data begins at 12 + 2 * 3 = 18.
    const std::size_t table = QGF_SetHeadSize + 2 * std::size_t(set->count);
    if (size < table) return nullptr;
    // The bitmap pointers set below point into this vector, so it must not be resized or
    // reassigned while the glyphs are in use.
    set->data.assign(chunk + table, chunk + size);
    set->glyphs.resize(set->count);
    for (int i = 0; i < set->count; ++i) {
        const uint16_t offset = get_le16(chunk + QGF_SetHeadSize + 2 * i);
        if (offset == 0xFFFF) continue;
        // The record's head must fit before it is read; the bitmap's size comes from that head and
        // is checked after it.
        if (std::size_t(offset) + QGF_GlyphHeadSize > set->data.size()) return nullptr;
        const uint8_t* record = set->data.data() + offset;
        auto glyph = std::make_unique<QGF_Glyph>();
        // The first two bytes are signed, so 0xFE means -2; the other three are 0 to 255.
        glyph->xOffset = int8_t(record[0]);
        glyph->top = int8_t(record[1]);
        glyph->advance = record[2];
        glyph->height = record[3];
        glyph->width = record[4];
        if (std::size_t(offset) + QGF_GlyphHeadSize + bitmap_bytes(bits, glyph->width, glyph->height) >
            set->data.size())
            return nullptr;
        glyph->offset = offset;
        glyph->bitmap = record + QGF_GlyphHeadSize;
        set->glyphs[i] = std::move(glyph);
    }
    return set;
}

const QGF_Glyph* QGF_Font::ownGlyph(uint32_t c) const {
    const QGF_Set* set = sets[(c >> 8) & 0xFF].get();
    // The subtraction is unsigned, so a code below the first one wraps to a huge value and fails
    // the same test. It also rejects codes above 0xFFFF, which share a page slot: 0x10441 against
    // a first code of 0x0441 gives 0x10000.
    if (!set || c - set->first >= set->count) return nullptr;
    const QGF_Glyph* glyph = set->glyphs[c - set->first].get();
    return glyph && glyph->advance ? glyph : nullptr;
}

const QGF_Glyph* QGF_Font::getGlyph(uint32_t c) const {
    const QGF_Glyph* glyph = ownGlyph(c);
    return glyph ? glyph : defaultGlyph;
}

void QGF_Font::addSet(std::unique_ptr<QGF_Set> set) {
    // The page is read before the move empties the pointer. Storing the set frees an earlier one
    // of the same page, and with it the glyphs handed out from that set.
    const int page = set->page;
    sets[page] = std::move(set);
    // Looked up without the old default: a replaced set must not leave it pointing into freed data.
    defaultGlyph = ownGlyph(defaultCode);
}

bool QGF_Container::load(const uint8_t* buffer, std::size_t size) {
    if (!buffer || size < QGF_HeaderSize) return false;
    for (int i = 0; i < 6; ++i)
        if (get_le16(buffer + 2 * i) != Magic[i]) return false;
    std::memcpy(header_, buffer, QGF_HeaderSize);
    const uint32_t count = get_le32(buffer + 140);
    const uint64_t expected = get_le32(buffer + 144);
    // The sum is kept in 64 bits so that 32-bit chunk sizes cannot wrap it round to the expected
    // total.
    uint64_t total = 0;
    std::size_t at = QGF_HeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // Every chunk lies whole within the bytes read.
        if (size - at < 5) return false;
        const uint32_t chunk_size = get_le32(buffer + at);
        // At least 5 bytes means that the type byte exists and that the loop moves forward; the
        // upper bound keeps the position within the size, so the subtraction cannot wrap.
        if (chunk_size < 5 || chunk_size > size - at) return false;
        if (!processChunk(buffer + at, chunk_size)) return false;
        total += chunk_size;
        if (total > expected) return false;
        at += chunk_size;
    }
    return total == expected;
}

bool QGF_Container::processChunk(const uint8_t* chunk, std::size_t size) {
    const uint8_t type = chunk[4];
    if (type == 1) {
        if (size < QGF_FontChunkSize) return false;
        auto font = std::make_unique<QGF_Font>();
        font->id = chunk[5];
        // The field offsets below count from here, so block[15] is byte 21 of the chunk, well
        // within the 87 bytes checked above.
        const uint8_t* block = chunk + 6;
        font->lineHeight = block[4];
        font->fixedPitch = block[5];
        font->weight = get_le16(block + 6);
        font->defaultCode = get_le32(block + 10);
        font->ascent = block[14];
        // The stored depth is 8 or 1 whatever the file says, and the real value is judged
        // separately for the result.
        font->bitsPerPixel = block[15] == 8 ? 8 : 1;
        const bool known_depth = block[15] == 1 || block[15] == 8;
        const bool ok = font->id != 0 && known_depth;
        // The newest font goes first, so with a repeated id the look-up, and the glyph sets that
        // follow, reach the later font.
        fonts_.push_front(std::move(font));
        return ok;
    }
    if (type == 2) {
        if (size < QGF_SetHeadSize) return false;
        // A glyph set has to come after its font's chunk: the font gives the bit depth needed to
        // measure the bitmaps.
        QGF_Font* font = findFontById(chunk[5]);
        if (!font) return false;
        auto set = QGF_Set::parse(chunk, size, font->bitsPerPixel);
        if (!set) return false;
        font->addSet(std::move(set));
    }
    // Chunks of other types are skipped without an error.
    return true;
}

QGF_Font* QGF_Container::findFontById(int id) const {
    for (const auto& font : fonts_)
        if (font->id == id) return font.get();
    return nullptr;
}

QGF_Font* QGF_Container::findFont(bool fixed_pitch, int weight) const {
    // A fixed-pitch request ignores the weight; the caller makes up for a missing bold afterwards.
    for (const auto& font : fonts_)
        if (fixed_pitch ? font->fixedPitch != 0 : font->weight == weight) return font.get();
    return nullptr;
}

namespace {

// The byte and bit of a 1-bit pixel, packed or with rows padded to whole bytes.
std::size_t bit_at(bool padded, int width, int x, int y, unsigned& bit) {
    // With width 10, the pixel x = 9, y = 1 lies in byte 1 * 2 + 1 = 3, bit 1.
    if (padded) {
        bit = unsigned(x % 8);
        return std::size_t(y) * std::size_t((width + 7) / 8) + std::size_t(x / 8);
    }
    // The same pixel in the packed stream is number 1 * 10 + 9 = 19, so byte 2, bit 3.
    const std::size_t n = std::size_t(y) * std::size_t(width) + std::size_t(x);
    bit = unsigned(n % 8);
    return n / 8;
}

} // namespace

// Gives the coverage byte at 8 bits a pixel, otherwise 0 or 1. The coordinates are not checked
// here; the caller keeps them inside the bitmap.
int QGF_GetPixel(const uint8_t* bitmap, int bits, bool padded, int width, int x, int y) {
    if (bits == 8) return bitmap[std::size_t(y) * width + x];
    unsigned bit;
    const std::size_t byte = bit_at(padded, width, x, y, bit);
    return bitmap[byte] >> bit & 1;
}

void QGF_SetPixel(uint8_t* bitmap, int bits, bool padded, int width, int x, int y, int value) {
    if (bits == 8) {
        bitmap[std::size_t(y) * width + x] = uint8_t(value);
        return;
    }
    unsigned bit;
    const std::size_t byte = bit_at(padded, width, x, y, bit);
    // The bit is cleared first, so a zero value erases a set pixel and the neighbours in the byte
    // stay as they are.
    bitmap[byte] = uint8_t(bitmap[byte] & ~(1u << bit));
    if (value) bitmap[byte] = uint8_t(bitmap[byte] | 1u << bit);
}

QGF_Container& GrFontContainer() {
    static QGF_Container container;
    return container;
}

void GrOpenFont(GrFontHandle& handle, const char*, bool fixed_pitch, int weight, bool antialias) {
    // Starting from the defaults leaves the handle invalid if no font is found below.
    handle = GrFontHandle{};
    handle.antialias = antialias;
    handle.weight = weight;
    QGF_Container& container = GrFontContainer();
    if (!container.findFontById(1)) {
        // The whole file is read at once; the container checks the header's sizes against it.
        resource_data file = load_resource_data("quorcode.qgf");
        // The result of the load is not needed: fonts read before a failure stay, and the test for
        // font 1 below decides.
        if (file) container.load(file.bytes.get(), file.size);
    }
    if (!container.findFontById(1)) return;
    const QGF_Font* font = container.findFont(fixed_pitch, weight);
    if (!font) font = container.findFontById(1);
    handle.font = font;
    handle.lineHeight = font->lineHeight;
    handle.ascent = font->ascent;
    handle.weight = font->weight;
    // Asking for 700 and getting a font of weight 400 marks the handle for synthetic bold and
    // keeps 700 as its weight.
    if (weight > 699 && font->weight <= 699) {
        handle.syntheticBold = true;
        handle.weight = weight;
    }
    handle.valid = true;
    handle.kind = 2;
}

// The fonts belong to the container, so a handle has nothing to free.
void GrCloseFont(GrFontHandle&) {}

namespace {

template <class Unit> int text_width(const GrFontHandle& handle, const Unit* text, int count) {
    if (!text || count <= 0) return 0;
    int width = 0;
    for (int i = 0; i < count; ++i) {
        // Each unit is looked up by itself, so a surrogate pair counts as two units.
        const QGF_Glyph* glyph = handle.valid && handle.kind == 2 ? handle.font->getGlyph(text[i]) : nullptr;
        width += glyph ? glyph->advance : 1;
    }
    return width;
}

} // namespace

int GrTextWidth(const GrFontHandle& handle, const uint16_t* text, int count) {
    const int width = text_width(handle, text, count);
    // Five units whose advances sum to 30 measure 35 with synthetic bold.
    return handle.syntheticBold && count > 0 ? width + count : width;
}

int GrTextWidth8(const GrFontHandle& handle, const uint8_t* text, int count) {
    return text_width(handle, text, count);
}

bool GrGetGlyph(const GrFontHandle* handle, uint32_t c, GrGlyphInfo& info) {
    if (!handle || !handle->valid || handle->kind != 2 || !handle->font) return false;
    const QGF_Glyph* glyph = handle->font->getGlyph(c);
    if (!glyph) return false;
    info.top = glyph->top;
    info.bearing = glyph->xOffset;
    info.advance = glyph->advance;
    info.width = glyph->width;
    info.height = glyph->height;
    info.stride = 0;
    info.depth = handle->font->bitsPerPixel;
    // Points into the glyph set's own data, so it holds only as long as that set is not replaced.
    info.bits = glyph->bitmap;
    return true;
}
