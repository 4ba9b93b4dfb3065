/*
 * Runs text drawing scripts against a drawing context, one operation per line. A line is cut into
 * words; Interpreter::run picks the operation by the first word, turns the others into numbers,
 * colours, regions, bitmaps or images, and calls the matching context method, printing what
 * queries answer. Bad input is thrown as an exception and becomes a message only in the two entry
 * functions at the end. One Interpreter serves a whole script, so an image read by one line can be
 * used by later ones, while the single-line entry starts afresh on each call.
 */
#include "tests/gr/draw_script.h"

#include "gr/font.h"
#include "gr/image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// The entry functions catch this as std::exception, so library exceptions raised while a line runs
// are reported in the same way.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the whole text as one number or throws. Empty text needs its own test, because strtol then
// stops at the terminator and *end looks like success.
long to_integer(const std::string& text, int base = 10) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it, so an old value would make a
    // good number fail.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, base);
    // The limits make the later casts to int lossless even where long has 64 bits: there
    // 99999999999 converts without an error and only the comparison refuses it. The range is
    // symmetric, so -2147483648 is refused too.
    if (text.empty() || *end || errno || v < -2147483647L || v > 2147483647L)
        throw BadArgument("bad number '" + text + "'");
    return v;
}

// Keeps empty parts, so that callers counting or converting the parts notice a stray separator.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        parts.push_back(part);
    // getline yields nothing after a final separator, so the empty last part is added by hand:
    // "1,2," gives three parts, not two. Empty text gives no parts.
    if (!text.empty() && text.back() == sep) parts.push_back("");
    return parts;
}

uint32_t parse_color(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') throw BadArgument("bad colour '" + text + "' (#RRGGBB)");
    // #FF8000 is read as 0xFF8000 and returned as 0x0080FF: red drops to the low byte, green stays
    // and blue moves up.
    uint32_t rgb = uint32_t(to_integer(text.substr(1), 16));
    // #RRGGBB to the colour word, red in the low byte.
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// Checks only the count and the numbers; the corners are passed on as given, even when x1 is below
// x0.
GrRect parse_rect(const std::string& text) {
    auto parts = split(text, ',');
    if (parts.size() != 4) throw BadArgument("bad rectangle '" + text + "' (x0,y0,x1,y1)");
    return {int(to_integer(parts[0])), int(to_integer(parts[1])), int(to_integer(parts[2])),
            int(to_integer(parts[3]))};
}

// A doubled or trailing + leaves an empty part, which parse_rect refuses because it splits into no
// numbers.
GrRegion parse_region(const std::string& text) {
    GrRegion region;
    if (text == "-") return region;
    for (const std::string& part : split(text, '+'))
        region.uniteRectangle(parse_rect(part));
    return region;
}

void parse_size(const std::string& text, int& w, int& h) {
    auto parts = split(text, 'x');
    if (parts.size() != 2) throw BadArgument("bad size '" + text + "' (WxH)");
    w = int(to_integer(parts[0]));
    h = int(to_integer(parts[1]));
    // The area may be at most 16 << 20 = 16777216, so 4096x4096 just passes. This bounds the
    // buffers that callers allocate from w and h.
    if (w < 1 || h < 1 || long(w) * h > 16L << 20) throw BadArgument("bad size '" + text + "'");
}

std::string rect_text(const GrRect& r) {
    return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," +
           std::to_string(r.y1);
}

// Undoes parse_color: the low byte is printed first, so 0xFF0000 gives #0000FF. The masks hold
// each part to two digits, which with # and the terminator fill the 8 bytes exactly.
std::string color_text(uint32_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", word & 0xFF, word >> 8 & 0xFF, word >> 16 & 0xFF);
    return text;
}

// Words separated by blanks; a word in double quotes keeps its blanks (the text of drawText).
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as a blank, so CRLF line endings leave no stray character on
        // the last word.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
        } else if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) throw BadArgument("unterminated text");
            // The quotes stay in the word, so run can tell quoted text from a bare word, and an
            // empty text is still a word of two characters.
            words.push_back(line.substr(i, end + 1 - i));
            i = end + 1;
        } else {
            // line[i] is not a blank here, so the word has at least one character; the entry
            // functions rely on that when they look at args[0][0].
            std::size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

// The UTF-16 units of UTF-8 text (bytes that do not decode stand for themselves).
std::vector<uint16_t> utf16(const std::string& text) {
    std::vector<uint16_t> units;
    for (std::size_t i = 0; i < text.size();) {
        unsigned c = uint8_t(text[i]);
        // How many continuation bytes the lead byte announces. ASCII and stray continuation bytes
        // (0x80-0xBF) give 0 and go to the fallback below.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra && i + std::size_t(extra) < text.size()) {
            // The mask keeps the payload of the lead byte: 5 bits with one extra byte, 4 with two,
            // 3 with three. For é, bytes C3 A9, v starts as 3 and becomes 3 << 6 | 0x29 = 0xE9.
            unsigned v = c & (0x3F >> extra);
            bool ok = true;
            for (int k = 1; k <= extra; ++k) {
                unsigned b = uint8_t(text[i + std::size_t(k)]);
                ok = ok && (b & 0xC0) == 0x80;
                v = v << 6 | (b & 0x3F);
            }
            if (ok) {
                if (v >= 0x10000) {
                    // Values beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600 after
                    // the subtraction, which gives 0xD83D and 0xDE00.
                    units.push_back(uint16_t(0xD800 + ((v - 0x10000) >> 10)));
                    units.push_back(uint16_t(0xDC00 + ((v - 0x10000) & 0x3FF)));
                } else {
                    units.push_back(uint16_t(v));
                }
                i += std::size_t(extra) + 1;
                continue;
            }
        }
        // Only one byte is used up on failure, so the bytes after a bad lead byte are still
        // decoded on their own.
        units.push_back(uint16_t(c));
        ++i;
    }
    return units;
}

