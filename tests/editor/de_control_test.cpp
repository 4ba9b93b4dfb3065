// The control part of the editor's views: one cursor shared by the views of a window, one block in
// all windows, leaving sectors (pins, the question about changes), and the clipboard of byte
// ranges: what it keeps, where it fits, and pastes that overlap their source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/de_control.h"
#include "editor/sector_cache.h"
#include "tests/disks/memory_disk.h"
#include "tests/editor/editor_doubles.h"
#include "wiper/wiper_de_specimen.h"

namespace {

// The window part of one editor window: a range of a disk and the cursor its views share.
class TestHost : public de_control_host {
public:
    TestHost(stddisk* d, uint64_t first, uint64_t count) : disk_(d), first_(first), count_(count), cursor_(d, first, 0) {
        de_controls_acquire();
    }
    ~TestHost() override { de_controls_release(); }
    stddisk* disk() override { return disk_; }
    uint64_t firstSector() override { return first_; }
    uint64_t sectorCount() override { return count_; }
    de_cursor& cursor() override { return cursor_; }
    int32_t viewIndex() override { return view; }
    void acquireSelection() override { ++acquired; }
    void releaseSelection() override { ++released; }
    void updateSectorText() override { ++sectorTexts; }
    int askSaveQuestion(de_sector&, FXWindow*) override {
        ++questions;
        return answer;
    }
    int32_t view = 0;
    int acquired = 0, released = 0, sectorTexts = 0, questions = 0, answer = 2;

private:
    stddisk* disk_;
    uint64_t first_, count_;
    de_cursor cursor_;
};

// A view that only counts what it is asked.
class TestView : public de_control {
public:
    explicit TestView(de_control_host& h) : de_control(h) { de_controls()->append(this); }
    void refresh() override { ++refreshes; }
    void repaintAt(const de_cursor&) override {}
    FXint extraWidth() override { return 0; }
    void ungrab() override {}
    FXWindow* window() override { return nullptr; }
    void repaintOwnCursor(bool) override {}
    void repaintCursors(bool) override {}
    void scrollToCursor(const void*) override { ++scrolls; }
    void getSelection(de_cursor& range) override {
        range = *cursor;
        range.anchorSector = blockAnchor.sector;
        range.anchorOffset = blockAnchor.offset;
    }
    int refreshes = 0, scrolls = 0;
};

// Moves the host's cursor the way a view does, then lets the view react.
void move(TestView& view, uint64_t sector, uint32_t offset, bool shift = false) {
    view.cursor->moveTo(de_cursor(view.disk, sector, offset));
    view.extend = shift;
    view.cursorMoved(nullptr);
    view.extend = false;
}

TEST(EditorControl, ViewsOfOneWindowShareOneCursor) {
    editor_scope scope(&wiper_de_specimen);
    memory_disk disk(16);
    TestHost host(&disk, 0, 16);
    TestView hex(host), table(host);
    move(hex, 3, 10);
    EXPECT_EQ(table.cursor->sector, 3u);
    EXPECT_EQ(table.cursor->offset, 10u);
    EXPECT_EQ(table.cursor, hex.cursor);
    EXPECT_EQ(hex.lastSector, 15u);
}

TEST(EditorControl, MarkingABlockInOneWindowClearsTheBlockOfEveryOtherView) {
    editor_scope scope(&wiper_de_specimen);
    memory_disk disk(16);
    TestHost first(&disk, 0, 16), second(&disk, 0, 16);
    TestView a(first), b(second);
    a.toggleBlock();
    EXPECT_TRUE(a.blockOpen);
    b.toggleBlock();
    EXPECT_FALSE(a.hasBlock());
    EXPECT_TRUE(b.blockOpen);
    EXPECT_EQ(first.released, 1);
    b.toggleBlock();
    EXPECT_TRUE(b.blockMarked);
    EXPECT_FALSE(b.blockOpen);
}

TEST(EditorControl, AShiftMoveWithoutABlockMakesAFinishedBlockAndAsksNothing) {
    fixed_policy open(true);
    editor_scope scope(&open);
    memory_disk disk(16);
    TestHost host(&disk, 0, 16);
    TestView view(host);
    move(view, 2, 5);
    // Leave a change in sector 2: a plain move away would ask.
    view.sector()->setByte(*view.cursor, 0, 0x55);
    move(view, 4, 7, true);
    EXPECT_TRUE(view.blockMarked);
    EXPECT_EQ(view.blockAnchor.sector, 2u);
    EXPECT_EQ(view.blockAnchor.offset, 5u);
    EXPECT_EQ(host.questions, 0);
    de_cursor range;
    view.getSelection(range);
    EXPECT_EQ(range.length(), 2 * 512 + 3u);
}

TEST(EditorControl, LeavingAChangedSectorAsksAndACancelKeepsTheCursor) {
    fixed_policy open(true);
    editor_scope scope(&open);
    memory_disk disk(16);
    TestHost host(&disk, 0, 16), other(&disk, 0, 16);
    TestView view(host);
    move(view, 1, 0);
    view.sector()->setByte(*view.cursor, 0, 0x11);
    host.answer = 2;
    move(view, 5, 0);
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(view.cursor->sector, 1u) << "cancel keeps the cursor in the changed sector";
    EXPECT_EQ(view.cursor->anchorSector, 5u);

    // Another view on the same sector: nothing is asked, the sector stays cached.
    TestView second(other);
    move(second, 1, 0);
    move(view, 6, 0);
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(view.cursor->sector, 6u);
    ASSERT_NE(scope.cache->find(&disk, 1), nullptr);
    EXPECT_TRUE(scope.cache->find(&disk, 1)->hasChanges());

    // Discarding (answer 1) lets the cursor go and the sector's changes with it.
    move(second, 9, 0);
    EXPECT_EQ(other.questions, 1);
    other.answer = 1;
    move(second, 9, 0);
    EXPECT_EQ(second.cursor->sector, 9u);
    EXPECT_EQ(disk.sector(1)[0], 0) << "discarded, never written";
}

TEST(EditorControl, EachViewPinsTheSectorsItStandsOnAndReleasesThemWhenItLeaves) {
    editor_scope scope(&wiper_de_specimen);
    memory_disk disk(16);
    TestHost host(&disk, 0, 16);
    TestView view(host);
    view.sector();
    for (uint64_t s = 1; s < 8; ++s) move(view, s, 0);
    EXPECT_EQ(scope.cache->size(), 1u) << "only the sector under the cursor stays cached";
    EXPECT_NE(scope.cache->find(&disk, 7), nullptr);
}

struct FitCase {
    int32_t from, to;
    uint32_t sourceOffset, targetOffset;
    bool fits;
};

TEST(EditorClipboard, FitsTheViewItCameFromAsDocumented) {
    memory_disk disk(4);
    const FitCase cases[] = {
        {0, 3, 7, 100, true},     // from the hex view: anywhere
        {2, 0, 11, 300, true},    // into the hex view: anywhere
        {1, 1, 446, 494, true},   // partition entries into any entry slot
        {1, 1, 446, 450, false},  // but not between slots
        {1, 1, 447, 462, false},
        {6, 6, 32, 96, true},     // directory entries anywhere in a directory view
        {2, 2, 11, 11, true},     // the same structure view at the same offset
        {2, 2, 11, 13, false},
        {2, 3, 11, 11, false},    // another structure view
    };
    for (const FitCase& c : cases) {
        de_clipboard clip;
        de_cursor range(&disk, 0, c.sourceOffset);
        clip.copy(range, c.from);
        EXPECT_EQ(clip.fits(de_cursor(&disk, 1, c.targetOffset), c.to), c.fits)
            << c.from << "->" << c.to << " " << c.sourceOffset << "->" << c.targetOffset;
    }
}

TEST(EditorClipboard, CopyKeepsTheBytesOfARangeWithinOneSectorWithTheCachedChanges) {
    fixed_policy open(true);
    editor_scope scope(&open);
    memory_disk disk(4);
    for (size_t i = 0; i < disk.data.size(); ++i) disk.data[i] = uint8_t(i);
    de_cursor at(&disk, 1, 0);
    scope.cache->create(at, true)->setByte(at, 20, 0xEE);
    de_clipboard clip;
    de_cursor range(&disk, 1, 23);
    range.anchorOffset = 19;
    clip.copy(range, 0);
    ASSERT_EQ(clip.length, 5u);
    ASSERT_TRUE(clip.bytes);
    EXPECT_EQ(std::vector<uint8_t>(clip.bytes.get(), clip.bytes.get() + 5),
              (std::vector<uint8_t>{uint8_t(512 + 19), 0xEE, uint8_t(512 + 21), uint8_t(512 + 22), uint8_t(512 + 23)}));
    // Across sectors no bytes are kept: the range is read again at paste time.
    de_cursor across(&disk, 2, 3);
    across.anchorSector = 1;
    across.anchorOffset = 0;
    clip.copy(across, 0);
    EXPECT_EQ(clip.length, 512u + 4);
    EXPECT_FALSE(clip.bytes);
}

struct PasteCase {
    const char* what;
    uint64_t sourceFirst;
    uint32_t sourceOffset;
    uint64_t length;
    uint64_t targetSector;
    uint32_t targetOffset;
};

TEST(EditorClipboard, PastesAcrossSectorsActLikeMemmoveEvenWhenTheyOverlapTheirSource) {
    // The oracle is memmove over the disk's bytes: whatever the overlap, the target receives the
    // source as it was before the paste.
    const PasteCase cases[] = {
        {"forward, apart", 0, 100, 1500, 10, 7},
        {"target inside the source: copies from the end", 2, 10, 2000, 3, 300},
        {"source inside the target's reach, behind it", 6, 0, 1800, 5, 100},
        {"whole sectors", 1, 0, 1024, 2, 0},
    };
    fixed_policy open(true);
    for (const PasteCase& c : cases) {
        editor_scope scope(&open);
        memory_disk disk(16);
        for (size_t i = 0; i < disk.data.size(); ++i) disk.data[i] = uint8_t(i * 13 + i / 512);
        std::vector<uint8_t> expected = disk.data;
        std::memmove(expected.data() + c.targetSector * 512 + c.targetOffset,
                     expected.data() + c.sourceFirst * 512 + c.sourceOffset, c.length);
        de_clipboard clip;
        de_cursor range(&disk, 0, 0);
        range.anchorSector = c.sourceFirst;
        range.anchorOffset = c.sourceOffset;
        const uint64_t lastByte = c.sourceFirst * 512 + c.sourceOffset + c.length - 1;
        range.sector = lastByte / 512;
        range.offset = uint32_t(lastByte % 512);
        clip.copy(range, 0);
        de_cursor target(&disk, c.targetSector, c.targetOffset);
        scope.cache->create(target, true);
        clip.paste(target);
        EXPECT_EQ(disk.data, expected) << c.what;
    }
}

TEST(EditorClipboard, WithTheWipersPolicyAPasteChangesNothing) {
    editor_scope scope(&wiper_de_specimen);
    memory_disk disk(16);
    for (size_t i = 0; i < disk.data.size(); ++i) disk.data[i] = uint8_t(i * 3);
    const std::vector<uint8_t> before = disk.data;
    for (uint64_t length : {uint64_t(5), uint64_t(3000)}) {
        de_clipboard clip;
        de_cursor range(&disk, (length - 1) / 512, uint32_t((length - 1) % 512));
        range.anchorSector = 0;
        range.anchorOffset = 0;
        clip.copy(range, 0);
        de_cursor target(&disk, 4, 500);
        de_sector* s = scope.cache->create(target, true);
        clip.paste(target);
        EXPECT_FALSE(s->hasChanges());
        scope.cache->release(target, true);
    }
    EXPECT_EQ(disk.data, before);
    for (auto& t : disk.transfers) EXPECT_NE(t.op, DISK_WRITE);
}

} // namespace
