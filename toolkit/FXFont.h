// FXFont: the toolkit's font resource. It keeps a font description (face, size, weight, slant,
// encoding, set width, hints) and, once created, a font handle of the graphics layer over the
// program's bitmap font file. The layer's fonts come in one size: it chooses by the fixed-pitch hint
// and the weight alone, and draws synthetic bold when a bold weight is asked of a lighter font. The
// rest of the description is kept for saving and for the settings text.
//
// Painters measure with getFontHeight, getFontAscent and getTextWidth and hand the font to the
// device context. The queries the bitmap font cannot answer end the program when called.
//
// Also here: the settings text of a description ("[face] size weight slant encoding setwidth
// hints") and fxshortentext, which fits a text into a width with an ellipsis.
#pragma once

#include "toolkit/FXId.h"
#include "toolkit/FXWString.h"

struct GrFontHandle;

enum : FXuint {
    FONTWEIGHT_NORMAL = 400,
    FONTWEIGHT_BOLD = 700,
};
enum : FXuint {
    FONTSLANT_REGULAR = 1,
};
// Hint bits.
enum : FXuint {
    FONTPITCH_FIXED = 0x1,
    // A way of naming fonts this system does not offer: create refuses a description with it.
    FONTHINT_X11 = 0x100,
};

// The description record. The face is NUL-terminated and cut to fit.
struct FXFontDesc {
    static constexpr FXint FACE_UNITS = 48;
    UChar face[FACE_UNITS] = {};
    FXuint size = 0; // tenths of a point
    FXuint weight = 0;
    FXuint slant = 0;
    FXuint encoding = 0;
    FXuint setwidth = 0;
    FXuint flags = 0; // the hints
};

class FXFont : public FXId {
    FXDECLARE(FXFont)
protected:
    FXFont();

public:
    FXFont(FXApp* a, const FXWString& face);
    // size in points (kept in tenths); the refused hint bit is dropped.
    FXFont(FXApp* a, const FXWString& face, FXuint size, FXuint weight = FONTWEIGHT_NORMAL,
           FXuint slant = FONTSLANT_REGULAR, FXuint encoding = 0, FXuint setwidth = 0, FXuint hints = 0);
    // Taken as it is: size already in tenths.
    FXFont(FXApp* a, const FXFontDesc& desc);
    ~FXFont() override;

    void create() override;
    void detach() override;
    void destroy() override;

    // The bitmap font cannot answer these: calling one ends the program.
    virtual FXbool hasChar(FXint ch) const;
    virtual FXint getMinChar() const;
    virtual FXint getMaxChar() const;
    virtual FXint reservedQueryA() const;
    virtual FXint reservedQueryB() const;
    virtual FXint getFontWidth() const;
    // 1 while the font is not created.
    virtual FXint getFontHeight() const;
    virtual FXint getFontAscent() const;
    virtual FXint getFontDescent() const;
    virtual FXint getFontLeading() const;
    virtual FXint getFontSpacing() const;
    // Pixels across the units; 0 while the font is not created. A null text ends the program.
    virtual FXint getTextWidth(const UChar* text, FXuint n) const;
    virtual FXint getTextHeight(const UChar* text, FXuint n) const;
    FXint getTextWidth(const FXWString& text) const;
    FXbool isFontMono() const;

    void getFontDesc(FXFontDesc& desc) const;
    // Only while the font is not created.
    void setFontDesc(const FXFontDesc& desc);

    const FXWString& getName() const { return face_; }
    FXuint getSize() const { return size_; }
    FXuint getWeight() const { return weight_; }
    FXuint getSlant() const { return slant_; }
    FXuint getEncoding() const { return encoding_; }
    FXuint getSetWidth() const { return setwidth_; }
    FXuint getHints() const { return hints_; }
    // The graphics layer's handle; null while the font is not created.
    GrFontHandle* getGrFont() const;

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

private:
    void takeDesc(const FXFontDesc& desc);

    FXWString face_;
    FXuint size_ = 0;
    FXuint weight_ = 0;
    FXuint slant_ = 0;
    FXuint encoding_ = 0;
    FXuint setwidth_ = 0;
    FXuint hints_ = 0;
};

// Reads "[face] size weight slant encoding setwidth hints"; TRUE only when all seven were read.
// A face longer than the record holds is cut; numbers must fit 32 bits.
FXbool fxparsefontdesc(FXFontDesc& desc, const FXWString& text);
FXbool fxunparsefontdesc(FXWString& text, const FXFontDesc& desc);
// The longest prefix of the text narrower than `width` (with "..." after it when dots is set), its
// width reported back through `width`; the text itself when it fits. cut (when given) tells whether
// the text was shortened.
FXWString fxshortentext(const FXWString& text, const FXFont* font, FXint& width, FXbool dots,
                        FXbool* cut = nullptr);
