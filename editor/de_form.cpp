/*
 * Binds text fields to bytes of the sector under the view's cursor. A refresh reads the bytes,
 * formats them and sets the text; losing the focus commits, which parses the text, writes through
 * the sector's setters and refreshes again. The special kinds replace only the reading and writing
 * steps and inherit that cycle, except the computed field, which also stores nothing. The view and
 * its cursor are shared by the fields, so the sector is looked up anew at each use and not kept.
 */
#include "editor/de_form.h"

#include <algorithm>

#include "disks/chs.h"
#include "disks/disk.h"
#include "editor/de_sector.h"
#include "editor/de_specimen.h"
#include "editor/fx_form_view.h"
#include "files/byte_order.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"

namespace {

constexpr FXColor HIGHLIGHT = FXRGB(0, 0, 255);
constexpr FXColor UNREADABLE = FXRGB(255, 0, 0);

// The widest of the digits, "H" and "X" in the application's normal font, measured once.
FXint widest_digit = -1;

// Without an application or font it returns 8 and leaves the cache negative, so a later call can
// still measure. Once measured, the width stays as it is, even if the font changes.
FXint widestDigit(FXApp* app) {
    if (widest_digit < 0 && app && app->getNormalFont()) {
        FXFont* font = app->getNormalFont();
        for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "H", "X"})
            widest_digit = std::max(widest_digit, font->getTextWidth(FXWString(c)));
    }
    return widest_digit < 0 ? 8 : widest_digit;
}

} // namespace

bool de_form_fits(uint32_t offset, uint32_t width, uint32_t sectorSize) {
    return de_fits_in_sector(offset, width, sectorSize);
}

// ---- de_form

de_sector* de_form::sector() const {
    return view ? view->sector() : nullptr;
}

bool de_form::changeable() const {
    return view && view->cursor && de_write_gate(view->cursor->disk);
}

bool de_form::valid() const {
    return view && view->isValid();
}

// The validity test comes after data(), so it reflects the sector's state once its bytes have been
// asked for. The pointer belongs to the sector and must not be kept across a cursor move.
const uint8_t* de_form::bytesAt(uint32_t offset, uint32_t width) const {
    de_sector* s = sector();
    if (!s) return nullptr;
    const uint8_t* data = s->data();
    if (!s->valid() || !de_fits_in_sector(offset, width, s->size())) return nullptr;
    return data + offset;
}

void de_form::refresh() {
    // Both the slot and the field in it may be null. Links must not form a ring, since each
    // refresh calls the next one and would never end.
    if (linked && *linked) (*linked)->refresh();
}

// Restores the background, then lets the field choose its text colour again, which depends on
// whether the sector could be read.
void de_form::unhighlight() {
    if (FXWindow* w = widget()) w->setBackColor(w->getApp()->getBackColor());
    updateColors();
}

void de_form::highlight() {
    if (FXWindow* w = widget()) w->setBackColor(HIGHLIGHT);
}

void de_form::focusTaken() {
    if (!view) return;
    // The target is a copy of the cursor with only the offset replaced. The view is told of the
    // field below even when the cursor is not moved.
    if (focusMovesCursor) {
        de_cursor to = *view->cursor;
        to.offset = cursorOffset();
        view->cursor->moveTo(to);
    }
    view->cursorMoved(this);
}

// ---- de_number

FXDEFMAP(de_number) de_numberMap[] = {
    FXMAPFUNC(SEL_FOCUSOUT, 0, de_number::onFocusOut),
    FXMAPFUNC(SEL_CHANGED, de_number::ID_FIELD, de_number::onChanged),
    FXMAPFUNC(SEL_SELECTION_GAINED, 0, de_number::onSelectionGained),
};

FXIMPLEMENT(de_number, FXTextField, de_numberMap, ARRAYNUMBER(de_numberMap))

de_number::de_number(fx_form_view* view, uint32_t offset, FXComposite* parent, const de_number_format& format,
                     FXint columns, FXuint frameOptions)
    : FXTextField(parent, columns, view, ID_FIELD, frameOptions | LAYOUT_FIX_WIDTH, 0, 0,
                  columns * widestDigit(parent->getApp()) + 4, 0, 2, 2, 2, 2),
      de_form(view, offset), format_(format) {}

