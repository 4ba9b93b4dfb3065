// FXDialogBox: the base of every dialog. A top window that runs modally (execute), ends its loop
// with a result through two commands (accept 1, cancel 0), turns Escape and the close box into
// cancel, and offers the keys nothing inside used to its accelerator table, a plain printable key
// as Alt plus that key so that mnemonics work without Alt.
#pragma once

#include "toolkit/FXTopWindow.h"

class FXDialogBox : public FXTopWindow {
    FXDECLARE(FXDialogBox)
public:
    enum {
        ID_CANCEL = 59,
        ID_ACCEPT = 60,
        ID_LAST
    };
    // Results of execute.
    enum : FXuint { RESULT_CANCELLED = 0, RESULT_ACCEPTED = 1 };

    FXDialogBox(FXApp* a, const FXWString& name, FXuint opts = DIALOG_DECORATIONS, FXint x = 0, FXint y = 0,
                FXint w = 0, FXint h = 0, FXint pl = 10, FXint pr = 10, FXint pt = 10, FXint pb = 10,
                FXint hs = 4, FXint vs = 4);
    FXDialogBox(FXWindow* owner, const FXWString& name, FXuint opts = DIALOG_DECORATIONS, FXint x = 0,
                FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 10, FXint pr = 10, FXint pt = 10,
                FXint pb = 10, FXint hs = 4, FXint vs = 4);

    // Creates the dialog (a new frame each time), shows it by the placement code, runs a modal
    // loop for it and releases its window resources again; answers the loop's result. The object
    // stays and can be executed again.
    virtual FXuint execute(FXuint placement = PLACEMENT_CURSOR);

    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onClose(FXObject*, FXSelector, void*);
    long onCmdAccept(FXObject*, FXSelector, void*);
    long onCmdCancel(FXObject*, FXSelector, void*);

    // The decorations a dialog has unless told otherwise: title, close button and border.
    static constexpr FXuint DIALOG_DECORATIONS = 0x20000 | 0x100000 | 0x200000;

protected:
    FXDialogBox() = default;

private:
    // The key nothing inside used, offered to the accelerator table (a printable key without
    // Control as Alt plus the key). press: a key press, else a release.
    long offerToAccelerators(FXObject* sender, FXSelector sel, FXEvent* event, FXbool press);
};
