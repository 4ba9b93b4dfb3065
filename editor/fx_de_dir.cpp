/*
 * Shows a FAT directory sector as a grid of sixteen rows, with a kind chooser and twelve cells in
 * each. The constructor has the cached sector fill entryKinds, then builds the cells that suit
 * each kind. Choosing another kind, or entering a sector whose kinds differ, replaces a row's
 * cells through buildRow and makeCell while the grid itself stays. refresh analyses the long-name
 * chains first and then updates the fields, whose colours depend on that result. Field iteration
 * walks the cells array, so the array has to follow each replacement.
 */
#include "editor/fx_de_dir.h"

#include "editor/de_form_fields.h"
#include "editor/de_sector.h"
#include "editor/de_switcher.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/fxqtext.h"

namespace {

// The index is the kind's value: the chooser's items are added in this order, setCurrentItem gets
// the kind itself, and onKindChosen takes the matching index as the kind.
constexpr int KIND_TEXTS[3] = {1323, 805, 1473};
constexpr int KINDS = 3;
// Runs in step with ATTRIBUTE_LETTERS: the header letters and the fields of column 2 follow the
// two arrays, so 0x20 stands under A and 0x01 under R.
constexpr uint8_t ATTRIBUTE_MASKS[6] = {0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
constexpr const char* ATTRIBUTE_LETTERS[6] = {"A", "D", "V", "S", "H", "R"};
constexpr FXColor MISMATCH = FXRGB(255, 0, 0);

// Shows a long-name piece's sequence number in red when the chain says it is out of order.
class fx_sequence_field : public fx_hex_byte_field {
public:
    fx_sequence_field(fx_de_dir* view, uint32_t entry, FXComposite* parent)
        : fx_hex_byte_field(view, entry, parent), dir_(view) {}
    void updateColors() override {
        fx_hex_byte_field::updateColors();
        if (!valid()) return;
        const auto& info = dir_->entryInfo();
        // The field sits on the first byte of its entry, so offset 96 gives entry 3. The size test
        // covers the empty analysis that refresh leaves when there are no sector bytes.
        const size_t entry = offset_ / DE_DIR_ENTRY_SIZE;
        const bool bad = entry < info.size() && (info[entry].state == de_lfn_state::bad_sequence ||
                                                 info[entry].state == de_lfn_state::too_long);
        setTextColor(bad ? MISMATCH : getApp()->getForeColor());
    }

private:
    fx_de_dir* dir_;
};

} // namespace

FXDEFMAP(fx_de_dir) fx_de_dirMap[] = {
    FXMAPFUNCS(SEL_COMMAND, fx_de_dir::ID_KIND_FIRST, fx_de_dir::ID_KIND_LAST, fx_de_dir::onKindChosen),
};

FXIMPLEMENT_ABSTRACT(fx_de_dir, fx_form_view, fx_de_dirMap, ARRAYNUMBER(fx_de_dirMap))

fx_de_dir::fx_de_dir(FXComposite* parent, de_control_host& host) : fx_form_view(parent, host) {
    // Sixteen entries of 32 bytes: a sector of less than 512 bytes gets no rows at all.
    if (!fits(0, ROWS * DE_DIR_ENTRY_SIZE)) return;
    // Has to run before the row loop, which reads each kind back through rowKind.
    if (de_sector* s = sector()) s->fillEntryKinds();
    // One column for the chooser and twelve for the cells; the headers below must add up to the
    // same 13, or the rows would start in the wrong column.
    table = makeGrid(content, 13);
    plainLabel(table, FXWString());
    columnHeader(table, 974);
    columnHeader(table, 444);
    auto* attributes = new FXVerticalFrame(table, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    attributes->setTarget(this);
    attributes->setSelector(ID_FORM);
    new FXLabel(attributes, fxqtext(16), nullptr, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 2);
    auto* letters = new FXHorizontalFrame(attributes, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const char* letter : ATTRIBUTE_LETTERS) letterLabel(letters, FXWString(letter));
    for (int text : {1325, 165, 293, 1383, 205, 237, 0, 3, 1259}) columnHeader(table, text);
    for (int row = 0; row < ROWS; ++row) {
        auto* box = new FXComboBox(table, 0, KINDS, this, ID_KIND_FIRST + row,
                                   FXuint(COMBOBOX_STATIC) | LAYOUT_FILL_X | FRAME_SUNKEN, 0, 0, 0, 0, 2, 2, 2, 2);
        for (int text : KIND_TEXTS) box->appendItem(fxqtext(text));
        kindBoxes[row] = box;
        const int32_t kind = rowKind(row);
        if (kind >= 0 && kind < KINDS) box->setCurrentItem(kind);
        // The chooser and then the twelve cells become the grid's next children, so nothing else
        // may be added to the table between them.
        buildRow(row, kind, false, false);
    }
    firstBuild_ = false;
}

void fx_de_dir::create() {
    fx_form_view::create();
    // cells[0][0] is null when the sector was too short for rows.
    if (cells[0][0] && cells[0][0]->focusWidget()) cells[0][0]->focusWidget()->setFocus();
}

int32_t fx_de_dir::rowKind(int row) {
    de_sector* s = sector();
    return s && row >= 0 && row < ROWS ? s->entryKinds[row] : DE_ENTRY_SHORT;
}

de_form* fx_de_dir::makeCell(int row, int column, int32_t kind) {
    // Offsets count from the sector's start: row 2 begins at 64, so a short entry's size field in
    // column 3 is at 64 + 28 = 92.
    const uint32_t e = uint32_t(row) * DE_DIR_ENTRY_SIZE;
    FXComposite* grid = table;
    if (kind == DE_ENTRY_LONG) {
        switch (column) {
        case 0: return new fx_lfn(this, e, grid);
        case 1: return new fx_sequence_field(this, e, grid);
        case 2: return new fx_hex_byte_field(this, e + 11, grid);
        case 3: {
            auto* frame = new form_frame(this, 0, 0, grid);
            frame->add(new fx_hex_byte_field(this, e + 13, frame));
            frame->add(new fx_short_name_crc(this, e, frame));
            return frame;
        }
        case 4: return new fx_word_field(this, e + 26, grid);
        case 11: return new fx_hex_byte_field(this, e + 12, grid);
        default: return new fx_empty(this, grid);
        }
    }
    switch (column) {
    case 0: return new fx_sfn(this, e, kind == DE_ENTRY_LABEL ? fx_sfn::LABEL : fx_sfn::NAME, grid);
    case 1: return kind == DE_ENTRY_LABEL ? static_cast<de_form*>(new fx_empty(this, grid))
                                          : new fx_sfn(this, e, fx_sfn::EXTENSION, grid);
    case 2: {
        auto* frame = new form_frame(this, e + 11, 1, grid);
        for (uint8_t mask : ATTRIBUTE_MASKS) frame->add(new fx_logic(this, e + 11, mask, frame, FXWString()));
        return frame;
    }
    case 3: return new fx_dword_field(this, e + 28, grid);
    case 4: return new fx_clu_number(this, e, grid);
    case 5: return new fx_date(this, e + 24, grid);
    case 6: return new fx_time(this, e + 22, grid);
    case 7: return new fx_date(this, e + 16, grid);
    case 8: return new fx_time(this, e + 14, grid);
    case 9: return new fx_byte_field(this, e + 13, grid);
    case 10: return new fx_date(this, e + 18, grid);
    default: return new fx_hex_byte_field(this, e + 12, grid);
    }
}

// A kind out of range leaves the row's cells as they are. With keep, just columns 0 and 1, the
// name and extension cells, are made anew.
void fx_de_dir::buildRow(int row, int32_t kind, bool replace, bool keep) {
    if (kind < 0 || kind >= KINDS) return;
    const int columns = keep ? 2 : CELLS;
    for (int column = 0; column < columns; ++column) {
        de_form* old = cells[row][column];
        if (!replace || !old) {
            cells[row][column] = makeCell(row, column, kind);
            continue;
        }
        // The new cell takes the old one's place in the grid.
        de_form* cell = makeCell(row, column, kind);
        FXWindow* oldWidget = old->widget();
        // A new child is appended at the end of the table, so it is moved beside the old widget
        // while that still exists to mark the place.
        cell->widget()->linkAfter(oldWidget);
        if (isCreated()) cell->widget()->create();
        cells[row][column] = cell;
        oldWidget->destroy();
        delete oldWidget;
    }
    if (replace && table) table->recalc();
}

void fx_de_dir::setRowKind(int row, int32_t kind) {
    if (row < 0 || row >= ROWS) return;
    // Read before entryKinds is overwritten, as the keep test compares the old and new kinds.
    const int32_t old = rowKind(row);
    if (de_sector* s = sector()) s->entryKinds[row] = kind;
    // Between a short entry and a label only the name cells differ.
    buildRow(row, kind, true, old != DE_ENTRY_LONG && kind != DE_ENTRY_LONG);
    if (kind >= 0 && kind < KINDS) kindBoxes[row]->setCurrentItem(kind);
    refresh();
}

long fx_de_dir::onKindChosen(FXObject*, FXSelector sel, void* ptr) {
    const int row = int(FXSELID(sel) - ID_KIND_FIRST);
    FXWString text = kindBoxes[row]->getText();
    if (ptr) text = FXWString(icu::UnicodeString(static_cast<const char16_t*>(ptr)));
    int32_t kind = KINDS;
    for (int k = 0; k < KINDS; ++k)
        if (text == fxqtext(KIND_TEXTS[k])) {
            kind = k;
            break;
        }
    setRowKind(row, kind);
    return 1;
}

void fx_de_dir::sectorEntered() {
    de_sector* s = sector();
    if (!s || !table) return;
    int32_t before[ROWS];
    // fillEntryKinds overwrites the array, so the old kinds are saved to find the rows that need
    // new cells.
    for (int row = 0; row < ROWS; ++row) before[row] = s->entryKinds[row];
    s->fillEntryKinds();
    for (int row = 0; row < ROWS; ++row) {
        const int32_t kind = s->entryKinds[row];
        if (kind == before[row]) continue;
        buildRow(row, kind, true, kind != DE_ENTRY_LONG && before[row] != DE_ENTRY_LONG);
        if (kind >= 0 && kind < KINDS) kindBoxes[row]->setCurrentItem(kind);
    }
}

void fx_de_dir::refresh() {
    const uint8_t* bytes = sectorBytes();
    // Comes before the base refresh and updateColors because fx_sequence_field reads info_ through
    // entryInfo; without bytes the list is empty.
    info_ = bytes ? de_analyse_directory(bytes, ROWS * DE_DIR_ENTRY_SIZE) : std::vector<de_dir_entry_info>();
    fx_form_view::refresh();
    // The colours of checksums and sequence numbers follow the analysis just made.
    forEachField([](de_form* f) {
        f->updateColors();
    });
}

// The cell table in row order; the kind choosers are not fields.
de_form* fx_de_dir::firstField(void*& iterator) {
    // The iterator owns a counter on the heap, so a walk that stops early must still reach
    // endFields.
    auto* at = new int(0);
    iterator = at;
    return nextField(iterator);
}

de_form* fx_de_dir::nextField(void*& iterator) {
    int* at = static_cast<int*>(iterator);
    while (at && *at < ROWS * CELLS) {
        // The counter runs over the flattened table: 25 is row 2, column 1. Null cells, as in a
        // view without rows, are passed over.
        de_form* f = cells[*at / CELLS][*at % CELLS];
        ++*at;
        if (f) return f;
    }
    return nullptr;
}

void fx_de_dir::endFields(void*& iterator) {
    delete static_cast<int*>(iterator);
    iterator = nullptr;
}

de_control* de_make_dir_view(de_switcher& switcher) {
    return new fx_de_dir(&switcher, switcher);
}
