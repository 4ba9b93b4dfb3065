/*
 * Converts wipe patterns between bytes and hexadecimal text, and provides a text field that takes
 * only such text. patternBytes checks a text before hexToBytes turns it into bytes, while
 * bytesToHex goes the other way. The field applies the same digit test to each proposed text.
 */
#include "wiper/AlgorithmPatternField.h"

namespace {

int digitValue(UChar c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

UChar upper(UChar c) {
    return c >= u'a' && c <= u'z' ? UChar(c - u'a' + u'A') : c;
}

} // namespace

// The bytes 0x0A and 0xFF give "0AFF"; a null pointer or a count of 0 gives an empty text.
void bytesToHex(FXWString& text, const uint8_t* bytes, FXint count) {
    static const char digits[] = "0123456789ABCDEF";
    text.remove();
    for (FXint i = 0; bytes && i < count; ++i) {
        text.append(UChar(digits[bytes[i] >> 4]));
        text.append(UChar(digits[bytes[i] & 0xF]));
    }
}

// The text must hold hex digits only, and the buffer needs room for half its length, rounded up.
// An odd last digit becomes a byte of its own: "ABC" gives 0xAB, 0x0C.
void hexToBytes(const FXWString& text, uint8_t* buffer) {
    const FXint length = text.length();
    for (FXint i = 0; i < length; i += 2) {
        int value = digitValue(text.charAt(i));
        if (i + 1 < length) value = value * 16 + digitValue(text.charAt(i + 1));
        buffer[i / 2] = uint8_t(value);
    }
}

bool isPatternText(const FXWString& text) {
    for (FXint i = 0; i < text.length(); ++i)
        if (digitValue(text.charAt(i)) < 0) return false;
    return true;
}

// When the text is refused, bytes keeps its former content.
bool patternBytes(const FXWString& text, std::vector<uint8_t>& bytes) {
    if (!isPatternText(text)) return false;
    // An empty text passes the digit check, and stands for a single zero byte.
    if (text.isEmpty()) {
        bytes.assign(1, 0x00);
        return true;
    }
    bytes.assign(size_t(text.length() + 1) / 2, 0);
    hexToBytes(text, bytes.data());
    return true;
}

FXDEFMAP(AlgorithmPatternField) AlgorithmPatternFieldMap[] = {
    FXMAPFUNC(SEL_VERIFY, 0, AlgorithmPatternField::onVerify),
};
FXIMPLEMENT(AlgorithmPatternField, FXTextField, AlgorithmPatternFieldMap, ARRAYNUMBER(AlgorithmPatternFieldMap))

AlgorithmPatternField::AlgorithmPatternField(FXComposite* p, FXint ncols, FXObject* tgt, FXSelector sel, FXuint opts,
                                             FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt,
                                             FXint pb)
    : FXTextField(p, ncols, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {}

// Returning 1 refuses the proposed text. Letters are raised to capitals in place, so the base
// class sees the changed text.
long AlgorithmPatternField::onVerify(FXObject* sender, FXSelector sel, void* ptr) {
    auto* proposed = static_cast<UChar*>(ptr);
    if (!proposed) return 1;
    for (UChar* c = proposed; *c; ++c) {
        *c = upper(*c);
        if (digitValue(*c) < 0) return 1;
    }
    // The field's own limits and its target still have their say.
    return FXTextField::onVerify(sender, sel, ptr);
}

WizardPatternField::WizardPatternField(FXWString* data, const FXWString& caption, FXuint opts)
    : FXQWizardTextField(data, COLUMNS, caption, opts) {}

// Creates the checking field in place of a plain one, so that onVerify guards what is typed on the
// page.
void WizardPatternField::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    widget = new AlgorithmPatternField(parent, COLUMNS, target, sel, options, 0, 0, 0, 0, 2, 2, 2, 2);
}
