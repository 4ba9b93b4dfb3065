// The fixed pattern of a pass typed as hexadecimal text, two digits a byte: the field that admits
// only hexadecimal digits (shown in upper case), its wizard subitem, and the conversions between
// pattern bytes and that text.
#pragma once

#include "toolkit/FXTextField.h"
#include "widgets/FXQWizardSubitem.h"

#include <cstdint>
#include <vector>

// The text of the bytes, each as two upper-case hexadecimal digits, nothing between them.
void bytesToHex(FXWString& text, const uint8_t* bytes, FXint count);
// The text's digits in pairs from the start, (length + 1) / 2 bytes; a last single digit is a byte
// of its own. The caller has checked the text with isPatternText.
void hexToBytes(const FXWString& text, uint8_t* buffer);
// Whether every character is a hexadecimal digit (either case).
bool isPatternText(const FXWString& text);
// The bytes a pattern text stands for: an empty text is the one byte 0x00. False, with bytes
// untouched, for a text that is not all hexadecimal digits: such a text is refused, never
// silently changed.
bool patternBytes(const FXWString& text, std::vector<uint8_t>& bytes);

class AlgorithmPatternField : public FXTextField {
    FXDECLARE(AlgorithmPatternField)
public:
    AlgorithmPatternField(FXComposite* p, FXint ncols, FXObject* tgt = nullptr, FXSelector sel = 0,
                          FXuint opts = TEXTFIELD_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
                          FXint pl = 2, FXint pr = 2, FXint pt = 2, FXint pb = 2);
    // The proposed text is upper-cased in place; an edit with any other character than 0-9 and
    // A-F is refused (1).
    long onVerify(FXObject*, FXSelector, void*);

protected:
    AlgorithmPatternField() = default;
};

// The pattern field on a wizard page, bound to an FXWString (512 columns).
class WizardPatternField : public FXQWizardTextField {
public:
    static constexpr FXint COLUMNS = 512;
    WizardPatternField(FXWString* data, const FXWString& caption, FXuint opts);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
};
