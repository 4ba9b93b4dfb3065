// The wipe wizard as it stands on the memory display at 800x600x32, 640x480x8 and 1024x768x16 over
// machines of sfdisk-made images: what the user sees, read from the windows' geometry and from the
// screen's pixels at chosen points (libpng reads the screenshot back). The frame's pictures, the
// disk map spread over the page with its tiles drawn whole, a map too tall for its page scrolled to
// the tile the keys reach, and the keyboard focus on every page.
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/disks/table_fixtures.h"
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/modal_answer.h"
#include "tests/widgets/raw_user.h"
#include "tests/wiper/pass_list_view.h"

#include "disks/engine/da.h"
#include "gr/display.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXColorDialog.h"
#include "toolkit/FXColorSelector.h"
#include "toolkit/FXColorWell.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXList.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXSwitcher.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaGraphItems.h"
#include "widgets/FXQDaGraphView.h"
#include "wipe/w_container.h"
#include "wiper/AlgorithmList.h"
#include "wiper/FXWiperWizard.h"
#include "wiper/WiperAlgorithmEditor.h"

#include <png.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string wizardScreenAlgorithms = std::string(WIPER_SOURCE_DIR) + "/resources/algoritm.ini";

// Each disk: free space, a FAT partition labelled, a Linux partition, free space to the end.
const char* const WIZARD_SCREEN_LAYOUT = "label: dos\nstart=2048, size=6144, type=c\nstart=10240, size=4096, type=83\n";

struct ScreenShot {
    png_uint_32 w = 0, h = 0;
    std::vector<png_byte> px;
    FXColor at(FXint x, FXint y) const {
        const size_t i = (size_t(y) * w + size_t(x)) * 4;
        return FXRGB(px[i], px[i + 1], px[i + 2]);
    }
};

