/*
 * Lets the user enter a byte pattern as text or as hex and writes edits straight into the caller's
 * parameters, which must therefore outlive the dialog. The pattern bytes are the shared state: a
 * text edit is encoded into them and the hex field repainted, while after a hex edit the text is
 * decoded from them again. textIsSource remembers which side was typed last, so a change of
 * encoding knows what to keep. The dialog also calls its handlers with itself as sender, and they
 * then leave that flag alone.
 */
#include "editor/de_search_dlg.h"

#include <unicode/ucnv.h>

#include <string>

#include "editor/de_encodings.h"
#include "editor/de_goto.h"
#include "editor/de_hex_field.h"
#include "editor/de_search.h"
#include "editor/de_switcher_dialogs.h"
#include "editor/de_views.h"
#include "editor/de_widgets.h"
#include "toolkit/FXCheckButton.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxframedraw.h"
#include "toolkit/fxplacement.h"
#include "widgets/fxqtext.h"

namespace {

constexpr int TEXT_TITLE = 1296;
constexpr int TEXT_SEARCH_FOR = 15;
constexpr int TEXT_HEXADECIMAL = 754;
constexpr int TEXT_ENCODING = 409;
constexpr int TEXT_MATCH_CASE = 157;
constexpr int TEXT_AT_OFFSET = 1299;
constexpr int TEXT_SIXTEEN_BIT = 1468;

std::u16string u16(const FXWString& t) {
    return std::u16string(reinterpret_cast<const char16_t*>(t.getBuffer()), size_t(t.length()));
}

FXWString wide(const std::u16string& t) {
    return FXWString(reinterpret_cast<const UChar*>(t.data()), FXint(t.size()));
}

// The 16-bit encoding is recognised by its name, which must equal the ASCII form of a text
// resource; when that text does not convert, no encoding counts as 16-bit.
bool sixteen_bit_encoding(int32_t encoding) {
    std::string name;
    return de_to_ascii(u16(fxqtext(TEXT_SIXTEEN_BIT)), name) && de_encoding_name(encoding) == name;
}

} // namespace

FXDEFMAP(de_search_dlg) de_search_dlgMap[] = {
    FXMAPFUNC(SEL_CHANGED, de_search_dlg::ID_TEXT, de_search_dlg::onTextChanged),
    FXMAPFUNC(SEL_VERIFY, de_search_dlg::ID_TEXT, de_search_dlg::onTextVerify),
    FXMAPFUNC(SEL_CHANGED, de_search_dlg::ID_HEX, de_search_dlg::onHexChanged),
    FXMAPFUNC(SEL_COMMAND, de_search_dlg::ID_ENCODING, de_search_dlg::onCmdEncoding),
    FXMAPFUNC(SEL_COMMAND, de_search_dlg::ID_CASE, de_search_dlg::onCmdCase),
    FXMAPFUNC(SEL_COMMAND, de_search_dlg::ID_AT_OFFSET, de_search_dlg::onCmdAtOffset),
    FXMAPFUNC(SEL_CHANGED, de_search_dlg::ID_OFFSET, de_search_dlg::onOffsetChanged),
    FXMAPFUNC(SEL_UPDATE, FXDialogBox::ID_ACCEPT, de_search_dlg::onUpdOk),
    FXMAPFUNC(SEL_COMMAND, de_search_dlg::ID_HELP_SEARCH, de_search_dlg::onCmdHelp),
};

FXIMPLEMENT(de_search_dlg, FXDialogBox, de_search_dlgMap, ARRAYNUMBER(de_search_dlgMap))

