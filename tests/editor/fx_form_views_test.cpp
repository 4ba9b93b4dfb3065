// The structure views over sectors made by tools nobody here wrote: sfdisk's tables (primary,
// extended, hidden types) against `sfdisk -d`, mkfs.fat's FAT12/16/32 boot sectors and FSInfo
// against `minfo`, `fsck.fat -v` and `blkid`, mkntfs's boot sector against `ntfsinfo` and
// `blkid`, and directories written by mtools against `mdir`. Edits under a writable test policy
// change exactly the field's bytes in the cache; under the wiper's policy nothing changes.
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "disks/boot_marker.h"
#include "disks/chs.h"
#include "disks/computer.h"
#include "disks/partition_types.h"
#include "editor/de_fat_dir.h"
#include "editor/de_fat_time.h"
#include "editor/de_form_fields.h"
#include "editor/de_init.h"
#include "editor/de_sector.h"
#include "editor/de_switcher.h"
#include "editor/de_views.h"
#include "editor/fx_de_boot.h"
#include "editor/fx_de_dir.h"
#include "editor/fx_de_mbr.h"
#include "editor/sector_cache.h"
#include "files/byte_order.h"
#include "files/catalogue.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/table_fixtures.h"
#include "tests/editor/editor_doubles.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/live_app.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXList.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXTopWindow.h"
#include "wiper/wiper_de_specimen.h"

namespace {

// "key: value" and "key=value" lines of a tool's report.
std::map<std::string, std::string> report(const std::string& text) {
    // Splits each line at its first ':' or '=', whichever comes first, so "a: b=c" gives the key
    // "a" and the value "b=c". Lines with neither sign are skipped.
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':'), equals = line.find('=');
        // A sign that is absent gives npos, the largest size_t, so the minimum picks the one that
        // is present and is npos just when both are missing.
        const size_t at = std::min(colon, equals);
        if (at == std::string::npos) continue;
        std::string key = line.substr(0, at), value = line.substr(at + 1);
        // Trims blanks and tabs at both ends. For a text of blanks alone the first erase runs to
        // the end, and the second gets npos + 1 = 0 on a text already empty, so the result is ""
        // without an exception.
        auto trim = [](std::string& s) {
            s.erase(0, s.find_first_not_of(" \t"));
            s.erase(s.find_last_not_of(" \t") + 1);
        };
        trim(key);
        trim(value);
        // The first value of a key wins, so a later line with the same key cannot replace it.
        if (!out.count(key)) out[key] = value;
    }
    return out;
}

// The first number of a text (decimal, or hexadecimal after 0x).
uint64_t number(const std::string& text) {
    // Skips whatever stands before the first digit, so "512 bytes" gives 512 and "0xf8" gives 248.
    // A text without a digit gives UINT64_MAX. The views' own hexadecimal form does not go through
    // here: "0AA55h" would be read as decimal 0, so tests compare it as text with hexText().
    const size_t at = text.find_first_of("0123456789");
    if (at == std::string::npos) return UINT64_MAX;
    return std::stoull(text.substr(at), nullptr, text.compare(at, 2, "0x") == 0 ? 16 : 10);
}

// Builds the form the hex fields show: a leading 0, upper-case digits without padding, then h.
// 0xAA55 becomes "0AA55h" and 0 becomes "00h". The longest result, 16 digits with the 0, the h and
// the terminator, takes 19 of the 24 characters.
std::string hexText(uint64_t v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0%llXh", static_cast<unsigned long long>(v));
    return buffer;
}

// The fixture runs the editor inside a live application and gives each test a disk, made from an
// image file or from memory, and a window with one structure view on it. A test gets its disk
// first and then calls show(). Each new disk or window drops the window before it, so view and
// field pointers last only until the next such call.
class FormViews : public LiveApp {
protected:
    void SetUp() override {
        // The catalogue is loaded before any window exists, because the tests compare labels and
        // type names as texts.
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        open("1024x768x32");
        // The editor starts under the writable policy. Tests of the read-only behaviour switch to
        // the wiper's policy themselves, and TearDown() puts the earlier one back.
        de_init(app.get(), &writable);
    }
    void TearDown() override {
        // The order matters: first the window, then the disks it could show, then the editor's
        // shared state with its cache, and the application last.
        dropWindow();
        opened.reset();
        computer.reset();
        de_done();
        de_set_policy(previous);
        close();
    }
    // The window goes before the disk it shows.
    void dropWindow() {
        // The switcher is built as a child of the shell and goes with it, so its pointer is only
        // cleared. Deleting a null shell does nothing, which lets the other helpers call this at
        // any time.
        delete shell;
        shell = nullptr;
        switcher = nullptr;
    }
    // The returned disk belongs to the opened_disk held in the fixture. It stays valid until the
    // next imageDisk() call or TearDown(), and callers check it for null before use.
    stddisk* imageDisk(const std::string& path) {
        dropWindow();
        opened = std::make_unique<opened_disk>(path);
        return opened->disk;
    }
    // Puts a fresh in-memory disk into a new da_computer. The test keeps a plain pointer for
    // writing bytes straight into the sectors and never deletes it. A second call replaces the
    // computer, so pointers from the first call must not be used after it.
    memory_disk* memoryDisk(uint64_t sectors, uint32_t sectorSize = 512) {
        dropWindow();
        computer = std::make_unique<da_computer>();
        auto* disk = new memory_disk(sectors, sectorSize);
        computer->appendDisk(disk);
        return disk;
    }
    // A window on the disk's sector with the view of that kind shown.
    template <class View> View* show(stddisk* disk, uint64_t sector, int32_t kind) {
        // The bounds handed to the switcher are 0 and the last sector plus one, so the window
        // covers the whole disk. The sector argument is where the cursor starts, at offset 0. The
        // result is null when the view that kind creates is not a View, and for that reason
        // callers assert on it.
        dropWindow();
        shell = new FXTopWindow(app.get(), w("form"), nullptr, nullptr, 0, 0, 0, 1000, 700);
        switcher = new de_switcher(kind, shell, disk->id(), 0, disk->lastSector() + 1, sector, 0, nullptr);
        shell->create();
        shell->show();
        settle();
        return dynamic_cast<View*>(switcher->view());
    }
    // The field at an offset of a kind.
    template <class F = de_form> F* field(fx_form_view* view, uint32_t offset, int nth = 0) {
        // Several fields can share an offset, so nth picks among those that match both the offset
        // and the class F; the short-circuit lowers nth only for such a match. In the partition
        // table field<fx_pack_chs>(mbr, 446, 0) is the start cylinder, while field(mbr, 446, 1),
        // which counts every class, reaches the same field.
        F* found = nullptr;
        view->forEachField([&](de_form* f) {
            if (!found && f->offset() == offset && dynamic_cast<F*>(f) && nth-- == 0) found = dynamic_cast<F*>(f);
        });
        return found;
    }
    // The text a field shows, for comparison. A partition type is a composite and is read through
    // its hex field. Other fields that hold no text, such as flags, give their offset in angle
    // brackets, and a null field gives "<0>".
    std::string shown(de_form* f) {
        if (auto* n = dynamic_cast<FXTextField*>(f)) return utf8(n->getText());
        if (auto* t = dynamic_cast<full_partition_type*>(f)) return utf8(t->hexField()->getText());
        return "<" + std::to_string(f ? f->offset() : 0) + ">";
    }
    // A missing field yields a text that names the offset, so a comparison fails with a readable
    // message instead of reading through a null pointer.
    std::string shownAt(fx_form_view* view, uint32_t offset, int nth = 0) {
        de_form* f = field(view, offset, nth);
        return f ? shown(f) : "<none at " + std::to_string(offset) + ">";
    }
    // Copies the sector as the editor's cache holds it, edits included, which may differ from the
    // disk's own bytes. The result is empty when the cache does not have the sector. It is a
    // snapshot: later edits do not show in it.
    std::vector<uint8_t> cached(stddisk* disk, uint64_t sector) {
        de_cursor at(disk, sector, 0);
        de_sector* s = de_cache()->find(at);
        if (!s) return {};
        const uint8_t* data = s->data();
        return std::vector<uint8_t>(data, data + s->size());
    }
    // Types a text into a field and takes it out of the field the way the focus leaving does.
    void type(de_form* f, const std::string& text) {
        // A field that is not a text field, a null one included, fails the assertion. That ends
        // only this helper; the test that called it goes on.
        auto* t = dynamic_cast<FXTextField*>(f);
        ASSERT_NE(t, nullptr);
        // Setting the text from code is followed by the change message a typed text would send, so
        // that fields depending on it can react. The bytes are stored by the commit alone.
        t->setText(w(text));
        t->handle(t, FXSEL(SEL_CHANGED, de_number::ID_FIELD), nullptr);
        f->commit();
    }

