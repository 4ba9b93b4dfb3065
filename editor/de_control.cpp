/*
 * Implements what editor views share: cursor moves, block marking, leaving a sector, auto-scroll
 * and the byte clipboard. The shared cursor is moved first and keeps its old position as the
 * second one; cursorMoved then updates the block, may go through leaveSector and askSave, and
 * scrolls and repaints. Opening or finishing a block clears the blocks of the listed controls in
 * all editor windows. The control list and the sector cache are counted by holders, so acquire and
 * release must be paired.
 */
#include "editor/de_control.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "disks/disk.h"
#include "editor/de_specimen.h"
#include "editor/sector_cache.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXExchange.h"
#include "toolkit/FXWindow.h"

namespace {

constexpr int32_t VIEW_HEX = 0;
constexpr int32_t VIEW_PARTITION_TABLE = 1;
constexpr int32_t VIEW_FAT_DIRECTORY = 6;
constexpr int TEXT_COPYING = 1393;

de_list* controls = nullptr;
int control_holders = 0;

// Every control of every editor window, in order.
template <class F>
void each_control(F f) {
    // The pointers are copied first, so f may change the list during the walk; it must not destroy
    // a control still to be visited.
    if (!controls) return;
    std::vector<de_control*> all;
    for (de_list::node* n = controls->first(); n; n = n->next) all.push_back(static_cast<de_control*>(n->element));
    for (de_control* c : all) f(*c);
}

FXApp* app_of(de_control& c) {
    FXWindow* w = c.window();
    return w ? w->getApp() : nullptr;
}

} // namespace

de_list* de_controls() {
    return controls;
}

// The list is made for the first holder only, while the cache is acquired for each one;
// de_controls_release mirrors both.
void de_controls_acquire() {
    if (control_holders++ == 0) controls = new de_list(false);
    de_cache_acquire();
}

void de_controls_release() {
    if (control_holders == 0) return;
    de_cache_release();
    if (--control_holders) return;
    delete controls;
    controls = nullptr;
}

// The cursor belongs to the host, which must outlive the control; blockAnchor is the control's
// own. lastSector is inclusive: first sector 63 with 100 sectors gives 162.
de_control::de_control(de_control_host& h)
    : host(h), disk(h.disk()), firstSector(h.firstSector()), lastSector(h.firstSector() + h.sectorCount() - 1),
      sectorCount(h.sectorCount()), cursor(&h.cursor()), blockAnchor(h.disk()) {}

de_control::~de_control() {
    if (controls) controls->remove(this);
}

de_sector* de_control::sectorOf(const de_cursor& position) {
    sector_cache* cache = de_cache();
    if (!cache) return nullptr;
    de_sector* s = cache->find(position);
    return s ? s : cache->create(position, true);
}

bool de_control::isValid() {
    de_sector* s = sector();
    if (!s) return false;
    s->data();
    return s->valid();
}

void de_control::clearBlock() {
    if (!hasBlock()) return;
    // The flags drop before the calls out, so a clearBlock reached again from them returns at
    // once.
    blockMarked = blockOpen = false;
    host.releaseSelection();
    blockCleared();
}

void de_control::finishBlock() {
    // This clears the control's own block too, so the flags can only be set afterwards.
    clearAllBlocks();
    blockMarked = true;
    blockOpen = false;
    host.acquireSelection();
}

void de_control::openBlock() {
    clearAllBlocks();
    blockOpen = true;
    blockMarked = false;
    host.acquireSelection();
}

void de_control::settleBlock() {
    if (blockOpen && !blockMarked) std::swap(blockOpen, blockMarked);
}

void de_control::toggleBlock() {
    if (!isValid()) {
        clearBlock();
    } else if (blockOpen) {
        finishBlock();
    } else {
        blockAnchor.moveTo(*cursor);
        openBlock();
        refresh();
    }
}

void de_control::cursorMoved(const void* reason) {
    bool checkLeave = true;
    if (!isValid()) {
        clearBlock();
        checkLeave = false;
    } else if (extend) {
        if (blockOpen) finishBlock();
        if (!blockMarked) {
            // No block yet: the move makes one from where the cursor was to where it is.
            finishBlock();
            // moveTo takes only the current position of its argument, so the cursor is swapped to
            // show the old one and then swapped back.
            cursor->swap();
            blockAnchor.moveTo(*cursor);
            cursor->swap();
            refresh();
            scrollToCursor(reason);
            return;
        }
    } else {
        if (blockMarked && !dragging) {
            clearBlock();
            cursor->swap();
            refresh();
            cursor->swap();
        }
        if (!dragging && !blockOpen && window()) {
            FXApp* app = window()->getApp();
            if (auto* owner = app ? dynamic_cast<FXWindow*>(app->getExchange().ownerOf(FROM_SELECTION)) : nullptr)
                owner->releaseSelection();
        }
    }
    // Leaving is checked only when the sector really changed, and in the FAT directory view a move
    // with a reason skips the check. When leaveSector returns false, the cursor is already back on
    // the old sector and nothing more is done.
    if (checkLeave && !insideUpdate) {
        const bool otherSector = cursor->sector != cursor->anchorSector;
        const bool directoryWithReason = reason && host.viewIndex() == VIEW_FAT_DIRECTORY;
        if (otherSector && !directoryWithReason && !leaveSector()) return;
        if (hasBlock()) refresh();
    }
    host.updatePositionText();
    repaintCursors(false);
    // scrollToCursor may lead back into cursorMoved; the flag keeps such a nested call from asking
    // about the sector again.
    insideUpdate = true;
    scrollToCursor(reason);
    insideUpdate = false;
    repaintCursors(true);
}

