// fx_form_view: the base of the editor's structure views (partition table, boot sectors, FAT
// directory). It shows the sector under the shared cursor as a caption and grids of labels and
// form fields (de_form), and answers the editor's control protocol for a form: refresh, selection
// of whole fields by dragging, Page Up / Page Down between sectors, and a keyboard focus that
// follows the cursor. The derived views only build their grids.
//
// A row builder refuses a field whose bytes would lie past the end of the sector: the row then
// shows its label and an empty cell, and the field never reads outside the sector.
#pragma once

#include <cstdint>

#include "editor/de_control.h"
#include "editor/de_form.h"
#include "toolkit/FXScrollWindow.h"

#include <unicode/ucnv.h>

class FXLabel;
class FXMatrix;
class FXVerticalFrame;
class FXHorizontalFrame;

// While set, a field that takes the keyboard focus moves the cursor to itself; the view clears
// it around the focus changes it makes itself.
extern bool focusMovesCursor;

class fx_form_view : public FXScrollWindow, public de_control {
    FXDECLARE_ABSTRACT(fx_form_view)
public:
    // Message id of the content frame, the grids, frames and labels (their presses start a drag),
    // and of the auto-scroll timers.
    enum : FXuint { ID_FORM = 56, ID_SCROLL_UP = 57, ID_SCROLL_DOWN = 58 };

    fx_form_view(FXComposite* parent, de_control_host& host);
    ~fx_form_view() override;

    void layout() override;

    // Field iteration (the directory view walks its cell table instead of the list).
    virtual de_form* firstField(void*& iterator);
    virtual de_form* nextField(void*& iterator);
    virtual void endFields(void*& iterator);
    virtual void focusInitialField();

    // de_control
    void refresh() override;
    void blockCleared() override;
    void repaintAt(const de_cursor& position) override;
    FXint extraWidth() override;
    bool isSelectionEmpty() override;
    void reload() override { built = false; }
    void ungrab() override;
    FXWindow* window() override { return this; }
    void repaintOwnCursor(bool) override {}
    void repaintCursors(bool) override {}
    void scrollToCursor(const void* field) override;
    void commitEdit() override;
    void getSelection(de_cursor& range) override;
    void getCursor(de_cursor& out) override;

    // What the fields need of the view.
    UConverter* converter();
    uint32_t sectorSize() const;
    // The object that takes the view's commands (go to a sector), the switcher.
    FXObject* commandTarget();
    // The cursor's sector bytes, none when not read.
    const uint8_t* sectorBytes();

    // Row builders: a row label in the grid, then the field (refused, with an empty cell in its
    // place, when its bytes do not lie inside the sector). Each answers the field or none.
    FXMatrix* makeGrid(FXComposite* parent, FXint columns);
    FXLabel* rowLabel(FXComposite* grid, int text);
    FXLabel* columnHeader(FXComposite* grid, int text);
    FXLabel* plainLabel(FXComposite* parent, const FXWString& text);
    FXLabel* letterLabel(FXComposite* parent, const FXWString& text);
    FXHorizontalFrame* rowFrame(FXComposite* grid, bool reportsPresses = true);
    de_form* byteRow(FXComposite* grid, uint32_t offset, int text, bool hex = false, de_form** link = nullptr);
    de_form* wordRow(FXComposite* grid, uint32_t offset, int text, bool hex = false);
    de_form* dwordRow(FXComposite* grid, uint32_t offset, int text, bool hex = false, de_form** link = nullptr);
    de_form* qwordRow(FXComposite* grid, uint32_t offset, int text);
    de_form* textRow(FXComposite* grid, uint32_t offset, uint32_t length, int text);
    // Appends a field made elsewhere (its widget a child of a grid or frame of this view), or,
    // when it does not fit the sector, nothing: the caller must not build it.
    bool fits(uint32_t offset, uint32_t width) const;
    de_form* append(de_form* field);

    // The first and last selected fields (none unless a block is marked).
    bool selectedFields(de_form*& first, de_form*& last);
    // The first field (size not 0) whose bytes hold the offset.
    de_form* fieldAt(uint32_t offset);
    // Gives the focus to the cursor's field without moving the cursor; false when none covers it.
    bool focusCursorField();
    // Every field in iteration order, for the tests.
    template <class F> void forEachField(F f) {
        void* it = nullptr;
        for (de_form* field = firstField(it); field; field = nextField(it)) f(field);
        endFields(it);
    }

    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onDragStart(FXObject*, FXSelector, void*);
    long onDragEnd(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onScrollTimer(FXObject*, FXSelector, void*);
    long onScrollChore(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onFocusUpDown(FXObject*, FXSelector, void*);

    FXVerticalFrame* content = nullptr;
    FXLabel* caption = nullptr;
    de_list fields{false};
    bool built = false;
    FXint anchorY = 0;
    FXint currentY = 0;

protected:
    // The content y of a window (its position below the view, less the scroll position).
    FXint contentY(FXWindow* w);
    void fieldsInBand(FXint y1, FXint y2, de_form*& first, de_form*& last);
    void rangeOf(de_form* first, de_form* last, de_cursor& range);
    void endDrag();
};
