// The 64-bit scroll area at the end of a sparse 16 TiB disk: a minimal row view (16 bytes a row,
// read through the editor's sector cache) scrolled to its last row shows that row, loses none on
// the way, and reads only the sectors it shows, each once.
#include <climits>
#include <map>
#include <set>

#include "disks/disk.h"
#include "editor/FXScrollAreaLong.h"
#include "editor/FXScrollbarLong.h"
#include "editor/sector_cache.h"
#include "tests/editor/editor_doubles.h"
#include "tests/toolkit/live_app.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXTopWindow.h"

namespace {

// A disk of any size that holds nothing: every byte reads as the low byte of its sector number
// plus its offset. It counts every sector read.
class sparse_disk : public plain_disk {
public:
    explicit sparse_disk(uint64_t sectors) {
        setSectorSize(512);
        setLastSector(sectors - 1);
        setPresent(true);
        setWritable(false);
    }
    bool raw_io(int op, uint64_t first, void* buffer, uint64_t count, uint64_t& done) override {
        done = 0;
        if (op != DISK_READ) return false;
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (uint64_t s = first; s < first + count; ++s, bytes += 512) {
            ++reads[s];
            for (uint32_t i = 0; i < 512; ++i) bytes[i] = uint8_t(s + i);
        }
        done = count;
        return true;
    }
    std::map<uint64_t, int> reads;
};

constexpr FXint ROW_HEIGHT = 16;
constexpr uint64_t BYTES_PER_ROW = 16;

// The least a view needs: rows of a disk, painted from the cache.
class RowView : public FXScrollAreaLong {
public:
    RowView(FXComposite* p, stddisk* disk) : FXScrollAreaLong(p, LAYOUT_FILL_X | LAYOUT_FILL_Y), disk_(disk) {
        flags |= FLAG_ENABLED;
    }
    FXlong rows() const { return FXlong(disk_->sectorCount() * 512 / BYTES_PER_ROW); }
    FXlong getContentHeight() override { return rows() * ROW_HEIGHT; }
    FXint getContentWidth() override { return 100; }
    void paint(FXDCWindow& dc, const FXRectangle& r) override {
        for (FXint y = r.y - FXint((-posY) % ROW_HEIGHT); y < r.y + r.h && y < viewportHeight; y += ROW_HEIGHT) {
            const FXlong row = (-posY + y) / ROW_HEIGHT;
            if (row < 0 || row >= rows()) continue;
            const uint64_t sector = uint64_t(row) * BYTES_PER_ROW / 512;
            de_cursor at(disk_, sector, uint32_t(uint64_t(row) * BYTES_PER_ROW % 512));
            de_sector* s = de_cache()->find(at);
            if (!s) s = de_cache()->create(at, true);
            painted[row] = s->byteAt(at.offset);
        }
    }
    std::map<FXlong, uint8_t> painted; // row -> its first byte as shown

private:
    stddisk* disk_;
};

class ScrollAreaLong : public LiveApp {
protected:
    void SetUp() override {
        open("320x240x32");
        shell = new FXTopWindow(app.get(), w("area"), nullptr, nullptr, 0, 0, 0, 200, 200);
        view = new RowView(shell, &disk);
        shell->create();
        shell->show();
        settle();
    }
    void TearDown() override {
        delete shell;
        close();
    }
    fixed_policy closed{false};
    editor_scope scope{&closed};
    sparse_disk disk{uint64_t(16) << 31}; // 16 TiB of 512-byte sectors
    FXTopWindow* shell = nullptr;
    RowView* view = nullptr;
};

TEST_F(ScrollAreaLong, TheLastRowOfA16TiBDiskShowsAndOnlyItsSectorsAreRead) {
    ASSERT_EQ(view->rows(), FXlong(1) << 40);
    ASSERT_GT(view->getVisibleHeight(), 100);
    const FXlong visibleRows = view->getVisibleHeight() / ROW_HEIGHT;
    EXPECT_EQ(disk.reads.size(), (visibleRows * BYTES_PER_ROW + 511) / 512) << "the first screen";

    disk.reads.clear();
    view->painted.clear();
    view->setPosition(0, LLONG_MIN);
    settle();
    const FXlong end = view->getContentHeight() - view->getVisibleHeight();
    EXPECT_EQ(view->getYPosition(), -end);
    EXPECT_EQ(view->verticalScrollBar()->getPosition(), end);
    ASSERT_FALSE(view->painted.empty());
    EXPECT_EQ(view->painted.rbegin()->first, view->rows() - 1) << "no row is lost at the end";
    // The last row's first byte: sector 2^35 - 1, offset 496.
    EXPECT_EQ(view->painted.rbegin()->second, uint8_t((uint64_t(1) << 35) - 1 + 496));
    // Every row from the first shown to the last is there.
    EXPECT_EQ(FXlong(view->painted.size()), view->painted.rbegin()->first - view->painted.begin()->first + 1);

    const uint64_t firstShownSector = uint64_t(view->painted.begin()->first) * BYTES_PER_ROW / 512;
    for (auto [sector, times] : disk.reads) {
        EXPECT_GE(sector, firstShownSector);
        EXPECT_LE(sector, disk.lastSector());
        EXPECT_EQ(times, 1) << "sector " << sector << " read once";
    }
    EXPECT_LE(disk.reads.size(), size_t(visibleRows * BYTES_PER_ROW / 512 + 2));
    // The thumb ends at the end of its travel.
    FXScrollbarLong* bar = view->verticalScrollBar();
    EXPECT_EQ(bar->getThumbPos() + bar->getThumbSize(), bar->getHeight() - bar->getWidth());
}

TEST_F(ScrollAreaLong, ABarMessageMovesTheContentBy64BitPositions) {
    // The bar tells its area with a pointer to the 64-bit position; a row far past 2^31 shows.
    const FXlong row = (FXlong(1) << 39) + 5;
    FXlong pos = row * ROW_HEIGHT;
    view->verticalScrollBar()->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETVALUE), &pos);
    view->handle(view->verticalScrollBar(), FXSEL(SEL_COMMAND, FXWindow::ID_VSCROLLED), &pos);
    EXPECT_EQ(view->getYPosition(), -pos);
    view->painted.clear();
    settle();
    ASSERT_FALSE(view->painted.empty());
    EXPECT_EQ(view->painted.begin()->first, row);

    // A resize keeps the position and recomputes the thumb.
    FXScrollbarLong* bar = view->verticalScrollBar();
    const FXint thumbBefore = bar->getThumbPos();
    shell->resize(200, 120);
    settle();
    EXPECT_EQ(view->getYPosition(), -pos);
    EXPECT_NE(bar->getThumbPos(), thumbBefore);
}

} // namespace
