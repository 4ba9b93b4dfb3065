// tk-driver's device-context operations: the arguments of each line are read and checked in full
// before a device context is made, so a bad line draws nothing.
#include "tests/toolkit/tk_paint.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXDrawable.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The values of one line, read by the operation's signature.
struct Args {
    // Values land here by kind, not by word position: for signature "pii" the picture goes to
    // images and the second word becomes ints[0]. A left-out optional integer adds nothing, so the
    // size tells whether it was given.
    std::vector<FXint> ints;
    std::vector<FXColor> colors;
    std::vector<std::vector<FXshort>> tuples; // lists of points, segments, rectangles or arcs
    std::vector<std::u16string> texts;
    // Pictures of both kinds 'p' and 'q', as plain pointers that this struct doesn't free.
    std::vector<FXImage*> images;
    std::vector<FXFont*> fonts;
};

// The word must be used up to its end and fit 32 bits; value is left untouched on failure. Reading
// into a long long first lets 2147483648 be refused instead of wrapping to a negative number.
bool read_int(const std::string& word, FXint& value) {
    // strtoll would turn an empty word into 0 with end at the terminator, which the test below
    // would accept.
    if (word.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    long long v = std::strtoll(word.c_str(), &end, 10);
    if (*end || errno || v < INT32_MIN || v > INT32_MAX) return false;
    value = FXint(v);
    return true;
}

// Takes "#RRGGBB", seven characters with the hash; "#FF8000" becomes red 255, green 128, blue 0.
bool read_color(const std::string& word, FXColor& color) {
    if (word.size() != 7 || word[0] != '#') return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(word.c_str() + 1, &end, 16);
    if (*end) return false;
    color = FXRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

// n comma-separated 16-bit values.
bool read_tuple(const std::string& word, size_t n, std::vector<FXshort>& out) {
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t comma = word.find(',', start);
        // A comma must be found after each value but the last, and not after the last. With n = 2,
        // "3" fails at i = 0 for want of a comma, and "3,4,5" fails at i = 1 because one is still
        // there.
        if ((comma == std::string::npos) != (i + 1 == n)) return false;
        FXint v = 0;
        if (!read_int(word.substr(start, comma == std::string::npos ? std::string::npos : comma - start), v) ||
            v < -32768 || v > 32767)
            return false;
        // Values are appended as they are read, so a tuple that fails later leaves its first
        // values in out; the caller must drop the whole list then.
        out.push_back(FXshort(v));
        // After the last value comma is npos and this wraps to 0, which does no harm because the
        // loop ends there.
        start = comma + 1;
    }
    return true;
}

// The result is a copy, so it outlives the local wide string. Its size is in UTF-16 units, the
// count the text operations pass on.
std::u16string utf16(const std::string& text) {
    FXWString wide(text.c_str(), "UTF-8");
    return std::u16string(reinterpret_cast<const char16_t*>(wide.text()), size_t(wide.length()));
}

using Draw = void (*)(FXDCWindow&, const Args&);

// One row of the operation table. The draw function indexes Args without checks, so it may run
// only after read_args has accepted the words for this signature.
struct Operation {
    const char* name;
    // One letter an argument: i integer, j optional integer (at the end only), c colour, t text,
    // p picture, q icon, f font; a digit n: the rest of the words are lists of n values each.
    const char* signature;
    bool setter; // recorded and replayed before later calls
    Draw draw;
};

// Views the flat list of shorts as an array of T without copying, so the result is valid only
// while the vector lives and doesn't grow. T must consist of FXshort-sized fields in the order
// they are written on the line; the assertion checks only its size.
template <class T> const T* as(const std::vector<FXshort>& values) {
    static_assert(sizeof(T) % sizeof(FXshort) == 0);
    return reinterpret_cast<const T*>(values.data());
}
// Counts elements, not shorts: three points "1,2 3,4 5,6" are six shorts, or 12 bytes, which
// divided by 4 bytes a point gives 3.
template <class T> FXuint count(const std::vector<FXshort>& values) {
    return FXuint(values.size() * sizeof(FXshort) / sizeof(T));
}

// Both macros rely on the lambda's parameter being called a. LIST expands to two arguments, the
// pointer and the element count.
#define I(n) a.ints[n]
#define LIST(T) as<T>(a.tuples[0]), count<T>(a.tuples[0])

// In each row the signature must agree with what the lambda reads: the digit is the number of
// shorts in the LIST type, and an operation that casts to FXIcon needs 'q', whose class is checked
// before the cast.
const Operation operations[] = {
    {"drawPoint", "ii", false, [](FXDCWindow& dc, const Args& a) { dc.drawPoint(I(0), I(1)); }},
    {"drawPoints", "2", false, [](FXDCWindow& dc, const Args& a) { dc.drawPoints(LIST(FXPoint)); }},
    {"drawPointsRel", "2", false, [](FXDCWindow& dc, const Args& a) { dc.drawPointsRel(LIST(FXPoint)); }},
    {"drawLine", "iiii", false, [](FXDCWindow& dc, const Args& a) { dc.drawLine(I(0), I(1), I(2), I(3)); }},
    {"drawLines", "2", false, [](FXDCWindow& dc, const Args& a) { dc.drawLines(LIST(FXPoint)); }},
    {"drawLinesRel", "2", false, [](FXDCWindow& dc, const Args& a) { dc.drawLinesRel(LIST(FXPoint)); }},
    {"drawLineSegments", "4", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawLineSegments(LIST(FXSegment)); }},
    {"drawRectangle", "iiii", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawRectangle(I(0), I(1), I(2), I(3)); }},
    {"drawRectangles", "4", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawRectangles(LIST(FXRectangle)); }},
    {"drawArc", "iiiiii", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawArc(I(0), I(1), I(2), I(3), I(4), I(5)); }},
    {"drawArcs", "6", false, [](FXDCWindow& dc, const Args& a) { dc.drawArcs(LIST(FXArc)); }},
    {"fillRectangle", "iiii", false,
     [](FXDCWindow& dc, const Args& a) { dc.fillRectangle(I(0), I(1), I(2), I(3)); }},
    {"fillRectangles", "4", false,
     [](FXDCWindow& dc, const Args& a) { dc.fillRectangles(LIST(FXRectangle)); }},
    {"fillArc", "iiiiii", false,
     [](FXDCWindow& dc, const Args& a) { dc.fillArc(I(0), I(1), I(2), I(3), I(4), I(5)); }},
    {"fillArcs", "6", false, [](FXDCWindow& dc, const Args& a) { dc.fillArcs(LIST(FXArc)); }},
    {"fillPolygon", "2", false, [](FXDCWindow& dc, const Args& a) { dc.fillPolygon(LIST(FXPoint)); }},
    {"fillConcavePolygon", "2", false,
     [](FXDCWindow& dc, const Args& a) { dc.fillConcavePolygon(LIST(FXPoint)); }},
    {"fillComplexPolygon", "2", false,
     [](FXDCWindow& dc, const Args& a) { dc.fillComplexPolygon(LIST(FXPoint)); }},
    {"drawHashBox", "iiiij", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawHashBox(I(0), I(1), I(2), I(3), a.ints.size() > 4 ? I(4) : 1); }},
    {"drawFocusRectangle", "iiii", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawFocusRectangle(I(0), I(1), I(2), I(3)); }},
    {"drawText", "iit", false,
     [](FXDCWindow& dc, const Args& a) {
         dc.drawText(I(0), I(1), reinterpret_cast<const UChar*>(a.texts[0].data()), FXuint(a.texts[0].size()));
     }},
    {"drawImageText", "iit", false,
     [](FXDCWindow& dc, const Args& a) {
         dc.drawImageText(I(0), I(1), reinterpret_cast<const UChar*>(a.texts[0].data()),
                          FXuint(a.texts[0].size()));
     }},
    {"drawImage", "pii", false, [](FXDCWindow& dc, const Args& a) { dc.drawImage(a.images[0], I(0), I(1)); }},
    {"drawIcon", "qii", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawIcon(static_cast<FXIcon*>(a.images[0]), I(0), I(1)); }},
    {"drawIconShaded", "qii", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawIconShaded(static_cast<FXIcon*>(a.images[0]), I(0), I(1)); }},
    {"drawIconSunken", "qii", false,
     [](FXDCWindow& dc, const Args& a) { dc.drawIconSunken(static_cast<FXIcon*>(a.images[0]), I(0), I(1)); }},
    {"setForeground", "c", true, [](FXDCWindow& dc, const Args& a) { dc.setForeground(a.colors[0]); }},
    {"setBackground", "c", true, [](FXDCWindow& dc, const Args& a) { dc.setBackground(a.colors[0]); }},
    {"setFunction", "i", true, [](FXDCWindow& dc, const Args& a) { dc.setFunction(FXuint(I(0))); }},
    {"setFillStyle", "i", true, [](FXDCWindow& dc, const Args& a) { dc.setFillStyle(FXuint(I(0))); }},
    {"setStipple", "ijj", true,
     [](FXDCWindow& dc, const Args& a) {
         // The offsets are optional one by one: with a single integer both are 0, with two only
         // the last is 0.
         dc.setStipple(FXuint(I(0)), a.ints.size() > 1 ? I(1) : 0, a.ints.size() > 2 ? I(2) : 0);
     }},
    {"setClipRectangle", "iiii", true,
     [](FXDCWindow& dc, const Args& a) { dc.setClipRectangle(I(0), I(1), I(2), I(3)); }},
    {"clearClipRectangle", "", true, [](FXDCWindow& dc, const Args&) { dc.clearClipRectangle(); }},
    {"setOrigin", "ii", true, [](FXDCWindow& dc, const Args& a) { dc.setOrigin(I(0), I(1)); }},
    {"translateOrigin", "ii", true, [](FXDCWindow& dc, const Args& a) { dc.translateOrigin(I(0), I(1)); }},
    {"setTextFont", "f", true, [](FXDCWindow& dc, const Args& a) { dc.setTextFont(a.fonts[0]); }},
    {"clipChildren", "i", true, [](FXDCWindow& dc, const Args& a) { dc.clipChildren(I(0) != 0); }},
};