// Holds what must outlive a single operation. The context and the output stream belong to the
// caller, who must keep them alive as long as the interpreter.
class Interpreter {
public:
    Interpreter(GrContext& context, int width, int height, std::ostream& out)
        : c_(context), out_(out), width_(width), height_(height) {}

    // args must hold at least the operation's name, since a[0] is read without a check.
    void run(const std::vector<std::string>& args);

private:
    int integer(const std::vector<std::string>& a, std::size_t i) const { return int(to_integer(a.at(i))); }
    // n leaves out the operation's name. After this check a branch can index a[1] to a[n] freely.
    void need(const std::vector<std::string>& a, std::size_t n) const {
        if (a.size() != n + 1)
            throw BadArgument(a[0] + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
    }
    GrBlendParams blend(const std::vector<std::string>& a, std::size_t i) const {
        auto byte = [&](std::size_t k) {
            int v = integer(a, k);
            if (v < 0 || v > 255) throw BadArgument("blend parameter out of 0-255");
            return uint8_t(v);
        };
        return {byte(i), byte(i + 1), byte(i + 2), byte(i + 3)};
    }
    std::unique_ptr<GrBitmap> bitmap(const std::string& text) const;
    const GrImage& image(const std::string& text);
    // The RGBA bytes of a fill description (`#RRGGBB`, `#RRGGBB/AA`, `ramp`, `ramp/AA`).
    static std::vector<uint8_t> rgba_source(int w, int h, const std::string& kind, bool& with_alpha);

    // The operations only image contexts have.
    GrContextI& imageOps(const std::string& op) const {
        // The pointer form of dynamic_cast gives null instead of throwing, so another kind of
        // context ends in a message naming the operation.
        if (auto* i = dynamic_cast<GrContextI*>(&c_)) return *i;
        throw BadArgument(op + " works on image contexts only");
    }

    GrContext& c_;
    std::ostream& out_;
    // Images built from descriptions, kept until the interpreter goes. Holding pointers keeps each
    // image in place when the vector grows, so references returned by image() stay valid.
    std::vector<std::unique_ptr<GrImage>> images_;
    // The latest readImage or getImage result. The next such operation replaces it, which ends
    // references to the old image.
    std::unique_ptr<GrImage> saved_;
    // Must match the context's surface, since they size the buffers handed to importRGBA,
    // importDithered and exportPixels.
    int width_, height_;
};

std::unique_ptr<GrBitmap> Interpreter::bitmap(const std::string& text) const {
    auto colon = text.find(':');
    if (colon == std::string::npos) throw BadArgument("bad bitmap '" + text + "' (WxH:HEX)");
    int w, h;
    parse_size(text.substr(0, colon), w, h);
    std::string hex = text.substr(colon + 1);
    auto bitmap = std::make_unique<GrBitmap>();
    bitmap->create(w, h);
    // The row size is asked of the bitmap itself. A 9x2 bitmap has rows of 2 bytes, so 4 bytes in
    // all and 8 digits, such as ff01aa00.
    const std::size_t bytes = bitmap->rowBytes() * std::size_t(h);
    if (hex.size() != 2 * bytes)
        throw BadArgument("bitmap " + text.substr(0, colon) + " needs " + std::to_string(2 * bytes) +
                          " hex digits");
    std::vector<uint8_t> bits(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        bits[i] = uint8_t(to_integer(hex.substr(2 * i, 2), 16));
    bitmap->setBits(bits.data());
    return bitmap;
}

std::vector<uint8_t> Interpreter::rgba_source(int w, int h, const std::string& kind, bool& with_alpha) {
    auto parts = split(kind, '/');
    if (parts.empty() || parts.size() > 2) throw BadArgument("bad image fill '" + kind + "'");
    // The slash alone decides this: #RRGGBB and #RRGGBB/FF give the same bytes, but image()
    // creates the two with different formats.
    with_alpha = parts.size() == 2;
    // Alpha is hexadecimal like the colour, so /80 means 128.
    int alpha = with_alpha ? int(to_integer(parts[1], 16)) : 255;
    if (alpha < 0 || alpha > 255) throw BadArgument("bad alpha '" + parts[1] + "'");
    const bool ramp = parts[0] == "ramp";
    uint32_t color = ramp ? 0 : parse_color(parts[0]);
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            if (ramp) {
                // Red grows to the right and green downwards, both reaching 255 at the far edge: a
                // width of 4 gives 0, 85, 170, 255. A side of 1 would divide by zero and gets 0
                // instead.
                p[0] = uint8_t(w > 1 ? x * 255 / (w - 1) : 0);
                p[1] = uint8_t(h > 1 ? y * 255 / (h - 1) : 0);
                p[2] = 128;
            } else {
                p[0] = uint8_t(color);
                p[1] = uint8_t(color >> 8);
                p[2] = uint8_t(color >> 16);
            }
            p[3] = uint8_t(alpha);
        }
    return rgba;
}

// A description builds a new image on each use, even when the same text came before; only "saved"
// refers to an existing one.
const GrImage& Interpreter::image(const std::string& text) {
    if (text == "saved") {
        if (!saved_) throw BadArgument("no saved image yet (readImage or getImage first)");
        return *saved_;
    }
    auto colon = text.find(':');
    if (colon == std::string::npos) throw BadArgument("bad image '" + text + "'");
    int w, h;
    parse_size(text.substr(0, colon), w, h);
    bool with_alpha = false;
    std::vector<uint8_t> rgba = rgba_source(w, h, text.substr(colon + 1), with_alpha);
    auto img = std::make_unique<GrImage>();
    img->create(w, h, with_alpha ? GrImageAlpha : GrImageNearest);
    img->setPixels(rgba.data(), 4);
    images_.push_back(std::move(img));
    return *images_.back();
}

// The branches parse their arguments before they call the context, so a line refused for a bad
// argument has not touched it.
void Interpreter::run(const std::vector<std::string>& a) {
    const std::string& op = a[0];
    if (op == "setClipRegion") {
        need(a, 1);
        c_.setClipRegion(parse_region(a[1]));
    } else if (op == "getClipRegion") {
        need(a, 0);
        GrRegion r;
        c_.getClipRegion(r);
        std::string text;
        // Writes one rectangle per span, with its band's y range, in the form parse_region reads,
        // so the answer can be given back to setClipRegion.
        for (const GrBand& band : r.bands)
            for (const GrSpan& s : band.spans)
                text += (text.empty() ? "" : "+") + rect_text({s.x0, band.y0, s.x1, band.y1});
        out_ << (text.empty() ? "-" : text) << "\n";
    } else if (op == "resetClip") {
        need(a, 0);
        c_.resetClip();
    } else if (op == "getClipBox") {
        need(a, 0);
        GrRect box;
        c_.getClipBox(box);
        out_ << rect_text(box) << "\n";
    } else if (op == "setOrigin") {
        need(a, 2);
        c_.setOrigin(integer(a, 1), integer(a, 2));
    } else if (op == "getOrigin") {
        need(a, 0);
        int x, y;
        c_.getOrigin(x, y);
        out_ << x << " " << y << "\n";
    } else if (op == "setBackground" || op == "setForeground") {
        need(a, 1);
        uint32_t color = parse_color(a[1]);
        op == "setBackground" ? c_.setBackground(color) : c_.setForeground(color);
    } else if (op == "setStipple") {
        need(a, 4);
        if (a[1].size() != 16) throw BadArgument("a stipple is 16 hex digits");
        uint8_t pattern[8];
        for (int i = 0; i < 8; ++i)
            pattern[i] = uint8_t(to_integer(a[1].substr(2 * i, 2), 16));
        c_.setStipple(pattern, integer(a, 2), integer(a, 3), integer(a, 4) != 0);
    } else if (op == "setFunction") {
        need(a, 1);
        c_.setFunction(integer(a, 1));
    } else if (op == "getFunction") {
        need(a, 0);
        out_ << c_.getFunction() << "\n";
    } else if (op == "readPixel") {
        need(a, 2);
        out_ << color_text(c_.readPixel(integer(a, 1), integer(a, 2))) << "\n";
    } else if (op == "drawPoint") {
        need(a, 2);
        c_.drawPoint(integer(a, 1), integer(a, 2));
    } else if (op == "fillRegion") {
        need(a, 1);
        c_.fillRegion(parse_region(a[1]));
    } else if (op == "blendRectangle") {
        need(a, 2);
        c_.blendRectangle(parse_region(a[1]), integer(a, 2));
    } else if (op == "drawLine") {
        need(a, 4);
        c_.drawLine(integer(a, 1), integer(a, 2), integer(a, 3), integer(a, 4));
    } else if (op == "drawArc" || op == "fillArc") {
        need(a, 6);
        int v[6];
        for (int i = 0; i < 6; ++i)
            v[i] = integer(a, std::size_t(i + 1));
        if (op == "drawArc")
            c_.drawArc(v[0], v[1], v[2], v[3], v[4], v[5]);
        else
            c_.fillArc(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (op == "fillPolygon") {
        // Takes as many points as the line has, hence no need() call. Coordinates are stored as x,
        // y, x, y, so the number of points is half the array's length.
        std::vector<int16_t> points;
        for (std::size_t i = 1; i < a.size(); ++i) {
            auto xy = split(a[i], ',');
            if (xy.size() != 2) throw BadArgument("bad point '" + a[i] + "' (x,y)");
            for (const std::string& v : xy) {
                long n = to_integer(v);
                // Without this test the cast would silently wrap: 40000 would become -25536.
                if (n < -32768 || n > 32767) throw BadArgument("point outside 16 bits");
                points.push_back(int16_t(n));
            }
        }
        c_.fillPolygon(points.data(), int(points.size() / 2));
    } else if (op == "drawBitmap" || op == "drawBitmapStippled") {
        need(a, 3);
        auto b = bitmap(a[3]);
        if (op == "drawBitmap")
            c_.drawBitmap(integer(a, 1), integer(a, 2), *b);
        else
            c_.drawBitmapStippled(integer(a, 1), integer(a, 2), *b);
    } else if (op == "drawImageMasked" || op == "putMaskedImage") {
        need(a, 5);
        const GrImage& img = image(a[2]);
        auto mask = bitmap(a[3]);
        if (op == "drawImageMasked")
            c_.drawImageMasked(parse_rect(a[1]), img, *mask, integer(a, 4), integer(a, 5));
        else
            c_.putMaskedImage(parse_rect(a[1]), img, *mask, integer(a, 4), integer(a, 5));
    } else if (op == "drawImage" || op == "putImage") {
        need(a, 4);
        const GrImage& img = image(a[2]);
        if (op == "drawImage")
            c_.drawImage(parse_rect(a[1]), img, integer(a, 3), integer(a, 4));
        else
            c_.putImage(parse_rect(a[1]), img, integer(a, 3), integer(a, 4));
    } else if (op == "blendPixels" || op == "putBlendedImage") {
        need(a, 8);
        // Only blendPixels accepts "none". For putBlendedImage the word goes to image(), which
        // throws because it has no colon, so *img below is never a null dereference.
        const GrImage* img = a[2] == "none" && op == "blendPixels" ? nullptr : &image(a[2]);
        GrBlendParams params = blend(a, 5);
        if (op == "blendPixels")
            c_.blendPixels(parse_rect(a[1]), img, integer(a, 3), integer(a, 4), params);
        else
            c_.putBlendedImage(parse_rect(a[1]), *img, integer(a, 3), integer(a, 4), params);
    } else if (op == "readImage" || op == "getImage") {
        need(a, 4);
        int w, h;
        parse_size(a[2], w, h);
        // The size has its own argument and is not compared with the rectangle here.
        saved_ = std::make_unique<GrImage>();
        saved_->create(w, h, 0);
        if (op == "readImage")
            c_.readImage(parse_rect(a[1]), *saved_, integer(a, 3), integer(a, 4));
        else
            c_.getImage(parse_rect(a[1]), *saved_, integer(a, 3), integer(a, 4));
    } else if (op == "importRGBA" || op == "importDithered") {
        need(a, 1);
        bool with_alpha = false;
        // The fill covers the whole surface, so its description carries no size.
        std::vector<uint8_t> rgba = rgba_source(width_, height_, a[1], with_alpha);
        if (op == "importRGBA")
            imageOps(op).importRGBA(rgba.data(), 4);
        else
            imageOps(op).importDithered(rgba.data(), nullptr, 4);
    } else if (op == "exportPixels") {
        need(a, 0);
        std::vector<uint8_t> words(std::size_t(width_) * std::size_t(height_) * 4);
        imageOps(op).exportPixels(words.data(), 4);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const uint8_t* p = &words[(std::size_t(y) * width_ + x) * 4];
                // Bytes 0 to 2 of a pixel are printed as red, green and blue and the fourth is
                // skipped; each surface row becomes one output line.
                out_ << (x ? " " : "") << color_text(p[0] | p[1] << 8 | uint32_t(p[2]) << 16);
            }
            out_ << "\n";
        }
    } else if (op == "setImageOrigin") {
        need(a, 2);
        imageOps(op).setImageOrigin(integer(a, 1), integer(a, 2));
    } else if (op == "setImageClip") {
        need(a, 1);
        imageOps(op).setImageClip(parse_region(a[1]));
    } else if (op == "drawText8" || op == "drawText16") {
        // drawText16 X Y "text" TRANSPARENT [normal|bold|fixed]
        if (a.size() != 5 && a.size() != 6) throw BadArgument(op + " takes 4 or 5 arguments");
        // split_words ends a word that starts with a quote at the next quote, so the substr below
        // removes exactly the two quotes.
        if (a[3].size() < 2 || a[3].front() != '"') throw BadArgument("the text goes in double quotes");
        const std::string face = a.size() == 6 ? a[5] : "normal";
        if (face != "normal" && face != "bold" && face != "fixed")
            throw BadArgument("unknown font '" + face + "'");
        GrFontHandle font;
        GrOpenFont(font, face.c_str(), face == "fixed", face == "bold" ? 700 : 400, false);
        if (!font.valid) throw BadArgument(op + ": no font file");
        std::vector<uint16_t> units = utf16(a[3].substr(1, a[3].size() - 2));
        if (op == "drawText16") {
            c_.drawText16(integer(a, 1), integer(a, 2), units.data(), int(units.size()), &font,
                          integer(a, 4) != 0);
        } else {
            // Keeps the low byte of each unit: é, 0xE9, passes unchanged, while ő, 0x151, becomes
            // 0x51.
            std::vector<uint8_t> bytes(units.begin(), units.end());
            c_.drawText8(integer(a, 1), integer(a, 2), bytes.data(), int(bytes.size()), &font,
                         integer(a, 4) != 0);
        }
    } else {
        throw BadArgument("unknown operation '" + op + "'");
    }
}

} // namespace

bool run_draw_script(GrContext& context, int width, int height, std::istream& script, std::ostream& out,
                     std::ostream& err) {
    Interpreter interpreter(context, width, height, out);
    std::string line;
    // The counter also advances on continue, so blank and comment lines count and the reported
    // number matches the script.
    for (int number = 1; std::getline(script, line); ++number) {
        try {
            std::vector<std::string> args = split_words(line);
            if (args.empty() || args[0][0] == '#') continue;
            interpreter.run(args);
        } catch (const std::exception& e) {
            // The first failure ends the run; what earlier lines drew or printed stays.
            err << "line " << number << ": " << e.what() << "\n";
            return false;
        }
    }
    return true;
}

bool run_draw_line(GrContext& context, int width, int height, const std::string& line, std::ostream& out,
                   std::string& error) {
    try {
        std::vector<std::string> args = split_words(line);
        if (args.empty() || args[0][0] == '#') return true;
        Interpreter(context, width, height, out).run(args);
        return true;
    } catch (const std::exception& e) {
        // On success error keeps whatever the caller had in it.
        error = e.what();
        return false;
    }
}
