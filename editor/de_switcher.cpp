/*
 * Hosts one view of a range of disk sectors and carries out the editor's commands on it. Commands
 * come in through onCmd, which commits the edit in progress before it calls the do... method,
 * while onUpd enables, disables or checks the menu items by the same state. A jump moves cursor_,
 * tells the view through cursorMoved, and then looks where the cursor ended up, since the view may
 * put it back. Only after that are the history, the view and the display brought in line. The
 * sector contents live in the shared cache, so commands that change bytes refresh every open
 * control and not just this view.
 */
#include "editor/de_switcher.h"

#include <algorithm>
#include <vector>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/da.h"
#include "disks/engine/da_codes.h"
#include "disks/holder.h"
#include "disks/mbr_entry.h"
#include "disks/table_io.h"
#include "editor/de_dialogs.h"
#include "editor/de_encodings.h"
#include "editor/de_history.h"
#include "editor/de_open_dlg.h"
#include "editor/de_specimen.h"
#include "editor/de_widgets.h"
#include "editor/fx_de_window.h"
#include "editor/sector_cache.h"
#include "files/byte_order.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXExchange.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXStatusline.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqtext.h"

namespace {

constexpr int TEXT_TOO_LARGE = 40;
constexpr int TEXT_FILE_EXISTS = 480;
constexpr int TEXT_CROSS_SECTOR = 980;
constexpr int TEXT_RANGE_ERROR = 1047;
constexpr int TEXT_POSITION = 238;
constexpr int TEXT_SECTOR = 239;
constexpr int TEXT_VIEW = 1472;
constexpr int TEXT_SIXTEEN_BIT_ENCODING = 1468;
constexpr FXuint ANSWER_YES = 4;
constexpr FXuint KIND_QUESTION = 3;
// The text field's copy and paste commands, sent to the window that holds the focus.
constexpr FXuint ID_FIELD_COPY = 65;
constexpr FXuint ID_FIELD_PASTE = 66;
// Four entries of 16 bytes starting at 446 end at 510, exactly where the signature begins.
constexpr uint32_t TABLE_OFFSET = 446;
constexpr uint32_t ENTRY_SIZE = 16;
constexpr uint32_t PARAMETER_OFFSET = 426;
constexpr uint32_t SIGNATURE_OFFSET = 510;

// One object serves all switchers; it is static because the cache is given its address.
de_dialog_feedback dialog_feedback;
FXDragType editor_type = 0;
int switchers = 0;

// True for offsets 446 to 509 in the partition table view: 445 still lies before the first entry
// and 510 is already the signature.
bool in_partition_table(int32_t view, uint32_t offset) {
    return view == DE_VIEW_PART_TABLE && offset > TABLE_OFFSET - 1 && offset < SIGNATURE_OFFSET;
}

// Climbs the parent chain; a window counts as inside itself, and a null window is inside nothing.
bool is_inside(FXWindow* w, FXWindow* ancestor) {
    for (; w; w = w->getParent())
        if (w == ancestor) return true;
    return false;
}

} // namespace

FXDEFMAP(de_switcher) de_switcherMap[] = {
    FXMAPFUNCS(SEL_COMMAND, 36, 89, de_switcher::onCmd),
    FXMAPFUNCS(SEL_UPDATE, 36, 89, de_switcher::onUpd),
    FXMAPFUNC(SEL_COMMAND, de_switcher::ID_ENCODING, de_switcher::onCmdEncoding),
    FXMAPFUNC(SEL_SELECTION_LOST, 0, de_switcher::onSelectionLost),
    FXMAPFUNC(SEL_CLIPBOARD_REQUEST, 0, de_switcher::onClipboardRequest),
};

FXIMPLEMENT(de_switcher, FXVerticalFrame, de_switcherMap, ARRAYNUMBER(de_switcherMap))

de_switcher::de_switcher(int32_t initialView, FXComposite* parent, uint32_t diskId, uint64_t first, uint64_t count,
                         uint64_t startSector, uint32_t startOffset, FXWindow* owner)
    : FXVerticalFrame(parent, LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4),
      diskId_(diskId), disk_(find_disk_by_id(diskId)), firstSector_(first), sectorCount_(count),
      cursor_(disk_, startSector, startOffset) {
    // The count is tested before it is raised, so the drag type is registered when it goes from 0
    // to 1.
    if (switchers++ == 0) editor_type = app->registerDragType(FXWString("DE_DRAG_TYPE"));
    de_controls_acquire();
    de_editor_font_acquire();
    // Tells the destructor that both acquires above were made and have to be given back.
    counted_ = true;
    if (de_cache()) de_cache()->setFeedback(&dialog_feedback);
    // A hex-first owner window overrides the requested view; a null owner or a window of another
    // class leaves it as it is.
    if (auto* window = dynamic_cast<fx_de_window*>(owner); window && window->startsInHexView()) initialView = DE_VIEW_HEX;
    setView(initialView);
}

