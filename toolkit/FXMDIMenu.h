// FXMDIMenu: the window menu of framed windows, opened by a frame's window-menu button. Six
// commands, each sent to the given target window: next window, previous window, restore,
// minimise, maximise and close. The desktop is the target of the menu top-level windows share,
// and passes the last four on to the active frame. Callers may append entries of their own.
#pragma once

#include "toolkit/FXMenuPane.h"

class FXIcon;

class FXMDIMenu : public FXMenuPane {
    FXDECLARE(FXMDIMenu)
public:
    FXMDIMenu(FXWindow* owner, FXObject* target = nullptr);
    // Deletes the four icons.
    ~FXMDIMenu() override;

    FXIcon* getCloseIcon() const { return iconClose; }
    FXIcon* getMaximizeIcon() const { return iconMaximize; }
    FXIcon* getMinimizeIcon() const { return iconMinimize; }
    FXIcon* getRestoreIcon() const { return iconRestore; }

protected:
    FXMDIMenu() = default;

private:
    FXIcon* iconClose = nullptr;
    FXIcon* iconMaximize = nullptr;
    FXIcon* iconMinimize = nullptr;
    FXIcon* iconRestore = nullptr;
};
