/*
 * Builds the form for a partition table sector as three grids of fields, each bound to a byte
 * offset in that sector. The constructor makes the whole form and hands each field to append. The
 * checksum and block length beside the stored values come from callbacks, not from sector bytes of
 * their own. focusInitialField later finds its field by the offset given to it here.
 */
#include "editor/fx_de_mbr.h"

#include "editor/de_form_fields.h"
#include "editor/de_switcher.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "widgets/fxqtext.h"

namespace {

constexpr uint32_t PARAMETERS = 426;     // the boot code's parameter block, 426..445
constexpr uint32_t SUMMED_LENGTH = 14;   // bytes 426..439 add up to 0 with the right checksum
constexpr uint32_t CHECKSUM_AT = 437;
constexpr uint32_t TABLE = 446;
constexpr uint32_t ENTRY_SIZE = 16;
constexpr uint32_t SIGNATURE = 510;
constexpr uint32_t FIRST_TYPE = 450;     // type byte of the table's first entry
constexpr int GO = 90;

// The length is fixed, so the arguments go unused; they only fit the callback that fx_static_word
// takes.
uint64_t block_length(const uint8_t*, uint32_t, uint32_t) {
    return SUMMED_LENGTH;
}

} // namespace

// The stored byte is part of the sum and the subtraction takes it out again, so the result does
// not depend on it. With the other 13 bytes adding up to 0x30 and 0x10 stored, sum is 0x40 and
// 0x10 - 0x40 gives 0xD0; 0x30 + 0xD0 is 0 modulo 256.
uint64_t fx_de_mbr::parameterChecksum(const uint8_t* sector, uint32_t size) {
    if (!sector || size < PARAMETERS + SUMMED_LENGTH) return 0;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < SUMMED_LENGTH; ++i) sum = uint8_t(sum + sector[PARAMETERS + i]);
    return uint8_t(sector[CHECKSUM_AT] - sum);
}

fx_de_mbr::fx_de_mbr(FXComposite* parent, de_control_host& host) : fx_form_view(parent, host) {
    // Every field below lies in the first 512 bytes; a smaller sector gets no form.
    if (!fits(0, 512)) return;
    FXObject* switcher = commandTarget();
    // Fields get the member's address because the computed field is only made further down. Just
    // the fields within bytes 426..439 receive it, as later bytes do not enter the sum.
    de_form** link = &checksumField;

    // The parameter block.
    FXMatrix* grid = makeGrid(content, 2);
    rowLabel(grid, 1045);
    FXHorizontalFrame* frame = rowFrame(grid);
    append(new fx_dword_field(this, PARAMETERS, frame))->linked = link;
    append(new fx_button(this, frame, fxqtext(GO), switcher, ID_GOTO_PARAMETER));
    for (uint32_t at = 430; at <= 433; ++at) {
        if (at == 430) rowLabel(grid, 756);
        else plainLabel(grid, FXWString());
        auto* type = new full_partition_type(this, at, grid);
        type->setLinked(link);
        append(type);
    }
    byteRow(grid, 434, 43, true, link);
    rowLabel(grid, 44);
    FXHorizontalFrame* flags = rowFrame(grid, false);
    const struct {
        uint8_t mask;
        int text;
    } bits[] = {{0x01, 508}, {0x04, 937}, {0x40, 509}, {0x80, 1043}};
    for (const auto& bit : bits) append(new fx_logic(this, 435, bit.mask, flags, fxqtext(bit.text)))->linked = link;
    byteRow(grid, 436, 1044, true, link);
    rowLabel(grid, 162);
    frame = rowFrame(grid);
    append(new fx_hex_byte_field(this, CHECKSUM_AT, frame))->linked = link;
    plainLabel(frame, fxqtext(1469));
    checksumField = append(new fx_static_byte(this, frame, [](const uint8_t* s, uint32_t n, uint32_t) {
        return parameterChecksum(s, n);
    }));
    rowLabel(grid, 1327);
    frame = rowFrame(grid);
    append(new fx_word_field(this, 438, frame))->linked = link;
    plainLabel(frame, fxqtext(1469));
    append(new fx_static_word(this, frame, block_length));
    dwordRow(grid, 440, 983, true);
    wordRow(grid, 444, 1046, true);

    // The four entries.
    FXMatrix* table = makeGrid(content, 11);
    // Each row must add exactly 11 children, or the following cells shift: this blank and ten
    // headers, then per entry a button, type, flag, six CHS parts and two dwords.
    plainLabel(table, FXWString());
    for (int text : {1090, 41, 35, 36, 37, 411, 412, 413, 1218, 985}) columnHeader(table, text);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t e = TABLE + ENTRY_SIZE * i;
        append(new fx_button(this, table, fxqtext(GO), switcher, ID_GOTO_ENTRY + i));
        append(new full_partition_type(this, e + 4, table));
        append(new fx_logic(this, e, 0x80, table, FXWString()));
        // Both offsets name the byte before a packed address: for the entry at 446 they are 446
        // and 450, with the addresses in 447..449 and 451..453.
        for (uint32_t at : {e, e + 4}) {
            append(new fx_pack_chs(this, at, table, fx_pack_chs::CYLINDER));
            append(new fx_pack_chs(this, at, table, fx_pack_chs::HEAD));
            append(new fx_pack_chs(this, at, table, fx_pack_chs::SECTOR));
        }
        append(new fx_dword_field(this, e + 8, table));
        append(new fx_dword_field(this, e + 12, table));
    }

    // The boot signature.
    FXMatrix* last = makeGrid(content, 2);
    wordRow(last, SIGNATURE, 1096, true);
}

void fx_de_mbr::focusInitialField() {
    de_form* type = nullptr;
    forEachField([&](de_form* f) {
        // The first match is kept, since the second CHS group of the same entry is also built on
        // offset 450.
        if (!type && f->size() != 0 && f->offset() == FIRST_TYPE) type = f;
    });
    if (!type) return;
    // The cursor follows the focus here, so it lands on the table.
    type->focusWidget()->setFocus();
    scrollToCursor(type);
}

de_control* de_make_mbr_view(de_switcher& switcher) {
    return new fx_de_mbr(&switcher, switcher);
}
