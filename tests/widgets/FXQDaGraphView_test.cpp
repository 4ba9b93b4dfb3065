// The disk map over the engine's view of sfdisk-made images in WIPER_SYSROOT: tiles in proportion
// to the sectors sfdisk laid out, tiny partitions still clickable, selection and checks by mouse
// and keys, whole disks told apart from disks whose holders are all checked, the colour legend
// recolouring the map, and a disk of a thousand holders drawing only what is visible.
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/loop_device.h"
#include "tests/support/text_support.h"
#include "tests/toolkit/controls_fixture.h"

#include "disks/engine/da.h"
#include "disks/engine/area_words.h"
#include "disks/engine/da_codes.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "gr/display.h"
#include "toolkit/FXColorWell.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXScrollbar.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaColorControl.h"
#include "widgets/FXQDaEngine.h"
#include "widgets/FXQDaGraphItems.h"
#include "widgets/FXQDaGraphView.h"
#include "tests/toolkit/tk_text.h"
#include "widgets/fxqtext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Disk 1: an active primary, a hidden primary, an extended partition with two logicals, a
// partition of two sectors and free space; disk 2: one FAT partition.
const char* DISK1 = "label: dos\n"
                    "start=2048,size=20480,type=83,bootable\n"
                    "start=22528,size=10240,type=17\n"
                    "start=32768,size=65536,type=5\n"
                    "start=98304,size=2,type=83\n"
                    "start=34816,size=16384,type=83\n"
                    "start=53248,size=8192,type=82\n";
const char* DISK2 = "label: dos\nstart=2048,size=4096,type=c\n";

// A chain of `count` logical partitions of one sector each, written table by table (sfdisk stops
// at 60 partitions).
const char* CHAIN = R"(
import struct, sys
path, count = sys.argv[1], int(sys.argv[2])
step, ext_start = 4, 2048
ext_size = count * step + 16
def entry(typ, start, size):
    return struct.pack("<B3sB3sII", 0, b"\xfe\xff\xff", typ, b"\xfe\xff\xff", start, size)
with open(path, "wb") as f:
    f.truncate((ext_start + ext_size + 2048) * 512)
    mbr = bytearray(512)
    mbr[446:462] = entry(5, ext_start, ext_size)
    mbr[510:512] = b"\x55\xaa"
    f.write(mbr)
    for k in range(count):
        ebr = bytearray(512)
        ebr[446:462] = entry(0x83, 1, 1)
        if k + 1 < count:
            ebr[462:478] = entry(5, (k + 1) * step, 2)
        ebr[510:512] = b"\x55\xaa"
        f.seek((ext_start + k * step) * 512)
        f.write(ebr)
)";

const FXQDaHolder* holder_of(const FXQDaGraphViewItem* tile) {
    return tile ? dynamic_cast<const FXQDaHolder*>(tile->getDaItem()) : nullptr;
}

// An item of a disk's account as a test expects the map to name it.
struct account_layout_item {
    const char* name; // its label, else how the tip names it
    uint64_t bytes;
    bool face;            // named on a tile's face too
    bool nothing = false; // a partition no volume lies over: said to hold no file system found
};

class DiskMapTest : public ControlsTest {
protected:
    void SetUp() override {
        open(32);
        if (!have_tool("sfdisk")) GTEST_SKIP() << "needs sfdisk on the PATH";
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        // Tiles and tips give sizes in the program's number formats.
        init_number_formats();
        for (int i = 0; i < 4; ++i) savedColors[i] = FXQDaBrowser::getColor(i);
    }
    void TearDown() override {
        delete legend2;
        delete legend;
        closeMachine();
        for (int i = 0; i < 4; ++i) FXQDaBrowser::setColor(i, savedColors[i]);
        ControlsTest::TearDown();
    }

public:
    // The map, its document and the engine go, and with them every open disk.
    void closeMachine() {
        delete view;
        view = nullptr;
        delete doc;
        doc = nullptr;
        if (engineUp) da_done();
        engineUp = false;
        scope.reset();
    }

protected:
    // The machine: the images in order, as plain disks.
    void machine(const std::vector<std::string>& images) {
        std::string entries;
        for (const std::string& image : images) entries += " plain:" + shell_quote(image);
        ASSERT_TRUE(make_sysroot(dir / "root", entries));
        scope = std::make_unique<sysroot_scope>(dir / "root");
        da_register_file_systems();
        da_init(0);
        engineUp = true;
        doc = new FXQDaBrowser(app, nullptr, 0);
    }
    void twoDisks() {
        ASSERT_TRUE(make_sfdisk_image(dir / "d1.img", 64ull << 20, DISK1));
        ASSERT_TRUE(make_sfdisk_image(dir / "d2.img", 8ull << 20, DISK2));
        machine({dir / "d1.img", dir / "d2.img"});
    }
    FXQDaGraphView* map(FXint w, FXint h = 180, FXuint opts = 0) {
        view = new FXQDaGraphView(shell, doc, opts);
        place(view, 0, 0, w, h);
        updatePass();
        return view;
    }
    void resize(FXint w, FXint h = 180) {
        view->position(0, 0, w, h);
        updatePass();
    }
    std::vector<FXQDaGraphViewItem*> tiles(FXuint line) const {
        std::vector<FXQDaGraphViewItem*> out;
        FXQDaGraphViewLine* l = view->getLine(line);
        if (!l) return out;
        for (FXQTerminal* t : l->getChildren()) out.push_back(dynamic_cast<FXQDaGraphViewItem*>(t));
        return out;
    }
    // The holder tile of the line that starts at that sector.
    FXQDaGraphViewItem* tileAt(FXuint line, uint64_t first) const {
        for (FXQDaGraphViewItem* t : tiles(line))
            if (const FXQDaHolder* h = holder_of(t); h && h->getFirstSector() == first) return t;
        return nullptr;
    }
    long clickTile(FXQDaGraphViewItem* tile, FXuint state = 0) {
        FXlong dx = 0, dy = 0;
        tile->offsetToView(dx, dy);
        event = FXEvent{};
        event.type = SEL_LEFTBUTTONPRESS;
        event.win_x = FXint(dx) + tile->getWidth() / 2;
        event.win_y = FXint(dy) + tile->getHeight() / 2;
        event.click_count = 1;
        event.state = state;
        return view->handle(app, FXSEL(SEL_LEFTBUTTONPRESS, 0), &event);
    }
    long pressKey(FXint code, FXuint state = 0) {
        event = FXEvent{};
        event.type = SEL_KEYPRESS;
        event.code = code;
        event.state = state;
        return view->handle(app, FXSEL(SEL_KEYPRESS, 0), &event);
    }
    const FXQDaHolder* currentHolder() const { return dynamic_cast<const FXQDaHolder*>(doc->getCurrentItem()); }
    void paintAll() {
        FXDCWindow dc(view);
        view->paint(dc, FXRectangle(0, 0, view->getWidth(), view->getHeight()));
    }
    // What the map shows in a tile's colour bar, after the frame drawn over it: near its right end,
    // clear of the file-system mark at its left and of the focus frame.
    FXColor barPixel(FXQDaGraphViewItem* tile) {
        FXlong dx = 0, dy = 0;
        tile->offsetToView(dx, dy);
        EXPECT_GE(tile->getWidth(), 24) << "the bar reaches past the mark";
        FXDCWindow dc(view);
        return dc.readPixel(FXint(dx) + tile->getWidth() - 8, FXint(dy) + 8) | 0xff000000;
    }

