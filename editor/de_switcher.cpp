#include "editor/de_switcher.h"

#include "disks/computer.h"
#include "disks/disk.h"
#include "editor/de_dialogs.h"
#include "editor/de_encodings.h"
#include "editor/de_plain_view.h"
#include "editor/de_specimen.h"
#include "editor/sector_cache.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXStatusline.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqtext.h"

namespace {

constexpr int TEXT_CROSS_SECTOR = 980;
constexpr int TEXT_RANGE_ERROR = 1047;
constexpr FXuint ANSWER_YES = 4;

de_dialog_feedback dialog_feedback;
FXDragType editor_type = 0;
int switchers = 0;

} // namespace

FXDEFMAP(de_switcher) de_switcherMap[] = {
    FXMAPFUNCS(SEL_COMMAND, 36, 89, de_switcher::onCmd),
    FXMAPFUNCS(SEL_UPDATE, 36, 89, de_switcher::onUpd),
    FXMAPFUNC(SEL_COMMAND, de_switcher::ID_ENCODING, de_switcher::onCmdEncoding),
    FXMAPFUNC(SEL_SELECTION_LOST, 0, de_switcher::onSelectionLost),
    FXMAPFUNC(SEL_CLIPBOARD_REQUEST, 0, de_switcher::onClipboardRequest),
};

FXIMPLEMENT(de_switcher, FXVerticalFrame, de_switcherMap, ARRAYNUMBER(de_switcherMap))

de_switcher::de_switcher(FXComposite* parent, uint32_t diskId, uint64_t first, uint64_t count, uint64_t startSector,
                         uint32_t startOffset, FXWindow* owner)
    : FXVerticalFrame(parent, LAYOUT_FILL_X | LAYOUT_FILL_Y | FRAME_SUNKEN, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4),
      diskId_(diskId), disk_(find_disk_by_id(diskId)), firstSector_(first), sectorCount_(count),
      cursor_(disk_, startSector, startOffset) {
    if (switchers++ == 0) editor_type = app->registerDragType(FXWString("DE_DRAG_TYPE"));
    de_controls_acquire();
    counted_ = true;
    if (de_cache()) de_cache()->setFeedback(&dialog_feedback);
    plain_ = new de_plain_view(this, *this);
    view_ = plain_;
    viewIndex_ = 0;
    de_controls()->append(view_);
    target = plain_;
}

de_switcher::~de_switcher() {
    if (view_) {
        if (de_controls()) de_controls()->remove(view_);
        // The view's window is a child and goes with the frame; the cursor's sector is let go.
        if (de_cache()) de_cache()->release(cursor_, true);
    }
    view_ = nullptr;
    plain_ = nullptr;
    if (counted_) de_controls_release();
    --switchers;
}

