// The form fields that are not plain numbers: texts through the editor's encoding, the parts of
// short (8.3) names and labels, long-name pieces, FAT dates and times, flags of one bit, the
// partition type chooser, frames of several fields, buttons, empty cells and computed values.
#pragma once

#include "editor/de_form.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXCheckButton.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXHorizontalFrame.h"

// `length` bytes decoded through the editor's chosen encoding; stored encoded into a zeroed
// buffer of `length` bytes (longer output is cut at `length`).
class fx_text : public FXTextField, public de_form {
    FXDECLARE(fx_text)
public:
    fx_text(fx_form_view* view, uint32_t offset, uint32_t length, FXComposite* parent, FXint columns = 0);
    FXWindow* widget() override { return this; }
    void refresh() override;
    void commit() override;
    void updateColors() override;
    uint32_t size() const override { return length_; }
    void setFocus() override;

    bool modified = false;

    long onFocusOut(FXObject*, FXSelector, void*);
    long onChanged(FXObject*, FXSelector, void*);
    long onSelectionGained(FXObject*, FXSelector, void*);

protected:
    fx_text() : de_form(nullptr, 0) {}
    // The shown text of the field's bytes (from its offset), and storing a typed text.
    virtual FXWString decode(const uint8_t* bytes) const { return decodeBytes(bytes, length_); }
    // n bytes through the editor's encoding (Latin-1 when none is chosen).
    FXWString decodeBytes(const uint8_t* bytes, uint32_t n) const;
    virtual void store(const FXWString& text);
    // The text in the editor's encoding, at most `limit` bytes.
    std::string encode(const FXWString& text, uint32_t limit) const;
    uint32_t length_ = 0;
};

// A part of a short entry's name: 0 the name (8 bytes), 1 the extension (3 bytes from + 8),
// 2 a volume label (11 bytes). Shown without trailing blanks and NULs; stored blank-padded.
class fx_sfn : public fx_text {
public:
    enum part_kind { NAME, EXTENSION, LABEL };
    fx_sfn(fx_form_view* view, uint32_t entry, part_kind part, FXComposite* parent);
    uint32_t size() const override { return 11; }
    uint32_t cursorOffset() const override { return part_ == EXTENSION ? offset_ + 8 : offset_; }

protected:
    FXWString decode(const uint8_t* bytes) const override;
    void store(const FXWString& text) override;

private:
    uint32_t partOffset() const { return part_ == EXTENSION ? offset_ + 8 : offset_; }
    uint32_t partLength() const { return part_ == NAME ? 8 : part_ == EXTENSION ? 3 : 11; }
    part_kind part_;
};

// The 13 UTF-16 units of a long-name entry. A typed text of more than 13 units is refused (the
// entry holds 13); a shorter one is stored with a 0x0000 after it and 0xFFFF padding.
class fx_lfn : public fx_text {
public:
    fx_lfn(fx_form_view* view, uint32_t entry, FXComposite* parent);
    uint32_t size() const override { return 32; }
    uint32_t cursorOffset() const override { return offset_ + 1; }

protected:
    FXWString decode(const uint8_t* bytes) const override;
    void store(const FXWString& text) override;
};

// A FAT date or time word, shown and typed through the editor's date and time formats. Stored
// only after the text changed; an unreadable text stays as typed and stores nothing.
class fx_date_time : public de_number {
public:
    fx_date_time(fx_form_view* view, uint32_t offset, FXComposite* parent, bool time);
    std::u16string formatValue(uint64_t value) const override;
    std::optional<uint64_t> parse(const FXWString& text) const override;
    void commit() override;

private:
    bool time_;
};
class fx_date : public fx_date_time {
public:
    fx_date(fx_form_view* view, uint32_t offset, FXComposite* parent) : fx_date_time(view, offset, parent, false) {}
};
class fx_time : public fx_date_time {
public:
    fx_time(fx_form_view* view, uint32_t offset, FXComposite* parent) : fx_date_time(view, offset, parent, true) {}
};