#undef I
#undef LIST

const Operation* find_operation(const std::string& name) {
    for (const Operation& op : operations)
        if (name == op.name) return &op;
    return nullptr;
}

} // namespace

// Walks from the object's own class up through its bases, so an object of a derived class matches
// too. A null object gives false.
bool tk_is_class(const FXObject* object, const char* name) {
    for (const FXMetaClass* c = object ? object->getMetaClass() : nullptr; c; c = c->getBaseClass())
        if (std::strcmp(c->getClassName(), name) == 0) return true;
    return false;
}

// Returns null for an unknown name, which callers report as an error. The caller must not delete
// the result: the fixed font belongs to the static pointer below, the others come from the
// application.
FXFont* tk_script_font(FXApp* app, const std::string& name) {
    if (name == "normal") return app->getNormalFont();
    if (name == "bold") return app->getBoldFont();
    if (name != "fixed") return nullptr;
    // The program's fixed-pitch font: size 10, fixed pitch; made once for the run.
    static std::unique_ptr<FXFont> fixed;
    // The font is tied to its application, so it is made anew when another one asks; reset then
    // deletes the former font.
    if (!fixed || fixed->getApp() != app) {
        fixed.reset(new FXFont(app, FXWString(u"fixed"), 10, FONTWEIGHT_NORMAL, FONTSLANT_REGULAR, 0, 0,
                               FONTPITCH_FIXED));
        fixed->create();
    }
    return fixed.get();
}

