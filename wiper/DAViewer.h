// DAViewer: the disks once more after the wipe, on the graphical disk map. Clicking a disk or a
// partition opens the sector editor over it (read-only under the wiper's policy, starting in the
// hex view); when the editor closes, the viewer is back. GUI thread only.
#pragma once

#include "toolkit/FXDialogBox.h"

#include <cstdint>

class FXQDaBrowser;
class FXQDaBrowserItem;
class FXQDaGraphView;
class FXVerticalFrame;

// The sectors the editor opens for a map item: a disk's whole range, a holder's own sectors.
struct viewer_range {
    uint32_t disk_id = 0;
    uint64_t first = 0, count = 0;
};

// The range for the item; false for items without one (the computer, a partition table) and for a
// holder whose place the engine does not know.
bool viewerRangeFor(const FXQDaBrowserItem* item, viewer_range& range);

class DAViewer : public FXDialogBox {
    FXDECLARE(DAViewer)
public:
    enum { ID_DOCUMENT = 61, ID_DISK_MAP = 62 };

    explicit DAViewer(FXWindow* owner);
    // Deletes the viewer's own disk browser document.
    ~DAViewer() override;

    // The picture panel and each of its children.
    void setPanelBackColor(FXColor color);

    FXQDaBrowser* getDocument() const { return document; }
    FXQDaGraphView* getDiskMap() const { return diskMap; }
    FXVerticalFrame* getPicturePanel() const { return picturePanel; }

    // A click on the map (data: the map item): the editor over its range, with the application's
    // engine hooks away while it runs. Items without a range do nothing.
    long onClickedDisk(FXObject* sender, FXSelector sel, void* data);
    // Return or Space on the map's current tile opens it as a click does (before the dialog's
    // default button could take Return).
    long onKeyPress(FXObject* sender, FXSelector sel, void* data);
    long onKeyRelease(FXObject* sender, FXSelector sel, void* data);

protected:
    DAViewer() = default;
    // Runs the editor window over the range modally and deletes it.
    virtual void runEditor(const viewer_range& range);

private:
    FXVerticalFrame* picturePanel = nullptr;
    FXQDaBrowser* document = nullptr;
    FXQDaGraphView* diskMap = nullptr;
};