std::optional<uint64_t> de_number::read() const {
    const uint8_t* bytes = bytesAt(offset_, format_.width);
    if (!bytes) return std::nullopt;
    // The pointer already stands at the field, so the field's own bytes serve as a small sector:
    // offset 0, size equal to the width.
    return de_read_le(bytes, format_.width, 0, format_.width);
}

// The casts cut nothing when the value came through parse(), whose limit matches the width.
// Another caller must keep to that range itself.
void de_number::write(uint64_t value) {
    de_sector* s = sector();
    if (!s || !view) return;
    const de_cursor& at = *view->cursor;
    switch (format_.width) {
    case 1: s->setByte(at, offset_, uint8_t(value)); break;
    case 2: s->setWord(at, offset_, uint16_t(value)); break;
    case 4: s->setDword(at, offset_, uint32_t(value)); break;
    case 8: s->setQword(at, offset_, value); break;
    default: break;
    }
}

std::optional<uint64_t> de_number::parse(const FXWString& text) const {
    return de_parse_number(std::u16string_view(text.getBuffer(), size_t(text.length())), format_);
}

void de_number::refresh() {
    const std::optional<uint64_t> value = valid() ? read() : std::nullopt;
    if (value) {
        const std::u16string text = formatValue(*value);
        setText(FXWString(icu::UnicodeString(text.data(), int32_t(text.size()))));
    } else {
        // "?" is no number for the base parser, so committing an unreadable field is refused there
        // and stores nothing.
        setText(FXWString("?"));
    }
    setEditable(changeable());
    // What shows is stored: a date or time is stored again only once it is typed anew (a word
    // that is no date shows as 1 January 1980 and must not become that date unasked).
    modified = false;
    de_form::refresh();
}

void de_number::commit() {
    const std::optional<uint64_t> value = parse(getText());
    if (!value) {
        // Refused: the stored value shows again.
        refresh();
        return;
    }
    write(*value);
    // Reads the bytes back, so the text takes the field's own form: "10h" typed into a decimal
    // field shows as 16. If the setter changed nothing, the old value returns.
    refresh();
    update();
}

void de_number::updateColors() {
    setTextColor(valid() ? getApp()->getForeColor() : UNREADABLE);
}

void de_number::setFocus() {
    FXTextField::setFocus();
    focusTaken();
}

// Commits before the base handler runs, while the typed text is still in place. The text can
// differ afterwards, because commit refreshes the field.
long de_number::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    commit();
    FXTextField::onFocusOut(sender, sel, ptr);
    return 1;
}

// Typing only marks the field; the sector is not touched until a commit.
long de_number::onChanged(FXObject*, FXSelector, void*) {
    modified = true;
    return 1;
}

// Drops the blocks selected elsewhere before the text field handles its own selection.
long de_number::onSelectionGained(FXObject* sender, FXSelector sel, void* ptr) {
    de_control::clearAllBlocks();
    return FXTextField::onSelectionGained(sender, sel, ptr);
}

// ---- the plain kinds

fx_byte_field::fx_byte_field(fx_form_view* view, uint32_t offset, FXComposite* parent, bool hex)
    : de_number(view, offset, parent, de_format_of_width(1, hex), 4) {}

fx_word_field::fx_word_field(fx_form_view* view, uint32_t offset, FXComposite* parent, bool hex)
    : de_number(view, offset, parent, de_format_of_width(2, hex), 6) {}

fx_dword_field::fx_dword_field(fx_form_view* view, uint32_t offset, FXComposite* parent, bool hex, FXint columns)
    : de_number(view, offset, parent, de_format_of_width(4, hex), columns) {}

fx_qword_field::fx_qword_field(fx_form_view* view, uint32_t offset, FXComposite* parent)
    : de_number(view, offset, parent, de_format_of_width(8, false), 20) {}

// ---- first cluster