    // Every item is named in a tip of the line's tiles on a line with its own size (as the wipe's
    // words give sizes) and its label; a partition no volume lies over says that nothing was found
    // in it, the others do not; an item marked for the face is named there with its size too.
    void expectAccountNamed(FXuint line, const std::vector<account_layout_item>& items) {
        std::vector<std::string> tips, faces;
        for (FXQDaGraphViewItem* t : tiles(line)) {
            auto* tile = dynamic_cast<FXQDaGraphHolderItem*>(t);
            if (!tile) continue;
            FXWString line1, line2;
            tile->textLines(view->getFont(), tile->getWidth(), line1, line2);
            faces.push_back(utf8(line1) + "  " + utf8(line2));
            std::istringstream lines(utf8(tile->getTipText()));
            for (std::string l; std::getline(lines, l);) tips.push_back(l);
        }
        std::string all;
        for (const std::string& l : tips) all += l + "\n";
        for (const account_layout_item& item : items) {
            const std::string size = utf8(areaSizeText(item.bytes));
            const auto found = std::find_if(tips.begin(), tips.end(), [&](const std::string& l) {
                return l.find(item.name) != std::string::npos && l.find("(" + size + ")") != std::string::npos;
            });
            ASSERT_NE(found, tips.end()) << item.name << " (" << size << ") in\n" << all;
            EXPECT_EQ(found->find("no file system found") != std::string::npos, item.nothing) << *found;
            if (item.face) {
                EXPECT_TRUE(std::any_of(faces.begin(), faces.end(),
                                        [&](const std::string& f) {
                                            return f.find(item.name) != std::string::npos &&
                                                   f.find(size) != std::string::npos;
                                        }))
                    << item.name << " (" << size << ") on a face";
            }
        }
    }

    temp_dir dir;
    std::unique_ptr<sysroot_scope> scope;
    bool engineUp = false;
    FXQDaBrowser* doc = nullptr;
    FXQDaGraphView* view = nullptr;
    FXQDaColorControl* legend = nullptr;
    FXQDaColorControl* legend2 = nullptr;
    FXColor savedColors[4] = {};
};

TEST_F(DiskMapTest, OneLinePerDiskAndTheHoldersOfSfdiskInOrder) {
    twoDisks();
    map(300);
    ASSERT_EQ(view->getNumLines(), 2u);
    for (FXuint line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        std::vector<FXQDaGraphViewItem*> ts = tiles(line);
        ASSERT_GE(ts.size(), 2u);
        ASSERT_NE(ts[0]->getDaItem(), nullptr);
        EXPECT_EQ(ts[0]->getDaItem()->getKind(), DAITEM_DISK);
        EXPECT_EQ(ts[0]->getHeight(), view->getLineHeight());
        // The partition tiles are sfdisk's partitions (the extended one is no tile), in disk order,
        // and no two tiles overlap.
        std::set<std::pair<uint64_t, uint64_t>> fromSfdisk, fromMap;
        for (const sfdisk_partition& p : sfdisk_partitions(dir / (line == 0 ? "d1.img" : "d2.img")))
            if (p.type != 5) fromSfdisk.insert({p.start, p.size});
        uint64_t end = 0;
        for (size_t i = 1; i < ts.size(); ++i) {
            const FXQDaHolder* h = holder_of(ts[i]);
            ASSERT_NE(h, nullptr);
            ASSERT_TRUE(h->getFirstSector() && h->getSizeSectors());
            EXPECT_GE(*h->getFirstSector(), end) << "tile " << i;
            end = *h->getFirstSector() + *h->getSizeSectors();
            if (h->getKind() == DAITEM_PRIMARY || h->getKind() == DAITEM_LOGICAL)
                fromMap.insert({*h->getFirstSector(), *h->getSizeSectors()});
        }
        EXPECT_EQ(fromMap, fromSfdisk);
    }
    // Both lines' bars start at one x: the disk tiles are as wide as the widest.
    EXPECT_EQ(tiles(0)[0]->getWidth(), tiles(1)[0]->getWidth());
    EXPECT_EQ(tiles(0)[0]->getWidth(), FXQDaGraphDiskItem::widestDiskTile());
}

// A volume made on the whole disk shows its label where a partition's tile shows one, its kind and
// size below; a FAT partition's tile is as it was. (What a tile shows is cut to its width.)
TEST_F(DiskMapTest, AVolumeWithoutATableShowsItsLabelAsAPartitionDoes) {
    if (!have_tool("mkfs.fat")) GTEST_SKIP() << "needs mkfs.fat on the PATH";
    const std::string stick = dir / "stick.img";
    ASSERT_EQ(run_command("truncate -s 16M " + shell_quote(stick) + " && mkfs.fat -n STICK " + shell_quote(stick) +
                          " >/dev/null 2>&1"),
              0);
    ASSERT_TRUE(make_sfdisk_image(dir / "d2.img", 8ull << 20, DISK2));
    ASSERT_EQ(run_command("mkfs.fat -n PART --offset 2048 " + shell_quote(dir / "d2.img") + " 2048 >/dev/null 2>&1"),
              0);
    machine({stick, dir / "d2.img"});
    map(600);
    FXQDaGraphHolderItem* area = dynamic_cast<FXQDaGraphHolderItem*>(tileAt(0, 0));
    FXQDaGraphHolderItem* partition = dynamic_cast<FXQDaGraphHolderItem*>(tileAt(1, 2048));
    ASSERT_TRUE(area && partition);
    ASSERT_TRUE(holder_of(area)->claimsDisk());
    FXWString line1, line2;
    area->textLines(view->getFont(), area->getWidth(), line1, line2);
    EXPECT_EQ(utf8(line1), "STICK");
    EXPECT_NE(utf8(line2).find("MB  FAT16"), std::string::npos) << utf8(line2);
    EXPECT_NE(utf8(area->getTipText()).find("STICK"), std::string::npos);
    partition->textLines(view->getFont(), partition->getWidth(), line1, line2);
    EXPECT_EQ(utf8(line1), "PART (C:)");
    EXPECT_NE(utf8(line2).find("MB  FAT"), std::string::npos) << utf8(line2);
}