// While another control stands on the sector left, that sector stays cached and no question is
// asked. Views sharing this cursor already compare as being on the new sector, so they do not
// count.
bool de_control::leaveSector() {
    if (otherViewOn(cursor->disk, cursor->anchorSector)) {
        host.updateSectorText();
        return true;
    }
    cursor->swap(); // back on the sector left
    // A pending edit is committed before hasChanges is asked, so that it counts. On cancel the
    // swap is left in place, which is what keeps the cursor on the old sector, with the refused
    // target as its second position.
    commitEdit();
    de_sector* left = sectorOf(*cursor);
    if (left && left->hasChanges() && askSave(*left) == 2) return false; // the cursor stays
    int32_t kinds[16] = {};
    // The entry kinds are saved before the release and carried over to the sector entered.
    if (left) std::memcpy(kinds, left->entryKinds, sizeof kinds);
    if (de_cache()) de_cache()->release(*cursor, true);
    cursor->swap();
    if (de_sector* entered = sectorOf(*cursor)) std::memcpy(entered->entryKinds, kinds, sizeof kinds);
    sectorEntered();
    host.updateSectorText();
    refresh();
    return true;
}

int de_control::askSave(de_sector& s) {
    // A call that arrives while the question is open counts as cancel. The grab, the scroll timer
    // and the drag are ended first so that none goes on behind the question.
    if (asking) return 2;
    asking = true;
    ungrab();
    stopScrollTimer();
    dragging = false;
    const int answer = host.askSaveQuestion(s, window());
    asking = false;
    if (answer == 0) s.writeBack();
    else if (answer == 1) s.discardChanges();
    return answer;
}

bool de_control::otherViewOn(const stddisk* d, uint64_t s) {
    bool found = false;
    each_control([&](de_control& c) {
        if (&c != this && c.cursor->disk == d && c.cursor->sector == s) found = true;
    });
    return found;
}

void de_control::closeWindow() {
    if (!de_owns_application() || !window()) return;
    if (FXWindow* shell = window()->getShell()) shell->handle(window(), FXSEL(SEL_CLOSE, 0), nullptr);
}

bool de_control::startScrollTimer(FXint milliseconds, FXObject* target, FXuint messageId) {
    FXApp* app = app_of(*this);
    // Timer and chore run as a pair, so a second start is refused until stopScrollTimer has
    // cleared both handles.
    if (!app || scrollTimer || scrollChore) return false;
    scrollTimer = app->addTimeout(milliseconds, target, messageId);
    scrollChore = app->addChore(target, FXWindow::ID_AUTOSCROLL);
    scrollMessage = FXSEL(SEL_TIMEOUT, messageId);
    return true;
}

void de_control::stopScrollTimer() {
    FXApp* app = app_of(*this);
    if (app && scrollTimer) app->removeTimeout(scrollTimer);
    if (app && scrollChore) app->removeChore(scrollChore);
    scrollTimer = nullptr;
    scrollChore = nullptr;
}

void de_control::refreshAll() {
    each_control([](de_control& c) { c.refresh(); });
}

void de_control::clearAllBlocks() {
    each_control([](de_control& c) { c.clearBlock(); });
}

// ---------------------------------------------------------------------------------------------
// The clipboard

de_clipboard& de_the_clipboard() {
    static de_clipboard clipboard;
    return clipboard;
}

void de_clipboard::clear() {
    length = 0;
    bytes.reset();
}

void de_clipboard::copy(const de_cursor& range, int32_t view) {
    bytes.reset();
    disk = range.disk;
    firstSector = range.anchorSector;
    firstOffset = range.anchorOffset;
    lastSector = range.sector;
    lastOffset = range.offset;
    length = range.length();
    viewIndex = view;
    // From here on each early return leaves bytes null, and paste then reads the range from the
    // source disk instead.
    if (firstSector != lastSector || !de_cache()) return;
    de_sector* s = de_cache()->find(disk, firstSector);
    if (!s || length > s->size()) return;
    const uint8_t* data = s->data();
    if (!s->valid()) return;
    bytes = std::make_unique<uint8_t[]>(length);
    std::memcpy(bytes.get(), data + firstOffset, length);
}

