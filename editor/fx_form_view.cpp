/*
 * Shows one sector as a scrolling form and turns keys and mouse drags into cursor moves and a
 * selection of fields. Row builders add a label and a field to a grid and append the field to a
 * list; refreshing, highlighting and hit tests walk that list through the virtual firstField,
 * nextField and endFields. A selection is kept only as two content heights, anchorY and currentY,
 * from which the selected fields are worked out again at each use. The first layout after
 * construction or reload() refreshes the fields and places the focus.
 */
#include "editor/fx_form_view.h"

#include <algorithm>

#include "disks/disk.h"
#include "editor/de_dialogs.h"
#include "editor/de_form_fields.h"
#include "editor/de_sector.h"
#include "editor/de_switcher.h"
#include "editor/de_views.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXFrame.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/fxqtext.h"

bool focusMovesCursor = true;

namespace {

constexpr FXint SCROLL_STEP = 20;
constexpr FXint SCROLL_DELAY = 40;
constexpr FXuint DRAG_CHORE_ID = 13;
constexpr int PARTITION_TABLE_VIEW = 1;
constexpr FXuint GOTO_TABLE_ENTRY = 88;

// Clears the flag for the focus changes the view makes itself.
struct focus_without_cursor {
    // Guards must not be nested: the destructor sets the flag to true instead of restoring it, so
    // an inner guard would switch cursor moves back on too early.
    focus_without_cursor() { focusMovesCursor = false; }
    ~focus_without_cursor() { focusMovesCursor = true; }
};

} // namespace

// Presses arrive under ID_FORM, passed on by widgets whose target is the view. Motion and release
// have id 0 because the view holds the mouse grab by then and gets them itself.
FXDEFMAP(fx_form_view) fx_form_viewMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, fx_form_view::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, fx_form_view::onKeyRelease),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, fx_form_view::ID_FORM, fx_form_view::onDragStart),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, fx_form_view::onDragEnd),
    FXMAPFUNC(SEL_MOTION, 0, fx_form_view::onMotion),
    FXMAPFUNC(SEL_TIMEOUT, fx_form_view::ID_SCROLL_UP, fx_form_view::onScrollTimer),
    FXMAPFUNC(SEL_TIMEOUT, fx_form_view::ID_SCROLL_DOWN, fx_form_view::onScrollTimer),
    FXMAPFUNC(SEL_CHORE, DRAG_CHORE_ID, fx_form_view::onScrollChore),
    FXMAPFUNC(SEL_FOCUSOUT, 0, fx_form_view::onFocusOut),
    FXMAPFUNC(SEL_UNGRABBED, 0, fx_form_view::onUngrabbed),
    FXMAPFUNC(SEL_FOCUS_UP, 0, fx_form_view::onFocusUpDown),
    FXMAPFUNC(SEL_FOCUS_DOWN, 0, fx_form_view::onFocusUpDown),
};

FXIMPLEMENT_ABSTRACT(fx_form_view, FXScrollWindow, fx_form_viewMap, ARRAYNUMBER(fx_form_viewMap))

