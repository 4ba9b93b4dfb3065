// FXSwitcher: a packer that shows exactly one of its children, each laid over the whole interior.
// The index of the shown child (counted over all children, hidden ones included) is its value:
// set directly, by ID_SETVALUE / ID_SETINTVALUE (silently), or by a control bound to
// ID_SWITCH_FIRST + k (which also tells the target). Controls bound to those ids are kept checked
// exactly while their child is the current one. The change shows at the next layout.
#pragma once

#include "toolkit/FXPacker.h"

class FXSwitcher : public FXPacker {
    FXDECLARE(FXSwitcher)
public:
    enum {
        ID_SWITCH_FIRST = FXPacker::ID_LAST,
        ID_SWITCH_LAST = ID_SWITCH_FIRST + 100,
        ID_LAST,
    };

    FXSwitcher(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
               FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);

    // Nothing for a negative index or the current one; an index past the last child is kept and
    // shows no child. With notify the target hears SEL_COMMAND with the index as data.
    void setCurrent(FXint index, FXbool notify = FALSE);
    FXint getCurrent() const { return current; }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;
    void layout() override;
    // The largest child, shown or not, plus paddings and border.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // Only the current child gets its pending changes; the others keep theirs until shown.
    void applyPendingChanges(FXuint mask) override;

    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdOpen(FXObject*, FXSelector, void*);
    long onUpdOpen(FXObject*, FXSelector, void*);

protected:
    FXSwitcher() = default;

    FXint current = 0;
};
