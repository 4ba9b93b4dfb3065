// FXQFollowBox: a horizontal range bar. A bar spans [begin, end) of a total between two end caps
// over a stippled track; with FOLLOWBOX_BEGIN / FOLLOWBOX_END a handle at that edge resizes it, with
// FOLLOWBOX_MOVE the whole bar moves. The bar's length stays within [minLength, maxLength] and its
// end within the total; every change the user drags tells the target SEL_CHANGED (no data).
//
// Commands: ID_SETINTVALUE moves the edge the options make movable (the begin, keeping the length
// when the bar moves; the end with FOLLOWBOX_END alone), ID_GETINTVALUE reads it back,
// ID_SETINTRANGE / ID_GETINTRANGE set and read the length range (two FXuint).
#pragma once

#include "toolkit/FXFrame.h"

class FXCursor;
class FXFont;

enum : FXuint {
    FOLLOWBOX_END = 0x100000,   // a handle at the end
    FOLLOWBOX_BEGIN = 0x200000, // a handle at the begin
    FOLLOWBOX_MOVE = 0x400000,  // the bar moves as a whole
};

class FXQFollowBox : public FXFrame {
    FXDECLARE(FXQFollowBox)
public:
    // Parts under the pointer (partAt) and of a drag.
    enum Part { PART_BEGIN = 0, PART_END = 1, PART_BAR = 2, PART_LEFTCAP = 3, PART_RIGHTCAP = 4, PART_NONE = 5 };

    FXQFollowBox(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = FRAME_SUNKEN | FRAME_THICK,
                 FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 0, FXint pr = 0, FXint pt = 0,
                 FXint pb = 0);
    ~FXQFollowBox() override;

    void create() override;
    void destroy() override;
    void layout() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // The begin (end) after the length rules; FALSE when it did not change.
    virtual FXbool setBegin(FXuint v);
    virtual FXbool setEnd(FXuint v);
    // Called when a begin drag would make the bar pass the total; the answer is not used.
    virtual long onBeginPastTotal() { return 0; }
    virtual FXbool canRelease() const { return TRUE; }
    virtual FXint getMinBarWidth() const { return 10; }
    virtual void drawBar(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    virtual void drawLeftCap(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    virtual void drawRightCap(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    virtual void drawHandle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    virtual void drawTrack(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    virtual FXint partAt(FXint x, FXint y) const;
    // The edge the options make movable (see the header comment).
    virtual void setValue(FXuint v);

    // Unchanged: nothing. Else both lengths are taken, the total grows to hi - lo when smaller and
    // begin and end are put through the rules again.
    void setLengthRange(FXuint lo, FXuint hi);

    FXuint getBegin() const { return begin; }
    FXuint getEnd() const { return end; }
    FXuint getMinLength() const { return minLength; }
    FXuint getMaxLength() const { return maxLength; }
    FXuint getTotal() const { return total; }
    FXint getTrackStart() const { return trackStart; }
    FXint getTrackWidth() const { return trackWidth; }
    FXint getBarX() const { return barX; }
    FXint getBarWidth() const { return barWidth; }
    FXint getBeginHandle() const { return beginHandle; }
    FXint getEndHandle() const { return endHandle; }
    FXint getDragPart() const { return dragPart; }
    FXCursor* getMoveCursor() const { return moveCursor; }

    long onMotion(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdSetIntRange(FXObject*, FXSelector, void*);
    long onCmdGetIntRange(FXObject*, FXSelector, void*);

protected:
    FXQFollowBox() = default;
    // The drag step: the value under the pointer for the part being dragged.
    long dragTo(FXint x);
    // Cursor and hovered part for a pointer not dragging.
    void hover(FXint x, FXint y);

    FXuint begin = 10000;
    FXuint end = 15000;
    FXuint minLength = 4000;
    FXuint maxLength = 20000;
    FXuint total = 20000;
    FXint leftCap = 10;
    FXint rightCap = 10;
    FXint beginHandle = 0;
    FXint endHandle = 0;
    FXint trackStart = 0;
    FXint trackWidth = 0;
    FXint barX = 0;
    FXint barWidth = 0;
    FXint dragPart = PART_NONE;
    FXint grabOffset = 0;
    FXColor trackColor = 0;
    FXCursor* moveCursor = nullptr;
    FXFont* font = nullptr;
};