// Read-only computed values: a hex byte, a decimal word, and the checksum of the short entry
// that ends a long-name chain.
class fx_static_byte : public fx_static_field {
public:
    fx_static_byte(fx_form_view* view, FXComposite* parent, compute_fn compute);
};
class fx_static_word : public fx_static_field {
public:
    fx_static_word(fx_form_view* view, FXComposite* parent, compute_fn compute);
};
// The checksum computed from the short entry that the long-name piece at `entry` belongs to (the
// first entry after it in the sector that is not a long-name piece); 0 when the sector ends first.
// Shown in red when the piece's stored checksum differs.
class fx_short_name_crc : public fx_static_field {
public:
    fx_short_name_crc(fx_form_view* view, uint32_t entry, FXComposite* parent);
    void updateColors() override;
};

// One bit (mask) of the byte at offset, as a check button.
class fx_logic : public FXCheckButton, public de_form {
    FXDECLARE(fx_logic)
public:
    enum : FXuint { ID_FLAG = 56 };
    fx_logic(fx_form_view* view, uint32_t offset, uint8_t mask, FXComposite* parent, const FXWString& text);
    FXWindow* widget() override { return this; }
    void refresh() override;
    void commit() override;
    void unhighlight() override;
    uint32_t size() const override { return 1; }
    void setFocus() override;

    long onCommand(FXObject*, FXSelector, void*);

protected:
    fx_logic() : de_form(nullptr, 0) {}

private:
    uint8_t mask_ = 0;
};

// The partition type byte by name: a static chooser of every named type code.
class fx_partition_type : public FXComboBox, public de_form {
    FXDECLARE(fx_partition_type)
public:
    enum : FXuint { ID_TYPE = 59 };
    fx_partition_type(fx_form_view* view, uint32_t offset, FXComposite* parent, FXObject* target);
    FXWindow* widget() override { return this; }
    void refresh() override;
    void commit() override;
    void updateColors() override;
    uint32_t size() const override { return 1; }
    void setFocus() override;
    // Shows the name of a code ("Unknown" for a code without one).
    void showCode(uint8_t code);

    long onFocusOut(FXObject*, FXSelector, void*);
    // The combo box's notices of a choice: passed on only where the sector may change.
    long onChoice(FXObject*, FXSelector, void*);

    // The first code whose name equals the text ignoring case; none when no name does.
    static std::optional<uint8_t> codeOfName(const FXWString& text);

protected:
    fx_partition_type() : de_form(nullptr, 0) {}
};

// Several fields side by side as one field.
class form_frame : public FXHorizontalFrame, public de_form {
    FXDECLARE(form_frame)
public:
    form_frame(fx_form_view* view, uint32_t offset, uint32_t size, FXComposite* parent, FXuint options = LAYOUT_FILL_X);
    ~form_frame() override;
    FXWindow* widget() override { return this; }
    FXWindow* focusWidget() override;
    void refresh() override;
    void commit() override;
    void unhighlight() override;
    void highlight() override;
    void updateColors() override;
    uint32_t size() const override { return size_; }
    // Takes a child field (its widget must be a child of this frame).
    void add(de_form* child);
    de_list& children() { return children_; }

protected:
    form_frame() : de_form(nullptr, 0) {}

private:
    de_list children_{false};
    uint32_t size_ = 0;
};

// A partition type as a hex byte and its name; a name picked in the chooser is written into the
// hex field (as "0%02xh") and stored only when that field commits.
class full_partition_type : public form_frame {
    FXDECLARE(full_partition_type)
public:
    full_partition_type(fx_form_view* view, uint32_t offset, FXComposite* parent);
    de_number* hexField() const { return hex_; }
    fx_partition_type* typeBox() const { return box_; }
    void setLinked(de_form** slot);

    long onHexChanged(FXObject*, FXSelector, void*);
    long onTypeChosen(FXObject*, FXSelector, void*);

protected:
    full_partition_type() = default;

private:
    de_number* hex_ = nullptr;
    fx_partition_type* box_ = nullptr;
};

// A button in a grid: never selected, never at a byte; it refreshes only its linked field.
class fx_button : public FXButton, public de_form {
public:
    fx_button(fx_form_view* view, FXComposite* parent, const FXWString& text, FXObject* target, FXSelector id);
    FXWindow* widget() override { return this; }
    uint32_t size() const override { return 0; }
    void setFocus() override;
};

// An empty grid cell.
class fx_empty : public FXWindow, public de_form {
public:
    fx_empty(fx_form_view* view, FXComposite* parent);
    FXWindow* widget() override { return this; }
    uint32_t size() const override { return 0; }
    void commit() override { refresh(); }
};