namespace {

// Reads the words after the operation's name by its signature.
bool read_args(const Operation& op, const std::vector<std::string>& words, FXApp* app,
               const TkPainter::ImageFinder& images, Args& args, std::string& error) {
    // w is the next unread word. A letter takes one word, a digit takes all that are left, so a
    // digit has to come last in a signature.
    const std::string sig = op.signature;
    size_t w = 0;
    for (char kind : sig) {
        if (kind >= '1' && kind <= '9') {
            if (w >= words.size()) {
                error = std::string(op.name) + " needs at least one list";
                return false;
            }
            // All the words go into one flat list: "0,0 10,5" under '2' becomes 0, 0, 10, 5.
            std::vector<FXshort>& list = args.tuples.emplace_back();
            for (; w < words.size(); ++w)
                if (!read_tuple(words[w], size_t(kind - '0'), list)) {
                    error = "bad list item \"" + words[w] + "\"";
                    return false;
                }
            continue;
        }
        if (w >= words.size()) {
            // Nothing is stored for a missing optional integer; the draw function supplies the
            // default when it sees the shorter list.
            if (kind == 'j') continue;
            error = std::string(op.name) + " needs " + std::to_string(sig.size()) + " arguments";
            return false;
        }
        const std::string& word = words[w++];
        bool ok = true;
        switch (kind) {
        case 'i':
        // emplace_back adds a zero first and read_int fills it in place. After a failure the zero
        // stays, but the caller then gives up these args.
        case 'j': ok = read_int(word, args.ints.emplace_back()); break;
        case 'c': ok = read_color(word, args.colors.emplace_back()); break;
        case 't': args.texts.push_back(utf16(word)); break;
        case 'p':
        case 'q': {
            FXImage* picture = images ? images(word) : nullptr;
            // The class test for 'q' is what makes the static_cast to FXIcon in the operation
            // table valid.
            ok = picture && (kind == 'p' || tk_is_class(picture, "FXIcon"));
            args.images.push_back(picture);
            break;
        }
        case 'f': ok = (args.fonts.emplace_back(tk_script_font(app, word))) != nullptr; break;
        }
        if (!ok) {
            error = "bad argument \"" + word + "\" of " + op.name;
            return false;
        }
    }
    // Words the signature doesn't cover are an error: "drawPoint 1 2 3" stops with w at 2 of 3.
    if (w != words.size()) {
        error = "too many arguments for " + std::string(op.name);
        return false;
    }
    return true;
}

} // namespace

