// fx_de_window: the sector editor's top-level window over one disk or a range of its sectors: a
// menu bar, the command tool bar, the encoding tool bar, a status bar and the view switcher. What
// it offers follows the policy: with a read-only policy, or a disk not opened for writing, no entry
// or button that changes data exists, and closing the window ends only its own modal loop.
#pragma once

#include <cstdint>

#include "toolkit/FXTopWindow.h"

class FXComboBox;
class FXIcon;
class FXLabel;
class FXMenuPane;
class FXStatusbar;
class FXToolbar;
class FXToolbarShell;
class de_switcher;

// Windows whose contents are built and that have not closed, and shown open-disk dialogs.
extern int32_t de_window_count;
extern int32_t de_open_dialog_count;

class fx_de_window : public FXTopWindow {
    FXDECLARE(fx_de_window)
public:
    enum : FXuint {
        ID_CLOSE_WINDOW = 59,
        ID_MAIN_TOOLBAR = 60,
        ID_ENCODING_TOOLBAR = 61,
        ID_STATUS_BAR = 62,
    };

    fx_de_window(FXWindow* owner, uint32_t diskId, uint64_t firstSector, uint64_t sectorCount, uint64_t startSector,
                 uint32_t startOffset, FXuint opts, FXint x, FXint y, FXint w, FXint h);
    fx_de_window(FXApp* app, uint32_t diskId, uint64_t firstSector, uint64_t sectorCount, uint64_t startSector,
                 uint32_t startOffset, FXuint opts, FXint x, FXint y, FXint w, FXint h);
    ~fx_de_window() override;

    void create() override;
    void destroy() override;
    void layout() override;
    // Creates, shows at the placement, runs a modal loop for the window, destroys it; the loop's
    // result.
    virtual FXint execute(FXuint placement);
    // A subclass answers true to start in the hex view.
    virtual bool startsInHexView() { return false; }

    de_switcher* getSwitcher() const { return switcher; }
    FXMenuPane* getMenu(int index) const { return index >= 0 && index < 5 ? menus[index] : nullptr; }
    FXToolbar* getMainToolbar() const { return mainToolbar; }
    FXComboBox* getEncodingChooser() const { return encodingChooser; }
    void setKeepSize(bool keep) { keepSize = keep; }

    long onClose(FXObject*, FXSelector, void*);
    // Escape and Alt+F4 that no window inside took close the window as its close box does.
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onCmdShowBar(FXObject*, FXSelector, void*);
    long onUpdShowBar(FXObject*, FXSelector, void*);

protected:
    fx_de_window() = default;

private:
    void buildContents();
    void buildMenus(bool mayChange);
    void buildToolbar(bool mayChange);
    void buildEncodingChooser();
    FXWindow* barWindow(FXuint id) const;

    uint32_t diskId = 0;
    uint64_t firstSector = 0, sectorCount = 0, startSector = 0;
    uint32_t startOffset = 0;
    de_switcher* switcher = nullptr;
    FXIcon* icon = nullptr;
    FXMenuPane* menus[5] = {};
    FXToolbarShell* menubarShell = nullptr;
    FXToolbarShell* mainToolbarShell = nullptr;
    FXToolbar* mainToolbar = nullptr;
    FXToolbarShell* encodingToolbarShell = nullptr;
    FXToolbar* encodingToolbar = nullptr;
    FXStatusbar* statusBar = nullptr;
    FXComboBox* encodingChooser = nullptr;
    bool laidOut = false;
    bool keepSize = false;
    bool built = false;   // menus, bars and switcher made
    bool counted = false; // counted in de_window_count (from create to close)
};

// An editor picture by name (menu and tool-bar images, "main16.png"); none without the picture or
// without the widget library's application.
FXIcon* de_icon(const char* name, FXuint opts = 0x208);