    fixed_policy writable{true};
    // Taken when the fixture object is constructed, before SetUp() installs the writable policy,
    // so TearDown() can restore whatever was in force before the test.
    de_specimen* previous = de_policy();
    std::unique_ptr<da_computer> computer;
    std::unique_ptr<opened_disk> opened;
    FXTopWindow* shell = nullptr;
    de_switcher* switcher = nullptr;
    temp_dir dir;
};

// ---- partition tables

struct sfdisk_line {
    // The partition number as sfdisk counts it. Logical partitions start at 5, so it is not the
    // index in the dump: with three primary entries, index 3 is partition 5.
    unsigned number;
    uint64_t start, size;
    unsigned type;
    bool bootable;
};

// Reads the table back in sfdisk's own words, so that the views are checked against another
// program's reading. Start and size are in sectors, and the lines come in sfdisk's order.
std::vector<sfdisk_line> sfdisk_dump(const std::string& image) {
    std::vector<sfdisk_line> out;
    std::istringstream in(command_output("sfdisk -d " + shell_quote(image)));
    // The image's name has to end in "img", because the partition number is matched right after
    // it. Header lines do not match and are dropped. The type is hexadecimal without a prefix and
    // is converted in base 16; the optional last group tells whether the entry is bootable.
    const std::regex line(R"(img(\d+) : start=\s*(\d+), size=\s*(\d+), type=([0-9a-f]+)(, bootable)?)");
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line))
            out.push_back({unsigned(std::stoul(m[1])), std::stoull(m[2]), std::stoull(m[3]),
                           unsigned(std::stoul(m[4], nullptr, 16)), m[5].matched});
    }
    return out;
}

TEST_F(FormViews, PartitionTablesShowWhatSfdiskWrote) {
    SKIP_UNLESS_TOOL("sfdisk");
    const std::string image = dir / "table.img";
    ASSERT_TRUE(make_sfdisk_image(image, uint64_t(32) << 20,
                                  "label: dos\nstart=2048, size=2048, type=83, bootable\n"
                                  "start=4096, size=2048, type=17\nstart=6144, size=40000, type=5\n"
                                  "start=8192, size=4096, type=1b\nstart=14336, size=4096, type=83\n"));
    // The dump's indexes 0 to 2 are the primary entries, index 2 being the extended partition at
    // 6144. Indexes 3 and 4 are the logical partitions at 8192 and 14336 inside it.
    const auto dump = sfdisk_dump(image);
    ASSERT_EQ(dump.size(), 5u);
    stddisk* disk = imageDisk(image);
    ASSERT_NE(disk, nullptr);
    auto* mbr = show<fx_de_mbr>(disk, 0, DE_VIEW_PART_TABLE);
    ASSERT_NE(mbr, nullptr);
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The table starts at byte 446 with 16 bytes an entry. For i = 1 the entry is at 462, its
        // type at 466, its start at 470 and its size at 474.
        const uint32_t e = 446 + 16 * i;
        EXPECT_EQ(shownAt(mbr, e + 8), std::to_string(dump[i].start));
        EXPECT_EQ(shownAt(mbr, e + 12), std::to_string(dump[i].size));
        auto* type = field<full_partition_type>(mbr, e + 4);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(shown(type), hexText(dump[i].type));
        // Codes without a name in the table give null, and the type box is then expected to say
        // "Unknown".
        const char* name = partition_type_name(uint8_t(dump[i].type));
        EXPECT_EQ(utf8(type->typeBox()->getText()), name ? name : "Unknown");
        auto* boot = field<fx_logic>(mbr, e);
        ASSERT_NE(boot, nullptr);
        EXPECT_EQ(bool(boot->getCheck()), dump[i].bootable);
    }
    EXPECT_EQ(shownAt(mbr, 446 + 48 + 8), "0") << "the unused fourth entry";
    EXPECT_EQ(shownAt(mbr, 510), "0AA55h");
    // sfdisk writes no boot code: an all-zero parameter block has checksum 0 and length 14.
    ASSERT_NE(mbr->checksumField, nullptr);
    EXPECT_EQ(shown(mbr->checksumField), "00h");
    EXPECT_EQ(shown(field<fx_static_word>(mbr, 0)), "14");

    // The CHS addresses as sfdisk computed them for its geometry (255 heads, 63 sectors).
    if (geometry_over_64_heads(disk->geometry())) {
        // With a start at sector 2048 this gives cylinder 2048 / 16065 = 0, head 2048 / 63 % 255 =
        // 32 and sector 2048 % 63 + 1 = 33. Sectors count from 1, heads and cylinders from 0.
        const uint64_t lba = dump[0].start;
        EXPECT_EQ(shownAt(mbr, 446, 0), "0");
        EXPECT_EQ(shown(field<fx_pack_chs>(mbr, 446, 0)), std::to_string(lba / (255 * 63)));
        EXPECT_EQ(shown(field<fx_pack_chs>(mbr, 446, 1)), std::to_string(lba / 63 % 255));
        EXPECT_EQ(shown(field<fx_pack_chs>(mbr, 446, 2)), std::to_string(lba % 63 + 1));
    }

    // The extended partition's chain: the first table names the first logical partition relative
    // to itself and links to the next table, which names the second.
    const uint64_t extended = dump[2].start;
    // From here on mbr points into a deleted window, since show() drops the old one. Only the dump
    // and the new view may be used.
    auto* ebr = show<fx_de_mbr>(disk, extended, DE_VIEW_PART_TABLE);
    ASSERT_NE(ebr, nullptr);
    // The start stored in this table is relative to the table's own sector: 2048 here, and 6144 +
    // 2048 = 8192 is the absolute start sfdisk reports.
    EXPECT_EQ(number(shownAt(ebr, 446 + 8)) + extended, dump[3].start);
    EXPECT_EQ(number(shownAt(ebr, 446 + 12)), dump[3].size);
    EXPECT_EQ(shownAt(ebr, 446 + 4), hexText(dump[3].type)) << "a hidden type is shown as it is stored";
    EXPECT_EQ(shownAt(ebr, 462 + 4), "05h");
    // The link in the second entry counts from the start of the extended partition, while the
    // entry found in the next table counts from that table. That is why this line adds extended
    // and the check of the second logical partition adds next.
    const uint64_t next = extended + number(shownAt(ebr, 462 + 8));
    auto* ebr2 = show<fx_de_mbr>(disk, next, DE_VIEW_PART_TABLE);
    ASSERT_NE(ebr2, nullptr);
    EXPECT_EQ(number(shownAt(ebr2, 446 + 8)) + next, dump[4].start);
    EXPECT_EQ(number(shownAt(ebr2, 446 + 12)), dump[4].size);
}

// The text of the column header that stands over a field of a grid: the nearest plain label above
// it whose width spans the field's middle.
std::string form_header_over(FXWindow* field) {
    // The search starts at the field itself and climbs, because a field may sit in frames nested
    // inside the grid's cell.
    FXWindow* grid = field;
    while (grid && !dynamic_cast<FXMatrix*>(grid)) grid = grid->getParent();
    if (!grid) return "<no grid>";
    FXint fx = 0, fy = 0;
    // Both the field and the labels are measured in root window coordinates. Their parents can
    // differ, so positions relative to the parent could not be compared.
    field->translateCoordinatesTo(fx, fy, field->getRoot(), 0, 0);
    const FXint middle = fx + field->getWidth() / 2;
    std::string best = "<none>";
    FXint bestY = -1;
    for (FXWindow* child = grid->getFirst(); child; child = child->getNext()) {
        // The class must be FXLabel exactly. A widget of a derived class is a value or something
        // else and must not be taken for a header.
        if (child->getMetaClass() != &FXLabel::metaClass) continue;
        FXint lx = 0, ly = 0;
        child->translateCoordinatesTo(lx, ly, child->getRoot(), 0, 0);
        // A candidate has to end at or above the field's top and span its middle; the right edge
        // is excluded, so a middle on the border of two adjoining labels belongs to just one of
        // them. The largest y that passes is the nearest label.
        if (ly + child->getHeight() <= fy && lx <= middle && middle < lx + child->getWidth() && ly > bestY) {
            bestY = ly;
            best = utf8(static_cast<FXLabel*>(child)->getText());
        }
    }
    return best;
}

