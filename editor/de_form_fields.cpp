/*
 * Shows bytes of a disk sector as editable widgets and writes typed values back into that sector.
 * A refresh reads the bytes at the field's offset and sets the widget; a commit encodes the
 * widget's content and passes it to the sector at the view's cursor. Text fields share one refresh
 * and commit path and vary only in how they decode and store, while a frame hands each call on to
 * its children. Fields check that the sector and its bytes are available before writing. Text and
 * date fields also need their modified flag set, so merely showing a value stores nothing.
 */
#include "editor/de_form_fields.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <unicode/ucnv.h>

#include "disks/partition_types.h"
#include "editor/de_fat_dir.h"
#include "editor/de_fat_time.h"
#include "editor/de_sector.h"
#include "editor/fx_form_view.h"
#include "files/byte_order.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"

namespace {

constexpr FXColor UNREADABLE = FXRGB(255, 0, 0);
constexpr FXColor MISMATCH = FXRGB(255, 0, 0);
constexpr FXint FIELD_HEIGHT = 20;

// The length is passed explicitly, so a zero unit inside the string does not end it early.
FXWString wide(const std::u16string& s) {
    return FXWString(icu::UnicodeString(s.data(), int32_t(s.size())));
}

std::u16string units(const FXWString& s) {
    return std::u16string(s.getBuffer(), size_t(s.length()));
}

// Falls back to 8 pixels when there is no application or no normal font, so a field still gets a
// usable width.
FXint text_width(FXApp* app, const char* text) {
    return app && app->getNormalFont() ? app->getNormalFont()->getTextWidth(FXWString(text)) : 8;
}

} // namespace

// ---- fx_text

FXDEFMAP(fx_text) fx_textMap[] = {
    FXMAPFUNC(SEL_FOCUSOUT, 0, fx_text::onFocusOut),
    FXMAPFUNC(SEL_CHANGED, de_number::ID_FIELD, fx_text::onChanged),
    FXMAPFUNC(SEL_SELECTION_GAINED, 0, fx_text::onSelectionGained),
};

FXIMPLEMENT(fx_text, FXTextField, fx_textMap, ARRAYNUMBER(fx_textMap))

fx_text::fx_text(fx_form_view* view, uint32_t offset, uint32_t length, FXComposite* parent, FXint columns)
    : FXTextField(parent, columns ? columns : FXint(length), nullptr, de_number::ID_FIELD, FRAME_SUNKEN | LAYOUT_FIX_HEIGHT,
                  0, 0, 0, FIELD_HEIGHT),
      de_form(view, offset), length_(length) {
    // The field is its own target: its SEL_CHANGED message with ID_FIELD comes back through the
    // map to onChanged, which sets the modified flag.
    setTarget(this);
}

