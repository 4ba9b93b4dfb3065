// The FAT directory view: the 16 entries of a 512-byte sector, one row each, read as a short
// entry, a long-name piece or a volume label as the row's chooser says; the row's cells are
// rebuilt when its reading changes. Long-name pieces show their stored checksum beside the one
// computed from the short entry that ends their chain; checksums and sequence numbers that do not
// match are shown in red, not trusted.
#pragma once

#include "editor/de_fat_dir.h"
#include "editor/fx_form_view.h"

class FXComboBox;

class fx_de_dir : public fx_form_view {
    FXDECLARE_ABSTRACT(fx_de_dir)
public:
    static constexpr int ROWS = 16, CELLS = 12;
    enum : FXuint { ID_KIND_FIRST = 59, ID_KIND_LAST = 74 };

    fx_de_dir(FXComposite* parent, de_control_host& host);
    void create() override;

    de_form* firstField(void*& iterator) override;
    de_form* nextField(void*& iterator) override;
    void endFields(void*& iterator) override;
    void sectorEntered() override;
    void refresh() override;

    de_form* cell(int row, int column) const { return cells[row][column]; }
    FXComboBox* kindBox(int row) const { return kindBoxes[row]; }
    // The row's kind as the cached sector keeps it.
    int32_t rowKind(int row);
    // Reads the row as another kind (what the chooser does).
    void setRowKind(int row, int32_t kind);
    // What the sector's entries say about their long names (recomputed at every refresh).
    const std::vector<de_dir_entry_info>& entryInfo() const { return info_; }

    long onKindChosen(FXObject*, FXSelector, void*);

    FXMatrix* table = nullptr;
    FXComboBox* kindBoxes[ROWS] = {};
    de_form* cells[ROWS][CELLS] = {};

private:
    // Builds row i's cells for its kind: at first build as the grid's next children, otherwise in
    // place of the old cells (keep: columns 3 to 12 stay).
    void buildRow(int row, int32_t kind, bool replace, bool keep);
    de_form* makeCell(int row, int column, int32_t kind);
    std::vector<de_dir_entry_info> info_;
    bool firstBuild_ = true;
};

class de_switcher;
// The switcher's maker of the view.
de_control* de_make_dir_view(de_switcher& switcher);