de_search_dlg::de_search_dlg(FXWindow* owner, FXFont* font, FXint charWidth, de_search_params& params,
                             uint32_t sectorSize)
    : FXDialogBox(owner, fxqtext(TEXT_TITLE), DIALOG_DECORATIONS, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4),
      params_(&params), sectorSize_(sectorSize) {
    if (charWidth <= 0) charWidth = 8;
    auto* frame = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    FXMatrix* grid = de_make_matrix(frame, 2);
    // The matrix fills row by row: each label is followed by its own field.
    de_make_label(grid, TEXT_SEARCH_FOR);
    text_ = de_make_text_field(grid, 48, this, ID_TEXT, TEXTFIELD_NORMAL);
    de_make_label(grid, TEXT_HEXADECIMAL);
    auto* sunken = new FXVerticalFrame(grid, FRAME_SUNKEN | FRAME_THICK, 0, 0, 0, 0, 0, 0, 0, 0);
    hex_ = new de_hex_field(sunken, this, ID_HEX, params.pattern, font, charWidth, 3);
    de_make_label(grid, TEXT_ENCODING);
    encoding_ = new FXComboBox(grid, 20, 8, this, ID_ENCODING);
    for (int32_t i = 0; i < de_encoding_count(); ++i) {
        // Encodings without a converter are left out, so a combo box position is not an encoding
        // index; encodings_ translates. If only index 1 has no converter, item 1 stands for
        // encoding 2.
        if (!de_converter(i)) continue;
        encodings_.push_back(i);
        encoding_->appendItem(wide(de_encoding_display(i)));
        if (i == params.encoding) encoding_->setCurrentItem(FXint(encodings_.size() - 1));
    }
    // With no encoding chosen yet, the first one listed is stored as well as shown, so that encode
    // and the box agree.
    if (params.encoding < 0 && !encodings_.empty()) {
        params.encoding = encodings_.front();
        encoding_->setCurrentItem(0);
    }
    case_ = new FXCheckButton(frame, fxqtext(TEXT_MATCH_CASE), this, ID_CASE);
    case_->setCheck(params.ignoreCase ? 0 : 1);
    FXHorizontalFrame* row = de_make_row(frame);
    atOffset_ = new FXCheckButton(row, fxqtext(TEXT_AT_OFFSET), this, ID_AT_OFFSET);
    atOffset_->setCheck(params.atOffset ? 1 : 0);
    offset_ = de_make_text_field(row, 5, this, ID_OFFSET, TEXTFIELD_NORMAL);
    de_make_ok_cancel_help(frame, this, 4, ID_HELP_SEARCH, 0);
    // Both handlers run once to fill the fields from the stored parameters: the text is decoded
    // from the pattern, and the offset field is enabled or blanked. Passing this as sender keeps
    // textIsSource as it was.
    handle(this, FXSEL(SEL_CHANGED, ID_HEX), nullptr);
    handle(this, FXSEL(SEL_COMMAND, ID_AT_OFFSET), nullptr);
}

void de_search_dlg::create() {
    FXDialogBox::create();
    text_->selectAll();
    text_->setFocus();
}