// Each column header of the partition table and of the FAT directory stands over the values it
// names, as the user reads them.
TEST_F(FormViews, ColumnHeadersStandOverTheirValues) {
    memory_disk* disk = memoryDisk(8);
    auto* mbr = show<fx_de_mbr>(disk, 0, DE_VIEW_PART_TABLE);
    ASSERT_NE(mbr, nullptr);
    // The second entry is used, so the search has to look past the row of the first entry to reach
    // the headers.
    const uint32_t e = 446 + 16;
    // The fields are looked up while the array is built. One that is missing is stored as null and
    // reported under its header's name in the loop.
    const struct {
        de_form* field;
        const char* header;
    } entries[] = {
        {field<full_partition_type>(mbr, e + 4), "Type"},     {field<fx_logic>(mbr, e), "Boot"},
        {field<fx_pack_chs>(mbr, e, 0), "Start cylinder"},    {field<fx_pack_chs>(mbr, e, 1), "Start head"},
        {field<fx_pack_chs>(mbr, e, 2), "Start sector"},      {field<fx_pack_chs>(mbr, e + 4, 0), "End cylinder"},
        {field<fx_pack_chs>(mbr, e + 4, 1), "End head"},      {field<fx_pack_chs>(mbr, e + 4, 2), "End sector"},
        {field<fx_dword_field>(mbr, e + 8), "First sector"}, {field<fx_dword_field>(mbr, e + 12), "Sectors"},
    };
    for (const auto& c : entries) {
        ASSERT_NE(c.field, nullptr) << c.header;
        EXPECT_EQ(form_header_over(c.field->widget()), c.header);
    }
    auto* dir = show<fx_de_dir>(disk, 1, DE_VIEW_FAT_DIR);
    ASSERT_NE(dir, nullptr);
    const char* columns[] = {"Name",     "Ext.",        "Attributes",       "Size",     "First cluster", "Modified",
                             "Modified at", "Created", "Created at", "Created, 1/100 s", "Accessed",  "Reserved"};
    // The array's order is the order of the grid's columns. Row 2 is checked, so the cells of rows
    // 0 and 1 lie between the field and its header and must not be mistaken for one.
    for (int c = 0; c < 12; ++c) {
        if (c == 2) continue; // the attributes' header is a frame of its own over the six bits
        ASSERT_NE(dir->cell(2, c), nullptr) << c;
        EXPECT_EQ(form_header_over(dir->cell(2, c)->widget()), columns[c]) << "column " << c + 1;
    }
}

TEST_F(FormViews, TheParameterBlockChecksumFollowsItsBytes) {
    memory_disk* disk = memoryDisk(4);
    uint8_t* s = disk->sector(0);
    put_le16(s + 510, 0xAA55);
    put_le32(s + 426, 0x01020304);
    s[430] = 0x07;
    // The stored checksum byte does not influence the result: in the sum worked out below it is
    // taken away once and added once.
    s[437] = 0x20;
    auto* mbr = show<fx_de_mbr>(disk, 0, DE_VIEW_PART_TABLE);
    ASSERT_NE(mbr, nullptr);
    // 0x20 - (1 + 2 + 3 + 4 + 7 + 0x20) = -17 = 0xEF.
    EXPECT_EQ(shown(mbr->checksumField), "0EFh");
    // The static function is called on the raw sector too, so the figure in the form and the
    // calculation behind it are tied to the same value.
    EXPECT_EQ(uint8_t(fx_de_mbr::parameterChecksum(s, 512)), 0xEF);
    // Changing byte 430 in the form refreshes the checksum beside byte 437.
    type(field<full_partition_type>(mbr, 430)->hexField(), "0Bh");
    EXPECT_EQ(cached(disk, 0)[430], 0x0B);
    // Raising byte 430 from 0x07 to 0x0B adds 4 to the sum, so -17 becomes -21, which is 0xEB as a
    // byte.
    EXPECT_EQ(shown(mbr->checksumField), "0EBh");
    // The view opened with the cursor at 0 put it on entry 1's type.
    EXPECT_EQ(switcher->cursor().offset, 450u);
}

TEST_F(FormViews, ChoosingATypeNameWritesItsCodeIntoTheHexFieldOnly) {
    memory_disk* disk = memoryDisk(4);
    put_le16(disk->sector(0) + 510, 0xAA55);
    // Byte 450 is the type of the first entry, 446 + 4.
    disk->sector(0)[450] = 0x07;
    auto* mbr = show<fx_de_mbr>(disk, 0, DE_VIEW_PART_TABLE);
    auto* type = field<full_partition_type>(mbr, 450);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(utf8(type->typeBox()->getText()), partition_type_name(0x07));
    FXWString name(partition_type_name(0x0B));
    // Sends the message the type box sends when the user picks a name, with the name as its data.
    // The test thus goes through the composite's own handler without opening the list.
    type->handle(type->typeBox(), FXSEL(SEL_COMMAND, fx_partition_type::ID_TYPE), const_cast<char16_t*>(name.getTerminatedBuffer()));
    // The expected text is the two-digit lower-case form the chooser writes. It differs from
    // hexText(0x0B), which is "0Bh", so the literal cannot be replaced by that helper.
    EXPECT_EQ(utf8(type->hexField()->getText()), "00bh");
    EXPECT_EQ(cached(disk, 0)[450], 0x07) << "nothing stored until the hex field commits";
    type->hexField()->commit();
    EXPECT_EQ(cached(disk, 0)[450], 0x0B);
    // A code without a name.
    type->hexField()->setText(w("0F3h"));
    type->handle(type->hexField(), FXSEL(SEL_CHANGED, de_number::ID_FIELD), nullptr);
    // Holds only as long as the type table has no name for 0xF3; if it gains one, the check is
    // passed over.
    if (!partition_type_name(0xF3)) {
        EXPECT_EQ(utf8(type->typeBox()->getText()), "Unknown");
    }
}

TEST_F(FormViews, TheBootManagersMarkerShowsAsTheDiskLayerWroteIt) {
    memory_disk* disk = memoryDisk(4);
    uint8_t* s = disk->sector(0);
    put_le16(s + 510, 0xAA55);
    boot_marker marker;
    marker.first_sector = 2048;
    // The first three flags are expected at bytes 434 to 436. Byte 437, right after them, is where
    // the checksum of the block is shown.
    marker.flags = {0x80, 0x41, 0x07, 0};
    // The disk layer's writer fills the block and the view reads it, so the two agree on the
    // layout without the test spelling out every byte.
    ASSERT_TRUE(write_marker_area(s, &marker, {0x07, 0x00, 0x83, 0x0C}));
    auto* mbr = show<fx_de_mbr>(disk, 0, DE_VIEW_PART_TABLE);
    ASSERT_NE(mbr, nullptr);
    EXPECT_EQ(shownAt(mbr, 426), "2048");
    const uint8_t types[] = {0x07, 0x00, 0x83, 0x0C};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(shownAt(mbr, 430 + i), hexText(types[i])) << i;
    EXPECT_EQ(shownAt(mbr, 434), "080h");
    // Byte 435 is 0x41: the flags of masks 0x01 and 0x40 are set, 0x04 and 0x80 clear.
    const std::vector<std::pair<uint8_t, bool>> flags = {{0x01, true}, {0x04, false}, {0x40, true}, {0x80, false}};
    // The four check boxes share byte 435 and are told apart by their order alone. The masks in
    // the list only document that order; the loop compares the second members.
    for (int i = 0; i < 4; ++i) {
        auto* flag = field<fx_logic>(mbr, 435, i);
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(bool(flag->getCheck()), flags[size_t(i)].second) << i;
    }
    EXPECT_EQ(shownAt(mbr, 436), "07h");
    // The written block adds up to 0, so the computed checksum is the stored one.
    EXPECT_EQ(shown(mbr->checksumField), shownAt(mbr, 437));
    EXPECT_EQ(shownAt(mbr, 438), "14");
}