FXWString fx_text::decodeBytes(const uint8_t* bytes, uint32_t length) const {
    UConverter* converter = view ? view->converter() : nullptr;
    if (!converter) {
        // No encoding chosen: bytes as Latin-1.
        FXWString out;
        // Each byte becomes the code unit of the same value, so 0xE9 turns into U+00E9 and no byte
        // can fail to decode.
        for (uint32_t i = 0; i < length; ++i) out.append(char16_t(bytes[i]));
        return out;
    }
    // Room for two UTF-16 units per input byte plus two spare ones: 11 bytes get a buffer of 24
    // units.
    std::u16string out(size_t(length) * 2 + 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // The converter belongs to the view and is used for both directions, so shift state or a
    // half-read character from an earlier call must be dropped first.
    ucnv_reset(converter);
    const int32_t n = ucnv_toUChars(converter, out.data(), int32_t(out.size()), reinterpret_cast<const char*>(bytes),
                                    int32_t(length), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return FXWString("?");
    // n is the number of units produced; cutting the buffer to it removes the unused zeros that
    // would otherwise be shown as text.
    out.resize(size_t(std::min<int32_t>(n, int32_t(out.size()))));
    return wide(out);
}

// Returns at most limit bytes in either branch. The store methods rely on this when they copy the
// result into buffers of fixed size without a further check.
std::string fx_text::encode(const FXWString& text, uint32_t limit) const {
    UConverter* converter = view ? view->converter() : nullptr;
    std::string out;
    if (!converter) {
        // Without a converter one unit gives one byte, and a unit above 0xFF has no Latin-1 byte
        // and becomes '?'.
        for (int32_t i = 0; i < text.length() && out.size() < limit; ++i)
            out.push_back(text[i] < 0x100 ? char(text[i]) : '?');
        return out;
    }
    // Four bytes per UTF-16 unit plus four spare, so an 8-unit text gets 36 bytes. The result is
    // cut to the field's limit only after the conversion.
    std::string buffer(size_t(text.length()) * 4 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t n = ucnv_fromUChars(converter, buffer.data(), int32_t(buffer.size()), text.getBuffer(), text.length(),
                                      &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return out;
    buffer.resize(size_t(std::clamp<int32_t>(n, 0, int32_t(buffer.size()))));
    if (buffer.size() > limit) buffer.resize(limit);
    return buffer;
}

void fx_text::store(const FXWString& text) {
    de_sector* s = sector();
    if (!s || !view) return;
    // Starting from zeros means a shorter text also erases the rest of the old one: with length_
    // 8, "ABC" in Latin-1 is stored as three letters and five zero bytes. All length_ bytes are
    // pasted in one go.
    std::string bytes(length_, '\0');
    const std::string encoded = encode(text, length_);
    std::memcpy(bytes.data(), encoded.data(), encoded.size());
    s->paste(reinterpret_cast<const uint8_t*>(bytes.data()), length_, *view->cursor, offset_, false);
}

// Goes through the virtual decode, so the short-name and long-name fields reuse this method. When
// the sector is invalid or the bytes cannot be had, the field shows "?" instead.
void fx_text::refresh() {
    const uint8_t* bytes = valid() ? bytesAt(offset_, length_) : nullptr;
    setText(bytes ? decode(bytes) : FXWString("?"));
    setEditable(changeable());
    // The text is the stored one again: only what is typed from here on is stored (a text that
    // does not survive the way back through the encoding is never written back unasked).
    modified = false;
    de_form::refresh();
}

// Does nothing for an untouched text. After storing, the refresh decodes the sector's bytes again,
// so the user sees what was really kept, such as a text cut to the field's length, and the
// modified flag is cleared.
void fx_text::commit() {
    if (!modified || !bytesAt(offset_, length_)) return;
    store(getText());
    refresh();
    update();
}

void fx_text::updateColors() {
    setTextColor(valid() ? getApp()->getForeColor() : UNREADABLE);
}

void fx_text::setFocus() {
    FXTextField::setFocus();
    focusTaken();
}

// The commit comes before the base class handles the loss of focus, so leaving the field is enough
// to store a typed text.
long fx_text::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    commit();
    FXTextField::onFocusOut(sender, sel, ptr);
    return 1;
}

long fx_text::onChanged(FXObject*, FXSelector, void*) {
    modified = true;
    return 1;
}

long fx_text::onSelectionGained(FXObject* sender, FXSelector sel, void* ptr) {
    de_control::clearAllBlocks();
    return FXTextField::onSelectionGained(sender, sel, ptr);
}

// ---- short names

fx_sfn::fx_sfn(fx_form_view* view, uint32_t entry, part_kind part, FXComposite* parent)
    : fx_text(view, entry, 11, parent, part == NAME ? 8 : part == EXTENSION ? 3 : 11), part_(part) {
    // The name and label get a fixed width; the extension keeps the width that follows from its
    // three columns.
    if (part != EXTENSION) {
        setLayoutHints(getLayoutHints() | LAYOUT_FIX_WIDTH);
        setWidth(13 * text_width(getApp(), "W") + 4 + 4);
    }
}

FXWString fx_sfn::decode(const uint8_t* bytes) const {
    // The caller passes the bytes at offset_, the start of the entry, so the extension lies 8
    // bytes further on and the other parts at 0.
    const uint8_t* part = bytes + (partOffset() - offset_);
    uint32_t n = partLength();
    while (n > 0 && (part[n - 1] == ' ' || part[n - 1] == 0)) --n;
    // "README" followed by two blanks leaves n at 6. A part of nothing but blanks or zeros leaves
    // 0 and gives an empty text without calling the converter.
    return n ? decodeBytes(part, n) : FXWString();
}

void fx_sfn::store(const FXWString& text) {
    de_sector* s = sector();
    if (!s || !view) return;
    uint8_t bytes[12];
    // Short names are padded with blanks, not zeros. The extension "AB" is stored as 'A', 'B' and
    // a blank at offset_ + 8, which leaves the eight name bytes alone.
    std::memset(bytes, ' ', sizeof bytes);
    const std::string encoded = encode(text, partLength());
    std::memcpy(bytes, encoded.data(), encoded.size());
    s->paste(bytes, partLength(), *view->cursor, partOffset(), false);
}

// ---- long-name pieces

fx_lfn::fx_lfn(fx_form_view* view, uint32_t entry, FXComposite* parent) : fx_text(view, entry, 32, parent, 13) {}

// Long-name units are UTF-16 by definition, so the view's converter is not used here or in store.
FXWString fx_lfn::decode(const uint8_t* entry) const {
    return wide(de_lfn_piece(entry));
}

void fx_lfn::store(const FXWString& text) {
    de_sector* s = sector();
    if (!s || !view) return;
    uint8_t units26[26];
    // More than the entry's 13 units is refused, never cut or written past the buffer.
    if (!de_lfn_encode(units(text), units26)) return;
    // The 13 units lie in three runs of 5, 6 and 2 units, that is 10, 12 and 4 bytes at entry
    // offsets 1, 14 and 28. Writing the runs separately keeps the bytes between them: the order
    // byte at 0, the attribute, type and checksum at 11 to 13, and the cluster word at 26.
    s->paste(units26, 10, *view->cursor, offset_ + 1, false);
    s->paste(units26 + 10, 12, *view->cursor, offset_ + 14, false);
    s->paste(units26 + 22, 4, *view->cursor, offset_ + 28, false);
}

// ---- dates and times

fx_date_time::fx_date_time(fx_form_view* view, uint32_t offset, FXComposite* parent, bool time)
    : de_number(view, offset, parent, de_format_of_width(2, false), 10), time_(time) {
    setTarget(this);
    setWidth(10 * text_width(getApp(), "0") + 4);
}

std::u16string fx_date_time::formatValue(uint64_t value) const {
    // A FAT date or time is a 16-bit word, so only the low 16 bits of the value are formatted.
    return units(time_ ? de_format_fat_time(uint16_t(value)) : de_format_fat_date(uint16_t(value)));
}

// Widens the 16-bit word to the type the number fields share. An empty result means the text is no
// date or time, which commit takes as a reason to store nothing.
std::optional<uint64_t> fx_date_time::parse(const FXWString& text) const {
    const std::optional<uint16_t> word = time_ ? de_parse_fat_time(text) : de_parse_fat_date(text);
    if (!word) return std::nullopt;
    return *word;
}

void fx_date_time::commit() {
    if (!modified) return;
    // An unreadable text stays as typed until the next refresh; nothing is stored.
    if (const std::optional<uint64_t> word = parse(getText())) {
        write(*word);
        update();
        de_form::refresh();
    }
}

// ---- computed values

namespace {

// entry is the byte offset of a long-name piece, and the search starts one entry later. For a
// piece at 64 in a 512-byte sector it tries 96, 128 and so on up to 480. The 64-bit offset cannot
// wrap, and the loop condition keeps each whole entry inside the sector.
uint64_t short_name_crc(const uint8_t* sector, uint32_t size, uint32_t entry) {
    // The chain's short entry: the first entry after the piece that is not itself a piece.
    for (uint64_t at = uint64_t(entry) + DE_DIR_ENTRY_SIZE; at + DE_DIR_ENTRY_SIZE <= size; at += DE_DIR_ENTRY_SIZE)
        if (sector[at + 11] != 0x0F) return de_short_name_checksum(sector + at);
    return 0;
}

} // namespace

fx_static_byte::fx_static_byte(fx_form_view* view, FXComposite* parent, compute_fn compute)
    : fx_static_field(view, parent, de_format_of_width(1, true), 4, compute) {}

fx_static_word::fx_static_word(fx_form_view* view, FXComposite* parent, compute_fn compute)
    : fx_static_field(view, parent, de_format_of_width(2, false), 6, compute) {}

fx_short_name_crc::fx_short_name_crc(fx_form_view* view, uint32_t entry, FXComposite* parent)
    : fx_static_field(view, parent, de_format_of_width(1, true), 4, short_name_crc, entry) {}

void fx_short_name_crc::updateColors() {
    // The base class sets its colour first; the checksum verdict below then replaces it, so the
    // order matters.
    fx_static_field::updateColors();
    de_sector* s = sector();
    if (!s || !valid()) return;
    // Red only for a checksum the chain proves wrong: deleted pieces and chains that run past
    // the sector are not judged.
    const uint8_t* data = s->data();
    const auto info = de_analyse_directory(data, s->size());
    // Turns the piece's byte offset into an index into the analysis: offset 96 with 32-byte
    // entries is entry 3. The bounds check below covers an offset beyond the analysed entries.
    const size_t entry = source() / DE_DIR_ENTRY_SIZE;
    const bool bad = entry < info.size() && info[entry].state == de_lfn_state::bad_checksum;
    setTextColor(bad ? MISMATCH : getApp()->getForeColor());
}

// ---- flags

FXDEFMAP(fx_logic) fx_logicMap[] = {
    FXMAPFUNC(SEL_COMMAND, fx_logic::ID_FLAG, fx_logic::onCommand),
};

FXIMPLEMENT(fx_logic, FXCheckButton, fx_logicMap, ARRAYNUMBER(fx_logicMap))

fx_logic::fx_logic(fx_form_view* view, uint32_t offset, uint8_t mask, FXComposite* parent, const FXWString& text)
    : FXCheckButton(parent, text, nullptr, ID_FLAG, FXuint(CHECKBUTTON_NORMAL) | LAYOUT_FIX_HEIGHT, 0, 0, 0, FIELD_HEIGHT),
      de_form(view, offset), mask_(mask) {
    setTarget(this);
}

// A byte that cannot be read shows as an unchecked box, the same as a clear bit.
void fx_logic::refresh() {
    const uint8_t* b = valid() ? bytesAt(offset_, 1) : nullptr;
    setCheck(b && (*b & mask_) ? TRUE : FALSE);
    de_form::refresh();
}

void fx_logic::commit() {
    const uint8_t* b = bytesAt(offset_, 1);
    de_sector* s = sector();
    if (!b || !s || !view) return;
    // Only the masked bit changes. With mask 0x80 and a stored 0x01, checking the box gives 0x81
    // and clearing it gives 0x01 again.
    const uint8_t value = getCheck() ? uint8_t(*b | mask_) : uint8_t(*b & ~mask_);
    // An equal value is not written, so a commit without a change leaves the sector untouched.
    if (value != *b) {
        s->setByte(*view->cursor, offset_, value);
        update();
    }
    refresh();
}

void fx_logic::unhighlight() {
    setBackColor(getApp()->getBaseColor());
}

void fx_logic::setFocus() {
    FXCheckButton::setFocus();
    focusTaken();
}

// The button has already flipped its check mark when this message arrives. A permitted click is
// stored at once, without waiting for the focus to leave.
long fx_logic::onCommand(FXObject*, FXSelector, void*) {
    // A click the sector cannot take shows the stored bit again.
    if (!changeable()) {
        refresh();
        return 1;
    }
    commit();
    return 1;
}

// ---- partition types

FXDEFMAP(fx_partition_type) fx_partition_typeMap[] = {
    FXMAPFUNC(SEL_FOCUSOUT, 0, fx_partition_type::onFocusOut),
    FXMAPFUNC(SEL_COMMAND, 0, fx_partition_type::onChoice),
    FXMAPFUNC(SEL_CHANGED, 0, fx_partition_type::onChoice),
};

FXIMPLEMENT(fx_partition_type, FXComboBox, fx_partition_typeMap, ARRAYNUMBER(fx_partition_typeMap))

fx_partition_type::fx_partition_type(fx_form_view* view, uint32_t offset, FXComposite* parent, FXObject* target)
    : FXComboBox(parent, 10, 8, target, ID_TYPE, COMBOBOX_STATIC | FRAME_SUNKEN), de_form(view, offset) {
    // Named codes only, in code order; code c is then item (named codes in 1..c).
    for (int code = 0; code < 256; ++code)
        if (const char* name = partition_type_name(uint8_t(code))) appendItem(FXWString(name));
}

// Walks the codes upwards, so where two codes share a name the lower one is returned.
std::optional<uint8_t> fx_partition_type::codeOfName(const FXWString& text) {
    for (int code = 0; code < 256; ++code)
        if (const char* name = partition_type_name(uint8_t(code)); name && text.caseCompare(FXWString(name), 0) == 0)
            return uint8_t(code);
    return std::nullopt;
}

void fx_partition_type::showCode(uint8_t code) {
    if (!partition_type_name(code)) {
        setText(FXWString("Unknown"));
        return;
    }
    // Counting starts at code 1 because item 0 belongs to code 0, which must therefore have a
    // name. If the named codes began 0, 1, 4, code 4 would count two names and select item 2.
    FXint index = 0;
    for (int c = 1; c <= code; ++c)
        if (partition_type_name(uint8_t(c))) ++index;
    setCurrentItem(index);
}

void fx_partition_type::refresh() {
    const uint8_t* b = valid() ? bytesAt(offset_, 1) : nullptr;
    if (b) showCode(*b);
    else setText(FXWString("?"));
    de_form::refresh();
}

void fx_partition_type::commit() {
    de_sector* s = sector();
    if (!s || !view || !bytesAt(offset_, 1)) return;
    // Text that matches no type name stores nothing, so the byte of an unnamed code is kept.
    if (const std::optional<uint8_t> code = codeOfName(getText())) s->setByte(*view->cursor, offset_, *code);
}

void fx_partition_type::updateColors() {
    setTextColor(valid() ? getApp()->getForeColor() : UNREADABLE);
}

void fx_partition_type::setFocus() {
    FXComboBox::setFocus();
    focusTaken();
}

// The relays of the base class pass the choice on to the target with this box's ID; returning
// before them keeps the target from acting on a refused choice.
long fx_partition_type::onChoice(FXObject* sender, FXSelector sel, void* ptr) {
    // A choice the sector cannot take is undone before anybody hears of it.
    if (!changeable()) {
        refresh();
        return 1;
    }
    return FXSELTYPE(sel) == SEL_COMMAND ? FXComboBox::onCmdRelay(sender, sel, ptr)
                                         : FXComboBox::onChgRelay(sender, sel, ptr);
}

long fx_partition_type::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    commit();
    return FXWindow::onFocusOut(sender, sel, ptr);
}

// ---- frames

FXIMPLEMENT(form_frame, FXHorizontalFrame, nullptr, 0)

form_frame::form_frame(fx_form_view* view, uint32_t offset, uint32_t size, FXComposite* parent, FXuint options)
    : FXHorizontalFrame(parent, options, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4), de_form(view, offset), size_(size) {}

form_frame::~form_frame() {
    // The child widgets go with the frame's window tree; their fields are those widgets.
    children_.clear();
}

void form_frame::add(de_form* child) {
    // The loops below cast each item back to de_form*, so exactly that pointer type must go in.
    // The order of adding is also the order of refresh and commit.
    children_.append(child);
}

// The first child added takes the focus for the whole frame; an empty frame offers itself.
FXWindow* form_frame::focusWidget() {
    de_list_iterator it(children_);
    return it.valid() ? static_cast<de_form*>(it.current())->focusWidget() : this;
}

void form_frame::refresh() {
    for (de_list_iterator it(children_); it.valid(); it.next()) static_cast<de_form*>(it.current())->refresh();
    de_form::refresh();
}

void form_frame::commit() {
    for (de_list_iterator it(children_); it.valid(); it.next()) static_cast<de_form*>(it.current())->commit();
}

void form_frame::unhighlight() {
    for (de_list_iterator it(children_); it.valid(); it.next()) static_cast<de_form*>(it.current())->unhighlight();
}

void form_frame::highlight() {
    for (de_list_iterator it(children_); it.valid(); it.next()) static_cast<de_form*>(it.current())->highlight();
}

void form_frame::updateColors() {
    for (de_list_iterator it(children_); it.valid(); it.next()) static_cast<de_form*>(it.current())->updateColors();
}

FXDEFMAP(full_partition_type) full_partition_typeMap[] = {
    FXMAPFUNC(SEL_CHANGED, de_number::ID_FIELD, full_partition_type::onHexChanged),
    FXMAPFUNC(SEL_COMMAND, fx_partition_type::ID_TYPE, full_partition_type::onTypeChosen),
};

FXIMPLEMENT(full_partition_type, form_frame, full_partition_typeMap, ARRAYNUMBER(full_partition_typeMap))

full_partition_type::full_partition_type(fx_form_view* view, uint32_t offset, FXComposite* parent)
    : form_frame(view, offset, 1, parent, LAYOUT_FILL_X) {
    hex_ = new fx_hex_byte_field(view, offset, this);
    // The hex field's change messages now go to the frame, so onHexChanged has to set the field's
    // modified flag itself.
    hex_->setTarget(this);
    box_ = new fx_partition_type(view, offset, this, this);
    // The hex field is added first, so it receives the frame's focus and commits before the
    // chooser.
    add(hex_);
    add(box_);
}

// Gives the frame and both children the same slot. The slot's address is kept, not the form in it,
// so the slot must outlive these fields.
void full_partition_type::setLinked(de_form** slot) {
    linked = slot;
    hex_->linked = slot;
    box_->linked = slot;
}

// Keeps the chooser in step while the user types; no byte is written here.
long full_partition_type::onHexChanged(FXObject*, FXSelector, void*) {
    hex_->modified = true;
    // The same parser as the hex field's own commit: a text it would refuse names nothing here.
    if (const std::optional<uint64_t> code = hex_->parse(hex_->getText())) box_->showCode(uint8_t(*code));
    return 1;
}

// Uses the text sent with the message when there is one, otherwise the chooser's current text. A
// text without a matching code counts as code 0.
long full_partition_type::onTypeChosen(FXObject*, FXSelector, void* ptr) {
    FXWString text = box_->getText();
    if (ptr) text = FXWString(icu::UnicodeString(static_cast<const char16_t*>(ptr)));
    const uint8_t code = fx_partition_type::codeOfName(text).value_or(0);
    // Code 0x83 appears in the hex field as "083h". The field is marked modified as if the user
    // had typed it.
    hex_->setText(wide(de_format_type_code(code)));
    hex_->modified = true;
    return 1;
}

// ---- buttons and empty cells

fx_button::fx_button(fx_form_view* view, FXComposite* parent, const FXWString& text, FXObject* target, FXSelector id)
    : FXButton(parent, text, nullptr, target, id, FRAME_RAISED | FRAME_THICK, 0, 0, 0, 0, 30, 30, 2, 2),
      de_form(view, 0) {}

void fx_button::setFocus() {
    // Scrolls the button into view before it takes the focus; a button without a view skips this.
    if (view) view->scrollToCursor(this);
    FXButton::setFocus();
}

fx_empty::fx_empty(fx_form_view* view, FXComposite* parent) : FXWindow(parent), de_form(view, 0) {}
