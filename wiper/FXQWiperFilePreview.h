// The preview of an algorithm file in the wizard's file browser: the file's icon and name, the name
// of the first algorithm in it, and that algorithm's passes. A file that is not an algorithm file,
// or whose first algorithm cannot be used, shows its icon and name only.
#pragma once

#include "widgets/FXQFilePreview.h"
#include "wipe/w_container.h"

class FXQTextView;
class AlgorithmList;

class FXQWiperFilePreview : public FXQFileDefaultPreview {
    FXDECLARE(FXQWiperFilePreview)
public:
    // Item flags the preview sets on the item it was given.
    enum : FXuint {
        ITEM_UNREADABLE_DIRECTORY = 0x10000,
        ITEM_ALGORITHM_FILE = 0x20000,
    };

    FXQWiperFilePreview(FXComposite* p, FXQFileBrowser* b);
    // Deletes the pass list before the algorithms its rows point into.
    ~FXQWiperFilePreview() override;
    void setItem(FXQFileBrowserItem* item) override;
    // The label on top; below it the name view over the upper half, the pass list over the lower
    // half (the upper one takes the odd pixel).
    void layout() override;

    FXQTextView* getNameView() const { return nameView; }
    // The pass list of the file last read; null before one.
    AlgorithmList* getPassList() const { return passList; }
    FXPacker* getLowerArea() const { return lower; }
    FXPacker* getUpperArea() const { return upper; }

protected:
    FXQWiperFilePreview() = default;

private:
    // Reads the file; true when its first algorithm can be used.
    bool readAlgorithms(i_dir* directory, FXQFileBrowserItem* item);
    void tellBrowserTarget();

    FXQTextView* nameView = nullptr;
    FXPacker* upper = nullptr;
    FXPacker* lower = nullptr;
    AlgorithmList* passList = nullptr;
    WContainer algorithms;
};

// The file browser's preview factory for algorithm files.
FXQFilePreview* makeWiperFilePreview(FXComposite* parent, FXQFileBrowser* browser);