// A disk claimed whole by what this program does not lay out (a GUID partition table, a volume only
// libblkid knows) is wiped whole when its tile is ticked: the tile says so, whole, at the width the
// wizard's map has, and not as if ticking it were harmless.
TEST_F(DiskMapTest, AGuidTableOrAForeignVolumeSaysThatATickWipesTheWholeDisk) {
    if (!have_tool("mkfs.btrfs")) GTEST_SKIP() << "needs mkfs.btrfs on the PATH";
    ASSERT_TRUE(make_sfdisk_image(dir / "gpt.img", 8ull << 20, "label: gpt\nstart=2048,size=4096\n"));
    ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(dir / "btrfs.img") + " && mkfs.btrfs -q -M -L btrdata " +
                          shell_quote(dir / "btrfs.img") + " >/dev/null 2>&1"),
              0);
    machine({dir / "gpt.img", dir / "btrfs.img"});
    doc->setSelectMode(FXQBrowser::SELECT_CHECKS); // ticks, as on the wizard's map
    map(600);
    FXQDaGraphHolderItem* table = dynamic_cast<FXQDaGraphHolderItem*>(tileAt(0, 1));
    FXQDaGraphHolderItem* volume = dynamic_cast<FXQDaGraphHolderItem*>(tileAt(1, 0));
    ASSERT_TRUE(table && volume);
    ASSERT_TRUE(holder_of(table)->claimsDisk() && holder_of(volume)->claimsDisk());
    FXWString line1, line2;
    table->textLines(view->getFont(), table->getWidth(), line1, line2);
    EXPECT_EQ(utf8(line1), "GUID partition table (not edited here): a tick wipes the whole disk");
    volume->textLines(view->getFont(), volume->getWidth(), line1, line2);
    EXPECT_EQ(utf8(line1), "btrdata");
    EXPECT_NE(utf8(line2).find("MB  Btrfs volume (not handled here): a tick wipes the whole disk"), std::string::npos)
        << utf8(line2);
    // A map without ticks (the disk viewer's) names them by what it shows, and nothing of a tick.
    doc->setSelectMode(FXQBrowser::SELECT_SINGLE);
    table->textLines(view->getFont(), table->getWidth(), line1, line2);
    EXPECT_EQ(utf8(line1), "GUID partition table (shown as one area)");
    volume->textLines(view->getFont(), volume->getWidth(), line1, line2);
    EXPECT_NE(utf8(line2).find("MB  Btrfs volume (shown as one area)"), std::string::npos) << utf8(line2);
    EXPECT_EQ(utf8(volume->getTipText()).find("tick"), std::string::npos) << utf8(volume->getTipText());
    doc->setSelectMode(FXQBrowser::SELECT_CHECKS);
    if (const char* folder = std::getenv("WIPER_TEST_SHOTS")) {
        paintAll();
        GrScreenshotTo((std::string(folder) + "/disk-map.png").c_str());
    }
}

// Volumes made by today's tools, each alone in the one partition of a disk of its own: the map marks
// a file-system problem only where there is one, says it in the tip, and names every volume on the
// tile's face as it does in the tip.
struct volume_tile_case {
    const char* what;
    const char* tool;  // needed on the PATH; none for a case made without one
    uint64_t mib;      // the partition's size
    const char* type;  // the MBR type byte, as sfdisk takes it
    const char* make;  // over @DEV@, a file of the partition's size; empty leaves it zeroed
    const char* face;  // what the tile's face names it by, besides its size and type
    bool warned;       // the tile marks a problem
    const char* why;   // what the tip says of it
    bool whole = false; // made on the whole disk, without a partition table
};

const volume_tile_case volume_tile_cases[] = {
    {"btrfs", "mkfs.btrfs", 48, "83", "mkfs.btrfs -q -f -M -L BTRFSVOL @DEV@", "BTRFSVOL", false, ""},
    {"XFS", "mkfs.xfs", 64, "83", "TEST_DEV=1 TEST_DIR=1 QA_CHECK_FS=1 mkfs.xfs -q -f -L XFSVOL @DEV@", "XFSVOL",
     false, ""},
    {"ext2 by today's mke2fs", "mke2fs", 16, "83", "mke2fs -q -F -t ext2 -L EXT2VOL @DEV@", "EXT2VOL", false, ""},
    {"ext4 by today's mke2fs", "mke2fs", 16, "83", "mke2fs -q -F -t ext4 -L EXT4VOL @DEV@", "EXT4VOL", false, ""},
    {"ext3 by today's mke2fs", "mke2fs", 16, "83", "mke2fs -q -F -t ext3 -L EXT3VOL @DEV@", "EXT3VOL", false, ""},
    {"FAT32", "mkfs.fat", 64, "c", "mkfs.fat -F 32 -n FAT32VOL @DEV@", "FAT32VOL", false, ""},
    {"a wiped partition", nullptr, 8, "83", "", "", false, ""},
    // An NTFS label of 43 UTF-16 units, a character of two across the 32nd and 33rd: named whole.
    {"NTFS with a long label", "mkntfs", 16, "7",
     "mkntfs -q -F -f -L 'NTFS label of many letters 0123\xf0\x9f\x98\x80 and more' @DEV@",
     "NTFS label of many letters 0123\xf0\x9f\x98\x80 and more", false, ""},
    {"LUKS2", "cryptsetup", 32, "83",
     "cryptsetup luksFormat --batch-mode --pbkdf pbkdf2 --pbkdf-force-iterations 1000 --key-file @KEY@ --type luks2 "
     "--label LUKSVOL @DEV@",
     "LUKSVOL", false, ""},
    {"LUKS1 in a partition", "cryptsetup", 32, "83",
     "cryptsetup luksFormat --batch-mode --pbkdf-force-iterations 1000 --key-file @KEY@ --type luks1 @DEV@",
     "LUKS encrypted volume", false, ""},
    // The label pvcreate leaves in sector 1, as the disk tests write it.
    {"LVM", nullptr, 16, "8e", "@WRITER@ @DEV@ lvm", "LVM physical volume", false, ""},
    {"LUKS1 on a whole disk", "cryptsetup", 32, "",
     "cryptsetup luksFormat --batch-mode --pbkdf-force-iterations 1000 --key-file @KEY@ --type luks1 @DEV@",
     "LUKS encrypted volume", false, "", true},
    {"LUKS2 on a whole disk", "cryptsetup", 32, "",
     "cryptsetup luksFormat --batch-mode --pbkdf pbkdf2 --pbkdf-force-iterations 1000 --key-file @KEY@ --type luks2 "
     "--label WHOLELUKS @DEV@",
     "WHOLELUKS", false, "", true},
    {"LVM on a whole disk", nullptr, 16, "", "@WRITER@ @DEV@ lvm", "LVM physical volume", false, "", true},
    {"ext2 larger than its partition", "mke2fs", 16, "83", "mke2fs -q -F -t ext2 -O ^resize_inode,^dir_index,^ext_attr -L CUT @DEV@ 32M",
     "", true, "Invalid partition size"},
};

