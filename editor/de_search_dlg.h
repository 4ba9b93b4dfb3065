// The search dialog over one window's search parameters: the pattern as text in a chosen encoding
// and as hex bytes (each edit shows in the other), case folding, and matching only at an offset
// within each sector. Edits change the parameters directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/de_search_params.h"
#include "toolkit/FXDialogBox.h"

class FXButton;
class FXCheckButton;
class FXComboBox;
class FXFont;
class FXTextField;
class de_hex_field;

class de_search_dlg : public FXDialogBox {
    FXDECLARE(de_search_dlg)
public:
    enum : FXuint { ID_TEXT = 61, ID_HEX = 62, ID_ENCODING = 63, ID_CASE = 64, ID_AT_OFFSET = 65, ID_OFFSET = 66,
                    ID_HELP_SEARCH = 67 };
    de_search_dlg(FXWindow* owner, FXFont* font, FXint charWidth, de_search_params& params, uint32_t sectorSize);
    void create() override;
    // OK may be pressed: a pattern, not one byte folded in the 16-bit encoding, an offset inside a
    // sector.
    bool acceptable() const;

    FXTextField* textField() const { return text_; }
    de_hex_field* hexField() const { return hex_; }
    FXComboBox* encodingBox() const { return encoding_; }
    FXCheckButton* caseBox() const { return case_; }
    FXCheckButton* offsetBox() const { return atOffset_; }
    FXTextField* offsetField() const { return offset_; }

    long onTextChanged(FXObject*, FXSelector, void*);
    long onTextVerify(FXObject*, FXSelector, void*);
    long onHexChanged(FXObject*, FXSelector, void*);
    long onCmdEncoding(FXObject*, FXSelector, void*);
    long onCmdCase(FXObject*, FXSelector, void*);
    long onCmdAtOffset(FXObject*, FXSelector, void*);
    long onOffsetChanged(FXObject*, FXSelector, void*);
    long onUpdOk(FXObject*, FXSelector, void*);
    long onCmdHelp(FXObject*, FXSelector, void*);

protected:
    de_search_dlg() = default;

private:
    bool encode(const std::u16string& text, std::vector<uint8_t>& bytes) const;
    de_search_params* params_ = nullptr;
    de_search_params scratch_;
    uint32_t sectorSize_ = 512;
    std::vector<int32_t> encodings_; // the combo box's entries: encoding indices
    FXTextField* text_ = nullptr;
    de_hex_field* hex_ = nullptr;
    FXComboBox* encoding_ = nullptr;
    FXCheckButton* case_ = nullptr;
    FXCheckButton* atOffset_ = nullptr;
    FXTextField* offset_ = nullptr;
};

// Runs the dialog (the comparison table is dropped first, so the next search builds one for the
// parameters as they are then); true on OK.
bool de_run_search_dlg(FXWindow* owner, de_search_params& params, uint32_t sectorSize, FXFont* font);