// Turns text into pattern bytes; false means that the text cannot be converted or is too long.
// After a failed conversion bytes is empty, but a result that is merely too long is left whole,
// and onTextChanged cuts it. In an encoding with two bytes per character, 24 characters give 48
// bytes and pass, while 25 give 50 and are refused.
bool de_search_dlg::encode(const std::u16string& text, std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (text.empty()) return true;
    UConverter* converter = de_converter(params_->encoding);
    if (!converter) {
        for (char16_t c : text) bytes.push_back(uint8_t(c < 256 ? c : '?'));
    } else {
        std::vector<char> out(text.size() * 4 + 8);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(converter);
        const int32_t n = ucnv_fromUChars(converter, out.data(), int32_t(out.size()),
                                          reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
        ucnv_reset(converter);
        if (U_FAILURE(status) || n < 0) return false;
        bytes.assign(out.begin(), out.begin() + n);
    }
    return bytes.size() <= de_search_params::MAX_PATTERN;
}

long de_search_dlg::onTextChanged(FXObject* sender, FXSelector, void*) {
    std::vector<uint8_t> bytes;
    encode(u16(text_->getText()), bytes);
    if (bytes.size() > de_search_params::MAX_PATTERN) bytes.resize(de_search_params::MAX_PATTERN);
    params_->pattern = bytes;
    hex_->edit().clampToEnd();
    hex_->update();
    if (sender != this) params_->textIsSource = true;
    return 1;
}

// Checks the proposed text with the same encode that onTextChanged uses, so an edit that would not
// fit is refused whole and not cut.
long de_search_dlg::onTextVerify(FXObject*, FXSelector, void* ptr) {
    const auto* proposed = static_cast<const UChar*>(ptr);
    if (!proposed) return 0;
    std::u16string text;
    for (const UChar* p = proposed; *p; ++p) text += char16_t(*p);
    std::vector<uint8_t> bytes;
    return encode(text, bytes) ? 0 : 1; // 1 refuses the edit
}

long de_search_dlg::onHexChanged(FXObject* sender, FXSelector, void*) {
    std::u16string text;
    UConverter* converter = de_converter(params_->encoding);
    const auto& p = params_->pattern;
    if (!converter) {
        for (uint8_t b : p) text += char16_t(b);
    } else if (!p.empty()) {
        std::vector<UChar> out(p.size() * 2 + 4);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(converter);
        const int32_t n = ucnv_toUChars(converter, out.data(), int32_t(out.size()),
                                        reinterpret_cast<const char*>(p.data()), int32_t(p.size()), &status);
        ucnv_reset(converter);
        // If the conversion reports an error the text field is emptied, while the pattern bytes
        // stay as they are.
        if (U_SUCCESS(status) && n > 0) text.assign(out.begin(), out.begin() + n);
    }
    text_->setText(wide(text));
    if (sender != this) params_->textIsSource = false;
    return 1;
}

long de_search_dlg::onCmdEncoding(FXObject*, FXSelector, void*) {
    const FXint item = encoding_->getCurrentItem();
    if (item >= 0 && size_t(item) < encodings_.size()) params_->encoding = encodings_[size_t(item)];
    // The side typed last is kept and the other derived anew. After typing é in Latin-1 (byte E9),
    // a switch to UTF-8 makes the pattern C3 A9; had E9 been typed as hex, the byte would stay and
    // only the text would change.
    handle(this, FXSEL(SEL_CHANGED, params_->textIsSource ? ID_TEXT : ID_HEX), nullptr);
    return 1;
}

long de_search_dlg::onCmdCase(FXObject*, FXSelector, void*) {
    params_->ignoreCase = case_->getCheck() == 0;
    return 1;
}

long de_search_dlg::onCmdAtOffset(FXObject* sender, FXSelector, void*) {
    if (sender != this) params_->atOffset = atOffset_->getCheck() != 0;
    if (params_->atOffset) {
        offset_->enable();
        offset_->setText(FXWString(std::to_string(params_->offset).c_str()));
    } else {
        offset_->disable();
        offset_->setText(FXWString());
    }
    return 1;
}

long de_search_dlg::onOffsetChanged(FXObject*, FXSelector, void*) {
    // The go-to's parser, so that what is checked is what is searched for; a text that is no
    // offset inside a sector (or one too large for 32 bits) becomes the sector size, which
    // keeps OK disabled instead of wrapping round to an offset that passes.
    uint64_t value = 0;
    FXWString t = offset_->getText();
    std::u16string text(reinterpret_cast<const char16_t*>(t.getTerminatedBuffer()));
    // With 512-byte sectors the limit handed over is 511; a text that does not parse is stored as
    // 512, and the test 512 < 512 in acceptable fails.
    if (!de_parse_number(text, sectorSize_ - 1, value)) value = sectorSize_;
    params_->offset = uint32_t(value);
    return 1;
}

bool de_search_dlg::acceptable() const {
    const auto& p = *params_;
    if (p.pattern.empty()) return false;
    // A folded 16-bit search compares two-byte units. One byte makes 1 / 2 = 0 units, and
    // matches_at would skip its only step and report a match at every position, so OK stays
    // disabled.
    if (p.pattern.size() == 1 && p.ignoreCase && sixteen_bit_encoding(p.encoding)) return false;
    return !p.atOffset || p.offset < sectorSize_;
}

long de_search_dlg::onUpdOk(FXObject* sender, FXSelector, void*) {
    auto* button = dynamic_cast<FXWindow*>(sender);
    if (!button) return 0;
    if (acceptable()) button->enable();
    else button->disable();
    return 1;
}

long de_search_dlg::onCmdHelp(FXObject*, FXSelector, void*) {
    de_show_help(this, 5);
    return 1;
}

bool de_run_search_dlg(FXWindow* owner, de_search_params& params, uint32_t sectorSize, FXFont* font) {
    if (!owner) return false;
    // Must come before the search that follows the dialog: de_build_skip_table keeps a table that
    // exists, so one built for the old pattern would otherwise be used with the new one.
    de_reset_skip_table(params);
    de_search_dlg dialog(owner, font ? font : de_editor_font(), de_char_width(), params, sectorSize);
    return dialog.execute(PLACEMENT_SCREEN) == FXDialogBox::RESULT_ACCEPTED;
}
