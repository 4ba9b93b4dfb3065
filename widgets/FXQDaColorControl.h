// FXQDaColorControl: one entry of the colour legend of the disk map and the disk lists, a caption
// naming a kind of disk area and a colour well showing the colour the disk widgets draw it in.
// Choosing a colour in the well changes it for every disk browser at once (FXQDaBrowser::setColor),
// and every view of them repaints in it. The legend keeps no copy of the colour.
#pragma once

#include "toolkit/FXHorizontalFrame.h"

class FXColorWell;
class FXLabel;
class FXQDaBrowser;

class FXQDaColorControl : public FXHorizontalFrame {
    FXDECLARE(FXQDaColorControl)
public:
    enum { ID_COLORWELL = FXHorizontalFrame::ID_LAST, ID_LAST };

    // index: DACOLOR_PRIMARY 0, DACOLOR_LOGICAL 1, DACOLOR_UNALLOC 2, DACOLOR_UNSUPPORTED 3 (no
    // caption).
    FXQDaColorControl(FXComposite* parent, FXQDaBrowser* document, FXint index, FXuint opts = 0);

    FXQDaBrowser* getDocument() const { return document; }
    FXint getColorIndex() const { return colorIndex; }
    FXLabel* getCaption() const { return caption; }
    FXColorWell* getWell() const { return well; }

    long onCmdColorWell(FXObject*, FXSelector, void*);

protected:
    FXQDaColorControl() = default;

    FXQDaBrowser* document = nullptr;
    FXint colorIndex = 0;
    FXLabel* caption = nullptr;
    FXColorWell* well = nullptr;
};