TEST_F(DiskMapTest, OnlyAProblemIsMarkedItsTipSaysWhyAndEveryVolumeIsNamedOnItsFace) {
    std::vector<std::string> images;
    std::vector<const volume_tile_case*> made;
    write_file(dir / "key", "a key of the test's own");
    for (const volume_tile_case& c : volume_tile_cases) {
        if (c.tool && !have_tool(c.tool)) continue;
        const std::string part = dir / (std::to_string(images.size()) + ".part");
        const std::string image = dir / (std::to_string(images.size()) + ".img");
        const uint64_t bytes = c.mib << 20;
        ASSERT_EQ(run_command("truncate -s " + std::to_string(bytes) + " " + shell_quote(part)), 0);
        std::string make = c.make;
        for (auto [name, value] : {std::pair<std::string, std::string>{"@DEV@", shell_quote(part)},
                                   {"@KEY@", shell_quote(dir / "key")},
                                   {"@WRITER@", python_command() + " " +
                                                    shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py")}})
            for (size_t at; (at = make.find(name)) != std::string::npos;) make.replace(at, name.size(), value);
        if (!make.empty()) {
            ASSERT_EQ(run_command(make + " >/dev/null 2>&1"), 0) << make;
        }
        if (c.whole) {
            ASSERT_EQ(run_command("mv " + shell_quote(part) + " " + shell_quote(image)), 0);
        } else {
            ASSERT_TRUE(make_sfdisk_image(image, bytes + (2u << 20),
                                          std::string("label: dos\nstart=2048,size=") + std::to_string(bytes / 512) +
                                              ",type=" + c.type + "\n"));
            ASSERT_EQ(run_command("dd if=" + shell_quote(part) + " of=" + shell_quote(image) +
                                  " bs=1M seek=1 conv=notrunc status=none"),
                      0);
        }
        images.push_back(image);
        made.push_back(&c);
    }
    machine(images);
    map(1200, 60 * FXint(images.size()));
    for (size_t i = 0; i < made.size(); ++i) {
        const volume_tile_case& c = *made[i];
        SCOPED_TRACE(c.what);
        auto* tile = dynamic_cast<FXQDaGraphHolderItem*>(tileAt(FXuint(i), c.whole ? 0 : 2048));
        ASSERT_NE(tile, nullptr);
        FXWString line1, line2;
        tile->textLines(view->getFont(), tile->getWidth(), line1, line2);
        const std::string face = utf8(line1) + "\n" + utf8(line2), tip = utf8(tile->getTipText());
        EXPECT_EQ(bool(tile->showsFsWarning()), c.warned) << tip;
        if (*c.face) {
            EXPECT_NE(face.find(c.face), std::string::npos) << face;
            EXPECT_NE(tip.find(c.face), std::string::npos) << tip;
        }
        // A volume only libblkid names is named on the face by its own short name where a narrow
        // tile still shows it: first on its line, never after a sentence about the partition.
        if (std::strstr(c.what, "LUKS") || std::strstr(c.what, "LVM")) {
            const std::string name = std::strstr(c.what, "LUKS") ? "LUKS encrypted volume" : "LVM physical volume";
            const size_t at = face.find(name);
            ASSERT_NE(at, std::string::npos) << face;
            EXPECT_TRUE(at == 0 || face[at - 1] == '\n' || face.compare(at - 2, 2, "  ") == 0) << face;
            if (!c.whole) {
                EXPECT_EQ(face.find("in a partition of type"), std::string::npos) << face;
                EXPECT_NE(tip.find("in a partition of type"), std::string::npos) << tip;
            }
        }
        // Without a label the name leads the face, where a narrow tile still shows it.
        if (!c.whole && (std::strstr(c.what, "LUKS1") || std::strstr(c.what, "LVM"))) {
            tile->textLines(view->getFont(), 80, line1, line2);
            EXPECT_EQ(utf8(line1).compare(0, 3, std::strstr(c.what, "LVM") ? "LVM" : "LUK"), 0) << utf8(line1);
        }
        if (*c.why) {
            EXPECT_NE(tip.find(c.why), std::string::npos) << tip;
        }
    }
    if (const char* folder = std::getenv("WIPER_TEST_SHOTS")) {
        paintAll();
        GrScreenshotTo((std::string(folder) + "/volume-tiles.png").c_str());
    }
}

// Layouts made with the real tools, each on a disk of its own: every item the disk's account holds
// (its tables, partitions and every volume libblkid finds at the disk's and each partition's start)
// is named in a tile's tip on a line with its own size and label, and every volume by its label and
// its own size on a tile's face; the sizes are the mkfs and sfdisk sizes, given as the wipe's words
// give sizes.
struct account_layout_case {
    const char* what;
    std::vector<const char*> tools;
    const char* make; // over @IMG@, an image file of the case's own
    std::vector<account_layout_item> items;
};

const account_layout_case account_layout_cases[] = {
    {"NTFS of 48 MiB beside an MBR with an ext4 partition",
     {"mkfs.ntfs", "mkfs.ext4"},
     "truncate -s 48M @IMG@ && mkfs.ntfs -q -F -Q -L NTFSLBL @IMG@ && truncate -s 128M @IMG@ && "
     "truncate -s 24M @IMG@.p && mkfs.ext4 -q -F -L P1EXT @IMG@.p && "
     "dd if=@IMG@.p of=@IMG@ bs=512 seek=100352 conv=notrunc status=none && "
     "printf 'label: dos\\nstart=100352,size=49152,type=83\\n' | sfdisk -q --wipe never @IMG@",
     {{"NTFSLBL", 48ull << 20, true}, {"P1EXT", 24ull << 20, true}, {"partition 1", 24ull << 20, false}}},
    {"FAT16 of 48 MiB beside an MBR with an ext4 partition",
     {"mkfs.fat", "mkfs.ext4"},
     "truncate -s 48M @IMG@ && mkfs.fat -F 16 -n FATLBL @IMG@ && truncate -s 128M @IMG@ && "
     "truncate -s 24M @IMG@.p && mkfs.ext4 -q -F -L P1EXT @IMG@.p && "
     "dd if=@IMG@.p of=@IMG@ bs=512 seek=100352 conv=notrunc status=none && "
     "printf 'label: dos\\nstart=100352,size=49152,type=83\\n' | sfdisk -q --wipe never @IMG@",
     {{"FATLBL", 48ull << 20, true}, {"P1EXT", 24ull << 20, true}, {"partition 1", 24ull << 20, false}}},
    {"a GUID table of an empty named partition and one holding ext4",
     {"mkfs.ext4"},
     "truncate -s 64M @IMG@ && "
     "printf 'label: gpt\\nstart=2048,size=16384,name=EMPTYP\\nstart=18432,size=32768,name=DATAP\\n' | "
     "sfdisk -q @IMG@ && truncate -s 16M @IMG@.p && mkfs.ext4 -q -F -L GPTEXT @IMG@.p && "
     "dd if=@IMG@.p of=@IMG@ bs=512 seek=18432 conv=notrunc status=none",
     {{"partition 1 \u201cEMPTYP\u201d", 8ull << 20, false, true},
      {"partition 2 \u201cDATAP\u201d", 16ull << 20, false},
      {"GPTEXT", 16ull << 20, true}}},
    {"btrfs on the whole disk under a GUID table of three empty partitions",
     {"mkfs.btrfs"},
     "truncate -s 128M @IMG@ && mkfs.btrfs -q -f -L BTRLBL @IMG@ && "
     "printf 'label: gpt\\nstart=2048,size=16384\\nstart=18432,size=16384\\nstart=34816,size=16384\\n' | "
     "sfdisk -q --wipe never @IMG@",
     {{"BTRLBL", 128ull << 20, true},
      {"partition 1", 8ull << 20, false},
      {"partition 2", 8ull << 20, false},
      {"partition 3", 8ull << 20, false}}},
    {"ext4 of 32 MiB with partition 1 inside it and partition 2 after it",
     {"mkfs.ext4"},
     "truncate -s 32M @IMG@ && mkfs.ext4 -q -F -L SMALLEXT @IMG@ && truncate -s 128M @IMG@ && "
     "printf 'label: dos\\nstart=2048,size=16384\\nstart=100000,size=20000\\n' | sfdisk -q --wipe never @IMG@",
     {{"SMALLEXT", 32ull << 20, true}, {"partition 1", 8ull << 20, false}, {"partition 2", 20000ull * 512, false, true}}},
    {"an MBR partition from sector 1 over an ext4 made at the disk's start",
     {"mkfs.ext4"},
     "truncate -s 128M @IMG@ && mkfs.ext4 -q -F -L OFFBY1 @IMG@ 100M && "
     "printf 'label: dos\\nstart=1,size=204799,type=83\\n' | sfdisk -q --wipe never @IMG@",
     {{"OFFBY1", 100ull << 20, true}, {"partition 1", 204799ull * 512, false}}},
};

TEST_F(DiskMapTest, EveryItemOfTheDisksAccountIsNamedWithItsOwnSizeAndLabel) {
    std::vector<std::string> images;
    std::vector<const account_layout_case*> made;
    for (const account_layout_case& c : account_layout_cases) {
        if (std::any_of(c.tools.begin(), c.tools.end(), [](const char* t) { return !have_tool(t); })) continue;
        const std::string image = dir / (std::to_string(images.size()) + ".img");
        std::string make = c.make;
        for (size_t at; (at = make.find("@IMG@")) != std::string::npos;) make.replace(at, 5, shell_quote(image));
        ASSERT_EQ(run_command("(" + make + ") >/dev/null 2>&1"), 0) << make;
        images.push_back(image);
        made.push_back(&c);
    }
    if (images.empty()) GTEST_SKIP() << "needs mkfs.ext4, mkfs.ntfs or mkfs.btrfs on the PATH";
    machine(images);
    map(1600, 60 * FXint(images.size()));
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i]->what);
        expectAccountNamed(FXuint(i), made[i]->items);
    }
}