de_switcher::~de_switcher() {
    if (view_) {
        // The view leaves the control list while its window still exists, so a later walk over the
        // list cannot meet a dead control.
        if (de_controls()) de_controls()->remove(view_);
        // The view's window is a child and goes with the frame; the cursor's sector is let go.
        if (de_cache()) de_cache()->release(cursor_, true);
    }
    view_ = nullptr;
    history_.clear();
    if (counted_) {
        de_editor_font_release();
        de_controls_release();
    }
    --switchers;
}

int de_switcher::count() {
    return switchers;
}

// setStatusWindows only stores its pointers, so labels handed over before create() get their first
// texts here.
void de_switcher::create() {
    FXVerticalFrame::create();
    updateSectorText();
    updatePositionText();
    updateViewText();
}

void de_switcher::destroy() {
    FXVerticalFrame::destroy();
}

FXDragType de_switcher::editorType() {
    return editor_type;
}

void de_switcher::acquireSelection() {
    const FXDragType types[2] = {FXWindow::stringType, editor_type};
    if (isCreated()) FXVerticalFrame::acquireSelection(types, 2);
}

void de_switcher::releaseSelection() {
    if (isCreated()) FXVerticalFrame::releaseSelection();
}

// The three windows are borrowed and may be null; the update methods test for that before using
// them.
void de_switcher::setStatusWindows(FXStatusline* line, FXLabel* position, FXLabel* viewText) {
    statusLine_ = line;
    positionLabel_ = position;
    viewLabel_ = viewText;
}

namespace {

// Fixes a status label's width, once for all windows, to the widest of its texts.
void fix_width(FXLabel* label, FXint& width, const std::vector<FXWString>& texts) {
    FXFont* font = label->getApp()->getNormalFont();
    // A width of 0 means not measured yet. Without a font it stays 0, the label keeps its own
    // layout, and the next call tries again.
    if (width == 0 && font) {
        for (const FXWString& t : texts) width = std::max(width, font->getTextWidth(t));
        width += label->getPadLeft() + label->getPadRight() + 2 * label->getBorderWidth();
    }
    if (width == 0) return;
    label->setLayoutHints(label->getLayoutHints() | LAYOUT_FIX_WIDTH);
    label->setWidth(width);
}

// Measured by the first label that needs them and then reused, so all windows show the same
// widths.
FXint position_width = 0;
FXint view_width = 0;

FXWString view_text(int32_t view) {
    const de_view_info* info = de_view_info_of(view);
    return fxqtext(TEXT_VIEW) + u" " + (info ? fxqtext(info->statusText) : FXWString());
}

} // namespace

void de_switcher::updatePositionText() {
    if (!positionLabel_) return;
    // Four digits leave room for offset 4095, the last byte of a 4096-byte sector.
    fix_width(positionLabel_, position_width, {fxqtext(TEXT_POSITION) + u" 0000"});
    positionLabel_->setText(fxqtext(TEXT_POSITION) + u" " + FXWStringVal(FXuint(cursor_.offset)));
}

void de_switcher::updateSectorText() {
    if (statusLine_) statusLine_->setNormalText(fxqtext(TEXT_SECTOR) + u" " + FXWStringVal(FXlong(cursor_.sector)));
}

void de_switcher::updateViewText() {
    if (!viewLabel_ || !de_view_info_of(viewIndex_)) return;
    std::vector<FXWString> texts;
    // All view names are measured, not just the current one, so the label keeps its width when the
    // view changes.
    for (int32_t i = 0; i < DE_VIEW_COUNT; ++i) texts.push_back(view_text(i));
    fix_width(viewLabel_, view_width, texts);
    viewLabel_->setText(view_text(viewIndex_));
    if (statusLine_) statusLine_->update();
}

int de_switcher::askSaveQuestion(de_sector& sector, FXWindow* owner) {
    return de_ask_save_sector(owner, sector);
}

// ---------------------------------------------------------------------------------------------
// Views

int32_t de_switcher::chooseView() {
    // Picks a view from the contents of the cursor's sector, the holders of the disk and
    // forcePartitionTable_. Without a cache or a disk there is nothing to look at, and hex is the
    // answer.
    sector_cache* cache = de_cache();
    if (!cache || !disk_) return DE_VIEW_HEX;
    de_sector* s = cache->find(cursor_);
    if (!s) s = cache->create(cursor_, true);
    // data() has to run before valid() is asked: it does the first read, and until then valid() is
    // true whatever the disk would answer.
    const uint8_t* bytes = s->data();
    bool partitionStarts = false;
    for (holder* h = disk_->holders.head; h; h = h->next)
        if (h->isPartition() && h->first_sector == cursor_.sector) partitionStarts = true;
    return de_choose_view(bytes, s->size(), s->valid(), forcePartitionTable_, partitionStarts);
}

