// The application's fonts and cursors: the normal and bold fonts, the wait cursor and the stock
// cursors, made with the application and realised in the graphics layer by create.
#include "toolkit/FXApp.h"
#include "toolkit/FXTheme.h"

#include "toolkit/FXCursor.h"
#include "toolkit/FXCursorShapes.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

#include "gr/pointer.h"

#include <vector>

namespace {

// Where a stock cursor's picture comes from: a stock shape of the cursor class, or (CURSOR_BITMAP)
// the application's own bit masks.
constexpr FXStockCursor stock_shapes[DEF_NUM_CURSORS] = {
    CURSOR_ARROW,      CURSOR_RARROW, CURSOR_IBEAM,  CURSOR_LEFTRIGHT, CURSOR_BITMAP, CURSOR_BITMAP,
    CURSOR_BITMAP,     CURSOR_MOVE,   CURSOR_UPDOWN, CURSOR_LEFTRIGHT, CURSOR_DRAGTL, CURSOR_DRAGTR,
    CURSOR_NOTALLOWED, CURSOR_BITMAP, CURSOR_BITMAP, CURSOR_BITMAP,    CURSOR_BITMAP, CURSOR_BITMAP,
    CURSOR_BITMAP,     CURSOR_BITMAP, CURSOR_BITMAP, CURSOR_BITMAP,
};

// The source and mask bits of the bit-mask cursors, made once from their pictures; constant for
// the whole run, so every application's cursors can point into them.
struct CursorBits {
    std::vector<FXuchar> source, mask;
};

const CursorBits& cursor_bits(FXuint index) {
    static CursorBits table[DEF_NUM_CURSORS];
    CursorBits& bits = table[index];
    if (bits.source.empty()) {
        const FXCursorPicture& picture = *fxappcursorpicture(index);
        const size_t n = size_t((picture.width + 7) / 8 * picture.height);
        bits.source.resize(n);
        bits.mask.resize(n);
        fxcursorpicturebits(picture, bits.source.data(), bits.mask.data());
    }
    return bits;
}

void show(FXCursor* cursor) {
    if (!cursor->id()) cursor->create();
    GrSetCursor(static_cast<GrCursor*>(cursor->id()));
}

} // namespace

void FXApp::makeDrawingResources() {
    normalFont_ =
        new FXFont(this, FXWString(u"helvetica"), 11, FONTWEIGHT_NORMAL, FONTSLANT_REGULAR, 0, 0, 0);
    boldFont_ = new FXFont(this, FXWString(u"helvetica"), 11, FONTWEIGHT_BOLD, FONTSLANT_REGULAR, 0, 0, 0);
    waitCursor_ = new FXCursor(this, CURSOR_WATCH);
    for (FXuint i = 0; i < DEF_NUM_CURSORS; ++i) {
        if (stock_shapes[i] != CURSOR_BITMAP) {
            stockCursors_[i] = new FXCursor(this, stock_shapes[i]);
            continue;
        }
        const FXCursorPicture& picture = *fxappcursorpicture(i);
        const CursorBits& bits = cursor_bits(i);
        stockCursors_[i] = new FXCursor(this, bits.source.data(), bits.mask.data(), picture.width,
                                        picture.height, picture.hotx, picture.hoty);
    }
}

void FXApp::applyFontSetting() {
    // A description that does not read keeps the font the application made.
    FXFontDesc desc;
    if (normalFont_ && !normalFont_->id() && fxparsefontdesc(desc, settings_.normalFont))
        normalFont_->setFontDesc(desc);
}

void FXApp::createDrawingResources() {
    normalFont_->create();
    boldFont_->create();
    waitCursor_->create();
    for (FXCursor* cursor : stockCursors_)
        cursor->create();
    if (theme_) theme_->create();
}

void FXApp::detachDrawingResources() {
    normalFont_->detach();
    boldFont_->detach();
    waitCursor_->detach();
    for (FXCursor* cursor : stockCursors_)
        cursor->detach();
}

void FXApp::destroyDrawingResources() {
    normalFont_->destroy();
    boldFont_->destroy();
    waitCursor_->destroy();
    for (FXCursor* cursor : stockCursors_)
        cursor->destroy();
    if (theme_) theme_->destroy();
}

void FXApp::deleteDrawingResources() {
    delete theme_;
    theme_ = nullptr;
    delete normalFont_;
    delete boldFont_;
    delete waitCursor_;
    normalFont_ = boldFont_ = nullptr;
    waitCursor_ = nullptr;
    for (FXCursor*& cursor : stockCursors_) {
        delete cursor;
        cursor = nullptr;
    }
}

void FXApp::showCursor(FXCursor* cursor) {
    pointerCursor_ = cursor;
    // The pointer is drawn under the screen's drawing lock, so this must not be reached from
    // inside painting; windows, grabs and dispatch call it outside any drawing.
    if (cursor && isDisplayOpen()) show(cursor);
}

void FXApp::beginWaitCursor() {
    if (!isDisplayOpen()) fxerror("%s::beginWaitCursor: should open display first.\n", getClassName());
    if (waitCount_ == 0) show(waitCursor_);
    ++waitCount_;
}

void FXApp::endWaitCursor(FXbool all) {
    if (!isDisplayOpen()) fxerror("%s::endWaitCursor: should open display first.\n", getClassName());
    // Nothing begun, nothing to end: code that ends its wait on every way out (also where it never
    // began one) must not stop the program.
    if (waitCount_ == 0) return;
    if (all)
        waitCount_ = 0;
    else if (waitCount_ > 0)
        --waitCount_;
    if (waitCount_ > 0) return;
    if (!waitCursor_->id()) fxerror("%s::endWaitCursor: wait cursor not created yet.\n", getClassName());
    FXCursor* normal = cursorWindow_ ? cursorWindow_->getDefaultCursor() : nullptr;
    showCursor(normal ? normal : stockCursors_[DEF_ARROW_CURSOR]);
}

void FXApp::setWaitCursor(FXCursor* cursor) {
    if (!isDisplayOpen()) fxerror("%s::setWaitCursor: should open display first.\n", getClassName());
    if (!cursor) fxerror("%s::setWaitCursor: NULL wait cursor.\n", getClassName());
    if (cursor == waitCursor_) return;
    waitCursor_ = cursor;
    if (waitCount_ > 0) {
        if (!cursor->id()) fxerror("%s::setWaitCursor: wait cursor not created yet.\n", getClassName());
        GrSetCursor(static_cast<GrCursor*>(cursor->id()));
    }
}