// The same with 4096-byte sectors: the sizes are the bytes, not the sectors.
TEST_F(DiskMapTest, TheAccountsSizesAreItsBytesWith4096ByteSectors) {
    SKIP_UNLESS_LOOP_DEVICES();
    for (const char* tool : {"mkfs.ntfs", "mkfs.ext4"})
        if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool << " on the PATH";
    const std::string image = dir / "4k.img", part = dir / "4k.part";
    ASSERT_EQ(run_command("(truncate -s 48M " + shell_quote(image) + " && mkfs.ntfs -q -F -Q -s 4096 -L NTFSLBL " +
                          shell_quote(image) + " && truncate -s 128M " + shell_quote(image) + " && truncate -s 24M " +
                          shell_quote(part) + " && mkfs.ext4 -q -F -L P1EXT " + shell_quote(part) + " && dd if=" +
                          shell_quote(part) + " of=" + shell_quote(image) +
                          " bs=1M seek=49 conv=notrunc status=none) >/dev/null 2>&1"),
              0);
    loop_device loop(image, 4096);
    ATTACH_OR_SKIP(loop);
    // The engine lets go of the device before the device goes, also when a check fails.
    struct machine_closer {
        DiskMapTest* test;
        ~machine_closer() { test->closeMachine(); }
    } closer{this};
    // The table in the device's own sectors, as sfdisk reads them there.
    ASSERT_EQ(run_command("printf 'label: dos\\nstart=12544,size=6144,type=83\\n' | sfdisk -q --no-reread --wipe never " +
                          shell_quote(loop.path()) + " >/dev/null 2>&1"),
              0);
    machine({loop.path()});
    map(1600, 60);
    expectAccountNamed(0, {{"NTFSLBL", 48ull << 20, true}, {"P1EXT", 24ull << 20, true}, {"partition 1", 24ull << 20, false}});
}

