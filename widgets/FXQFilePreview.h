// The preview beside a file list: a panel that follows a file browser's current item and shows a
// pane picked by the item's file type, filled half a second after the last change so that moving
// quickly through a list fills it once, with the item the user stops on.
#pragma once

#include "toolkit/FXComposite.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXTimerQueue.h"
#include "widgets/FXQFileBrowser.h"

class FXLabel;

// The abstract pane: shows one item.
class FXQFilePreview : public FXPacker {
    FXDECLARE_ABSTRACT(FXQFilePreview)
public:
    // Hidden until it first shows an item.
    FXQFilePreview(FXComposite* p, FXQFileBrowser* b);
    // Null or an item that does not exist: the pane keeps what it shows (see each pane).
    virtual void setItem(FXQFileBrowserItem* item) = 0;
    FXQFileBrowser* getBrowser() const { return browser; }

protected:
    FXQFilePreview() = default;
    FXQFileBrowser* browser = nullptr;
};

// The pane of ordinary files: icon and display name, and the type text.
class FXQFileDefaultPreview : public FXQFilePreview {
    FXDECLARE(FXQFileDefaultPreview)
public:
    FXQFileDefaultPreview(FXComposite* p, FXQFileBrowser* b);
    void setItem(FXQFileBrowserItem* item) override;
    FXLabel* getNameLabel() const { return nameLabel; }
    FXLabel* getTypeLabel() const { return typeLabel; }
    // The default preview's factory makes the type label with the pane.
    void setTypeLabel(FXLabel* label) { typeLabel = label; }

protected:
    FXQFileDefaultPreview() = default;
    FXLabel* nameLabel = nullptr;
    FXLabel* typeLabel = nullptr;
};

// The pane of directories and drives: as the default one, plus the volume's available and total
// space. An item that does not exist, or a plain file, shows the directory that holds it.
class FXQFileDirPreview : public FXQFileDefaultPreview {
    FXDECLARE(FXQFileDirPreview)
public:
    FXQFileDirPreview(FXComposite* p, FXQFileBrowser* b);
    void setItem(FXQFileBrowserItem* item) override;
    FXLabel* getSpaceLabel() const { return spaceLabel; }

protected:
    FXQFileDirPreview() = default;
    FXLabel* spaceLabel = nullptr;
};

// The holder: one of the browser's views.
class FXQFilePreviewPanel : public FXComposite {
    FXDECLARE(FXQFilePreviewPanel)
public:
    enum { ID_PREVIEW = 56 };
    // Fills the pane this long after the last change.
    static constexpr FXint FILL_DELAY = 500;

    FXQFilePreviewPanel(FXComposite* p, FXQFileBrowser* b, FXuint opts = 0, FXint x = 0, FXint y = 0,
                        FXint w = 0, FXint h = 0);
    // A pending fill is removed here too, for a panel deleted without being destroyed.
    ~FXQFilePreviewPanel() override;

    long onPreviewTimer(FXObject*, FXSelector, void*);

    // Joins the browser's views.
    void create() override;
    // Removes a pending fill and leaves the browser's views.
    void destroy() override;
    void layout() override;
    FXint getDefaultWidth() override { return 300; }
    FXint getDefaultHeight(FXint = -1) override { return 400; }
    void applyPendingChanges(FXuint mask) override;

    FXQFilePreview* getPreview() const { return preview; }
    FXbool isFillPending() const;

protected:
    FXQFilePreviewPanel() = default;

private:
    void removeTimer();

    // Whether the type is the one the pane was made for. The type is remembered by value: the
    // browser's record of it may be removed (and its memory reused by another type) meanwhile.
    FXbool isPreviewType(const FXQFileType* type) const;

    FXQFilePreview* preview = nullptr;
    FXbool hasPreviewType = FALSE;
    FXQFileType previewType;
    FXTimer timer;
    // The browser may go before the panel.
    FXLiveRef<FXQFileBrowser> browser;
};