void de_switcher::create() {
    FXVerticalFrame::create();
    updateSectorText();
    updatePositionText();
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

void de_switcher::setStatusWindows(FXStatusline* line, FXLabel* position, FXLabel* viewText) {
    statusLine_ = line;
    positionLabel_ = position;
    viewLabel_ = viewText;
}

void de_switcher::updatePositionText() {
    if (positionLabel_) positionLabel_->setText(FXWStringVal(FXuint(cursor_.offset)));
}

void de_switcher::updateSectorText() {
    if (statusLine_) statusLine_->setNormalText(de_chs_text(cursor_));
}

bool de_switcher::gate() const {
    return de_write_gate(disk_);
}

bool de_switcher::valid() {
    return view_ && view_->isValid();
}

bool de_switcher::mayClose() {
    if (!view_) return true;
    view_->commitEdit();
    de_sector* s = de_cache() ? de_cache()->find(cursor_) : nullptr;
    if (s && s->hasChanges() && !view_->otherViewOn(disk_, cursor_.sector) && view_->askSave(*s) == 2) return false;
    if (de_controls()) de_controls()->remove(view_);
    de_control::refreshAll();
    return true;
}

void de_switcher::focusView() {
    if (view_ && view_->window()) view_->window()->handle(this, FXSEL(SEL_FOCUS_SELF, 0), nullptr);
}

long de_switcher::onUpd(FXObject* sender, FXSelector sel, void*) {
    auto enable = [&](bool on) {
        sender->handle(this, FXSEL(SEL_COMMAND, on ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE), nullptr);
    };
    de_sector* s = de_cache() ? de_cache()->find(cursor_) : nullptr;
    const de_clipboard& clip = de_the_clipboard();
    switch (FXSELID(sel)) {
    case ID_UNDO:
    case ID_UNDO_ALL:
    case ID_WRITE_BACK: enable(s && s->hasChanges()); return 1;
    case ID_MARK_BLOCK: enable(valid() && viewIndex_ == 0); return 1;
    case ID_COPY: enable(valid() && view_->hasBlock() && !view_->isSelectionEmpty()); return 1;
    case ID_PASTE: enable(gate() && valid() && !clip.empty() && clip.fits(cursor_, viewIndex_)); return 1;
    case ID_FILL: enable(gate() && valid() && view_->hasBlock()); return 1;
    case ID_SAVE_TO_FILE:
    case ID_READ_FROM_FILE:
    case ID_SEARCH: enable(valid()); return 1;
    default: return 0;
    }
}

long de_switcher::onCmd(FXObject*, FXSelector sel, void*) {
    if (view_) view_->commitEdit();
    const FXuint id = FXSELID(sel);
    switch (id) {
    case ID_UNDO:
        if (!gate() || !view_) break;
        if (de_sector* s = view_->sector()) s->undoLast(cursor_);
        view_->cursorMoved(nullptr);
        de_control::refreshAll();
        break;
    case ID_UNDO_ALL:
        if (!gate() || !view_) break;
        if (de_sector* s = view_->sector()) s->discardChanges();
        de_control::refreshAll();
        break;
    case ID_MARK_BLOCK:
        if (valid() && viewIndex_ == 0) view_->toggleBlock();
        break;
    case ID_COPY:
        if (valid() && view_->hasBlock() && !view_->isSelectionEmpty()) {
            de_cursor range;
            view_->getSelection(range);
            de_the_clipboard().copy(range, viewIndex_);
            view_->settleBlock();
            const FXDragType types[2] = {FXWindow::stringType, editor_type};
            if (isCreated()) acquireClipboard(types, 2);
        }
        break;
    case ID_PASTE: {
        // Stops at the gate: with a read-only policy nothing below runs.
        if (!gate() || !valid()) break;
        de_clipboard& clip = de_the_clipboard();
        if (clip.empty() || !clip.fits(cursor_, viewIndex_)) break;
        if (clip.crossesSector(cursor_)) {
            if (viewIndex_ != 0) {
                de_error_box(view_->window(), fxqtext(TEXT_RANGE_ERROR));
                break;
            }
            if (FXQMessageBox::showFromAnyThread(view_->window(), 3, fxqtext(TEXT_CROSS_SECTOR)) != ANSWER_YES) break;
            if (clip.lastSectorFrom(cursor_) >= firstSector_ + sectorCount_) {
                de_error_box(view_->window(), fxqtext(TEXT_RANGE_ERROR));
                break;
            }
        }
        de_set_owner(view_->window());
        clip.paste(cursor_);
        de_set_owner(nullptr);
        de_control::refreshAll();
        break;
    }
    case ID_WRITE_BACK:
        if (!gate() || !view_) break;
        if (de_sector* s = view_->sector()) s->writeBack();
        de_control::refreshAll();
        break;
    default:
        return 1;
    }
    focusView();
    return 1;
}

long de_switcher::onCmdEncoding(FXObject*, FXSelector, void* ptr) {
    const char16_t* name = static_cast<const char16_t*>(ptr);
    const int32_t index = name ? de_encoding_by_display(name) : -1;
    converter_ = de_converter(index);
    searchEncoding_ = index;
    if (view_) view_->refresh();
    focusView();
    return 1;
}

long de_switcher::onSelectionLost(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onSelectionLost(sender, sel, ptr);
    if (view_) view_->clearBlock();
    return 1;
}

long de_switcher::onClipboardRequest(FXObject*, FXSelector, void*) {
    return 1;
}