TEST_F(DiskMapTest, TileWidthsFollowTheSectorCountsAtEveryWidth) {
    twoDisks();
    map(300);
    for (FXint width : {200, 320, 480, 640, 1000}) {
        resize(width);
        for (FXuint line = 0; line < view->getNumLines(); ++line) {
            SCOPED_TRACE("width " + std::to_string(width) + " line " + std::to_string(line));
            std::vector<FXQDaGraphViewItem*> ts = tiles(line);
            const FXint W = view->getLine(line)->getWidth();
            EXPECT_GE(W, view->getLine(line)->getDefaultWidth());
            const FXint diskWidth = ts[0]->getWidth();
            FXulong S = 0;
            for (size_t i = 1; i < ts.size(); ++i) S += *holder_of(ts[i])->getSizeSectors();
            const double A = double(W - diskWidth - 24 * FXint(ts.size() - 1));
            ASSERT_GE(A, 0.0);
            FXint x = diskWidth;
            for (size_t i = 1; i < ts.size(); ++i) {
                const double share = double(*holder_of(ts[i])->getSizeSectors()) * A / double(S);
                EXPECT_EQ(ts[i]->getX(), x) << "tile " << i;
                EXPECT_GE(ts[i]->getWidth(), 24) << "tile " << i;
                if (i + 1 < ts.size()) {
                    EXPECT_EQ(ts[i]->getWidth(), FXint(share + 24.0)) << "tile " << i;
                } else {
                    // The last tile takes what the truncations left: at most a pixel a tile.
                    EXPECT_EQ(x + ts[i]->getWidth(), W);
                    EXPECT_LE(std::fabs(ts[i]->getWidth() - 24 - share), double(ts.size()));
                }
                x += ts[i]->getWidth();
            }
        }
    }
}

// Holder tiles whose weights the test chooses, over a real item of the engine.
class WeightedTile : public FXQDaGraphHolderItem {
public:
    WeightedTile(FXQContainer* line, FXQBrowserItem* copy, FXulong w) : FXQDaGraphHolderItem(line, copy), weight(w) {}
    FXulong getWeight() const override { return weight; }
    FXulong weight;
};
class WideDiskTile : public FXQDaGraphDiskItem {
public:
    WideDiskTile(FXQContainer* line, FXQBrowserItem* copy, FXint w) : FXQDaGraphDiskItem(line, copy), wide(w) {}
    FXint getDefaultWidth() override { return wide; }
    FXint wide;
};

TEST_F(DiskMapTest, LineLayoutSharesTheRestByWeightAboveTheMinimum) {
    twoDisks();
    struct Case {
        const char* what;
        FXint lineWidth;
        FXint diskWidth;
        std::vector<FXulong> weights;
        std::vector<FXint> widths;
    } cases[] = {
        {"100 and 300 sectors on 424 pixels", 424, 100, {100, 300}, {93, 231}},
        {"all tiny: the minimum each", 172, 100, {1, 1, 1}, {24, 24, 24}},
        {"no sectors at all: the minimum, the last the rest", 200, 100, {0, 0}, {24, 76}},
        {"one holder takes the line", 300, 100, {5}, {200}},
        {"a partition far smaller than its neighbour", 1124, 100, {1, 999999}, {24, 1000}},
    };
    daExecute(DA_DISK_NUMBER, 1);
    daExecute(DA_HOLDER, 0);
    std::unique_ptr<FXQDaBrowserItem> disk(FXQDaBrowserItem::createForCurrent());
    daExecute(DA_NEXT_HOLDER, 0);
    daExecute(DA_NEXT_HOLDER, 0);
    std::unique_ptr<FXQDaBrowserItem> holder(FXQDaBrowserItem::createForCurrent());
    ASSERT_TRUE(disk && holder);
    ASSERT_EQ(disk->getKind(), DAITEM_DISK);
    ASSERT_GE(holder->getKind(), DAITEM_HOLDER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FXQDaGraphViewLine line(nullptr, 1);
        new WideDiskTile(&line, disk->copy(), c.diskWidth);
        std::vector<WeightedTile*> ts;
        for (FXulong w : c.weights) ts.push_back(new WeightedTile(&line, holder->copy(), w));
        line.position(0, 0, c.lineWidth, 60);
        std::vector<FXint> widths;
        for (WeightedTile* t : ts) widths.push_back(t->getWidth());
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(ts.front()->getX(), c.diskWidth);
        EXPECT_FALSE(line.isDirty());
    }
}

TEST_F(DiskMapTest, ATwoSectorPartitionStaysClickable) {
    twoDisks();
    map(300);
    FXQDaGraphViewItem* tiny = tileAt(0, 98304);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(*holder_of(tiny)->getSizeSectors(), 2u);
    EXPECT_GE(tiny->getWidth(), 24);
    EXPECT_EQ(clickTile(tiny), 1);
    ASSERT_NE(currentHolder(), nullptr);
    EXPECT_EQ(currentHolder()->getFirstSector(), 98304u);
    EXPECT_EQ(currentHolder()->getKind(), DAITEM_PRIMARY);
}

TEST_F(DiskMapTest, MouseAndKeysSelectMoveAndScroll) {
    twoDisks();
    map(300);
    FXQDaGraphViewItem* first = tileAt(0, 2048);
    ASSERT_NE(first, nullptr);
    struct Step {
        const char* what;
        std::function<long()> act;
        long answer;
        uint64_t current; // first sector of the document's current holder; 0: the same as before
        FXuint line;      // the line of the view's current tile
    };
    uint64_t lastSector = *holder_of(tiles(0).back())->getFirstSector();
    const std::vector<Step> steps = {
        {"click", [&] { return clickTile(first); }, 1, 2048, 0},
        {"Right", [&] { return pressKey(KEY_Right); }, 1, 22528, 0},
        {"keypad Left", [&] { return pressKey(KEY_KP_Left); }, 1, 2048, 0},
        {"click the last tile", [&] { return clickTile(tiles(0).back()); }, 1, lastSector, 0},
        {"Right at the end: consumed, no move", [&] { return pressKey(KEY_Right); }, 1, lastSector, 0},
        {"Down to the next disk", [&] { return pressKey(KEY_Down); }, 1, 0, 1},
        {"Space selects outside check mode", [&] { return pressKey(' '); }, 1, 0, 1},
        {"Control+Space is not the map's", [&] { return pressKey(' ', CONTROLMASK); }, 0, 0, 1},
        {"another key goes to the parent", [&] { return pressKey('a'); }, 0, 0, 1},
    };
    uint64_t expected = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.act(), s.answer);
        updatePass();
        if (s.current) expected = s.current;
        ASSERT_NE(doc->getCurrentItem(), nullptr);
        if (s.line == 0) {
            ASSERT_NE(currentHolder(), nullptr);
            EXPECT_EQ(currentHolder()->getFirstSector(), expected);
        }
        ASSERT_NE(view->getCurrentItem(), nullptr);
        EXPECT_EQ(view->getCurrentItem()->getParent(), view->getLine(s.line));
    }
    event = FXEvent{};
    event.code = KEY_Left;
    EXPECT_EQ(view->handle(app, FXSEL(SEL_KEYRELEASE, 0), &event), 1) << "Left's release is the map's";
}

