// A form field of a structure view: a toolkit widget bound to a byte offset and a width of the
// sector under the editor's cursor. The view refreshes, commits, highlights and finds its fields
// through de_form alone. Every field reads only bytes inside its sector; a field whose bytes would
// lie past the end of the sector is refused when the form is built (de_form_fits).
//
// The numeric fields (de_number and its kinds) parse and show their value through the one number
// parser of de_field_number.h, so the value a field accepts is exactly the value it stores.
// Stores go through the cached sector's guarded, undoable setters: with a read-only policy
// nothing changes and the next refresh shows the stored value again.
#pragma once

#include <cstdint>
#include <optional>

#include "editor/de_field_number.h"
#include "editor/de_list.h"
#include "toolkit/FXTextField.h"

class FXWindow;
class de_sector;
class fx_form_view;

class de_form : public list_element {
public:
    de_form(fx_form_view* view, uint32_t offset) : view(view), offset_(offset) {}

    virtual FXWindow* widget() = 0;
    // The window that takes the keyboard focus for the field.
    virtual FXWindow* focusWidget() { return widget(); }
    // Shows the sector's value, then refreshes the linked field.
    virtual void refresh();
    // Stores the shown value (nothing when it did not change or cannot be read).
    virtual void commit() {}
    virtual void unhighlight();
    virtual void updateColors() {}
    virtual void highlight();
    // First byte covered, and the number of bytes (0: never selected, never found at a byte).
    virtual uint32_t offset() const { return offset_; }
    virtual uint32_t size() const = 0;
    // Where the cursor goes when the field takes the focus.
    virtual uint32_t cursorOffset() const { return offset(); }

    // A slot that holds the field refreshed with this one (it may be filled after this field).
    de_form** linked = nullptr;
    fx_form_view* view;

protected:
    // The field may change its bytes: the write gate is open for the cursor's disk. Where it is
    // closed the field takes no typed text and no choice, so that it never shows a value the sector
    // does not hold.
    bool changeable() const;
    // The cursor's cached sector, and whether it was read.
    de_sector* sector() const;
    bool valid() const;
    // The `width` bytes at offset in the cursor's sector, or none when the sector was not read or
    // the bytes do not lie inside it.
    const uint8_t* bytesAt(uint32_t offset, uint32_t width) const;
    // The focus rule of every field: move the cursor to the field while the view lets focus move
    // it, then let the view react.
    void focusTaken();

    uint32_t offset_;
};

// Whether a field of `width` bytes at offset can be built in a view of this sector size.
bool de_form_fits(uint32_t offset, uint32_t width, uint32_t sectorSize);

// The numeric fields. The kinds differ only in their format (width, decimal or hexadecimal,
// limits) and where needed in how they read and write.
class de_number : public FXTextField, public de_form {
    FXDECLARE(de_number)
public:
    enum : FXuint { ID_FIELD = 74 };

    de_number(fx_form_view* view, uint32_t offset, FXComposite* parent, const de_number_format& format, FXint columns,
              FXuint frameOptions = FRAME_SUNKEN);

    FXWindow* widget() override { return this; }
    void refresh() override;
    void commit() override;
    void updateColors() override;
    uint32_t size() const override { return format_.width; }
    void setFocus() override;

    const de_number_format& format() const { return format_; }
    // The text of a value; the sector's value; storing a value (through the guarded setters).
    virtual std::u16string formatValue(uint64_t value) const { return de_format_number(value, format_.hex); }
    virtual std::optional<uint64_t> read() const;
    virtual void write(uint64_t value);
    // The typed text as this kind's value (the kind's one parser), none when refused.
    virtual std::optional<uint64_t> parse(const FXWString& text) const;

    bool modified = false;

    long onFocusOut(FXObject*, FXSelector, void*);
    long onChanged(FXObject*, FXSelector, void*);
    long onSelectionGained(FXObject*, FXSelector, void*);

protected:
    de_number() : de_form(nullptr, 0) {}
    de_number_format format_;
};

// The plain kinds by width and display.
class fx_byte_field : public de_number {
public:
    fx_byte_field(fx_form_view* view, uint32_t offset, FXComposite* parent, bool hex = false);
};
class fx_hex_byte_field : public fx_byte_field {
public:
    fx_hex_byte_field(fx_form_view* view, uint32_t offset, FXComposite* parent)
        : fx_byte_field(view, offset, parent, true) {}
};
class fx_word_field : public de_number {
public:
    fx_word_field(fx_form_view* view, uint32_t offset, FXComposite* parent, bool hex = false);
};
class fx_hex_word_field : public fx_word_field {
public:
    fx_hex_word_field(fx_form_view* view, uint32_t offset, FXComposite* parent)
        : fx_word_field(view, offset, parent, true) {}
};
class fx_dword_field : public de_number {
public:
    fx_dword_field(fx_form_view* view, uint32_t offset, FXComposite* parent, bool hex = false, FXint columns = 10);
};
class fx_hex_dword_field : public fx_dword_field {
public:
    fx_hex_dword_field(fx_form_view* view, uint32_t offset, FXComposite* parent)
        : fx_dword_field(view, offset, parent, true) {}
};
class fx_qword_field : public de_number {
public:
    fx_qword_field(fx_form_view* view, uint32_t offset, FXComposite* parent);
};

// A directory entry's first cluster: high word at entry + 20, low word at entry + 26; selected as
// the 8 bytes from entry + 20.
class fx_clu_number : public fx_dword_field {
public:
    fx_clu_number(fx_form_view* view, uint32_t entry, FXComposite* parent);
    uint32_t offset() const override { return offset_ + 20; }
    uint32_t size() const override { return 8; }
    std::optional<uint64_t> read() const override;
    void write(uint64_t value) override;
};

// One part of a packed CHS address at a partition-table entry (status byte, head, sector with the
// cylinder's top bits, cylinder) or at its end address (type byte, head, sector, cylinder). Heads
// and sectors larger than their bits hold are refused, not ORed into the cylinder's bits.
class fx_pack_chs : public fx_dword_field {
public:
    enum part_kind { CYLINDER, HEAD, SECTOR };
    fx_pack_chs(fx_form_view* view, uint32_t offset, FXComposite* parent, part_kind part);
    std::optional<uint64_t> read() const override;
    void write(uint64_t value) override;

private:
    part_kind part_;
};

// A value computed from the whole sector, shown read-only (never selected, never stored).
class fx_static_field : public de_number {
public:
    // The value from the sector's bytes; `source` is the field's own offset argument.
    using compute_fn = uint64_t (*)(const uint8_t* sector, uint32_t size, uint32_t source);
    fx_static_field(fx_form_view* view, FXComposite* parent, const de_number_format& format, FXint columns,
                    compute_fn compute, uint32_t sourceOffset = 0);
    uint32_t size() const override { return 0; }
    std::optional<uint64_t> read() const override;
    void write(uint64_t) override {}
    void commit() override {}
    void setFocus() override { FXTextField::setFocus(); }
    uint32_t source() const { return source_; }

private:
    compute_fn compute_;
    uint32_t source_;
};
