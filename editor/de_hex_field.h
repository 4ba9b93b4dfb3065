// The search dialog's hex byte entry: up to rows x 16 bytes of a pattern, edited in place with a
// cursor on one hex digit. de_hex_edit is the editing itself (keys and clicks on digit cells);
// de_hex_field draws it and tells its target after every edit.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/FXScrollArea.h"

class FXFont;

class de_hex_edit {
public:
    de_hex_edit(std::vector<uint8_t>& bytes, uint32_t rows) : bytes_(&bytes), rows_(rows) {}
    uint32_t capacity() const { return rows_ * 16; }
    uint32_t cursor() const { return cursor_; }
    bool secondDigit() const { return second_; }
    // A key symbol (arrows, Home, End, Delete, Backspace, hex digits); true when the bytes changed.
    // moved is set when only the cursor moved.
    bool key(uint32_t symbol, bool& moved);
    // The cursor onto character column `column` (from 0, three a byte) of text row `row`; right
    // half of a cell's third character: the next byte's first digit.
    void click(uint32_t row, uint32_t column, bool rightHalf);
    // A cursor beyond the bytes goes back to the end.
    void clampToEnd();

private:
    uint32_t size() const { return uint32_t(bytes_->size()); }
    void setDigit(uint8_t value);
    std::vector<uint8_t>* bytes_;
    uint32_t rows_;
    uint32_t cursor_ = 0;
    bool second_ = false;
};

class de_hex_field : public FXScrollArea {
    FXDECLARE(de_hex_field)
public:
    de_hex_field(FXComposite* parent, FXObject* target, FXSelector id, std::vector<uint8_t>& bytes, FXFont* font,
                 FXint charWidth, FXint rows);
    FXbool canFocus() const override { return TRUE; }
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    de_hex_edit& edit() { return edit_; }

    long onKeyPress(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onFocusChange(FXObject*, FXSelector, void*);

protected:
    de_hex_field() : edit_(scratch_, 3) {}

private:
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t>* bytes_ = nullptr;
    de_hex_edit edit_;
    FXFont* font_ = nullptr;
    FXint charWidth_ = 8, lineHeight_ = 16;
};