TEST_F(DiskMapTest, BrowsingOnlyTheArrowsAndPagesScroll) {
    twoDisks();
    map(160, 80, BROWSERVIEW_BROWSEONLY);
    ASSERT_EQ(view->getScrollX(), 0);
    // A line and a page, each no further than the end (the view shows less than two lines).
    const FXint last = view->getContentHeight() - view->getVisibleHeight();
    const FXint vstep = std::min(view->verticalScrollBar()->getLine(), last);
    const FXint page = std::min(view->getVisibleHeight(), last);
    struct Step {
        FXint key;
        FXint x, y;
    } steps[] = {
        // Up and Down move the view the key's way, Left and Right the other way.
        {KEY_Right, 0, 0},  {KEY_Left, -24, 0},          {KEY_KP_Left, -48, 0}, {KEY_KP_Right, -24, 0},
        {KEY_Down, -24, -vstep}, {KEY_Up, -24, 0},       {KEY_Page_Down, -24, -page}, {KEY_Page_Up, -24, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(pressKey(s.key), 1);
        EXPECT_EQ(view->getScrollX(), s.x) << s.key;
        EXPECT_EQ(view->getScrollY(), s.y) << s.key;
    }
    EXPECT_EQ(doc->getCurrentItem(), nullptr) << "browsing selects nothing";
}

// A scroll line is a disk's row and a page the view's height, by the scroll bar's arrows and by
// Up, Down, Page Up and Page Down (one pixel a step once: a row took dozens of presses).
TEST_F(DiskMapTest, ALineIsADiskRowAndAPageTheViewsHeight) {
    std::vector<std::string> images;
    for (int i = 0; i < 6; ++i) {
        images.push_back(dir / ("s" + std::to_string(i) + ".img"));
        ASSERT_TRUE(make_sfdisk_image(images.back(), 2ull << 20, "label: dos\nstart=2048,type=83\n"));
    }
    machine(images);
    map(300, 150, BROWSERVIEW_BROWSEONLY);
    ASSERT_EQ(view->getNumLines(), 6u);
    FXScrollbar* bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->shown());
    const FXint row = view->getLineHeight(), page = view->getVisibleHeight();
    const FXint last = view->getContentHeight() - page;
    ASSERT_GT(last, page) << "room for more than a page";
    EXPECT_EQ(bar->getLine(), row);
    auto clickArrow = [&](bool down) {
        const FXint y = down ? bar->getHeight() - 3 : 3;
        send(bar, SEL_LEFTBUTTONPRESS, bar->getWidth() / 2, y);
        send(bar, SEL_LEFTBUTTONRELEASE, bar->getWidth() / 2, y);
    };
    const struct {
        const char* what;
        std::function<void()> act;
        FXint y; // the view's scroll position after it
    } steps[] = {
        {"the bar's down arrow", [&] { clickArrow(true); }, -row},
        {"Down", [&] { pressKey(KEY_Down); }, -2 * row},
        {"the bar's up arrow", [&] { clickArrow(false); }, -row},
        {"Up", [&] { pressKey(KEY_Up); }, 0},
        {"Page Down", [&] { pressKey(KEY_Page_Down); }, -page},
        {"keypad Page Down: no further than the end", [&] { pressKey(0xFF9B); }, -last},
        {"Page Up", [&] { pressKey(KEY_Page_Up); }, -(last - page)},
        {"keypad Page Up", [&] { pressKey(0xFF9A); }, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(view->getScrollY(), s.y);
    }
}

// A disk too small for any holder (one sector) still has its line, with its number: the map's
// numbers are the ones every other window uses, and none is missing.
TEST_F(DiskMapTest, ADiskWithoutHoldersKeepsItsLineAndItsNumber) {
    ASSERT_TRUE(make_sfdisk_image(dir / "d2.img", 8ull << 20, DISK2));
    ASSERT_TRUE(make_sfdisk_image(dir / "d3.img", 8ull << 20, DISK2));
    {
        std::ofstream tiny(dir / "d1.img", std::ios::binary);
        tiny << std::string(512, '\0');
    }
    machine({dir / "d1.img", dir / "d2.img", dir / "d3.img"});
    map(400, 300);
    ASSERT_EQ(view->getNumLines(), 3u);
    for (FXuint line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        std::vector<FXQDaGraphViewItem*> ts = tiles(line);
        ASSERT_FALSE(ts.empty());
        auto* disk = dynamic_cast<FXQDaGraphDiskItem*>(ts[0]);
        ASSERT_NE(disk, nullptr) << "each line starts with its disk";
        EXPECT_EQ(utf8(disk->getNumberText()), std::to_string(line + 1));
        if (line == 0)
            EXPECT_EQ(ts.size(), 1u) << "the disk alone";
        else
            EXPECT_GT(ts.size(), 1u);
        EXPECT_GT(disk->getWidth(), 0);
    }
    // The lone disk tile is drawn and takes clicks as the others do.
    paintAll();
    EXPECT_EQ(clickTile(tiles(0)[0]), 1);
    auto* chosen = dynamic_cast<const FXQDaBrowserItem*>(doc->getCurrentItem());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->getKind(), DAITEM_DISK);
}

