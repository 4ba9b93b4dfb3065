// Fonts: a description realised as a font handle of the graphics layer.
#include "toolkit/FXFont.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include "gr/display.h"
#include "gr/font.h"

#include <algorithm>

FXIMPLEMENT(FXFont, FXId, nullptr, 0)
FXLOADABLE(FXFont)

FXFont::FXFont() = default;

// Apart from the face the description stays zero, so create asks for weight 0 without the
// fixed-pitch hint.
FXFont::FXFont(FXApp* a, const FXWString& face) : FXId(a), face_(face) {}

// A size of 12 is kept as 120, and hints of 0x101 as 0x1, which create accepts.
FXFont::FXFont(FXApp* a, const FXWString& face, FXuint size, FXuint weight, FXuint slant, FXuint encoding,
               FXuint setwidth, FXuint hints)
    : FXId(a), face_(face), size_(10 * size), weight_(weight), slant_(slant), encoding_(encoding),
      setwidth_(setwidth), hints_(hints & ~FXuint(FONTHINT_X11)) {}

FXFont::FXFont(FXApp* a, const FXFontDesc& desc) : FXId(a) {
    takeDesc(desc);
}

FXFont::~FXFont() {
    destroy();
}

void FXFont::takeDesc(const FXFontDesc& desc) {
    FXint units = 0;
    // Stops at the NUL or after 48 units, so a face that fills the record without a terminator is
    // not read past its end.
    while (units < FXFontDesc::FACE_UNITS && desc.face[units])
        ++units;
    face_ = FXWString(desc.face, units);
    size_ = desc.size;
    weight_ = desc.weight;
    slant_ = desc.slant;
    encoding_ = desc.encoding;
    setwidth_ = desc.setwidth;
    hints_ = desc.flags;
}

GrFontHandle* FXFont::getGrFont() const {
    return static_cast<GrFontHandle*>(id());
}

void FXFont::create() {
    // A second call keeps the existing handle; opening another would lose the first.
    if (id()) return;
    if (hints_ & FONTHINT_X11)
        fxerror("%s::create: this method of font specification not supported.\n", getClassName());
    auto* handle = new (std::nothrow) GrFontHandle;
    // The nothrow form of new returns null on failure, which is what lets this test report it.
    if (!handle) fxerror("%s::create: unable to create font.\n", getClassName());
    // The layer has one glyph size: it picks by the fixed-pitch hint and the weight.
    GrOpenFont(*handle, nullptr, hints_ & FONTPITCH_FIXED, FXint(weight_), GrColorDepth() > 4);
    xid = handle;
}

// Forgets the handle without closing it, so a later destroy finds nothing to do.
void FXFont::detach() {
    xid = nullptr;
}

// The layer closes the font before its memory is freed. Clearing the id makes a repeated call
// harmless, as when the destructor follows an explicit destroy, and lets create run again.
void FXFont::destroy() {
    GrFontHandle* handle = getGrFont();
    if (!handle) return;
    GrCloseFont(*handle);
    delete handle;
    xid = nullptr;
}

FXbool FXFont::hasChar(FXint) const {
    // fxerror does not return, so no value follows it here or in the other refused queries.
    fxerror("FXFont::hasChar called!\n");
}
// This and getMaxChar give a fixed range of 1 to 255, whether or not the font is created.
FXint FXFont::getMinChar() const {
    return 1;
}
FXint FXFont::getMaxChar() const {
    return 255;
}
FXint FXFont::reservedQueryA() const {
    return 0;
}
FXint FXFont::reservedQueryB() const {
    return 0;
}
FXint FXFont::getFontWidth() const {
    fxerror("FXFont::getFontWidth called!\n");
}
FXint FXFont::getFontHeight() const {
    const GrFontHandle* handle = getGrFont();
    // The fallback of 1 spares a caller that divides by the height a zero divisor before create.
    return handle ? handle->lineHeight : 1;
}
FXint FXFont::getFontAscent() const {
    const GrFontHandle* handle = getGrFont();
    return handle ? handle->ascent : 1;
}
FXint FXFont::getFontDescent() const {
    fxerror("FXFont::getFontDescent called!\n");
}
FXint FXFont::getFontLeading() const {
    fxerror("FXFont::getFontLeading called!\n");
}
FXint FXFont::getFontSpacing() const {
    fxerror("FXFont::getFontSpacing called!\n");
}

FXint FXFont::getTextWidth(const UChar* text, FXuint n) const {
    // Tested before the handle and regardless of n, so a null text is refused even with a count of
    // 0 or before create.
    if (!text) fxerror("%s::getTextWidth: NULL string argument\n", getClassName());
    const GrFontHandle* handle = getGrFont();
    if (!handle) return 0;
    // The count is clamped before it turns signed: 0xFFFFFFFF is passed as 0x7FFFFFFF instead of
    // becoming -1.
    return GrTextWidth(*handle, reinterpret_cast<const uint16_t*>(text), FXint(std::min<FXuint>(n, 0x7FFFFFFF)));
}

FXint FXFont::getTextWidth(const FXWString& text) const {
    return getTextWidth(text.text(), FXuint(text.length()));
}

FXint FXFont::getTextHeight(const UChar* text, FXuint n) const {
    if (!text && n) fxerror("%s::getTextHeight: NULL string argument\n", getClassName());
    fxerror("FXFont::getTextHeight called!\n");
}

FXbool FXFont::isFontMono() const {
    fxerror("FXFont::isFontMono called!\n");
}

void FXFont::getFontDesc(FXFontDesc& desc) const {
    desc = FXFontDesc{};
    // One unit is held back for the NUL: a face of 60 units is cut to 47, with the terminator at
    // index 47.
    FXint units = std::min(FXint(face_.length()), FXFontDesc::FACE_UNITS - 1);
    face_.extract(0, units, desc.face, 0);
    desc.face[units] = 0;
    desc.size = size_;
    desc.weight = weight_;
    desc.slant = slant_;
    desc.encoding = encoding_;
    desc.setwidth = setwidth_;
    desc.flags = hints_;
}

void FXFont::setFontDesc(const FXFontDesc& desc) {
    // The handle was chosen from the weight and hints at create, so a new description would no
    // longer match it; destroy the font first.
    if (id()) fxerror("%s::setFontDesc: trying to change font after creation.\n", getClassName());
    takeDesc(desc);
}

// The order written here is the stored format, and load must read the same fields in the same
// order. The handle is not written, only the description.
void FXFont::save(FXStream& store) const {
    FXId::save(store);
    store << face_;
    store << size_ << weight_ << slant_ << encoding_ << setwidth_ << hints_;
}

void FXFont::load(FXStream& store) {
    FXId::load(store);
    store >> face_;
    // The hints come back unmasked, so a stored FONTHINT_X11 bit is refused only when create runs.
    store >> size_ >> weight_ >> slant_ >> encoding_ >> setwidth_ >> hints_;
}
