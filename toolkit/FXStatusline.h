// FXStatusline: the one-line text of a status bar. At every GUI update it shows the help text of
// the widget under the pointer, else of the focused widget of the active window, else whatever its
// target supplies, else its idle text ("normal text"). A temporary message set with setText (or
// ID_SETSTRINGVALUE) stays until the next update in which nobody answers.
#pragma once

#include "toolkit/FXLabel.h"

class FXStatusline : public FXLabel {
    FXDECLARE(FXStatusline)
public:
    FXStatusline(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0);

    // The window and the font only: a status line has no hot key and no icon.
    void create() override;
    void detach() override;
    // The text does not count: the bar gives the status line the room that is left.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Repaints at once when it changes; shown from the next update in which nobody answers.
    void setNormalText(const FXWString& text);
    const FXWString& getNormalText() const { return normalText; }
    // The idle text every status line starts with: catalogue text 1326.
    static const FXWString& defaultNormalText();

    long onUpdate(FXObject*, FXSelector, void*);
    long onCmdSetStringValue(FXObject*, FXSelector, void*);
    long onCmdGetStringValue(FXObject*, FXSelector, void*);

protected:
    FXStatusline();
    FXWString normalText;
};