TEST_F(FormViews, DraggingSelectsWholeFieldsAndTheirBytes) {
    memory_disk* disk = memoryDisk(4);
    auto* view = show<fx_de_boot>(disk, 0, DE_VIEW_FAT16);
    ASSERT_NE(view, nullptr);
    // The press is sent as coming from the starting widget, with y in that widget's coordinates.
    // Motion and release go to the view itself, so the target's y is translated into the view's
    // coordinates first. Only y is set in the event.
    auto drag = [&](FXWindow* from, FXint y1, FXWindow* to, FXint y2) {
        FXEvent ev;
        ev.win_y = y1;
        view->handle(from, FXSEL(SEL_LEFTBUTTONPRESS, fx_form_view::ID_FORM), &ev);
        FXint x = 0, y = 0;
        view->translateCoordinatesFrom(x, y, to, 0, y2);
        ev.win_y = y;
        view->handle(view, FXSEL(SEL_MOTION, 0), &ev);
        view->handle(view, FXSEL(SEL_LEFTBUTTONRELEASE, 0), &ev);
    };
    // From the caption to the last row: every field, bytes 3 to 511.
    de_form* last = field(view, 510);
    ASSERT_NE(last, nullptr);
    // Releasing 2 pixels below the last row still has to select that row. The range's end is
    // inclusive: the word at 510 ends at byte 511.
    drag(view->caption, 0, last->widget(), last->widget()->getHeight() + 2);
    EXPECT_FALSE(view->isSelectionEmpty());
    de_cursor range;
    view->getSelection(range);
    EXPECT_EQ(range.anchorOffset, 3u);
    EXPECT_EQ(range.offset, 511u);
    // Within the serial number's row: its two words, the 4 bytes 39 to 42.
    de_form* high = field(view, 41);
    ASSERT_NE(high, nullptr);
    // Both ends lie in the field of the high word at 41, yet the selection has to start at 39,
    // because the row is selected as a whole with both its words.
    drag(high->widget(), 2, high->widget(), 4);
    view->getSelection(range);
    EXPECT_EQ(range.anchorOffset, 39u);
    EXPECT_EQ(range.offset, 42u);
    // Up and Down never move the focus from field to field.
    EXPECT_EQ(view->handle(nullptr, FXSEL(SEL_FOCUS_UP, 0), nullptr), 1);
    EXPECT_EQ(view->handle(nullptr, FXSEL(SEL_FOCUS_DOWN, 0), nullptr), 1);
}

TEST_F(FormViews, PageDownKeepsDirectoryRowsWhoseKindStaysAndRebuildsTheOthers) {
    memory_disk* disk = memoryDisk(4);
    // Sector 0: entry 0 a label, entry 1 a long-name piece; sector 1: both short entries.
    disk->sector(0)[11] = 0x28;
    // A directory entry is 32 bytes long with its attributes at byte 11, so the second entry's are
    // at byte 43. The value 0x0F marks a piece of a long name.
    disk->sector(0)[32 + 11] = 0x0F;
    disk->sector(1)[11] = 0x20;
    disk->sector(1)[32 + 11] = 0x20;
    auto* view = show<fx_de_dir>(disk, 0, DE_VIEW_FAT_DIR);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->rowKind(0), DE_ENTRY_LABEL) << "0x28 is a label";
    EXPECT_EQ(view->rowKind(1), DE_ENTRY_LONG);
    // These pointers are kept to be compared after the page has changed. A rebuilt row may have
    // deleted its old cells, so they must not be followed then.
    de_form* kept = view->cell(2, 0);
    de_form* labelDate = view->cell(0, 5);
    de_form* pieceDate = view->cell(1, 5);
    FXEvent ev;
    ev.code = KEY_Page_Down;
    view->handle(view, FXSEL(SEL_KEYPRESS, 0), &ev);
    // A sector of 512 bytes holds 16 entries of 32 bytes, and Page Down is expected to move on by
    // exactly one sector.
    EXPECT_EQ(switcher->cursor().sector, 1u);
    EXPECT_EQ(view->rowKind(0), DE_ENTRY_SHORT);
    EXPECT_EQ(view->rowKind(1), DE_ENTRY_SHORT);
    EXPECT_EQ(view->cell(2, 0), kept) << "an unchanged row keeps its cells";
    EXPECT_EQ(view->cell(0, 5), labelDate) << "a label read as a short entry keeps its other cells";
    EXPECT_NE(view->cell(1, 5), pieceDate) << "a piece read as a short entry is rebuilt";
    EXPECT_NE(dynamic_cast<fx_sfn*>(view->cell(1, 0)), nullptr);
    settle();
}

// ---- boot sectors

struct fat_case {
    // One FAT variety: the mkfs.fat options that make it, the volume's size in sectors of 512
    // bytes, and the view that fits its boot sector. FAT12 and FAT16 share a view because their
    // boot sectors have the same layout.
    const char* what;
    const char* options;
    uint64_t sectors;
    int32_t view;
};

TEST_F(FormViews, FatBootSectorsShowWhatMinfoAndFsckReport) {
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("minfo");
    SKIP_UNLESS_TOOL("fsck.fat");
    // Keeps mtools from refusing an image over its own consistency checks. The variable stays set
    // for the rest of the process.
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    const fat_case cases[] = {
        {"FAT12", "-F 12 -n TWELVE", 2880, DE_VIEW_FAT16},
        {"FAT16", "-F 16 -n SIXTEEN -h 63", 65536, DE_VIEW_FAT16},
        {"FAT32", "-F 32 -n THIRTYTWO", 131072, DE_VIEW_FAT32},
    };
    for (const fat_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = dir / (std::string(c.what) + ".img");
        // mkfs.fat takes the size in blocks of 1024 bytes, hence the division: 2880 sectors become
        // 1440 blocks.
        ASSERT_EQ(run_command("mkfs.fat -C " + std::string(c.options) + " " + shell_quote(image) + " " +
                              std::to_string(c.sectors / 2) + " >/dev/null"),
                  0);
        auto info = report(command_output("minfo -i " + shell_quote(image)));
        // This report is kept as plain text, because the totals are found in it as phrases and not
        // as key and value lines.
        auto fsck = command_output("fsck.fat -v -n " + shell_quote(image));
        stddisk* disk = imageDisk(image);
        ASSERT_NE(disk, nullptr);
        auto* view = show<fx_de_boot>(disk, 0, c.view);
        ASSERT_NE(view, nullptr);
        const bool fat32 = c.view == DE_VIEW_FAT32;
        EXPECT_EQ(shownAt(view, 3), "mkfs.fat");
        EXPECT_EQ(number(shownAt(view, 11)), number(info["sector size"]));
        EXPECT_EQ(number(shownAt(view, 13)), number(info["cluster size"]));
        EXPECT_EQ(number(shownAt(view, 14)), number(info["reserved (boot) sectors"]));
        EXPECT_EQ(number(shownAt(view, 16)), number(info["fats"]));
        EXPECT_EQ(number(shownAt(view, 17)), number(info["max available root directory slots"]));
        EXPECT_EQ(number(shownAt(view, 19)), number(info["small size"]));
        // minfo writes the byte with a 0x prefix, so it is turned into a number and then into the
        // view's notation: 0xf8 becomes "0F8h".
        EXPECT_EQ(shownAt(view, 21), hexText(number(info["media descriptor byte"])));
        EXPECT_EQ(number(shownAt(view, 22)), number(info["sectors per fat"]));
        EXPECT_EQ(number(shownAt(view, 24)), number(info["sectors per track"]));
        EXPECT_EQ(number(shownAt(view, 26)), number(info["heads"]));
        EXPECT_EQ(number(shownAt(view, 28)), number(info["hidden sectors"]));
        // The drive number starts a group of fields with the same layout in both varieties. On
        // FAT32 it comes 28 bytes later, because other fields such as the FAT size at 36 and the
        // root cluster at 44 stand before it.
        const uint32_t ext = fat32 ? 64 : 36;
        EXPECT_EQ(shownAt(view, ext), hexText(number(info["physical drive id"])));
        EXPECT_EQ(shownAt(view, ext + 2), hexText(number(info["dos4"])));
        // The serial number, high word first, as minfo and blkid write it.
        const std::string serial = info["serial number"];
        // The length is asserted first, since the lines below cut the text at its fourth digit. A
        // serial "1234ABCD" has to show as "01234h" at the higher offset and "0ABCDh" at the lower
        // one.
        ASSERT_EQ(serial.size(), 8u);
        EXPECT_EQ(shownAt(view, ext + 5), hexText(std::stoul(serial.substr(0, 4), nullptr, 16)));
        EXPECT_EQ(shownAt(view, ext + 3), hexText(std::stoul(serial.substr(4), nullptr, 16)));
        // blkid is an extra witness and not a requirement: without it the rest of the case still
        // runs.
        if (have_tool("blkid")) {
            EXPECT_EQ(command_output("blkid -p -o value -s UUID " + shell_quote(image)),
                      serial.substr(0, 4) + "-" + serial.substr(4) + "\n");
        }
        // minfo prints these two texts in quotes, and report() keeps them, so the quotes are put
        // around the view's text before comparing.
        EXPECT_EQ("\"" + shownAt(view, ext + 7) + "\"", info["disk label"]);
        EXPECT_EQ("\"" + shownAt(view, ext + 18) + "\"", info["disk type"]);
        EXPECT_EQ(shownAt(view, 510), "0AA55h");
        // fsck.fat's own words for the totals.
        const uint64_t total = number(shownAt(view, 19)) ? number(shownAt(view, 19)) : number(shownAt(view, 32));
        // The 16-bit count at 19 is 0 when the total stands in the 32-bit count at 32. The FAT32
        // case needs that, since 131072 sectors do not fit in 16 bits.
        EXPECT_NE(fsck.find(std::to_string(total) + " sectors total"), std::string::npos);
        // FAT32 keeps the sectors per FAT in a 32-bit field at 36, the other two in the word at
        // 22.
        const uint64_t perFat = fat32 ? number(shownAt(view, 36)) : number(shownAt(view, 22));
        EXPECT_NE(fsck.find("(= " + std::to_string(perFat) + " sectors)"), std::string::npos);
        // What follows exists only on FAT32: the wider fields and the information sector.
        if (!fat32) continue;
        EXPECT_EQ(number(shownAt(view, 36)), number(info["Big fatlen"]));
        EXPECT_EQ(number(shownAt(view, 44)), number(info["rootCluster"]));
        EXPECT_EQ(number(shownAt(view, 48)), number(info["infoSector location"]));
        EXPECT_EQ(number(shownAt(view, 50)), number(info["backup boot sector"]));
        const uint64_t version = number(info["FS version"]);
        EXPECT_EQ(shownAt(view, 42), std::to_string(version >> 8));
        EXPECT_EQ(shownAt(view, 41), std::to_string(version & 0xFF));
        // The information sector.
        auto* fs = show<fx_de_fs32>(disk, number(shownAt(view, 48)), DE_VIEW_FS32);
        // The sector number was read from the boot view as an argument, before show() deleted that
        // view. Only fs may be used from here on.
        ASSERT_NE(fs, nullptr);
        EXPECT_EQ(shownAt(fs, 0), hexText(number(info["signature"])));
        EXPECT_EQ(number(shownAt(fs, 488)), number(info["free clusters"]));
        EXPECT_EQ(number(shownAt(fs, 492)), number(info["last allocated cluster"]));
        EXPECT_EQ(shownAt(fs, 484), "061417272h");
    }
}

