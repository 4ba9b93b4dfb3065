#include "editor/de_views.h"

#include <cstring>

#include "files/byte_order.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"

namespace {

constexpr de_view_info kViews[DE_VIEW_COUNT] = {
    {"Hex", 755, 98},      {"PartTable", 899, 102}, {"Fat16Boot", 447, 92}, {"Fat32Boot", 448, 93},
    {"Fs32Info", 504, 95}, {"NtfsBoot", 982, 105},  {"FatDir", 497, 84},
};

bool text_at(const uint8_t* bytes, size_t offset, const char* text) {
    return std::memcmp(bytes + offset, text, std::strlen(text)) == 0;
}

bool power_of_two(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// The BIOS parameter block's first fields as a boot sector of a FAT or NTFS volume has them: a
// byte count per sector of 512..4096 and a power of two of sectors per cluster. A sector that
// names a file system in its text but fails these is no boot sector of one, whatever it says.
bool plausible_parameters(const uint8_t* bytes) {
    const uint32_t bytesPerSector = get_le16(bytes + 11);
    const uint32_t perCluster = bytes[13];
    return bytesPerSector >= 512 && bytesPerSector <= 4096 && power_of_two(bytesPerSector) &&
           power_of_two(perCluster);
}

// A FAT volume also has reserved sectors (the boot sector among them) and at least one FAT.
bool plausible_fat(const uint8_t* bytes) {
    return plausible_parameters(bytes) && get_le16(bytes + 14) != 0 && bytes[16] != 0;
}

// Every entry's boot flag is 0 or 0x80, as a partition table writes it.
bool plausible_table(const uint8_t* bytes) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t flag = bytes[446 + 16 * i];
        if (flag != 0 && flag != 0x80) return false;
    }
    return true;
}

FXFont* editor_font = nullptr;
int font_holders = 0;
FXint char_width = 8;
FXint line_height = 16;

} // namespace

const de_view_info* de_view_info_of(int32_t kind) {
    return kind >= 0 && kind < DE_VIEW_COUNT ? &kViews[kind] : nullptr;
}

int32_t de_view_by_saved_name(const std::string& name) {
    for (int32_t i = 0; i < DE_VIEW_COUNT; ++i)
        if (name == kViews[i].savedName) return i;
    return -1;
}

int32_t de_choose_view(const uint8_t* bytes, size_t size, bool readable, bool forcePartitionTable,
                       bool partitionStartsHere) {
    // Everything below reads the first 512 bytes only; a shorter or unreadable sector is hex.
    if (!bytes || !readable || size < 512) return DE_VIEW_HEX;
    if (get_le16(bytes + 510) != 0xAA55) return DE_VIEW_HEX;
    if (forcePartitionTable) return DE_VIEW_PART_TABLE;
    if (text_at(bytes, 54, "HPFS") && plausible_parameters(bytes)) return DE_VIEW_FAT16;
    if (text_at(bytes, 3, "NTFS") && plausible_parameters(bytes)) return DE_VIEW_NTFS;
    if (text_at(bytes, 82, "FAT") && plausible_fat(bytes)) return DE_VIEW_FAT32;
    if (text_at(bytes, 54, "FAT") && plausible_fat(bytes)) return DE_VIEW_FAT16;
    if (partitionStartsHere) return DE_VIEW_HEX;
    return plausible_table(bytes) ? DE_VIEW_PART_TABLE : DE_VIEW_HEX;
}

de_control* de_make_view(int32_t kind, de_switcher& switcher) {
    de_view_maker maker = de_view_maker_of(kind);
    if (!maker) maker = de_view_maker_of(DE_VIEW_HEX);
    return maker(switcher);
}

FXFont* de_editor_font() {
    return editor_font;
}

FXint de_char_width() {
    return char_width;
}

FXint de_line_height() {
    return line_height;
}

void de_editor_font_acquire() {
    if (font_holders++ > 0) return;
    FXApp* app = FXApp::instance();
    if (!app) return;
    editor_font = new FXFont(app, FXWString(u"Courier New"), 10, FONTWEIGHT_NORMAL, FONTSLANT_REGULAR, 0, 0,
                             FONTPITCH_FIXED);
    editor_font->create();
    const FXint width = editor_font->getTextWidth(FXWString(u"W"));
    const FXint height = editor_font->getFontHeight();
    char_width = width > 0 ? width : 8;
    line_height = height > 0 ? height : 16;
}

void de_editor_font_release() {
    if (font_holders == 0 || --font_holders > 0) return;
    delete editor_font;
    editor_font = nullptr;
}