TEST_F(DiskMapTest, ChecksByMouseAndKeysTellAWholeDiskFromAllItsHolders) {
    twoDisks();
    doc->setSelectMode(FXQBrowser::SELECT_MODIFIERS | FXQBrowser::SELECT_CHECKS);
    map(300);
    FXQDaGraphViewItem* disk2 = tiles(1)[0];
    FXQDaGraphViewItem* fat = tileAt(1, 2048);
    ASSERT_NE(fat, nullptr);
    const FXQBrowserItem* diskItem = disk2->getBrowserItem();
    struct Step {
        const char* what;
        std::function<void()> act;
        FXQDaBrowser::DiskCheck disk;
        bool diskMark;
        bool fatChecked;
    };
    const std::vector<Step> steps = {
        {"click the partition", [&] { clickTile(fat); }, FXQDaBrowser::DISK_NOT_CHECKED, false, true},
        {"click it again", [&] { clickTile(fat); }, FXQDaBrowser::DISK_NOT_CHECKED, false, false},
        {"Space on the current partition", [&] { pressKey(' '); }, FXQDaBrowser::DISK_NOT_CHECKED, false, true},
        {"every holder checked: the disk enters as its holders",
         [&] {
             for (FXQDaGraphViewItem* t : tiles(1))
                 if (t != disk2) doc->checkItem(t->getBrowserItem());
             doc->checkItem(diskItem);
         },
         FXQDaBrowser::DISK_CHECKED_BY_HOLDERS, false, true},
        {"cleared", [&] {
             doc->getChecked().clear(TRUE);
         }, FXQDaBrowser::DISK_NOT_CHECKED, false, false},
        {"click the disk tile: the whole disk", [&] { clickTile(disk2); }, FXQDaBrowser::DISK_CHECKED_WHOLE, true,
         false},
        {"click it again", [&] { clickTile(disk2); }, FXQDaBrowser::DISK_NOT_CHECKED, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        updatePass();
        EXPECT_EQ(doc->diskCheckKind(diskItem), s.disk);
        EXPECT_EQ(disk2->isCheckShown(), s.diskMark);
        EXPECT_EQ(fat->isCheckShown(), s.fatChecked);
        EXPECT_EQ(doc->isChecked(fat->getBrowserItem()), s.fatChecked);
    }
}

TEST_F(DiskMapTest, TheLegendRecoloursTheMapWithoutRebuildingIt) {
    twoDisks();
    map(300);
    legend = new FXQDaColorControl(shell, doc, FXQDaBrowser::DACOLOR_PRIMARY, LAYOUT_FILL_X);
    legend->create();
    legend2 = new FXQDaColorControl(shell, doc, 0, 0);
    legend2->create();
    EXPECT_EQ(legend->getCaption()->getText(), fxqtext(795));
    EXPECT_EQ(legend->getWell()->getRGBA(), FXQDaBrowser::getColor(0));
    FXQDaGraphViewItem* primary = tileAt(0, 2048);
    FXQDaGraphViewItem* logical = tileAt(0, 34816);
    FXQDaGraphViewItem* free = tiles(0)[1];
    ASSERT_TRUE(primary && logical && free);
    paintAll();
    const FXuint rendered = primary->getRenderCount(), loggedRenders = logical->getRenderCount();
    ASSERT_EQ(rendered, 1u);
    // The bar shows each tile's own colour through its frame.
    const FXColor primaryBar = barPixel(primary);
    EXPECT_NE(primaryBar, barPixel(logical)) << "a primary and a logical bar look alike";
    const FXColor before = FXQDaBrowser::getColor(0), logicalBefore = logical->getColor();
    const FXColor chosen = FXRGB(10, 200, 30);
    ASSERT_NE(before, chosen);
    // Choosing the colour the well shows changes nothing.
    legend->handle(legend->getWell(), FXSEL(SEL_COMMAND, FXQDaColorControl::ID_COLORWELL),
                   reinterpret_cast<void*>(std::uintptr_t(before)));
    EXPECT_EQ(view->getPendingChanges(), 0u);
    // Another colour: every primary tile takes it at the next update, the others keep theirs,
    // and the same tiles are still there.
    legend->handle(legend->getWell(), FXSEL(SEL_COMMAND, FXQDaColorControl::ID_COLORWELL),
                   reinterpret_cast<void*>(std::uintptr_t(chosen)));
    EXPECT_EQ(FXQDaBrowser::getColor(0), chosen);
    updatePass();
    EXPECT_EQ(tileAt(0, 2048), primary) << "not rebuilt";
    EXPECT_EQ(primary->getColor(), chosen);
    EXPECT_EQ(tileAt(0, 22528)->getColor(), chosen);
    EXPECT_EQ(logical->getColor(), logicalBefore);
    EXPECT_EQ(free->getColor(), FXQDaBrowser::getColor(2));
    paintAll();
    EXPECT_EQ(primary->getRenderCount(), rendered + 1) << "rendered again in the new colour";
    EXPECT_NE(barPixel(primary), primaryBar) << "the new colour shows";
    EXPECT_EQ(logical->getRenderCount(), loggedRenders) << "its own picture kept";
    EXPECT_EQ(legend2->getWell()->getRGBA(), before) << "the other legend's well is not told";
    // The grey of the areas held whole is named like the other colours; a kind past the map's
    // colours has no caption.
    FXQDaColorControl held(shell, doc, 3, 0);
    EXPECT_EQ(held.getCaption()->getText(), fxqtext(2093));
    EXPECT_EQ(held.getWell()->getRGBA(), FXQDaBrowser::getColor(3));
    FXQDaColorControl unsupported(shell, doc, 4, 0);
    EXPECT_TRUE(unsupported.getCaption()->getText().isEmpty());
}

TEST_F(DiskMapTest, AThousandHoldersLayOutAndOnlyTheVisibleTilesRender) {
    SKIP_UNLESS_TOOL("python3");
    ASSERT_EQ(run_python(CHAIN, shell_quote(dir / "a.img") + " 1000"), 0);
    machine({dir / "a.img"});
    map(300, 150);
    ASSERT_EQ(view->getNumLines(), 1u);
    std::vector<FXQDaGraphViewItem*> ts = tiles(0);
    FXuint logicals = 0;
    for (FXQDaGraphViewItem* t : ts) {
        EXPECT_GE(t->getWidth(), 24);
        if (t->getDaItem()->getKind() == DAITEM_LOGICAL) ++logicals;
    }
    EXPECT_EQ(logicals, 1000u);
    EXPECT_EQ(view->getContentWidth(), view->getLine(0)->getDefaultWidth());
    // Work done by a paint: only tiles in the viewport render (and each once).
    paintAll();
    paintAll();
    const FXuint visibleAtMost = FXuint(view->getWidth() / 24 + 2);
    FXuint rendered = 0, renders = 0;
    for (FXQDaGraphViewItem* t : ts) {
        rendered += t->getRenderCount() ? 1 : 0;
        renders += t->getRenderCount();
    }
    EXPECT_LE(rendered, visibleAtMost);
    EXPECT_EQ(renders, rendered);
    // The far end is reached and its last partition is clickable.
    view->setPosition(-(view->getContentWidth() - view->getVisibleWidth()), 0);
    FXQDaGraphViewItem* last = nullptr;
    for (FXQDaGraphViewItem* t : ts)
        if (t->getDaItem()->getKind() == DAITEM_LOGICAL) last = t;
    ASSERT_NE(last, nullptr);
    clickTile(last);
    ASSERT_NE(currentHolder(), nullptr);
    EXPECT_EQ(currentHolder()->getFirstSector(), holder_of(last)->getFirstSector());
}

} // namespace