// Undoes what setView set up. The selection is released while the view is still there, and the
// window pointer is fetched before view_ is cleared. view_ and target are null by the time the
// window is deleted, so nothing can be sent to it through them.
void de_switcher::takeDownView() {
    if (!view_) return;
    releaseSelection();
    if (de_controls()) de_controls()->remove(view_);
    FXWindow* window = view_->window();
    view_ = nullptr;
    target = nullptr;
    delete window;
}

// Settles the index first: automatic asks chooseView, and an unknown index becomes hex. If that
// view is already up it is only reloaded; otherwise the old view is taken down before the new one
// is made. wantedView_ keeps the requested view even when hex has to stand in for it.
void de_switcher::setView(int32_t index) {
    if (index == DE_VIEW_AUTO) index = chooseView();
    if (!de_view_info_of(index)) index = DE_VIEW_HEX;
    wantedView_ = index;
    // A view without its maker yet shows as hex, and the index says so.
    if (!de_view_maker_of(index)) index = DE_VIEW_HEX;
    if (view_ && index == viewIndex_) {
        view_->reload();
        view_->refresh();
        return;
    }
    takeDownView();
    if (index == DE_VIEW_FAT_DIR) {
        if (sector_cache* cache = de_cache()) {
            de_sector* s = cache->find(cursor_);
            if (!s) s = cache->create(cursor_, true);
            // Called for its effect: the first data() reads the disk, so the sector is loaded
            // before the directory view is made.
            s->data();
        }
    }
    // The new view starts on the cursor's sector: there is no sector for it to leave.
    cursor_.mark();
    view_ = de_make_view(index, *this);
    viewIndex_ = index;
    if (de_controls()) de_controls()->append(view_);
    FXWindow* window = view_->window();
    // A window added to a frame that already exists has to be created by hand. Before that, the
    // frame's own create() takes care of its children.
    if (isCreated()) {
        window->create();
        recalc();
    }
    target = window;
    updateViewText();
}

// The current sector is refused too, so a jump to where the cursor already stands is no target.
// The lower bound is tested first so that the subtraction cannot wrap, and no sum of first and
// count is needed that could overflow. With first 100 and count 50, sector 149 passes and 150 does
// not.
bool de_switcher::isValidTarget(uint64_t sector) const {
    return sector != cursor_.sector && sector >= firstSector_ && sector - firstSector_ < sectorCount_;
}

// Jumps to the start of a sector in the shown range and lets its contents choose the view. Any
// other sector is ignored without a message.
void de_switcher::goToSector(uint64_t sector) {
    if (!isValidTarget(sector) || !view_) return;
    cursor_.moveTo(de_cursor(disk_, sector, 0));
    view_->cursorMoved(nullptr);
    if (cursor_.sector != sector) return; // the view kept the cursor on a changed sector
    // The anchor still holds the place that was left. Swapping makes it current for pushHistory,
    // and the second swap restores the new place. This must come before setView, which marks the
    // cursor anew and changes viewIndex_, both of which the history entry needs in their old
    // state.
    cursor_.swap();
    pushHistory();
    cursor_.swap();
    setView(DE_VIEW_AUTO);
    view_->showTarget();
}

// Records cursor_ and the current view as they are, so the caller must see to it that cursor_ is
// the place being left. The entry belongs to the list until doBack removes and deletes it.
void de_switcher::pushHistory() {
    history_.append(new de_history(cursor_, viewIndex_));
}

void de_switcher::focusView() {
    if (view_ && view_->window()) view_->window()->handle(this, FXSEL(SEL_FOCUS_SELF, 0), nullptr);
}

