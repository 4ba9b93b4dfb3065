// de_open_dlg: the dialog in which the user picks a disk or a partition on the disk map and opens
// an editor window over it (a whole disk: sectors 0 to its last; a partition or area: exactly its
// sectors). Offered only by an editor that owns the application; while one is shown, closing the
// last editor window does not leave the editor.
#pragma once

#include <cstdint>

#include "toolkit/FXDialogBox.h"

class FXButton;
class FXQBrowserItem;
class FXQDaBrowser;
class FXVerticalFrame;
class fx_de_window;

class de_open_dlg : public FXDialogBox {
    FXDECLARE(de_open_dlg)
public:
    enum : FXuint {
        ID_CANCEL_OPEN = 59,
        ID_OPEN = 60,
        ID_MAP = 61,
        ID_BROWSER = 62,
        ID_HELP_OPEN = 63,
    };

    explicit de_open_dlg(FXApp* app);
    explicit de_open_dlg(FXWindow* owner);
    ~de_open_dlg() override;

    void create() override;
    void hide() override;
    FXint getDefaultHeight(FXint w = -1) override;

    uint32_t getDiskId() const { return diskId; }
    uint64_t getFirstSector() const { return firstSector; }
    uint64_t getSectorCount() const { return sectorCount; }
    FXQDaBrowser* getBrowser() const { return browser; }
    FXButton* getOkButton() const { return okButton; }
    // The editor window the last open made (the application's; none before).
    fx_de_window* getOpened() const { return opened; }

    long onCmdCancel(FXObject*, FXSelector, void*);
    long onCmdOpen(FXObject*, FXSelector, void*);
    long onCmdHelp(FXObject*, FXSelector, void*);
    long onBrowserChanged(FXObject*, FXSelector, void*);

protected:
    de_open_dlg() = default;

private:
    void build();

    uint32_t diskId = 0;
    uint64_t firstSector = 0;
    uint64_t sectorCount = 0;
    FXQDaBrowser* browser = nullptr;
    FXButton* okButton = nullptr;
    FXVerticalFrame* mapFrame = nullptr;
    FXWindow* map = nullptr;
    fx_de_window* opened = nullptr;
    bool counted = false;
};

// Makes an open-disk dialog owned by the application, creates it and shows it centred.
de_open_dlg* de_open_disk(FXApp* app);
