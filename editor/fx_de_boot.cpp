/*
 * Builds the form for a boot-type sector from a table: a two-column grid with each row's label on
 * the left and its fields on the right. The constructor walks the rows, checks that their bytes
 * fit, and has make_part create the field of each part, which append then receives. The makers at
 * the end pass the switcher twice, as the parent widget and as the host.
 */
#include "editor/fx_de_boot.h"

#include "editor/de_switcher.h"
#include "editor/de_form_fields.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/FXFrame.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"

namespace {

// The field of one part, made in `parent`; none for separators.
de_form* make_part(fx_form_view* view, const de_part& part, FXComposite* parent) {
    using K = de_part_kind;
    // A hex kind uses its decimal twin's class with the last argument true.
    switch (part.kind) {
    case K::byte_dec:
    case K::byte_hex: return new fx_byte_field(view, part.offset, parent, part.kind == K::byte_hex);
    case K::word_dec:
    case K::word_hex: return new fx_word_field(view, part.offset, parent, part.kind == K::word_hex);
    case K::dword_dec:
    case K::dword_hex: return new fx_dword_field(view, part.offset, parent, part.kind == K::dword_hex);
    case K::qword_dec: return new fx_qword_field(view, part.offset, parent);
    case K::text: return new fx_text(view, part.offset, part.width, parent);
    case K::dash: view->plainLabel(parent, FXWString("-")); return nullptr;
    case K::dot: view->plainLabel(parent, FXWString(".")); return nullptr;
    }
    return nullptr;
}

} // namespace

fx_de_boot::fx_de_boot(FXComposite* parent, de_control_host& host, std::span<const de_row> rows)
    : fx_form_view(parent, host) {
    FXMatrix* grid = makeGrid(content, 2);
    for (const de_row& row : rows) {
        // A row whose bytes do not all lie in the sector shows its label and an empty cell.
        bool fitsAll = true;
        for (int i = 0; i < row.count; ++i) fitsAll = fitsAll && fits(row.parts[i].offset, de_part_width(row.parts[i]));
        rowLabel(grid, row.label);
        if (!fitsAll) {
            // The empty frame takes the second grid column; without it the next row's label would
            // land there and shift the rows below.
            new FXFrame(grid, 0);
            continue;
        }
        // Several parts share one frame so that they fill a single grid cell; a lone part goes
        // straight into the grid.
        FXComposite* cell = row.count > 1 ? static_cast<FXComposite*>(rowFrame(grid)) : grid;
        for (int i = 0; i < row.count; ++i) append(make_part(this, row.parts[i], cell));
    }
}

de_control* de_make_fat16_view(de_switcher& switcher) {
    return new fx_de_fat16(&switcher, switcher);
}
de_control* de_make_fat32_view(de_switcher& switcher) {
    return new fx_de_fat32(&switcher, switcher);
}
de_control* de_make_fs32_view(de_switcher& switcher) {
    return new fx_de_fs32(&switcher, switcher);
}
de_control* de_make_ntfs_view(de_switcher& switcher) {
    return new fx_de_ntfs(&switcher, switcher);
}