TEST_F(FormViews, NtfsBootSectorsShowWhatNtfsinfoAndBlkidReport) {
    SKIP_UNLESS_TOOL("mkntfs");
    SKIP_UNLESS_TOOL("ntfsinfo");
    const std::string image = dir / "ntfs.img";
    write_file(image, std::string());
    // Extends the empty file to 8 MiB without writing data, which gives mkntfs a zeroed volume.
    ASSERT_EQ(truncate(image.c_str(), 8 << 20), 0);
    ASSERT_EQ(run_command("mkntfs -F -Q -q " + shell_quote(image) + " >/dev/null 2>&1"), 0);
    auto info = report(command_output("ntfsinfo -m " + shell_quote(image) + " 2>/dev/null"));
    stddisk* disk = imageDisk(image);
    ASSERT_NE(disk, nullptr);
    auto* view = show<fx_de_ntfs>(disk, 0, DE_VIEW_NTFS);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(shownAt(view, 3), "NTFS    ");
    const uint64_t bytesPerSector = number(shownAt(view, 11)), perCluster = number(shownAt(view, 13));
    EXPECT_EQ(bytesPerSector, number(info["Sector Size"]));
    EXPECT_EQ(bytesPerSector * perCluster, number(info["Cluster Size"]));
    // The field at 40 counts sectors while ntfsinfo counts clusters. The integer division drops an
    // incomplete last cluster: 16383 sectors at 8 per cluster are 2047.
    EXPECT_EQ(number(shownAt(view, 40)) / perCluster, number(info["Volume Size in Clusters"]));
    EXPECT_EQ(number(shownAt(view, 48)), number(info["LCN of Data Attribute for FILE_MFT"]));
    EXPECT_EQ(number(shownAt(view, 56)), number(info["LCN of Data Attribute for File_MFTMirr"]));
    // Clusters per file record: a negative byte n means 2^-n bytes.
    const uint64_t record = std::stoull(shownAt(view, 64).substr(1), nullptr, 16);
    // For "0F6h" the substring "F6h" is read up to the h as 246, and 1 << (256 - 246) is 1024
    // bytes. Below 0x80 the byte is a plain count of clusters: 2 clusters of 8 sectors of 512
    // bytes would be 8192.
    const uint64_t recordBytes = record >= 0x80 ? uint64_t(1) << (256 - record) : record * bytesPerSector * perCluster;
    EXPECT_EQ(recordBytes, number(info["MFT Record Size"]));
    EXPECT_EQ(shownAt(view, 510), "0AA55h");
    if (have_tool("blkid")) {
        std::string uuid = command_output("blkid -p -o value -s UUID " + shell_quote(image));
        // Makes sure that all 16 digits are there before the loop cuts out four at a time; the
        // newline of blkid's output may follow them.
        ASSERT_GE(uuid.size(), 16u);
        // The number is stored with its lowest byte first, so its highest word is at 78. The loop
        // pairs digits 0 to 3 with offset 78, 4 to 7 with 76, 8 to 11 with 74 and 12 to 15 with
        // 72.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shownAt(view, 78 - 2 * i), hexText(std::stoul(uuid.substr(4 * i, 4), nullptr, 16)));
    }
}

TEST_F(FormViews, ASerialNumberIsShownHighWordFirstAndSelectedWhole) {
    memory_disk* disk = memoryDisk(4);
    uint8_t* s = disk->sector(0);
    // The four bytes hold 0x1234ABCD, lowest byte first, so the word at 41 is the high half.
    s[39] = 0xCD;
    s[40] = 0xAB;
    s[41] = 0x34;
    s[42] = 0x12;
    auto* view = show<fx_de_boot>(disk, 0, DE_VIEW_FAT16);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(shownAt(view, 41), "01234h");
    EXPECT_EQ(shownAt(view, 39), "0ABCDh");
    // Every row still shows on a sector that is no boot sector.
    int rows = 0;
    view->forEachField([&](de_form*) { ++rows; });
    EXPECT_EQ(rows, 21) << "twenty rows, the serial number's two words";
}

// ---- editing under a policy

struct edit_case {
    const char* what;
    int32_t view;
    uint32_t offset;
    // Counts all fields at the offset, whatever their class. For the name and the extension of a
    // directory entry it is the column of the cell instead.
    int nth;
    std::string text;
    std::vector<std::pair<uint32_t, uint8_t>> bytes; // the bytes that change, and to what
};

