// FXMenuCommand: the menu entry that sends a command to its target (SEL_COMMAND, its message id,
// data 1) when it is chosen: released over while active, Return on it, or its hot key. The menu
// closes first, so the target runs with the menu already hidden. A command may carry a check mark
// or a radio dot (its state), and an accelerator: the text between the first and the second tab
// ("&Open\tCtrl+O\tOpen a file") is shown right-aligned, and the key it names is entered in the
// accelerator table of the pane's owner, so it fires the command without opening the menu. The
// accelerator leaves that table again when the command is deleted.
#pragma once

#include "toolkit/FXMenuCaption.h"

class FXMenuCommand : public FXMenuCaption {
    FXDECLARE(FXMenuCommand)
public:
    FXMenuCommand(FXComposite* p, const FXWString& text, FXIcon* ic = nullptr, FXObject* tgt = nullptr,
                  FXSelector sel = 0, FXuint opts = 0);
    // Removes the accelerator from the owner's table (only while it still names this command).
    ~FXMenuCommand() override;

    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // Both mark the command active the way setActive does, after the window's own handling.
    void setFocus() override;
    void killFocus() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // The shown text only; the registered accelerator stays.
    void setAccelText(const FXWString& text);
    FXHotKey getAccel() const { return accel; }
    // State: 0 nothing, 1 check mark, 2 radio dot. Each repaints only on a change.
    void check();
    void uncheck();
    FXbool getCheck() const { return state == 1; }
    void checkRadio();
    void uncheckRadio();
    FXbool getCheckRadio() const { return state == 2; }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onActivate(FXObject*, FXSelector, void*);
    long onDeactivate(FXObject*, FXSelector, void*);
    long onButtonPress(FXObject*, FXSelector, void*);
    long onButtonRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    long onCheck(FXObject*, FXSelector, void*);
    long onUncheck(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdAccel(FXObject*, FXSelector, void*);

protected:
    FXMenuCommand() = default;
    // Closes the whole open menu: ID_UNPOST with data 1 to the parent pane.
    void unpostMenu();
    // SEL_COMMAND with the message id and data 1 to the target, if any.
    void fire();
    // Closes the menu, then fires (unless closing deleted the command); 1.
    long choose();

    FXHotKey accel = 0;
    FXuchar state = 0;

private:
    // The table the accelerator was entered in, while it exists.
    FXLiveRef<FXWindow> accelOwner;
};
