// The part of every editor view that ties it to its window: the cursor shared by all views of the
// window, the sector cache, the marked block (the selection) and the rules for moving the cursor
// and leaving a sector; and the editor clipboard of byte ranges.
#pragma once

#include <cstdint>
#include <memory>

#include "editor/de_cursor.h"
#include "editor/de_list.h"
#include "editor/de_sector.h"
#include "toolkit/FXTimerQueue.h"

class FXWindow;
class FXObject;
class FXApp;

// What a view needs of the window part that holds it (the view switcher): the range, the shared
// cursor, the selection, the status texts and the save question.
class de_control_host {
public:
    virtual ~de_control_host() = default;
    virtual stddisk* disk() = 0;
    virtual uint64_t firstSector() = 0;
    virtual uint64_t sectorCount() = 0;
    virtual de_cursor& cursor() = 0;
    // Index of the view shown (0 hex ... 6 FAT directory).
    virtual int32_t viewIndex() = 0;
    // Takes or gives up the toolkit selection with the editor's drag types.
    virtual void acquireSelection() = 0;
    virtual void releaseSelection() = 0;
    virtual void updatePositionText() {}
    virtual void updateSectorText() {}
    // The question about a changed sector: 0 write it back, 1 discard the changes, 2 cancel.
    virtual int askSaveQuestion(de_sector& sector, FXWindow* owner) { return 2; }
};

class de_control : public list_element {
public:
    explicit de_control(de_control_host& host);
    ~de_control() override;

    virtual void refresh() = 0;
    virtual void blockCleared() { refresh(); }
    virtual void repaintAt(const de_cursor& position) = 0;
    virtual FXint extraWidth() = 0;
    virtual bool isSelectionEmpty() { return false; }
    virtual void reload() {}
    virtual void ungrab() = 0;
    virtual FXWindow* window() = 0;
    virtual void repaintOwnCursor(bool current) = 0;
    virtual void repaintCursors(bool current) = 0;
    virtual void scrollToCursor(const void* reason) = 0;
    // The cursor was put on a position the user jumped to (Go to, a search hit, Back, a table
    // entry): show it where the eye looks first, not merely somewhere in sight. Views of a single
    // sector have nothing to add to scrollToCursor.
    virtual void showTarget() {}
    virtual void commitEdit() {}
    virtual void sectorEntered() {}
    // The range to copy, fill or save: current position = last byte, second = first byte.
    virtual void getSelection(de_cursor& range) = 0;
    virtual void getCursor(de_cursor& out) { out = *cursor; }

    // The cached sector of a position, made (pinned) when not cached.
    de_sector* sectorOf(const de_cursor& position);
    de_sector* sector() { return sectorOf(*cursor); }
    bool isValid();

    bool hasBlock() const { return blockMarked || blockOpen; }
    void clearBlock();
    void openBlock();
    void finishBlock();
    void settleBlock();
    void toggleBlock();

    // The shared cursor moved (its second position holds where it was); reason may be none.
    void cursorMoved(const void* reason);
    // The cursor moved from its previous position's sector to another: false when the user keeps
    // it (cancels the question about the changed sector it leaves).
    bool leaveSector();
    int askSave(de_sector& s);
    // Another control of any editor window has its cursor on that disk and sector.
    bool otherViewOn(const stddisk* disk, uint64_t sector);
    void closeWindow();
    bool startScrollTimer(FXint milliseconds, FXObject* target, FXuint messageId);
    void stopScrollTimer();

    static void refreshAll();
    static void clearAllBlocks();

    de_control_host& host;
    stddisk* disk;
    uint64_t firstSector, lastSector, sectorCount;
    de_cursor* cursor;
    de_cursor blockAnchor;
    bool dragging = false;
    bool blockMarked = false;
    bool blockOpen = false;
    bool extend = false;
    bool insideUpdate = false;
    bool asking = false;
    FXTimer scrollTimer = nullptr;
    FXChore scrollChore = nullptr;
    FXuint scrollMessage = 0;
};

// The editor-wide list of live controls (not owning) and the sector cache, made by the first
// holder and freed by the last.
de_list* de_controls();
void de_controls_acquire();
void de_controls_release();

// The editor clipboard: a range of bytes copied from a view, kept as bytes when it lies in one
// sector, else as the source range read again at paste time.
struct de_clipboard {
    uint64_t length = 0;
    std::unique_ptr<uint8_t[]> bytes;
    stddisk* disk = nullptr;
    uint64_t firstSector = 0, lastSector = 0;
    uint32_t firstOffset = 0, lastOffset = 0;
    int32_t viewIndex = 0;

    void copy(const de_cursor& range, int32_t view);
    // Whether the contents may be pasted at that position of that view.
    bool fits(const de_cursor& position, int32_t view) const;
    bool crossesSector(const de_cursor& position) const;
    uint64_t lastSectorFrom(const de_cursor& position) const;
    // Pastes at the position: within the target sector as one undoable change, across sectors
    // straight to the disk. Gated like every change.
    void paste(const de_cursor& position);
    void clear();
    bool empty() const { return length == 0; }
};

de_clipboard& de_the_clipboard();