fx_form_view::fx_form_view(FXComposite* parent, de_control_host& host)
    : FXScrollWindow(parent, LAYOUT_FILL_X | LAYOUT_FILL_Y), de_control(host) {
    content = new FXVerticalFrame(this, LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    content->setTarget(this);
    content->setSelector(ID_FORM);
    content->enable();
    caption = new FXLabel(content, FXWString(), nullptr, LAYOUT_FILL_X | JUSTIFY_LEFT | JUSTIFY_TOP);
    caption->setTarget(this);
    caption->setSelector(ID_FORM);
    verticalScrollBar()->setLine(3 * de_line_height());
    horizontalScrollBar()->setLine(de_char_width());
}

fx_form_view::~fx_form_view() {
    // A pending timer names the view as its receiver, so it has to be stopped before the view is
    // gone.
    stopScrollTimer();
    // The widgets go with the window tree; only the list's nodes are ours.
    fields.clear();
}

// ---- what the fields need

UConverter* fx_form_view::converter() {
    auto* switcher = dynamic_cast<de_switcher*>(&host);
    return switcher ? switcher->converter() : nullptr;
}

uint32_t fx_form_view::sectorSize() const {
    return disk ? disk->sectorSize() : 512;
}

FXObject* fx_form_view::commandTarget() {
    return dynamic_cast<FXObject*>(&host);
}

const uint8_t* fx_form_view::sectorBytes() {
    de_sector* s = sector();
    if (!s) return nullptr;
    const uint8_t* data = s->data();
    return s->valid() ? data : nullptr;
}

// ---- building

FXMatrix* fx_form_view::makeGrid(FXComposite* parent, FXint columns) {
    auto* grid = new FXMatrix(parent, columns, MATRIX_COUNT_COLUMNS, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    grid->setTarget(this);
    grid->setSelector(ID_FORM);
    grid->enable();
    return grid;
}

namespace {

FXLabel* make_label(fx_form_view* view, FXComposite* parent, const FXWString& text, FXuint options, FXint pad) {
    auto* label = new FXLabel(parent, text, nullptr, options, 0, 0, 0, 0, pad, pad, pad, pad);
    label->setTarget(view);
    label->setSelector(fx_form_view::ID_FORM);
    return label;
}

} // namespace

FXLabel* fx_form_view::rowLabel(FXComposite* grid, int text) {
    return make_label(this, grid, fxqtext(text), LAYOUT_RIGHT, 2);
}

FXLabel* fx_form_view::columnHeader(FXComposite* grid, int text) {
    return make_label(this, grid, fxqtext(text), LAYOUT_FILL_X, 2);
}

FXLabel* fx_form_view::plainLabel(FXComposite* parent, const FXWString& text) {
    return make_label(this, parent, text, 0, 2);
}

FXLabel* fx_form_view::letterLabel(FXComposite* parent, const FXWString& text) {
    return make_label(this, parent, text, LAYOUT_FILL_X, 0);
}

FXHorizontalFrame* fx_form_view::rowFrame(FXComposite* grid, bool reportsPresses) {
    auto* frame = new FXHorizontalFrame(grid, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    if (reportsPresses) {
        frame->setTarget(this);
        frame->setSelector(ID_FORM);
        frame->enable();
    }
    return frame;
}

// With 512-byte sectors a four-byte field fits at offset 508, where it covers 508 to 511, and is
// refused at 509.
bool fx_form_view::fits(uint32_t offset, uint32_t width) const {
    return de_form_fits(offset, width, sectorSize());
}

// The order of appending matters: blockCleared() and rangeOf() take what lies between the first
// and the last selected field in walking order, so neighbours on the form should be neighbours in
// the list.
de_form* fx_form_view::append(de_form* field) {
    if (field) fields.append(field);
    return field;
}

namespace {

// A refused field leaves an empty cell, so the grid's columns stay in step.
de_form* refused(FXComposite* grid) {
    new FXFrame(grid, 0);
    return nullptr;
}

} // namespace

de_form* fx_form_view::byteRow(FXComposite* grid, uint32_t offset, int text, bool hex, de_form** link) {
    rowLabel(grid, text);
    if (!fits(offset, 1)) return refused(grid);
    de_form* f = append(new fx_byte_field(this, offset, grid, hex));
    f->linked = link;
    return f;
}

de_form* fx_form_view::wordRow(FXComposite* grid, uint32_t offset, int text, bool hex) {
    rowLabel(grid, text);
    if (!fits(offset, 2)) return refused(grid);
    return append(new fx_word_field(this, offset, grid, hex));
}

de_form* fx_form_view::dwordRow(FXComposite* grid, uint32_t offset, int text, bool hex, de_form** link) {
    rowLabel(grid, text);
    if (!fits(offset, 4)) return refused(grid);
    de_form* f = append(new fx_dword_field(this, offset, grid, hex));
    f->linked = link;
    return f;
}

de_form* fx_form_view::qwordRow(FXComposite* grid, uint32_t offset, int text) {
    rowLabel(grid, text);
    if (!fits(offset, 8)) return refused(grid);
    return append(new fx_qword_field(this, offset, grid));
}

de_form* fx_form_view::textRow(FXComposite* grid, uint32_t offset, uint32_t length, int text) {
    rowLabel(grid, text);
    if (!fits(offset, length)) return refused(grid);
    return append(new fx_text(this, offset, length, grid));
}

// ---- iteration

de_form* fx_form_view::firstField(void*& iterator) {
    // The iterator lives on the heap behind the void pointer, so endFields() has to follow even
    // when no field was found; forEachField() does that for its callers.
    auto* it = new de_list_iterator(fields);
    iterator = it;
    return it->valid() ? static_cast<de_form*>(it->current()) : nullptr;
}

de_form* fx_form_view::nextField(void*& iterator) {
    auto* it = static_cast<de_list_iterator*>(iterator);
    if (!it || !it->valid()) return nullptr;
    it->next();
    return it->valid() ? static_cast<de_form*>(it->current()) : nullptr;
}

void fx_form_view::endFields(void*& iterator) {
    delete static_cast<de_list_iterator*>(iterator);
    iterator = nullptr;
}

// ---- de_control

void fx_form_view::refresh() {
    caption->setText(de_chs_text(*cursor));
    forEachField([](de_form* f) {
        f->refresh();
    });
    blockCleared();
}

// Brings the highlight in line with the current block, whether one exists or not. The flag goes up
// before a field is painted and down after, so both ends are included.
void fx_form_view::blockCleared() {
    de_form *first = nullptr, *last = nullptr;
    const bool any = selectedFields(first, last);
    bool inside = false;
    forEachField([&](de_form* f) {
        if (any && f == first) inside = true;
        if (inside) f->highlight();
        else f->unhighlight();
        if (any && f == last) inside = false;
    });
}

void fx_form_view::repaintAt(const de_cursor& position) {
    forEachField([&](de_form* f) {
        if (f->size() != 0 && position.offset >= f->offset() && uint64_t(position.offset) < uint64_t(f->offset()) + f->size())
            f->refresh();
    });
}

FXint fx_form_view::extraWidth() {
    return verticalScrollBar()->shown() ? verticalScrollBar()->getDefaultWidth() : 0;
}

bool fx_form_view::isSelectionEmpty() {
    de_form *first = nullptr, *last = nullptr;
    return !selectedFields(first, last);
}

void fx_form_view::ungrab() {
    if (grabbed()) FXScrollWindow::ungrab();
}

void fx_form_view::commitEdit() {
    forEachField([](de_form* f) {
        f->commit();
    });
}

// Adds up the parents' offsets, then takes off the scroll position, which is negative once
// scrolled down. A widget seen at y 30 with the position at -100 has content y 130, however the
// view scrolls later.
FXint fx_form_view::contentY(FXWindow* w) {
    FXint y = 0;
    for (FXWindow* p = w; p && p != this; p = p->getParent()) y += p->getY();
    FXint px = 0, py = 0;
    getPosition(px, py);
    return y - py;
}

void fx_form_view::fieldsInBand(FXint y1, FXint y2, de_form*& first, de_form*& last) {
    first = last = nullptr;
    const FXint lo = std::min(y1, y2), hi = std::max(y1, y2);
    forEachField([&](de_form* f) {
        FXWindow* w = f->widget();
        if (!w || !w->shown()) return;
        const FXint y = contentY(w), h = w->getHeight();
        // Edges are inclusive: the band's top lies in the field, its bottom does, or the field
        // lies wholly inside. For a band from 10 to 50, a field from 20 to 40 is caught only by
        // the third test.
        const bool in = (lo >= y && lo <= y + h) || (hi >= y && hi <= y + h) || (y >= lo && y + h <= hi);
        if (!in) return;
        if (!first) first = f;
        last = f;
    });
}

bool fx_form_view::selectedFields(de_form*& first, de_form*& last) {
    first = last = nullptr;
    if (!hasBlock()) return false;
    fieldsInBand(anchorY, currentY, first, last);
    return first && last;
}

// Spans the lowest to the highest byte of the fields, gaps included: a word at 11 and a byte at 20
// give 11 to 20. With null for both ends the range comes out reversed, 511 to 0 for 512-byte
// sectors, so ask isSelectionEmpty() first.
void fx_form_view::rangeOf(de_form* first, de_form* last, de_cursor& range) {
    range = *cursor;
    range.anchorSector = range.sector;
    uint32_t lo = sectorSize() - 1, hi = 0;
    bool inside = false;
    forEachField([&](de_form* f) {
        if (f == first) inside = true;
        if (inside && f->size() != 0) {
            lo = std::min(lo, f->offset());
            hi = std::max<uint32_t>(hi, f->offset() + f->size() - 1);
        }
        if (f == last) inside = false;
    });
    range.anchorOffset = lo; // first byte
    range.offset = hi;       // last byte
}

void fx_form_view::getSelection(de_cursor& range) {
    de_form *first = nullptr, *last = nullptr;
    selectedFields(first, last);
    rangeOf(first, last, range);
}

de_form* fx_form_view::fieldAt(uint32_t offset) {
    de_form* found = nullptr;
    forEachField([&](de_form* f) {
        if (!found && f->size() != 0 && offset >= f->offset() && uint64_t(offset) < uint64_t(f->offset()) + f->size())
            found = f;
    });
    return found;
}

// Answers the start of the cursor's row: a band of 10 pixels from the top of the cursor's field
// picks up its neighbours, and their lowest byte wins. With fields at 446 and 450 side by side and
// the cursor on 450, the offset becomes 446.
void fx_form_view::getCursor(de_cursor& out) {
    out = *cursor;
    de_form* f = fieldAt(cursor->offset);
    if (!f || !f->widget()) return;
    const FXint y = contentY(f->widget());
    de_form *first = nullptr, *last = nullptr;
    fieldsInBand(y, y + 10, first, last);
    if (!first) return;
    de_cursor range;
    rangeOf(first, last, range);
    out.offset = range.anchorOffset;
}

bool fx_form_view::focusCursorField() {
    de_form* f = fieldAt(cursor->offset);
    if (!f) return false;
    // Without the guard, the field taking the focus would move the cursor to itself. Passing the
    // field on keeps scrollToCursor() from calling back here.
    focus_without_cursor guard;
    f->focusWidget()->setFocus();
    scrollToCursor(f);
    return true;
}

void fx_form_view::scrollToCursor(const void* reason) {
    // The pointer must come from a de_form pointer, since it is cast straight back to one. Null
    // means the cursor's field, which focusCursorField() finds and passes in again.
    const de_form* field = static_cast<const de_form*>(reason);
    if (!field) {
        focusCursorField();
        return;
    }
    FXWindow* w = const_cast<de_form*>(field)->focusWidget();
    if (!w) return;
    FXint W = getWidth() - (verticalScrollBar()->shown() ? verticalScrollBar()->getWidth() : 0);
    FXint H = getHeight() - (horizontalScrollBar()->shown() ? horizontalScrollBar()->getHeight() : 0);
    if (W <= 0 || H <= 0) return;
    FXint x = 0, y = 0;
    for (FXWindow* p = w; p && p != this; p = p->getParent()) {
        x += p->getX();
        y += p->getY();
    }
    FXint px = 0, py = 0;
    getPosition(px, py);
    // Moves only as far as needed: with a visible height of 200, a field 20 high at y 190 ends at
    // 210, so the position drops by 10.
    if (x < 0) px -= x;
    else if (x + w->getWidth() > W) px -= x + w->getWidth() - W;
    if (y < 0) py -= y;
    else if (y + w->getHeight() > H) py -= y + w->getHeight() - H;
    setPosition(px, py);
}

void fx_form_view::focusInitialField() {
    void* it = nullptr;
    de_form* f = firstField(it);
    endFields(it);
    if (!f) return;
    focus_without_cursor guard;
    f->focusWidget()->setFocus();
    scrollToCursor(f);
}

void fx_form_view::layout() {
    FXScrollWindow::layout();
    if (built) return;
    refresh();
    insideUpdate = true;
    // Set before the focus and the scrolling below, so that a further layout they bring about
    // returns at once instead of starting over.
    built = true;
    if (!focusCursorField()) {
        // The large negative value asks for the end of the content. From there focusInitialField()
        // scrolls back up only as far as the first field needs, which puts it at the view's top
        // edge when enough content follows it.
        if (host.viewIndex() == PARTITION_TABLE_VIEW) {
            FXint px = 0, py = 0;
            getPosition(px, py);
            setPosition(px, -1000000);
        }
        focusInitialField();
        host.updatePositionText();
    }
    insideUpdate = false;
}

// ---- keys

long fx_form_view::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
    auto* ev = static_cast<FXEvent*>(ptr);
    // Keys with Ctrl or Alt are left to the scroll window. Page keys change the sector but keep
    // the offset, and at either end of the range they are still consumed, so the form does not
    // scroll instead.
    if (ev && !(ev->state & (CONTROLMASK | ALTMASK))) {
        switch (FXuint(ev->code)) {
        case KEY_Return:
        case KEY_KP_Enter:
            if (FXObject* t = commandTarget()) t->handle(this, FXSEL(SEL_COMMAND, GOTO_TABLE_ENTRY), nullptr);
            return 1;
        case KEY_Page_Up:
            if (cursor->sector > firstSector) {
                cursor->mark();
                --cursor->sector;
                cursorMoved(nullptr);
            }
            return 1;
        case KEY_Page_Down:
            if (cursor->sector < lastSector) {
                cursor->mark();
                ++cursor->sector;
                cursorMoved(nullptr);
            }
            return 1;
        default: break;
        }
    }
    return FXScrollWindow::onKeyPress(sender, sel, ptr);
}

long fx_form_view::onKeyRelease(FXObject* sender, FXSelector sel, void* ptr) {
    auto* ev = static_cast<FXEvent*>(ptr);
    if (ev && !(ev->state & (CONTROLMASK | ALTMASK))) {
        switch (FXuint(ev->code)) {
        case KEY_Return:
        case KEY_Up:
        case KEY_Down:
        case KEY_Page_Up:
        case KEY_Page_Down: return 1;
        default: break;
        }
    }
    return FXScrollWindow::onKeyRelease(sender, sel, ptr);
}

long fx_form_view::onFocusUpDown(FXObject*, FXSelector, void*) {
    return 1;
}

// ---- selecting fields by dragging

long fx_form_view::onDragStart(FXObject* sender, FXSelector, void* ptr) {
    auto* ev = static_cast<FXEvent*>(ptr);
    auto* from = dynamic_cast<FXWindow*>(sender);
    if (!ev) return 0;
    anchorY = ev->win_y + (from ? contentY(from) : 0);
    currentY = anchorY;
    // The focus is taken before grab() and the dragging flag, because onFocusOut() ends a drag and
    // could otherwise undo both.
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    grab();
    dragging = true;
    clearBlock();
    return 1;
}

long fx_form_view::onMotion(FXObject*, FXSelector, void* ptr) {
    auto* ev = static_cast<FXEvent*>(ptr);
    if (!isValid()) {
        clearBlock();
        return 1;
    }
    if (!dragging || !ev) return 0;
    const FXint y = ev->win_y;
    const FXint bottom = getHeight() - (horizontalScrollBar()->shown() ? horizontalScrollBar()->getHeight() : 0);
    if (y < 0) startScrollTimer(SCROLL_DELAY, this, ID_SCROLL_UP);
    else if (y >= bottom) startScrollTimer(SCROLL_DELAY, this, ID_SCROLL_DOWN);
    else stopScrollTimer();
    FXint px = 0, py = 0;
    getPosition(px, py);
    // The view has the grab, so y is its own coordinate and only the scroll position has to come
    // off.
    currentY = y - py;
    if (!hasBlock()) finishBlock();
    blockCleared();
    return 1;
}

long fx_form_view::onScrollTimer(FXObject*, FXSelector sel, void*) {
    // The timer has fired, so its handle is dropped first. While a chore is pending the tick does
    // nothing more and does not start the timer again; onScrollChore() resumes the scrolling.
    de_control::scrollTimer = nullptr;
    if (scrollChore) return 1;
    const FXuint id = FXSELID(sel);
    const FXint step = id == ID_SCROLL_UP ? SCROLL_STEP : -SCROLL_STEP;
    FXint px = 0, py = 0;
    getPosition(px, py);
    setPosition(px, py + step);
    // The pointer stays put while the content moves, so its content y changes the other way:
    // scrolling up from -100 to -80 takes currentY from 130 to 110.
    currentY -= step;
    blockCleared();
    startScrollTimer(SCROLL_DELAY, this, id);
    return 1;
}

long fx_form_view::onScrollChore(FXObject*, FXSelector, void*) {
    scrollChore = nullptr;
    if (!de_control::scrollTimer && scrollMessage) handle(this, scrollMessage, nullptr);
    return 1;
}

// Release, loss of focus and loss of the grab all end here, perhaps in turn for the same drag,
// hence the grabbed() test. The block and its two heights are left alone, so the selection
// outlives the drag.
void fx_form_view::endDrag() {
    if (grabbed()) FXScrollWindow::ungrab();
    stopScrollTimer();
    dragging = false;
}

long fx_form_view::onDragEnd(FXObject*, FXSelector, void*) {
    endDrag();
    return 1;
}

long fx_form_view::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    endDrag();
    return FXScrollWindow::onFocusOut(sender, sel, ptr);
}

long fx_form_view::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    endDrag();
    return FXScrollWindow::onUngrabbed(sender, sel, ptr);
}