TEST_F(FormViews, EditsChangeExactlyTheFieldsBytesUnderAWritablePolicyAndNothingUnderTheWipers) {
    // The sector is zero but for its signature, so only bytes that end up different are listed. "
    // 4096 " is 0x1000: byte 11 stays 0 and byte 12 becomes 0x10. Cylinder 300 is 0x12C: its two
    // high bits go to the top of byte 448 as 0x40, the low byte 0x2C, 44, to byte 449. First
    // cluster 65538 is 0x10002: the high word 1 goes to byte 20, the low word 2 to byte 26. An
    // empty list means the text is refused.
    const edit_case cases[] = {
        {"byte", DE_VIEW_FAT16, 13, 0, "1Fh", {{13, 0x1F}}},
        {"byte refused past 255", DE_VIEW_FAT16, 13, 0, "256", {}},
        {"word", DE_VIEW_FAT16, 11, 0, " 4096 ", {{12, 0x10}}},
        {"hex word", DE_VIEW_FAT16, 510, 0, "0x55AA", {{510, 0xAA}, {511, 0x55}}},
        {"dword refused past 32 bits", DE_VIEW_FAT16, 32, 0, "4294967296", {}},
        {"dword", DE_VIEW_FAT16, 32, 0, "0x01020304", {{32, 4}, {33, 3}, {34, 2}, {35, 1}}},
        {"qword", DE_VIEW_NTFS, 40, 0, "18446744073709551615",
         {{40, 0xFF}, {41, 0xFF}, {42, 0xFF}, {43, 0xFF}, {44, 0xFF}, {45, 0xFF}, {46, 0xFF}, {47, 0xFF}}},
        {"qword refused past 64 bits", DE_VIEW_NTFS, 40, 0, "18446744073709551616", {}},
        {"text cut to its length", DE_VIEW_FAT16, 3, 0, "ABCDEFGHIJ",
         {{3, 'A'}, {4, 'B'}, {5, 'C'}, {6, 'D'}, {7, 'E'}, {8, 'F'}, {9, 'G'}, {10, 'H'}}},
        {"entry start", DE_VIEW_PART_TABLE, 454, 0, "2048", {{455, 0x08}}},
        {"CHS cylinder", DE_VIEW_PART_TABLE, 446, 1, "300", {{448, 0x40}, {449, 44}}},
        {"CHS head", DE_VIEW_PART_TABLE, 446, 2, "30", {{447, 30}}},
        {"CHS sector refused past 63", DE_VIEW_PART_TABLE, 446, 3, "64", {}},
        {"directory size", DE_VIEW_FAT_DIR, 28, 0, "65536", {{30, 1}}},
        {"first cluster", DE_VIEW_FAT_DIR, 20, 0, "65538", {{20, 1}, {26, 2}}},
        {"short name", DE_VIEW_FAT_DIR, 0, 0, "AB", {{0, 'A'}, {1, 'B'}, {2, ' '}, {3, ' '}, {4, ' '}, {5, ' '}, {6, ' '}, {7, ' '}}},
        {"extension", DE_VIEW_FAT_DIR, 0, 1, "TXT", {{8, 'T'}, {9, 'X'}, {10, 'T'}}},
    };
    for (bool allowed : {true, false}) {
        // The policy is set before the view is created, so the fields are built under it as well
        // as edited under it. The cast gives both branches of the conditional one type.
        de_set_policy(allowed ? static_cast<de_specimen*>(&writable) : &wiper_de_specimen);
        for (const edit_case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (allowed ? ", writable" : ", wiper"));
            // Each case gets its own disk, so no edit can leak into the next case's expected
            // bytes.
            memory_disk* disk = memoryDisk(4);
            put_le16(disk->sector(0) + 510, 0xAA55);
            const std::vector<uint8_t> before(disk->sector(0), disk->sector(0) + 512);
            auto* view = show<fx_form_view>(disk, 0, c.view);
            ASSERT_NE(view, nullptr);
            de_form* f = field(view, c.offset, c.nth);
            // The first cluster is asked for by its class, because it is one number kept in two
            // separate words, at 20 and at 26.
            if (c.view == DE_VIEW_FAT_DIR && c.offset == 20) f = field<fx_clu_number>(view, 20);
            // The name and the extension both belong to offset 0 here, so they are taken from the
            // grid: column 0 is the name, column 1 the extension.
            if (c.view == DE_VIEW_FAT_DIR && c.offset == 0)
                f = dynamic_cast<fx_de_dir*>(view)->cell(0, c.nth);
            ASSERT_NE(f, nullptr);
            type(f, c.text);
            std::vector<uint8_t> after = cached(disk, 0);
            // The comparison loop indexes 512 bytes, so a sector absent from the cache has to stop
            // the test here.
            ASSERT_EQ(after.size(), 512u);
            std::vector<uint8_t> expected = before;
            // Under the wiper's policy nothing is applied, so the whole sector has to equal its
            // starting state.
            if (allowed)
                for (auto [at, value] : c.bytes) expected[at] = value;
            for (size_t i = 0; i < 512; ++i) EXPECT_EQ(int(after[i]), int(expected[i])) << "byte " << i;
            EXPECT_EQ(std::vector<uint8_t>(disk->sector(0), disk->sector(0) + 512), before) << "the disk is not written";
        }
    }
}

// Under the wiper's policy the fields show what the sector holds and nothing else: typed keys, a
// choice in the type list and a click on a flag leave every field as it was (the disk is not
// written either way; a field that showed another value would say it holds what it does not).
TEST_F(FormViews, InAReadOnlyEditorNoFieldTakesATypedTextOrAChoice) {
    de_set_policy(&wiper_de_specimen);
    // Unlike type(), this sends each character as a key press through the widget's own handler.
    // Setting the text from code would bypass the very step that has to refuse the input.
    const auto keys = [](FXWindow* to, const std::string& text) {
        for (char c : text) {
            FXEvent event;
            event.type = SEL_KEYPRESS;
            event.code = c;
            event.text = FXWString(std::string(1, c).c_str());
            to->handle(to, FXSEL(SEL_KEYPRESS, 0), &event);
        }
    };
    struct typed_case {
        const char* what;
        int32_t view;
        uint32_t offset;
        int nth;
    } cases[] = {
        {"number", DE_VIEW_FAT16, 13, 0},
        {"text", DE_VIEW_FAT16, 3, 0},
        {"entry start", DE_VIEW_PART_TABLE, 454, 0},
        {"type code", DE_VIEW_PART_TABLE, 450, 0},
        {"short name", DE_VIEW_FAT_DIR, 0, 0},
        {"date", DE_VIEW_FAT_DIR, 24, 0},
    };
    for (const typed_case& c : cases) {
        SCOPED_TRACE(c.what);
        memory_disk* disk = memoryDisk(4);
        put_le16(disk->sector(0) + 510, 0xAA55);
        disk->sector(0)[450] = 0x07;
        auto* view = show<fx_form_view>(disk, 0, c.view);
        ASSERT_NE(view, nullptr);
        de_form* f = c.view == DE_VIEW_FAT_DIR && c.offset == 0 ? dynamic_cast<fx_de_dir*>(view)->cell(0, 0)
                                                                 : field(view, c.offset, c.nth);
        // The type is a composite without a text of its own; the keys have to go to the hex field
        // inside it.
        if (auto* type = dynamic_cast<full_partition_type*>(f)) f = type->hexField();
        auto* text = dynamic_cast<FXTextField*>(f);
        ASSERT_NE(text, nullptr);
        const std::string before = utf8(text->getText());
        // A mix of digits and a letter, so numeric and plain text fields alike are given something
        // they might accept.
        keys(text, "12x");
        EXPECT_EQ(utf8(text->getText()), before);
        // The commit must not change the text either, for instance by showing the value in another
        // form.
        f->commit();
        EXPECT_EQ(utf8(text->getText()), before);
    }
    // The type chooser: a choice from its list.
    memory_disk* disk = memoryDisk(4);
    put_le16(disk->sector(0) + 510, 0xAA55);
    disk->sector(0)[450] = 0x07;
    auto* mbr = show<fx_de_mbr>(disk, 0, DE_VIEW_PART_TABLE);
    auto* type = field<full_partition_type>(mbr, 450);
    ASSERT_NE(type, nullptr);
    const std::string name = utf8(type->typeBox()->getText()), code = utf8(type->hexField()->getText());
    FXComboBox* box = type->typeBox();
    // Picks list item 1, or 2 when 1 is already current, so that the choice would be a real change
    // if it were taken.
    const FXint other = box->getCurrentItem() == 1 ? 2 : 1;
    // Stands for a click in the drop-down list: the message comes from the list and carries the
    // item's index in its data pointer.
    box->handle(box->getList(), FXSEL(SEL_CLICKED, FXComboBox::ID_LIST), reinterpret_cast<void*>(intptr_t(other)));
    EXPECT_EQ(utf8(box->getText()), name);
    EXPECT_EQ(utf8(type->hexField()->getText()), code);
    type->commit();
    EXPECT_EQ(cached(disk, 0)[450], 0x07);
    // A flag: the boot indicator's bit stays as the byte has it.
    auto* flag = field<fx_logic>(mbr, 446);
    if (flag) {
        const FXbool was = flag->getCheck();
        // A click first flips the box and then sends the command. The handler is expected to put
        // the mark back to what the byte says.
        flag->setCheck(!was);
        flag->handle(flag, FXSEL(SEL_COMMAND, fx_logic::ID_FLAG), nullptr);
        EXPECT_EQ(flag->getCheck(), was);
    }
}

