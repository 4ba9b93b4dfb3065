// FXScrollbarLong: the scroll bar of the sector editor's hex view, whose range, position, thumb
// position and drag point are 64-bit. It is the toolkit's bar (same options, message ids, painting,
// button modes and timers) with 64-bit values: SEL_CHANGED and SEL_COMMAND carry a pointer to the
// 64-bit position, and the value commands read and write 64-bit values.
#pragma once

#include "toolkit/FXScrollbar.h"

class FXScrollbarLong : public FXScrollbar {
    FXDECLARE(FXScrollbarLong)
  public:
    FXScrollbarLong(FXWindow* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = SCROLLBAR_VERTICAL,
                    FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);

    // Below 1 becomes 1; the page and position are clamped again.
    void setRange(FXlong r);
    void setPage(FXint p);
    void setLine(FXint l);
    // Clamped to 0 .. range - page; the thumb follows.
    void setPosition(FXlong p);
    FXlong getRange() const { return model.getRange(); }
    FXint getPage() const { return FXint(model.getPage()); }
    FXint getLine() const { return FXint(model.getLine()); }
    FXlong getPosition() const { return model.getPosition(); }
    // The wheel's target position while a wheel scroll runs, else the drag point.
    FXlong getDragPoint() const { return model.getDragPoint(); }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdSetIntRange(FXObject*, FXSelector, void*);
    long onCmdGetIntRange(FXObject*, FXSelector, void*);

  protected:
    FXScrollbarLong();

  private:
    void notifyTarget(FXuint type, FXlong position) override;
    // The position handed to the target stays here while the target looks at it.
    FXlong told_ = 0;
};