bool de_clipboard::fits(const de_cursor& position, int32_t view) const {
    if (viewIndex == VIEW_HEX || view == VIEW_HEX) return true;
    // These offsets are the starts of the four 16-byte entries of an MBR partition table, so one
    // entry may be pasted over another. Views without a rule of their own need the same view and
    // the same offset.
    auto entrySlot = [](uint32_t offset) { return offset == 446 || offset == 462 || offset == 478 || offset == 494; };
    if (viewIndex == VIEW_PARTITION_TABLE && view == VIEW_PARTITION_TABLE)
        return entrySlot(firstOffset) && entrySlot(position.offset);
    if (viewIndex == VIEW_FAT_DIRECTORY && view == VIEW_FAT_DIRECTORY) return true;
    return viewIndex == view && firstOffset == position.offset;
}

bool de_clipboard::crossesSector(const de_cursor& position) const {
    return uint64_t(position.offset) + length > position.sectorSize();
}

uint64_t de_clipboard::lastSectorFrom(const de_cursor& position) const {
    return position.lastSectorOf(length);
}

void de_clipboard::paste(const de_cursor& position) {
    sector_cache* cache = de_cache();
    if (!cache || empty() || !disk || !de_write_gate(position.disk)) return;
    de_sector* target = cache->find(position);
    if (!target) return;
    const uint32_t sourceSize = disk->sectorSize();
    if (!crossesSector(position)) {
        if (!bytes) {
            // The source range lies across sectors: read it again, with the cached changes.
            const de_cursor from(disk, firstSector, firstOffset);
            // A 20-byte range from offset 500 of a 512-byte sector needs two sectors. The bytes
            // cut out of them are kept, so the next paste within a sector need not read again.
            const uint64_t sectors = from.lastSectorOf(length) - firstSector + 1;
            std::vector<uint8_t> buffer(sectors * sourceSize);
            if (!cache->readRange(disk, firstSector, buffer.data(), sectors)) return;
            bytes = std::make_unique<uint8_t[]>(length);
            std::memcpy(bytes.get(), buffer.data() + firstOffset, length);
        }
        target->paste(bytes.get(), uint32_t(length), position, position.offset, true);
        return;
    }

    // Across sectors: straight to the disk, target sector by target sector, in the direction that
    // reads no source byte after it was overwritten.
    stddisk* targetDisk = position.disk;
    const uint32_t size = targetDisk->sectorSize();
    const uint64_t first = position.sector, last = lastSectorFrom(position);
    const uint64_t sourceStart = firstSector * uint64_t(sourceSize) + firstOffset;
    const uint64_t targetStart = first * uint64_t(size) + position.offset;
    const bool backwards = disk == targetDisk && firstSector <= first && first <= lastSector;
    const uint64_t total = last - first + 1;
    bool cancel = false;
    // A total of 1000 sectors steps after every 10. Below 100 sectors the value is 0, which turns
    // progress off and also guards the modulo.
    const uint64_t every = total / 100;
    de_feedback& feedback = cache->feedback();
    if (every) feedback.progressStart(TEXT_COPYING, &cancel);
    std::vector<uint8_t> sector(size), source;
    for (uint64_t i = 0; i < total && !cancel; ++i) {
        const uint64_t t = backwards ? last - i : first + i;
        // The part of this target sector that the paste covers, as byte addresses.
        const uint64_t from = std::max(t * size, targetStart);
        const uint64_t to = std::min((t + 1) * size, targetStart + length);
        // Only a partly covered sector is read first, to keep its other bytes. Pasting 600 bytes
        // at offset 500 with 512-byte sectors touches three: bytes 500 to 511 of the first, the
        // whole second, and the first 76 bytes of the third.
        if (from - t * size || to - t * size < size) {
            if (!cache->readRange(targetDisk, t, sector.data(), 1)) break;
        }
        const uint64_t srcFrom = sourceStart + (from - targetStart), n = to - from;
        // The sector sizes of the two disks may differ: a 2048-byte target sector whose source
        // starts at byte 100 needs the 512-byte source sectors 0 to 4.
        const uint64_t s0 = srcFrom / sourceSize, s1 = (srcFrom + n - 1) / sourceSize;
        source.resize((s1 - s0 + 1) * sourceSize);
        if (!cache->readRange(disk, s0, source.data(), s1 - s0 + 1)) break;
        std::memcpy(sector.data() + (from - t * size), source.data() + (srcFrom - s0 * sourceSize), n);
        de_write_sector(targetDisk, t, sector.data());
        if (de_sector* cached = cache->find(targetDisk, t)) cached->reset();
        if (every && (i + 1) % every == 0) {
            feedback.progressStep();
            feedback.progressText(total - i - 1);
        }
    }
    if (every) feedback.progressStop();
}