TEST_F(FormViews, DatesAreStoredOnlyWhenTypedAndAWordThatIsNoDateIsNeverRewritten) {
    memory_disk* disk = memoryDisk(4);
    uint8_t* s = disk->sector(0);
    // Entry 0: last write date 2024-01-05; entry 1: a date word with month 0 (no date).
    put_le16(s + 24, uint16_t((44 << 9) | (1 << 5) | 5));
    // A FAT date word holds the year since 1980 from bit 9, the month from bit 5 and the day
    // below. Here the year is 44 and the day 5, but the month is 0, so the word is 0x5805 where
    // entry 0 has 0x5825.
    put_le16(s + 32 + 24, uint16_t((44 << 9) | 5));
    auto* view = show<fx_de_dir>(disk, 0, DE_VIEW_FAT_DIR);
    ASSERT_NE(view, nullptr);
    const std::vector<uint8_t> before = cached(disk, 0);
    EXPECT_EQ(shown(view->cell(1, 5)), utf8(de_format_fat_date(uint16_t((1 << 5) | 1)))) << "shown as 1 January 1980";
    // Typing a date stores its word; committing every field leaves the other entry's word alone.
    const uint16_t good = uint16_t((45 << 9) | (3 << 5) | 1);
    // The word is 2025-03-01, that is year 45, month 3 and day 1. Its text comes from the editor's
    // own formatter, so the test does not depend on how dates are written.
    type(view->cell(0, 5), utf8(de_format_fat_date(good)));
    // Commits the untouched fields too. Entry 1 shows a substitute date, and storing it back would
    // replace the word the sector really holds.
    view->commitEdit();
    std::vector<uint8_t> after = cached(disk, 0);
    EXPECT_EQ(get_le16(after.data() + 24), good);
    EXPECT_EQ(get_le16(after.data() + 32 + 24), get_le16(before.data() + 32 + 24));
    // An unreadable text stays as typed and stores nothing.
    type(view->cell(0, 5), "not a date");
    EXPECT_EQ(shown(view->cell(0, 5)), "not a date");
    EXPECT_EQ(get_le16(cached(disk, 0).data() + 24), good);
}

// ---- FAT directories

class MtoolsDirectoryView : public FormViews {
protected:
    // Builds a FAT12 floppy image with files put in by mtools and opens it. When a tool is
    // missing, the skip ends this function early, and the test body does not run.
    void SetUp() override {
        FormViews::SetUp();
        for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "mdel"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
        ASSERT_EQ(run_command("mkfs.fat -C -F 12 -n MYLABEL " + shell_quote(image) + " 1440 >/dev/null"), 0);
        // The content is 6 bytes long, which is the file size the rows and mdir's listing have to
        // show.
        write_file(dir / "f", "hello\n");
        // A long-name piece holds 13 characters, so these names cover a short one, one that fills
        // a piece exactly and one that needs a second piece. With the label in row 0, "+" takes
        // rows 1 and 2, the 13-character name rows 3 and 4, and the 14-character name rows 5 to 7.
        // The last file is deleted again, which leaves its entries in place but marked.
        for (const std::string name : {"+", "abcdefghijklm", "abcdefghijklmn", "gone.longname"})
            ASSERT_EQ(run_command("mcopy -i " + shell_quote(image) + " " + shell_quote(dir / "f") + " " +
                                  shell_quote("::" + name)),
                      0);
        ASSERT_EQ(run_command("mdel -i " + shell_quote(image) + " ::gone.longname"), 0);
        disk = imageDisk(image);
        ASSERT_NE(disk, nullptr);
        // Reserved sectors + FATs x sectors per FAT.
        const std::string boot = read_file(image).substr(0, 512);
        const auto* b = reinterpret_cast<const uint8_t*>(boot.data());
        // On FAT12 the root directory follows the FATs directly. With 1 reserved sector and 2 FATs
        // of 9 sectors it starts at sector 1 + 2 x 9 = 19.
        rootSector = get_le16(b + 14) + b[16] * get_le16(b + 22);
    }
    // The initializer may use dir because the base class, with its members, is constructed first.
    std::string image = dir / "floppy.img";
    stddisk* disk = nullptr;
    uint64_t rootSector = 0;
};

TEST_F(MtoolsDirectoryView, RowsShowWhatMdirLists) {
    auto* view = show<fx_de_dir>(disk, rootSector, DE_VIEW_FAT_DIR);
    ASSERT_NE(view, nullptr);
    const std::string listing = command_output("mdir -i " + shell_quote(image));
    // Row 0: the volume label mkfs.fat wrote.
    EXPECT_EQ(view->rowKind(0), DE_ENTRY_LABEL);
    EXPECT_EQ(shown(view->cell(0, 0)), "MYLABEL");
    EXPECT_NE(listing.find("Volume in drive : is MYLABEL"), std::string::npos);
    // Then each file: its pieces (top piece first) and its short entry.
    struct expected_file {
        std::u16string name;
        int pieces;
    } files[] = {{u"+", 1}, {u"abcdefghijklm", 1}, {u"abcdefghijklmn", 2}};
    // Row 0 is the label. The inner loop moves row past the pieces, and the end of the outer loop
    // moves it past the short entry.
    int row = 1;
    for (const auto& file : files) {
        std::u16string assembled;
        for (int k = 0; k < file.pieces; ++k, ++row) {
            SCOPED_TRACE(row);
            ASSERT_EQ(view->rowKind(row), DE_ENTRY_LONG);
            const std::string piece = shown(view->cell(row, 0));
            // Pieces are stored last part first, so each one goes in front of what has been
            // gathered. Widening byte by byte is enough because the names are plain ASCII.
            assembled = std::u16string(piece.begin(), piece.end()) + assembled;
            // Stored and computed checksums side by side, equal.
            auto* pair = dynamic_cast<form_frame*>(view->cell(row, 3));
            ASSERT_NE(pair, nullptr);
            de_list_iterator it(pair->children());
            const std::string stored = shown(static_cast<de_form*>(it.current()));
            // The frame holds the stored checksum first and the computed one second; the other
            // tests on this column rely on the same order.
            it.next();
            auto* computed = dynamic_cast<fx_short_name_crc*>(static_cast<de_form*>(it.current()));
            ASSERT_NE(computed, nullptr);
            EXPECT_EQ(stored, shown(computed));
            EXPECT_EQ(computed->getTextColor(), app->getForeColor()) << "a matching checksum is not marked";
            EXPECT_EQ(view->entryInfo()[row].state, de_lfn_state::ok);
        }
        EXPECT_EQ(assembled, file.name);
        ASSERT_EQ(view->rowKind(row), DE_ENTRY_SHORT);
        const std::string shortName = shown(view->cell(row, 0));
        const std::string extension = shown(view->cell(row, 1));
        // mdir's line for the file: its short name, extension and size.
        const std::regex line("(^|\\n)" + std::regex_replace(shortName, std::regex(R"([~+])"), "\\$&") + "\\s+" +
                              extension + "\\s+6 (\\d{4})-(\\d\\d)-(\\d\\d)");
        // The pattern escapes the "~" and "+" a short name may contain. Its first group is only
        // the start of the line, so year, month and day are groups 2 to 4.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(listing, m, line)) << shortName << "." << extension << "\n" << listing;
        EXPECT_EQ(shown(view->cell(row, 3)), "6");
        EXPECT_EQ(view->entryInfo()[row].longName, file.name);
        // The last write date as mdir shows it, through the editor's date format.
        const uint16_t word = uint16_t(((std::stoi(m[2]) - 1980) << 9) | (std::stoi(m[3]) << 5) | std::stoi(m[4]));
        EXPECT_EQ(shown(view->cell(row, 5)), utf8(de_format_fat_date(word)));
        ++row;
    }
    // The deleted file's entries follow: never checked, never marked.
    for (; row < 16 && view->entryInfo()[row].state == de_lfn_state::deleted; ++row)
        if (auto* pair = dynamic_cast<form_frame*>(view->cell(row, 3))) {
            // Only rows of long-name pieces have this pair. In a short entry's row column 3 is the
            // size, the cast gives null and the row is passed over.
            de_list_iterator it(pair->children());
            it.next();
            auto* computed = dynamic_cast<fx_short_name_crc*>(static_cast<de_form*>(it.current()));
            ASSERT_NE(computed, nullptr);
            EXPECT_EQ(computed->getTextColor(), app->getForeColor());
        }
    EXPECT_GT(row, 7) << "the deleted file's piece and short entry";
}