bool TkPainter::run(FXDrawable* drawable, const std::function<bool(FXDCWindow&)>& call) {
    // Each call gets a fresh device context, so state set by earlier lines would be lost without
    // the replay below. The context ends when this function returns.
    FXDCWindow dc(drawable);
    // Replayed in the order recorded, which matters: translateOrigin builds on the origin left by
    // the setters before it.
    for (const Words& setter : setters_[drawable]) {
        const Operation* op = find_operation(setter[0]);
        Args args;
        std::string ignored;
        Words rest(setter.begin() + 1, setter.end());
        // The stored words are read again each time, so a font is looked up by name anew. They
        // were accepted once before being recorded; should they fail now, the setter is skipped
        // without a message.
        if (op && read_args(*op, rest, drawable->getApp(), images_, args, ignored)) op->draw(dc, args);
    }
    return call(dc);
}

bool TkPainter::paint(FXDrawable* drawable, const std::vector<std::string>& words, std::string& error) {
    if (words.empty()) {
        error = "paint needs an operation";
        return false;
    }
    const Operation* op = find_operation(words[0]);
    if (!op) {
        error = "unknown paint operation \"" + words[0] + "\"";
        return false;
    }
    Args args;
    // Reading comes before recording, so a setter with bad arguments is never stored and can't
    // affect later lines.
    if (!read_args(*op, Words(words.begin() + 1, words.end()), drawable->getApp(), images_, args, error))
        return false;
    if (op->setter) {
        // Recorded for the lines to come; run now too, so that a bad state shows at once.
        setters_[drawable].push_back(words);
    }
    return run(drawable, [&](FXDCWindow& dc) {
        // A setter was just recorded, so the replay in run has already applied it. Drawing it here
        // as well would apply it twice, and "translateOrigin 5 5" would move the origin by 10.
        if (!op->setter) op->draw(dc, args);
        return true;
    });
}

bool TkPainter::drawPicture(FXDrawable* drawable, const std::string& image, const std::string& x,
                            const std::string& y, std::string& error) {
    FXImage* picture = images_ ? images_(image) : nullptr;
    FXint px = 0, py = 0;
    if (!picture) {
        error = "no picture named \"" + image + "\"";
        return false;
    }
    if (!read_int(x, px) || !read_int(y, py)) {
        error = "bad position";
        return false;
    }
    // Going through run means the setters recorded for this drawable, such as origin and clip,
    // apply to the picture too.
    return run(drawable, [&](FXDCWindow& dc) {
        // An icon is also an FXImage, so the class decides at run time which call draws it.
        if (tk_is_class(picture, "FXIcon"))
            dc.drawIcon(static_cast<FXIcon*>(picture), px, py);
        else
            dc.drawImage(picture, px, py);
        return true;
    });
}

bool TkPainter::text(FXDrawable* drawable, const std::string& x, const std::string& y, const std::string& text,
                     const std::string& font, std::string& error) {
    FXint px = 0, py = 0;
    if (!read_int(x, px) || !read_int(y, py)) {
        error = "bad position";
        return false;
    }
    // An empty font name means the normal font.
    FXFont* chosen = tk_script_font(drawable->getApp(), font.empty() ? "normal" : font);
    if (!chosen) {
        error = "unknown font \"" + font + "\" (normal, bold or fixed)";
        return false;
    }
    // Must stay alive until run returns, since drawText is handed a pointer into it.
    std::u16string units = utf16(text);
    return run(drawable, [&](FXDCWindow& dc) {
        // Comes after the replay, so it overrides a recorded setTextFont, but for this text only,
        // because the context is then dropped.
        dc.setTextFont(chosen);
        dc.drawText(px, py, reinterpret_cast<const UChar*>(units.data()), FXuint(units.size()));
        return true;
    });
}