fx_clu_number::fx_clu_number(fx_form_view* view, uint32_t entry, FXComposite* parent)
    : fx_dword_field(view, entry, parent) {}

std::optional<uint64_t> fx_clu_number::read() const {
    const uint8_t* e = bytesAt(offset_ + 20, 8);
    if (!e) return std::nullopt;
    // e points at entry + 20, so e + 6 is the low word at entry + 26. A high word of 1 and a low
    // word of 2 give 65538.
    return uint64_t(get_le16(e)) * 65536 + get_le16(e + 6);
}

void fx_clu_number::write(uint64_t value) {
    de_sector* s = sector();
    if (!s || !view) return;
    // Two separate word stores leave the four bytes between them, entry + 22 to + 25, untouched.
    // 65538 puts 2 at + 26 and 1 at + 20.
    s->setWord(*view->cursor, offset_ + 26, uint16_t(value));
    s->setWord(*view->cursor, offset_ + 20, uint16_t(value >> 16));
}

// ---- packed CHS parts

fx_pack_chs::fx_pack_chs(fx_form_view* view, uint32_t offset, FXComposite* parent, part_kind part)
    : fx_dword_field(view, offset, parent, false, part == CYLINDER ? 5 : 4), part_(part) {
    // This is only the first, coarse limit, applied while parsing. The exact one depends on the
    // disk's geometry and is tested in write(): sector 100 passes here and is refused there.
    format_.maxValue = part == CYLINDER ? 4294967295u : 255;
}

std::optional<uint64_t> fx_pack_chs::read() const {
    const uint8_t* b = bytesAt(offset_, 4);
    if (!b || !view || !view->disk) return std::nullopt;
    // The byte at the field's offset is not part of the address; the three packed bytes follow it.
    const chs_address a = unpack_chs(b + 1, view->disk->geometry());
    return part_ == CYLINDER ? a.cylinder : part_ == HEAD ? a.head : a.sector;
}

void fx_pack_chs::write(uint64_t value) {
    const uint8_t* b = bytesAt(offset_, 4);
    de_sector* s = sector();
    if (!b || !s || !view || !view->disk) return;
    const disk_geometry& g = view->disk->geometry();
    const bool wide = geometry_over_64_heads(g);
    // What the packed bytes can hold: sectors 6 bits, heads 8 bits (6 on small geometries, whose
    // cylinders then take 12 bits).
    const uint64_t limit = part_ == SECTOR ? 63 : part_ == HEAD ? (wide ? 255 : 63) : (wide ? 1023 : 4095);
    // The refused number is replaced by the stored one at once, and no byte changes.
    if (value > limit) {
        refresh();
        return;
    }
    // Starts from the stored address so that the two parts this field does not show keep their
    // values.
    chs_address a = unpack_chs(b + 1, g);
    if (part_ == CYLINDER) a.cylinder = value;
    else if (part_ == HEAD) a.head = uint8_t(value);
    else a.sector = uint8_t(value);
    // Byte 0 is carried over because the store below covers all four bytes. One setter call then
    // replaces the whole address, so it is never half written.
    uint8_t packed[4] = {b[0], 0, 0, 0};
    pack_chs(packed + 1, a);
    s->setDword(*view->cursor, offset_, get_le32(packed));
}

// ---- computed values

fx_static_field::fx_static_field(fx_form_view* view, FXComposite* parent, const de_number_format& format,
                                 FXint columns, compute_fn compute, uint32_t sourceOffset)
    : de_number(view, 0, parent, format, columns, FRAME_SUNKEN | TEXTFIELD_READONLY), compute_(compute),
      source_(sourceOffset) {
    // The base gets offset 0, which is not where the value comes from: read() hands the whole
    // sector and source_ to the compute function.
    disable();
}

std::optional<uint64_t> fx_static_field::read() const {
    de_sector* s = sector();
    if (!s || !compute_) return std::nullopt;
    const uint8_t* data = s->data();
    // The function receives the sector's size and must keep its own reads inside it, as source_ is
    // not checked here.
    if (!s->valid()) return std::nullopt;
    return compute_(data, s->size(), source_);
}