TEST_F(MtoolsDirectoryView, AMismatchedChecksumAndAnOutOfOrderPieceAreShownInRed) {
    // Damage the image: the first piece of "abcdefghijklmn" loses its checksum, and the piece of
    // "+" claims to be number 2.
    std::string bytes = read_file(image);
    // From here an entry's place in the file is root plus 32 times its row number.
    const size_t root = rootSector * 512;
    // 0x40 flags the last piece and the low bits are its number. A single piece should carry 0x41,
    // so 0x42 claims a second piece with no first one after it.
    bytes[root + 32 * 1] = char(0x42);             // "+"'s piece: sequence 2, flagged last
    // Byte 13 of a piece is the checksum of its short name. Flipping one bit makes it differ from
    // the right value, whatever that is. Entry 5 is the first of this name's pieces on the disk
    // and holds the end of the name.
    bytes[root + 32 * 5 + 13] ^= char(0x01);       // the 14-character name's second piece
    write_file(image, bytes);
    // SetUp() had already opened the undamaged image, so it is opened anew for the view to be
    // built on the changed bytes.
    disk = imageDisk(image);
    auto* view = show<fx_de_dir>(disk, rootSector, DE_VIEW_FAT_DIR);
    ASSERT_NE(view, nullptr);
    const FXColor red = FXRGB(255, 0, 0);
    auto* sequence = dynamic_cast<FXTextField*>(view->cell(1, 1));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getTextColor(), red);
    EXPECT_EQ(view->entryInfo()[1].state, de_lfn_state::bad_sequence);
    // Row 2 is the short entry of "+". With its piece out of order, no long name may be attached
    // to it.
    EXPECT_TRUE(view->entryInfo()[2].longName.empty()) << "the name is not trusted";
    auto* pair = dynamic_cast<form_frame*>(view->cell(5, 3));
    ASSERT_NE(pair, nullptr);
    de_list_iterator it(pair->children());
    it.next();
    auto* computed = dynamic_cast<fx_short_name_crc*>(static_cast<de_form*>(it.current()));
    ASSERT_NE(computed, nullptr);
    EXPECT_EQ(computed->getTextColor(), red);
    EXPECT_EQ(view->entryInfo()[5].state, de_lfn_state::bad_checksum);
}

TEST_F(MtoolsDirectoryView, ChoosingARowsKindReplacesItsCells) {
    auto* view = show<fx_de_dir>(disk, rootSector, DE_VIEW_FAT_DIR);
    ASSERT_NE(view, nullptr);
    // Starts after the label. The first short entry is expected to be that of "+", behind its
    // single piece.
    int row = 1;
    while (row < 16 && view->rowKind(row) != DE_ENTRY_SHORT) ++row;
    ASSERT_LT(row, 16) << "mtools wrote a short entry";
    de_form* before[fx_de_dir::CELLS];
    for (int c = 0; c < fx_de_dir::CELLS; ++c) before[c] = view->cell(row, c);
    // A label and a short entry differ only in the first two columns, so the other cells have to
    // be the very same objects afterwards.
    view->setRowKind(row, DE_ENTRY_LABEL);
    EXPECT_NE(view->cell(row, 0), before[0]);
    EXPECT_NE(view->cell(row, 1), before[1]);
    for (int c = 2; c < fx_de_dir::CELLS; ++c) EXPECT_EQ(view->cell(row, c), before[c]) << "column " << c;
    // A long-name piece uses the bytes of the entry differently, so the date cell is replaced as
    // well.
    view->setRowKind(row, DE_ENTRY_LONG);
    EXPECT_NE(dynamic_cast<fx_lfn*>(view->cell(row, 0)), nullptr);
    EXPECT_NE(view->cell(row, 5), before[5]);
    settle();
}

// ---- damaged and odd sectors

TEST_F(FormViews, RandomAndUnreadableSectorsInEveryViewReadOnlyInsideTheSector) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(60);
    memory_disk* disk = memoryDisk(24);
    for (uint64_t s = 0; s < 24; ++s)
        for (int i = 0; i < 512; ++i) disk->sector(s)[i] = uint8_t(random());
    // Long-name attributes in some entries so chains form.
    for (uint64_t s = 0; s < 24; s += 2)
        for (int e = 0; e < 16; ++e)
            if (random() % 2) disk->sector(s)[32 * e + 11] = 0x0F;
    // Sector 23, the last one, cannot be read. The failure is set before any view is opened, so no
    // earlier read can have put the sector into the cache.
    disk->fail_read(23);
    // Runs through every view by number, which relies on the kinds being consecutive from the
    // partition table to the FAT directory.
    for (int32_t kind = DE_VIEW_PART_TABLE; kind <= DE_VIEW_FAT_DIR; ++kind) {
        SCOPED_TRACE(kind);
        auto* view = show<fx_form_view>(disk, 0, kind);
        ASSERT_NE(view, nullptr);
        for (uint64_t s = 0; s < 23; ++s) {
            // Moves the cursor and tells the view about it directly. The loop visits sectors 1 to
            // 23 and so ends on the unreadable one. It has no expectations of its own; it is there
            // to make each view decode every random sector.
            switcher->cursor().mark();
            switcher->cursor().sector = s + 1;
            view->cursorMoved(nullptr);
            view->refresh();
        }
        // The unreadable sector: every field shows "?".
        view->forEachField([&](de_form* f) {
            // Fields of size 0 own no bytes of the sector, so the question mark is not required of
            // them.
            if (auto* t = dynamic_cast<FXTextField*>(f); t && f->size() != 0) {
                EXPECT_EQ(utf8(t->getText()), "?");
            }
        });
    }
}

TEST_F(FormViews, FieldsPastTheEndOfTheSectorAreRefusedWhenTheFormIsBuilt) {
    // The disk layer's sectors are never smaller than 512 bytes, so every view fits; a row bound
    // past the end is refused when it is built, and the views hold only fields inside the sector.
    for (uint32_t size : {512u, 4096u}) {
        memory_disk* disk = memoryDisk(4, size);
        ASSERT_EQ(disk->sectorSize(), size);
        for (int32_t kind = DE_VIEW_PART_TABLE; kind <= DE_VIEW_FAT_DIR; ++kind) {
            SCOPED_TRACE(kind);
            auto* view = show<fx_form_view>(disk, 0, kind);
            ASSERT_NE(view, nullptr);
            int count = 0;
            view->forEachField([&](de_form* f) {
                ++count;
                // The limit stays 512 for sectors of 4096 bytes as well, since the structures
                // shown take up only the first 512.
                EXPECT_LE(uint64_t(f->offset()) + f->size(), 512u);
            });
            EXPECT_GT(count, 4);
            // An extra grid is added to the view's content so that single rows can be tried at
            // offsets no real view uses.
            FXMatrix* grid = view->makeGrid(view->content, 2);
            // The offset equals the sector size, which is the first byte past the end.
            EXPECT_EQ(view->byteRow(grid, size, 1308), nullptr);
            // Four bytes from size - 3 end one byte too far: in a 512-byte sector they would be
            // 509 to 512.
            EXPECT_EQ(view->dwordRow(grid, size - 3, 1308), nullptr);
            // In 32 bits 0xFFFFFFFC + 8 wraps round to 4, which would look like an end inside the
            // sector.
            EXPECT_EQ(view->qwordRow(grid, 0xFFFFFFFCu, 1308), nullptr) << "offset + width does not wrap";
            EXPECT_EQ(view->textRow(grid, size - 4, 8, 1308), nullptr);
            // The last place where four bytes fit, 508 to 511 in a 512-byte sector. It shows that
            // the limit is exact and not merely strict.
            EXPECT_NE(view->dwordRow(grid, size - 4, 1308), nullptr);
        }
    }
}

} // namespace