class WizardScreen : public WidgetApp, public ::testing::WithParamInterface<const char*> {
protected:
    std::string mode() const override { return GetParam(); }
    void SetUp() override {
        WidgetApp::SetUp();
        for (const char* tool : {"sfdisk", "mkfs.fat"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        std::ifstream in(wizardScreenAlgorithms, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(algorithms.parse(text.data(), text.size(), nullptr));
    }
    void TearDown() override {
        if (wizard) {
            wizard->destroy();
            delete wizard;
        }
        if (scope) da_done();
        scope.reset();
        WidgetApp::TearDown();
    }
    // A machine of n disks (n = 8 is more than a page holds), then the wizard on its first page.
    void start(int disks) {
        std::string entries;
        for (int i = 0; i < disks; ++i) {
            const std::string image = dir / ("disk" + std::to_string(i) + ".img");
            ASSERT_TRUE(make_sfdisk_image(image, uint64_t(8 + i) << 20, WIZARD_SCREEN_LAYOUT));
            ASSERT_EQ(run_command("mkfs.fat -n LABEL" + std::to_string(i) + " --offset 2048 " + shell_quote(image) +
                                  " 3072 >/dev/null 2>&1"),
                      0);
            entries += " " + plain_entry(image);
        }
        ASSERT_TRUE(make_sysroot(dir / "root", entries));
        scope = std::make_unique<sysroot_scope>(dir / "root");
        da_register_file_systems();
        da_init(0);
        app->create();
        wizard = new FXWiperWizard(app.get(), &algorithms);
        wizard->create();
        wizard->showPlaced(PLACEMENT_SCREEN);
        settle();
    }
    void next() {
        wizard->handle(wizard, FXSEL(SEL_COMMAND, FXQWizardDialog::ID_NEXT), nullptr);
        settle();
    }
    ScreenShot shoot() {
        settle();
        ScreenShot s;
        const std::string path = dir / "screen.png";
        EXPECT_TRUE(GrScreenshotTo(path.c_str()));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_file(&image, path.c_str())) {
            image.format = PNG_FORMAT_RGBA;
            s.px.resize(PNG_IMAGE_SIZE(image));
            if (!png_image_finish_read(&image, nullptr, s.px.data(), 0, nullptr)) s.px.clear();
            s.w = image.width, s.h = image.height;
        }
        EXPECT_FALSE(s.px.empty()) << "libpng cannot read the screenshot";
        return s;
    }
public:
    // Where a window's point (x, y) lies on the screen.
    static void onScreenOf(FXWindow* window, FXint& x, FXint& y) {
        for (FXWindow* w = window; w && w->getParent(); w = w->getParent()) {
            x += w->getX();
            y += w->getY();
        }
    }
    FXQDaGraphView* diskMap() { return find<FXQDaGraphView>(wizard); }

protected:
    temp_dir dir;
    std::unique_ptr<sysroot_scope> scope;
    WContainer algorithms;
    FXWiperWizard* wizard = nullptr;
};

// How many different colours the screen shows in a window's rectangle: a picture has many, an
// empty frame one.
int colours(const ScreenShot& shot, FXWindow* window) {
    FXint x = 0, y = 0;
    WizardScreen::onScreenOf(window, x, y);
    std::set<FXColor> seen;
    for (FXint j = y; j < y + window->getHeight(); ++j)
        for (FXint i = x; i < x + window->getWidth(); ++i)
            seen.insert(shot.at(i, j));
    return int(seen.size());
}

TEST_P(WizardScreen, TheFrameShowsItsPictures) {
    start(1);
    // The welcome page: the banner and the logo in the side frame.
    const ScreenShot welcome = shoot();
    FXLabel* banner = find<FXLabel>(wizard, [](FXLabel* l) { return l->getIcon() && l->getIcon()->getHeight() >= 200; });
    FXLabel* logo = find<FXLabel>(wizard, [](FXLabel* l) {
        return l->getIcon() && l->getIcon()->getWidth() >= 100 && l->getIcon()->getHeight() < 100;
    });
    ASSERT_NE(banner, nullptr) << "no banner picture";
    ASSERT_NE(logo, nullptr) << "no logo picture";
    EXPECT_TRUE(banner->shown() && logo->shown());
    EXPECT_GT(colours(welcome, banner), 8);
    EXPECT_GT(colours(welcome, logo), 4);
    // The pages under the header: the small picture at its right.
    next();
    const ScreenShot disks = shoot();
    FXLabel* header = find<FXLabel>(wizard, [](FXLabel* l) {
        return l->shown() && l->getIcon() && l->getIcon()->getWidth() == 48 && l->getText().isEmpty();
    });
    ASSERT_NE(header, nullptr) << "no header picture";
    EXPECT_GT(colours(disks, header), 4);
}

// The tiles of one line of the map.
std::vector<FXQDaGraphViewItem*> lineTiles(FXQDaGraphView* map, FXuint line) {
    std::vector<FXQDaGraphViewItem*> out;
    if (FXQDaGraphViewLine* l = map->getLine(line))
        for (FXQTerminal* t : l->getChildren()) out.push_back(dynamic_cast<FXQDaGraphViewItem*>(t));
    return out;
}

TEST_P(WizardScreen, TheMapSpansThePageAndScrollsToTheTileTheKeysReach) {
    start(8);
    next();
    FXQDaGraphView* map = diskMap();
    ASSERT_NE(map, nullptr);
    auto* page = dynamic_cast<FXPacker*>(map->getParent()->getParent()->getParent());
    ASSERT_NE(page, nullptr);
    // Across the page (less its margins), and no taller than the page: the legend under it stays on
    // the page.
    EXPECT_GE(map->getWidth(), page->getWidth() - 40) << "the map keeps to a part of the page";
    FXWindow* legend = map->getParent()->getParent()->getLast();
    FXint lx = 0, ly = 0, px = 0, py = 0;
    onScreenOf(legend, lx, ly);
    onScreenOf(page, px, py);
    EXPECT_LE(ly + legend->getHeight(), py + page->getHeight()) << "the legend lies below the page";
    // Eight disks do not fit: the map scrolls.
    ASSERT_GT(map->getLineHeight() * 8, map->getVisibleHeight());
    ASSERT_TRUE(map->verticalScrollBar()->shown()) << "no scroll bar for eight disks";
    if (std::string(GetParam()).find("x8") == std::string::npos) {
        // Its arrow buttons' rounded corners show the bar's back colour, not black (the image
        // look's; at 8 bits the plain look's bevels are dark on purpose).
        const ScreenShot shot = shoot();
        FXScrollbar* bar = map->verticalScrollBar();
        FXint bx = 0, by = 0;
        onScreenOf(bar, bx, by);
        const FXint r = bx + bar->getWidth() - 1, b = by + bar->getHeight() - 1;
        for (auto [cx, cy] : {std::pair{bx, by}, {r, by}, {bx, b}, {r, b}}) {
            const FXColor c = shot.at(cx, cy);
            EXPECT_GT(FXREDVAL(c) + FXGREENVAL(c) + FXBLUEVAL(c), 150) << "scroll bar corner " << cx << "," << cy;
        }
    }
    // The tiles of a line share its whole width.
    FXint sum = 0;
    for (FXQDaGraphViewItem* t : lineTiles(map, 0)) sum += t->getWidth();
    EXPECT_EQ(sum, map->getContentWidth());

    auto visible = [&](FXQTerminal* tile) {
        FXlong x = 0, y = 0;
        tile->offsetToView(x, y);
        return y >= 0 && y + tile->getHeight() <= map->getVisibleHeight();
    };
    auto key = [&](FXuint code) {
        FXEvent e{};
        e.type = SEL_KEYPRESS;
        e.code = FXint(code);
        map->handle(map, FXSEL(SEL_KEYPRESS, 0), &e);
        settle();
    };
    ASSERT_TRUE(map->hasFocus()) << "the disk page opens with the keys elsewhere";
    ASSERT_NE(map->getCurrentItem(), nullptr);
    for (int i = 0; i < 7; ++i) {
        key(KEY_Down);
        ASSERT_NE(map->getCurrentItem(), nullptr);
        EXPECT_TRUE(visible(map->getCurrentItem())) << "down " << i + 1 << ": the current tile is not shown";
    }
    // Scrolled back to the top with the bar, Space on disk 8's tile brings it back into view as it
    // ticks it.
    FXQBrowserViewItem* last = map->getCurrentItem();
    map->setPosition(0, 0);
    settle();
    ASSERT_FALSE(visible(last));
    key(' ');
    EXPECT_TRUE(map->isItemChecked(last));
    EXPECT_TRUE(visible(last)) << "a tile was ticked out of sight";
}

TEST_P(WizardScreen, TilesAreDrawnWhole) {
    start(1);
    next();
    FXQDaGraphView* map = diskMap();
    ASSERT_NE(map, nullptr);
    const ScreenShot shot = shoot();
    FXint mx = 0, my = 0;
    onScreenOf(map, mx, my);
    const std::vector<FXQDaGraphViewItem*> tiles = lineTiles(map, 0);
    ASSERT_GE(tiles.size(), 4u);
    auto bright = [](FXColor c) { return FXREDVAL(c) + FXGREENVAL(c) + FXBLUEVAL(c); };
    bool sawFreeBar = false;
    for (FXQDaGraphViewItem* tile : tiles) {
        FXlong ox = 0, oy = 0;
        tile->offsetToView(ox, oy);
        const FXint x = mx + FXint(ox), y = my + FXint(oy), W = tile->getWidth(), H = tile->getHeight();
        SCOPED_TRACE("tile at " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(W) + "x" +
                     std::to_string(H));
        // Rounded corners show what lies behind the card, never black.
        for (auto [cx, cy] : {std::pair{x, y}, {x + W - 1, y}, {x, y + H - 1}, {x + W - 1, y + H - 1}})
            EXPECT_GT(bright(shot.at(cx, cy)), 300) << "corner " << cx << "," << cy;
        // The card's band just above its white field (free space has no free-space bar there)
        // is one colour across the tile, its middle included, and cream stays cream in every mode
        // (no pink): red and green alike, blue below them.
        const int tileKind = tile->getDaItem() ? tile->getDaItem()->getKind() : 0;
        if (tileKind > 3 && tileKind != DAITEM_PRIMARY && tileKind != DAITEM_LOGICAL) {
            FXint field = 1;
            while (field < H / 2 && bright(shot.at(x + W / 2, y + field)) < 735) ++field;
            ASSERT_LT(field, H / 2) << "no white field";
            const FXint row = y + field - 1;
            const FXColor band = shot.at(x + 8, row);
            for (FXint i = x + 8; i < x + W - 8; ++i) ASSERT_EQ(shot.at(i, row), band) << "column " << i;
            EXPECT_LT(std::abs(int(FXREDVAL(band)) - int(FXGREENVAL(band))), 40) << std::hex << band;
            EXPECT_LE(FXBLUEVAL(band), FXGREENVAL(band)) << std::hex << band;
        }
        // A partition that tells what it uses, nearly empty: its free-space bar fills the card,
        // grey in its middle.
        auto* holder = dynamic_cast<const FXQDaHolder*>(tile->getDaItem());
        const int kind = tile->getDaItem() ? tile->getDaItem()->getKind() : 0;
        if (holder && (kind == DAITEM_PRIMARY || kind == DAITEM_LOGICAL) && holder->getUsedSectors() &&
            holder->getSizeSectors() && *holder->getUsedSectors() < *holder->getSizeSectors() / 2) {
            const FXColor mid = shot.at(x + W / 2, y + 16 + (H - 22) / 2);
            EXPECT_LT(std::abs(int(FXREDVAL(mid)) - int(FXBLUEVAL(mid))), 24) << std::hex << mid;
            EXPECT_LT(FXREDVAL(mid), 240) << "no free-space bar in the middle: " << std::hex << mid;
            sawFreeBar = true;
        }
    }
    EXPECT_TRUE(sawFreeBar) << "no partition reported what it uses";
}

// A pixel of the red cross mark (and of nothing else a tile's top shows: the colour bars are green,
// yellow, blue or grey, the file-system warning amber).
bool crossRed(FXColor c) {
    return FXREDVAL(c) > 150 && FXGREENVAL(c) < 90 && FXBLUEVAL(c) < 90;
}

// One mark per chosen area, where it covers no text: a disk ticked whole shows the one mark on its
// own tile, beside its number (it was drawn over the number, with a second red cross on each tile of
// the line); ticked partitions and free areas each show one, in their colour bar above their text
// and apart from each other, the file-system warning of a partition included. Geometry first, then
// the screen's red pixels: only inside the marks' rectangles.
TEST_P(WizardScreen, OneMarkPerChosenAreaOverNoText) {
    start(1);
    next();
    FXQDaGraphView* map = diskMap();
    ASSERT_NE(map, nullptr);
    FXQDaBrowser* browser = wizard->getDiskBrowser();
    const std::vector<FXQDaGraphViewItem*> tiles = lineTiles(map, 0);
    ASSERT_EQ(tiles.size(), 6u) << "the disk, free space, FAT, free space, Linux, free space";
    auto* diskTile = dynamic_cast<FXQDaGraphDiskItem*>(tiles[0]);
    ASSERT_NE(diskTile, nullptr);
    // The map's origin on the screen as the window layer puts it (the shell's frame differs by mode).
    FXint mx = 0, my = 0;
    map->translateCoordinatesTo(mx, my, app->getRootWindow(), 0, 0);
    // A tile's rectangle (in its own coordinates) on the screen.
    auto onScreen = [&](FXQDaGraphViewItem* tile, FXRectangle r) {
        FXlong ox = 0, oy = 0;
        tile->offsetToView(ox, oy);
        return FXRectangle(mx + FXint(ox) + r.x, my + FXint(oy) + r.y, r.w, r.h);
    };
    auto overlaps = [](FXRectangle a, FXRectangle b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    struct MarkCase {
        const char* what;
        std::vector<size_t> ticked; // tiles ticked, 0 the disk
    };
    const MarkCase cases[] = {
        {"the disk whole", {0}},
        {"every area one by one: the disk stands for its areas, unmarked", {1, 2, 3, 4, 5}},
        {"two neighbours", {2, 3}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i : c.ticked) browser->toggleCheck(tiles[i]->getBrowserItem(), 0, TRUE);
        settle();
        std::vector<FXRectangle> marks;
        for (FXQDaGraphViewItem* tile : tiles)
            if (tile->isCheckShown()) marks.push_back(onScreen(tile, tile->markRectangle()));
        EXPECT_EQ(marks.size(), c.ticked.size()) << "one mark per chosen area";
        const FXRectangle number = onScreen(diskTile, diskTile->numberRectangle());
        ASSERT_FALSE(number.empty());
        for (size_t i = 0; i < marks.size(); ++i) {
            ASSERT_FALSE(marks[i].empty());
            EXPECT_FALSE(overlaps(marks[i], number)) << "a mark over the disk's number";
            for (size_t j = i + 1; j < marks.size(); ++j) EXPECT_FALSE(overlaps(marks[i], marks[j])) << i << " " << j;
        }
        for (size_t i = 1; i < tiles.size(); ++i) {
            // A holder's texts are clipped below row 19: its mark stays above them.
            const FXRectangle mark = tiles[i]->markRectangle();
            EXPECT_LE(mark.y + mark.h, 19) << "tile " << i;
        }
        const ScreenShot shot = shoot();
        for (FXQDaGraphViewItem* tile : tiles) {
            const FXRectangle whole = onScreen(tile, FXRectangle(0, 0, tile->getWidth(), tile->getHeight()));
            const FXRectangle mark = onScreen(tile, tile->markRectangle());
            int inside = 0, outside = 0;
            for (FXint y = whole.y; y < whole.y + whole.h - 6; ++y) // the selection strip is red too
                for (FXint x = whole.x; x < whole.x + whole.w; ++x) {
                    if (!crossRed(shot.at(x, y))) continue;
                    const bool in = x >= mark.x && x < mark.x + mark.w && y >= mark.y && y < mark.y + mark.h;
                    (in ? inside : outside) += 1;
                }
            EXPECT_EQ(outside, 0) << "red outside the mark of tile at " << whole.x << "," << whole.y;
            EXPECT_EQ(inside > 0, bool(tile->isCheckShown())) << "tile at " << whole.x << "," << whole.y;
        }
        shoot(); // the picture, under WIPER_TEST_SHOTS, to look at
        if (const char* shots = std::getenv("WIPER_TEST_SHOTS"))
            GrScreenshotTo((std::string(shots) + "/marks-" + GetParam() + "-" + std::to_string(&c - cases) + ".png").c_str());
        browser->getChecked().clear(TRUE);
        settle();
    }
}

// The window the keyboard is on, searched from the wizard down the focus chain.
FXWindow* focusedWindow(FXWindow* top) {
    FXWindow* w = top;
    while (w && w->getFocus()) w = w->getFocus();
    return w == top ? nullptr : w;
}

TEST_P(WizardScreen, EveryPageOpensWithTheKeysOnIt) {
    start(1);
    // Welcome (Next), the disks (the map), the algorithm list.
    FXWindow* focus = focusedWindow(wizard);
    ASSERT_NE(focus, nullptr) << "the welcome page opens with the keys nowhere";
    EXPECT_EQ(focus, wizard->getNextButton());
    next();
    focus = focusedWindow(wizard);
    EXPECT_EQ(focus, diskMap()) << "the disk page opens with the keys on " << (focus ? focus->getClassName() : "nothing");
    // Tab goes on from the map, not back to "< Back".
    wizard->getDiskBrowser()->toggleCheck(lineTiles(diskMap(), 0)[1]->getBrowserItem(), 0, TRUE);
    next();
    focus = focusedWindow(wizard);
    ASSERT_NE(focus, nullptr) << "page " << wizard->getCurrentPage() << " opens with the keys nowhere";
    EXPECT_NE(focus, wizard->getBackButton());
}

// A new algorithm of many passes: the passes page opens with the first pass chosen and in view, the
// list at its top, on every screen (a list laid out after it was scrolled to its choice showed the
// second row first, the chosen one hidden above it).
TEST_P(WizardScreen, ThePassesPageShowsTheChosenFirstPass) {
    start(1);
    WiperAlgorithmEditor* editor = wizard->getAlgorithmEditor();
    ASSERT_TRUE(editor);
    for (const int count : {30, 100}) {
        SCOPED_TRACE(count);
        wizard->setCurrentPage(FXWiperWizard::PAGE_ALGORITHM);
        wizard->setSelectedAlgorithm(FXint(algorithms.count()));
        wizard->notifyCurrentPage();
        next();
        ASSERT_EQ(wizard->getCurrentPage(), WiperAlgorithmEditor::PAGE_PASS_COUNT);
        editor->passCountValue() = count;
        wizard->notifyCurrentPage();
        next();
        ASSERT_EQ(wizard->getCurrentPage(), WiperAlgorithmEditor::PAGE_PASSES);
        if (const char* shots = std::getenv("WIPER_SCREENSHOT_DIR"))
            GrScreenshotTo((std::string(shots) + "/passes-" + GetParam() + "-" + std::to_string(count) + ".png").c_str());
        expect_first_pass_in_view(editor->getPassList());
        // The chosen row's top is on the screen right below the header.
        AlgorithmList* list = editor->getPassList()->getList();
        ASSERT_TRUE(list);
        FXList* rows = list->getList();
        FXint rowX = 0, rowY = 0, viewX = 0, viewY = 0;
        onScreenOf(rows, rowX, rowY);
        onScreenOf(list, viewX, viewY);
        EXPECT_GE(rowY, viewY) << "the first row begins inside the view, not above it";
    }
}

// The legend's colour by keys alone, as random keys reached it: Return on the legend's colour
// opens the colour dialog, Space on its eyedropper arms it and Space again picks the pixel under
// the pointer (that key press crashed the program: it gave the selector no position), Escape
// leaves the dialog and the legend keeps its colour.
TEST_P(WizardScreen, TheLegendsColourDialogTakesItsEyedropperByKeys) {
    constexpr FXuint KEY_RETURN = 0xFF0D, KEY_ESCAPE = 0xFF1B;
    start(1);
    next();
    auto* well = find<FXColorWell>(wizard, [](FXColorWell* w) { return w->shown(); });
    ASSERT_NE(well, nullptr) << "no colour in the legend";
    const FXColor before = well->getRGBA();
    well->setFocus();
    RawUser user(app.get());
    bool armed = false, disarmed = false, opened = false;
    ModalAnswer<FXColorDialog> colours(app.get(), [&](FXColorDialog* dialog) {
        opened = true;
        FXWindow* picker = dialog->getSelector()->getPicker();
        picker->setFocus();
        user.tap(' ', ' ');
        armed = picker->grabbed();
        user.tap(' ', ' ');
        disarmed = !picker->grabbed();
        user.tap(KEY_ESCAPE);
        return true;
    });
    user.tap(KEY_RETURN);
    settle();
    EXPECT_TRUE(opened) << "Return on the legend's colour opened no dialog";
    EXPECT_TRUE(armed) << "Space did not arm the eyedropper";
    EXPECT_TRUE(disarmed) << "the second Space did not pick";
    EXPECT_EQ(app->getModalWindow(), nullptr);
    EXPECT_EQ(well->getRGBA(), before) << "Escape keeps the legend's colour";
}

INSTANTIATE_TEST_SUITE_P(Modes, WizardScreen, ::testing::Values("800x600x32", "640x480x8", "1024x768x16"));

} // namespace