// Returns false when the user calls the closing off. The edit is committed first, because a value
// still being typed could otherwise miss the question about changes.
bool de_switcher::mayClose() {
    if (!view_) return true;
    view_->commitEdit();
    de_sector* s = de_cache() ? de_cache()->find(cursor_) : nullptr;
    // No question is asked while another view shows the same sector. Answer 2 means cancel, as in
    // doCloseAll.
    if (s && s->hasChanges() && !view_->otherViewOn(disk_, cursor_.sector) && view_->askSave(*s) == 2) return false;
    if (de_controls()) de_controls()->remove(view_);
    de_control::refreshAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Settings

void de_switcher::saveGeometry() {
    if (FXRegistry* registry = getApp() ? getApp()->getRegistry() : nullptr) saveSettings(*registry);
}

void de_switcher::restoreGeometry() {
    if (FXRegistry* registry = getApp() ? getApp()->getRegistry() : nullptr) restoreSettings(*registry);
}

void de_switcher::saveSettings(FXSettings& settings) {
    const FXWString& section = getRegistrySection();
    FXSettings* registry = &settings;
    if (section.isEmpty()) return;
    // Selects the disk for the engine, so it has to come before the query for the disk number.
    da_execute(DA_DISK_ID, diskId_);
    // Sector numbers are written in full as decimal text: a 32-bit entry would cut them.
    auto number = [&](const char16_t* key, uint64_t value) {
        registry->writeStringEntry(section, key, FXWStringVal(FXlong(value)));
    };
    number(u"DiskNum", da_query(DA_DISK_NUMBER));
    number(u"FirstSector", firstSector_);
    number(u"SectorsCnt", sectorCount_);
    number(u"Sector", cursor_.sector);
    number(u"Pos", cursor_.offset);
    if (const de_view_info* info = de_view_info_of(viewIndex_))
        registry->writeStringEntry(section, u"View", FXWString(info->savedName));
    // An encoding without a name is not written, which leaves an earlier entry in place.
    const std::string encoding = de_encoding_name(search_.encoding);
    if (!encoding.empty()) registry->writeStringEntry(section, u"Encoding", FXWString(encoding.c_str()));
}

void de_switcher::restoreSettings(FXSettings& settings) {
    const FXWString& section = getRegistrySection();
    FXSettings* registry = &settings;
    // With two windows open, each keeps the view it was built with.
    if (section.isEmpty() || switchers != 1) return;
    std::string view;
    registry->readStringEntry(section, u"View").toUTF8String(view);
    // A negative index stands for a name that is not known; the view then stays as it was built.
    if (const int32_t index = de_view_by_saved_name(view); index >= 0) setView(index);
    const FXWString saved = registry->readStringEntry(section, u"Encoding");
    std::string name;
    if (saved.isEmpty() || !de_to_ascii(std::u16string(saved.getBuffer(), size_t(saved.length())), name)) return;
    const int32_t index = de_encoding_by_name(name);
    if (index < 0) return;
    const std::u16string display = de_encoding_display(index);
    if (chooser_) chooser_->setText(FXWString(display.c_str()));
    // Takes the same way as a choice made by the user: onCmdEncoding looks the display text up
    // again and sets both the converter and the search encoding.
    handle(this, FXSEL(SEL_COMMAND, ID_ENCODING), const_cast<char16_t*>(display.c_str()));
    // The position in the chooser is a different number from the encoding's index, and it is used
    // only when the list is long enough to contain it.
    if (chooser_ && de_encoding_position(index) < chooser_->getNumItems())
        chooser_->setCurrentItem(de_encoding_position(index));
}

// ---------------------------------------------------------------------------------------------
// Commands

bool de_switcher::gate() const {
    return de_write_gate(disk_);
}

bool de_switcher::valid() {
    return view_ && view_->isValid();
}

bool de_switcher::ownsSelection() {
    return de_owns_selection(this);
}

// The view has marked bytes and some window of the application owns the selection. Whether that
// owner belongs to this switcher is what ownsSelection() answers, so callers test both.
bool de_switcher::blockCopyable() {
    return getApp()->getExchange().ownerOf(FROM_SELECTION) && view_ && !view_->isSelectionEmpty();
}

// The counterpart for text marked in one of the view's fields: the selection has an owner, but the
// view has no block.
bool de_switcher::fieldCopyable() {
    return getApp()->getExchange().ownerOf(FROM_SELECTION) && view_ && !view_->hasBlock();
}

// There are two ways to paste: the editor's own block, if it fits at the cursor in this view, or
// plain text into a focused field. The field must lie inside the view's window and not be that
// window itself.
bool de_switcher::pasteOffered() {
    const FXExchange& exchange = getApp()->getExchange();
    const de_clipboard& clip = de_the_clipboard();
    if (exchange.offered(FROM_CLIPBOARD, editor_type) && !clip.empty() && clip.fits(cursor_, viewIndex_)) return true;
    FXWindow* focus = de_focused_leaf(getApp());
    return exchange.offered(FROM_CLIPBOARD, FXWindow::stringType) && focus && view_ &&
           focus != view_->window() && is_inside(focus, view_->window());
}

// Entries count from 0. When the sector cannot be used the current sector is returned, which
// isValidTarget refuses, so the menu item is disabled and a jump does nothing.
uint64_t de_switcher::entryFirstSector(int entry) {
    de_sector* s = view_ ? view_->sector() : nullptr;
    if (!s || !s->valid() || s->size() < SIGNATURE_OFFSET) return cursor_.sector;
    // The engine's table at this sector knows the entry's base (an extended table's link counts
    // from the extended partition); a sector it does not know counts from itself.
    for (holder* h = disk_ ? disk_->holders.head : nullptr; h; h = h->next)
        if (h->isTable() && h->first_sector == cursor_.sector)
            return entry_first_sector(static_cast<table_holder*>(h), unsigned(entry));
    // The start is the 4-byte number at offset 8 of the entry, for entry 1 at 446 + 16 + 8 = 470.
    // In sector 0 a value of 2048 gives sector 2048; a value of 0 gives the current sector, which
    // is no valid target.
    return cursor_.sector + get_le32(s->data() + TABLE_OFFSET + ENTRY_SIZE * entry + 8);
}

uint32_t de_switcher::parameterSector() {
    de_sector* s = view_ ? view_->sector() : nullptr;
    // The number takes up bytes 426 to 429, so the sector must have at least 430 bytes.
    if (!s || !s->valid() || s->size() < PARAMETER_OFFSET + 4) return uint32_t(cursor_.sector);
    return get_le32(s->data() + PARAMETER_OFFSET);
}

// Answers by sending the asking widget an enable, disable, check or uncheck command. 1 means the
// id was dealt with, 0 that it was not.
long de_switcher::onUpd(FXObject* sender, FXSelector sel, void*) {
    auto enable = [&](bool on) {
        sender->handle(this, FXSEL(SEL_COMMAND, on ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE), nullptr);
    };
    const FXuint id = FXSELID(sel);
    // Only looks the sector up and makes no cache entry; a sector that is not cached counts as
    // having no changes.
    de_sector* s = de_cache() ? de_cache()->find(cursor_) : nullptr;
    switch (id) {
    case ID_NOTHING_A:
    case ID_NOTHING_B:
    case ID_NOTHING_C: return 1;
    case ID_UNDO:
    case ID_UNDO_ALL:
    case ID_WRITE_BACK: enable(s && s->hasChanges()); return 1;
    case ID_MARK_BLOCK: enable(valid() && viewIndex_ == DE_VIEW_HEX); return 1;
    case ID_COPY: enable(valid() && ownsSelection() && (blockCopyable() || fieldCopyable())); return 1;
    case ID_PASTE: enable(valid() && pasteOffered()); return 1;
    case ID_FILL: enable(valid() && ownsSelection() && blockCopyable()); return 1;
    case ID_SAVE_TO_FILE:
    case ID_READ_FROM_FILE:
    case ID_SEARCH: enable(valid()); return 1;
    case ID_COMPLETE_ENTRY: enable(in_partition_table(viewIndex_, cursor_.offset)); return 1;
    case ID_SEARCH_AGAIN: enable(valid() && !search_.empty()); return 1;
    case ID_BACK: enable(!history_.empty()); return 1;
    case ID_PARAMETER_SECTOR: enable(isValidTarget(parameterSector())); return 1;
    default: break;
    }
    if (id >= ID_VIEW_FIRST && id <= ID_VIEW_LAST) {
        const bool on = viewIndex_ == int32_t(id - ID_VIEW_FIRST);
        sender->handle(this, FXSEL(SEL_COMMAND, on ? FXWindow::ID_CHECK : FXWindow::ID_UNCHECK), nullptr);
        return 1;
    }
    if (id >= ID_ENTRY_FIRST && id <= ID_ENTRY_LAST) {
        // An entry that starts outside the shown range, or at the current sector, is disabled.
        enable(isValidTarget(entryFirstSector(int(id - ID_ENTRY_FIRST))));
        return 1;
    }
    return 0;
}

// Tells whether a transfer ending in lastSector may go ahead. It needs a view, whose window owns
// the boxes. With first 100 and count 50, a last sector of 149 passes and 150 gives the range
// error.
bool de_switcher::acrossSectors(uint64_t lastSector, bool askFirst) {
    FXWindow* owner = view_->window();
    if (askFirst && FXQMessageBox::showFromAnyThread(owner, KIND_QUESTION, fxqtext(TEXT_CROSS_SECTOR)) != ANSWER_YES)
        return false;
    // Sector numbers are 64-bit throughout: only the range shown bounds a change.
    if (lastSector < firstSector_ || lastSector - firstSector_ >= sectorCount_) {
        de_error_box(owner, fxqtext(TEXT_RANGE_ERROR));
        return false;
    }
    return true;
}

// Undoing everything drops the sector's changes and leaves the cursor alone. A single undo moves
// cursor_ to where the change was made, so the view has to be told.
void de_switcher::doUndo(bool all) {
    if (!gate() || !view_) return;
    if (de_sector* s = view_->sector()) {
        if (all) {
            s->discardChanges();
        } else {
            s->undoLast(cursor_);
            view_->cursorMoved(nullptr);
        }
    }
    de_control::refreshAll();
}

void de_switcher::doCopy() {
    if (!valid() || !ownsSelection()) return;
    if (blockCopyable()) {
        de_cursor range;
        view_->getSelection(range);
        // The bytes are put into the editor's clipboard before the system clipboard is claimed, so
        // an offer of the editor's type has its contents ready.
        de_the_clipboard().copy(range, viewIndex_);
        view_->settleBlock();
        const FXDragType types[2] = {FXWindow::stringType, editor_type};
        if (isCreated()) acquireClipboard(types, 2);
    } else if (fieldCopyable()) {
        if (FXObject* owner = getApp()->getExchange().ownerOf(FROM_SELECTION))
            owner->handle(view_->window(), FXSEL(SEL_COMMAND, ID_FIELD_COPY), nullptr);
        // The text field has made its own copy; an older block left here could be taken for the
        // newest one by a later paste.
        de_the_clipboard().clear();
    }
}

void de_switcher::doPaste() {
    // Stops at the gate: with a read-only policy nothing below runs.
    if (!gate() || !valid()) return;
    de_clipboard& clip = de_the_clipboard();
    const FXExchange& exchange = getApp()->getExchange();
    if (exchange.offered(FROM_CLIPBOARD, editor_type) && !clip.empty() && clip.fits(cursor_, viewIndex_)) {
        // Only the hex view may paste past the end of a sector, and only after the user agrees and
        // the last sector proves to be in range.
        if (clip.crossesSector(cursor_)) {
            if (viewIndex_ != DE_VIEW_HEX) {
                de_error_box(view_->window(), fxqtext(TEXT_RANGE_ERROR));
                return;
            }
            if (!acrossSectors(clip.lastSectorFrom(cursor_), true)) return;
        }
        de_set_owner(view_->window());
        clip.paste(cursor_);
        de_set_owner(nullptr);
        de_control::refreshAll();
        return;
    }
    // With no block to paste, the command goes on to the focused field, which does the pasting
    // itself.
    FXWindow* focus = de_focused_leaf(getApp());
    if (exchange.offered(FROM_CLIPBOARD, FXWindow::stringType) && focus && focus != view_->window())
        focus->handle(view_->window(), FXSEL(SEL_COMMAND, ID_FIELD_PASTE), nullptr);
}

void de_switcher::doFill() {
    if (!valid() || !ownsSelection() || !blockCopyable()) return;
    uint8_t value = 0;
    if (!de_run_fill_dialog(view_->window(), value)) return;
    de_cursor range;
    view_->getSelection(range);
    // The two ends of the block lie in different sectors, so the user is asked before more than
    // one sector is filled.
    if (range.sector != range.anchorSector &&
        FXQMessageBox::showFromAnyThread(view_->window(), KIND_QUESTION, fxqtext(TEXT_CROSS_SECTOR)) != ANSWER_YES)
        return;
    // The owner window is set just around the cache's work and taken back right after it, so no
    // later call finds a window that may be gone.
    de_set_owner(view_->window());
    if (de_cache()) de_cache()->fill(range, value);
    de_set_owner(nullptr);
    view_->finishBlock();
    de_control::refreshAll();
}

// Saves the block if there is one, otherwise the bytes from the cursor to the end of its sector.
// The write gate is not asked because the disk is only read.
void de_switcher::doSaveToFile() {
    if (!valid()) return;
    de_cursor start = cursor_;
    // At offset 100 of a 512-byte sector this proposes 412 bytes.
    uint64_t length = cursor_.sectorSize() - cursor_.offset;
    if (view_->hasBlock()) {
        view_->getSelection(start);
        length = start.length();
        start.swap(); // the first byte becomes current
        // A block of 4 GiB or more is refused before the dialog opens.
        if (length >= (uint64_t(1) << 32)) {
            de_error_box(view_->window(), fxqtext(TEXT_TOO_LARGE));
            return;
        }
    }
    if (!de_run_file_dialog(view_->window(), true, length, fileRequest_)) return;
    if (fileRequest_.byteCount == 0) return;
    // The range is checked with the dialog's byte count, which can differ from the length proposed
    // to it.
    if (!acrossSectors(start.lastSectorOf(fileRequest_.byteCount), false)) return;
    de_set_owner(view_->window());
    if (de_cache()) de_cache()->saveToFile(fileRequest_.fileName, start, fileRequest_.fileOffset, fileRequest_.byteCount);
    de_set_owner(nullptr);
}

void de_switcher::doReadFromFile() {
    // The gate is asked before the dialog, so a read-only editor does not let the user fill it in
    // for nothing.
    if (!gate() || !valid()) return;
    if (!de_run_file_dialog(view_->window(), false, 0, fileRequest_)) return;
    if (fileRequest_.byteCount == 0) return;
    const uint64_t last = cursor_.lastSectorOf(fileRequest_.byteCount);
    // The range comes first and the question second, so the user is not asked to confirm a
    // transfer that would be refused anyway.
    if (!acrossSectors(last, false)) return;
    if (last != cursor_.sector &&
        FXQMessageBox::showFromAnyThread(view_->window(), KIND_QUESTION, fxqtext(TEXT_CROSS_SECTOR)) != ANSWER_YES)
        return;
    de_set_owner(view_->window());
    if (de_cache()) de_cache()->readFromFile(fileRequest_.fileName, cursor_, fileRequest_.fileOffset, fileRequest_.byteCount);
    de_set_owner(nullptr);
    de_control::refreshAll();
}

void de_switcher::doCompleteEntry() {
    if (!in_partition_table(viewIndex_, cursor_.offset) || !disk_) return;
    de_sector* s = view_ ? view_->sector() : nullptr;
    if (!s || !s->valid() || s->size() < SIGNATURE_OFFSET) return;
    // Rounds the cursor down to the start of its entry: offset 470 gives (470 - 446) / 16 = 1, and
    // so 446 + 16 = 462.
    const uint32_t at = TABLE_OFFSET + (cursor_.offset - TABLE_OFFSET) / ENTRY_SIZE * ENTRY_SIZE;
    mbr_entry entry;
    // The entry is completed in a local copy; the sector changes only in paste(), which passes the
    // write gate and allows an undo.
    std::copy(s->data() + at, s->data() + at + ENTRY_SIZE, entry.bytes.begin());
    complete_partition_entry(entry, *disk_, cursor_.sector);
    s->paste(entry.bytes.data(), ENTRY_SIZE, cursor_, at, false);
    de_control::refreshAll();
}

void de_switcher::doCloseAll() {
    if (!de_owns_application()) return;
    de_open_dialog_count = 0;
    // All views commit first, so that values still being typed are part of what the question below
    // covers.
    if (de_controls())
        for (de_list::node* n = de_controls()->first(); n; n = n->next)
            static_cast<de_control*>(n->element)->commitEdit();
    sector_cache* cache = de_cache();
    if (cache && cache->anyChanges()) {
        // 0 writes all changed sectors, 1 drops their changes, and 2 leaves everything open.
        const int answer = de_ask_save_all(view_ ? view_->window() : this);
        if (answer == 2) return;
        for (de_list::node* n = cache->list().first(); n; n = n->next) {
            de_sector* s = static_cast<de_sector*>(n->element);
            if (!s->hasChanges()) continue;
            if (answer == 0) s->writeBack();
            else s->discardChanges();
        }
        if (answer == 1) de_control::refreshAll();
    }
    // The controls are copied out first because closing a window can take its control off the
    // list, as mayClose does, and that would break a walk over the list itself.
    std::vector<de_control*> all;
    if (de_controls())
        for (de_list::node* n = de_controls()->first(); n; n = n->next) all.push_back(static_cast<de_control*>(n->element));
    for (de_control* c : all) c->closeWindow();
}

// With fromSender the search starts one byte after the cursor, or the hit the cursor stands on
// would be found again; at the end of the range nothing is left to search. Without it a match at
// the cursor counts.
void de_switcher::doSearch(bool fromSender) {
    if (!valid() || search_.empty()) return;
    if (fromSender) {
        de_cursor next = cursor_;
        if (!next.forward(1, lastSector())) return;
        cursor_.moveTo(next);
    }
    const std::string encodingName = de_encoding_name(search_.encoding);
    std::string sixteenBitName;
    const FXWString sixteenBit16 = fxqtext(TEXT_SIXTEEN_BIT_ENCODING);
    de_to_ascii(std::u16string(sixteenBit16.getBuffer(), size_t(sixteenBit16.length())), sixteenBitName);
    const bool sixteenBit = !encodingName.empty() && encodingName == sixteenBitName;
    de_cursor result;
    de_set_owner(view_->window());
    const bool found = de_search_range(result, cursor_, lastSector(), search_, sixteenBit);
    de_set_owner(nullptr);
    const uint64_t left = cursor_.sector;
    cursor_.moveTo(result);
    view_->cursorMoved(nullptr);
    // The block is set only when the view let the cursor go to the result and did not keep it on
    // the old sector.
    if (cursor_.sector == result.sector && cursor_.offset == result.offset) {
        view_->blockAnchor.moveTo(cursor_);
        if (found && search_.pattern.size() > 1) {
            // Marks the whole hit: a pattern of 4 bytes found at offset 10 puts the anchor on 13,
            // the last byte of the match.
            view_->blockAnchor.forward(uint32_t(search_.pattern.size() - 1), lastSector());
            view_->finishBlock();
        } else if (found) {
            view_->finishBlock();
        }
    }
    view_->refresh();
    if (found && cursor_.sector == result.sector && cursor_.offset == result.offset) view_->showTarget();
    // A hit in the same sector leaves no history entry. In another sector the anchor still holds
    // the place left, and the swaps record it as in goToSector.
    if (cursor_.sector != left && cursor_.anchorSector == left) {
        cursor_.swap();
        pushHistory();
        cursor_.swap();
    }
}

void de_switcher::doGoTo() {
    de_cursor result;
    if (!de_run_goto_dialog(view_ ? view_->window() : this, cursor_, firstSector_, lastSector(), result)) return;
    if (!view_ || result.sector < firstSector_ || result.sector > lastSector()) return;
    // Recorded before the move, while cursor_ is still the place being left, so no swap is needed.
    pushHistory();
    // The offset is held inside the sector: 600 in a 512-byte sector becomes 511.
    cursor_.moveTo(de_cursor(disk_, result.sector, std::min(result.offset, cursor_.sectorSize() - 1)));
    view_->cursorMoved(nullptr);
    view_->refresh();
    if (cursor_.sector == result.sector) view_->showTarget();
}

void de_switcher::doBack() {
    if (history_.empty() || !view_) return;
    de_history* entry = static_cast<de_history*>(history_.last()->element);
    cursor_.moveTo(entry->position);
    view_->cursorMoved(nullptr);
    if (cursor_.sector != entry->position.sector) return; // the entry stays
    // The view is copied out because the next line frees the entry. It is restored as recorded and
    // not chosen anew from the contents.
    const int32_t view = entry->view;
    delete history_.remove(entry);
    setView(view);
    view_->showTarget();
}

void de_switcher::doAbout() {
    FXQMessageBox::showFromAnyThread(view_ ? view_->window() : this, 0, fxqtext(315));
}

void de_switcher::doEntry(int entry) {
    de_sector* s = view_ ? view_->sector() : nullptr;
    if (!s || !s->valid() || s->size() < SIGNATURE_OFFSET) return;
    const uint8_t type = s->data()[TABLE_OFFSET + ENTRY_SIZE * entry + 4];
    // Worked out before the jump, since it depends on the sector the cursor is in now.
    const uint64_t target = entryFirstSector(entry);
    // Types 5 and 15 are extended partitions, whose first sector holds another table. The flag
    // reaches chooseView through goToSector and is cleared right after, so it counts for this one
    // jump.
    if (type == 5 || type == 15) forcePartitionTable_ = true;
    goToSector(target);
    forcePartitionTable_ = false;
}

long de_switcher::onCmd(FXObject* sender, FXSelector sel, void*) {
    const FXuint id = FXSELID(sel);
    if (id == ID_NOTHING_A || id == ID_NOTHING_B || id == ID_NOTHING_C || id == ID_LINK) return 1;
    // The commands have to see the value just typed, so the edit is committed before any of them
    // runs; the ids that do nothing have already left.
    if (view_) view_->commitEdit();
    FXWindow* owner = view_ ? view_->window() : this;
    switch (id) {
    case ID_UNDO: doUndo(false); break;
    case ID_UNDO_ALL: doUndo(true); break;
    case ID_MARK_BLOCK:
        if (valid() && viewIndex_ == DE_VIEW_HEX) view_->toggleBlock();
        break;
    case ID_COPY: doCopy(); break;
    case ID_PASTE: doPaste(); break;
    case ID_FILL: doFill(); break;
    case ID_SAVE_TO_FILE: doSaveToFile(); break;
    case ID_READ_FROM_FILE: doReadFromFile(); break;
    case ID_COMPLETE_ENTRY: doCompleteEntry(); break;
    case ID_OPEN_DISK: de_open_disk(getApp()); break;
    case ID_WRITE_BACK:
        if (gate() && view_)
            if (de_sector* s = view_->sector()) s->writeBack();
        de_control::refreshAll();
        break;
    case ID_CLOSE_ALL: doCloseAll(); break;
    case ID_SEARCH:
        // The skip table was made for the previous pattern, and the dialog may bring a new one.
        // Searching again keeps it.
        search_.skipTable.clear();
        if (valid() && de_run_search_dialog(owner, search_, cursor_.sectorSize(), de_editor_font())) doSearch(false);
        break;
    // Sent without a sender, the command searches from the cursor itself and not from the byte
    // after it.
    case ID_SEARCH_AGAIN: doSearch(sender != nullptr); break;
    case ID_GOTO: doGoTo(); break;
    case ID_BACK: doBack(); break;
    case ID_HELP: de_show_help(owner, 0); break;
    case ID_ABOUT: doAbout(); break;
    case ID_PARAMETER_SECTOR: goToSector(parameterSector()); break;
    case ID_ENTRY_AT_CURSOR:
        if (in_partition_table(viewIndex_, cursor_.offset)) doEntry(int((cursor_.offset - TABLE_OFFSET) / ENTRY_SIZE));
        break;
    case ID_PROPERTIES: de_show_disk_properties(owner, diskId_); break;
    default:
        // Views and entries each have a run of consecutive ids, so the distance from the first id
        // is the index.
        if (id >= ID_VIEW_FIRST && id <= ID_VIEW_LAST) setView(int32_t(id - ID_VIEW_FIRST));
        else if (id >= ID_ENTRY_FIRST && id <= ID_ENTRY_LAST) doEntry(int(id - ID_ENTRY_FIRST));
        break;
    }
    // The commands that work on the view's contents hand the focus back to it.
    const bool thenFocus = (id >= ID_UNDO && id <= ID_READ_FROM_FILE) || (id >= ID_SEARCH && id <= ID_GOTO);
    if (thenFocus) focusView();
    return 1;
}

// ptr is the display name of the encoding; null gives index -1. The converter and the search get
// the same index, so that display and search agree.
long de_switcher::onCmdEncoding(FXObject*, FXSelector, void* ptr) {
    const char16_t* name = static_cast<const char16_t*>(ptr);
    const int32_t index = name ? de_encoding_by_display(name) : -1;
    converter_ = de_converter(index);
    search_.encoding = index;
    if (view_) view_->refresh();
    focusView();
    return 1;
}

long de_switcher::onSelectionLost(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onSelectionLost(sender, sel, ptr);
    // The marked block goes together with the selection; otherwise it would still look marked
    // after another window has taken the selection over.
    if (view_) view_->clearBlock();
    return 1;
}

long de_switcher::onClipboardRequest(FXObject*, FXSelector, void*) {
    return 1;
}
