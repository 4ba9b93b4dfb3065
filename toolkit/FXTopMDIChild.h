// FXTopMDIChild and FXDummyContentWindow: the frame a top window builds for itself on the desktop,
// and the frame's content window.
//
// The frame is an MDI child of the desktop: it draws the title bar, border and title buttons,
// moves, resizes, minimises and maximises like any MDI child and keeps the stacking order of the
// top windows. Its owner link is the top window it frames; it turns its own state changes into
// ID_OWNERSTATE messages to the top window (the windows the top window owns follow it), leaves
// closing to the top window, and hands focus requests to it.
//
// The content window is an empty window whose graphics-layer window the top window takes over
// when it is created: from then on the content area's exposes, input and configure reports are
// the top window's. Its destroy therefore only forgets that window.
#pragma once

#include "toolkit/FXMDIChild.h"

class FXTopWindow;

class FXTopMDIChild : public FXMDIChild {
    FXDECLARE(FXTopMDIChild)
public:
    // options: the top window's; only its decorations are kept, and the frame is marked as a top
    // window's. The frame starts hidden.
    FXTopMDIChild(FXMDIClient* client, FXTopWindow* top, const FXWString& name, FXIcon* ic, FXPopup* menu,
                  FXuint opts, FXint x, FXint y, FXint w, FXint h);
    // A frame deleted without its top window's destroy (the desktop closed it) tells the top window
    // first, so that no modal loop goes on for a window that has lost its frame.
    ~FXTopMDIChild() override;

    // Creates without the owner link (the top window has no graphics-layer window yet), switches
    // the shadow on and shows the application's icon.
    void create() override;
    // Destroyed before its top window (the application going down): the top window's
    // graphics-layer window, a child of the frame's, goes first, and its modal loop ends.
    void destroy() override;
    // Focus belongs to the top window; the frame only shows it.
    void setFocus() override;
    void killFocus() override;
    // Stays below the top window's own dialogs when only those are above it.
    void raise() override;

    FXTopWindow* getTopWindow() const;
    // Replaces the normal placement the frame keeps through minimising and maximising (the top
    // window's saved placement).
    void setNormalPlacement(FXint x, FXint y, FXint w, FXint h);

    long onClose(FXObject*, FXSelector, void*);
    long onCloseAll(FXObject*, FXSelector, void*);
    long onRestore(FXObject*, FXSelector, void*);
    long onMinimize(FXObject*, FXSelector, void*);
    long onSelected(FXObject*, FXSelector, void*);
    long onDeselected(FXObject*, FXSelector, void*);

protected:
    FXTopMDIChild() = default;
};

class FXDummyContentWindow : public FXWindow {
    FXDECLARE(FXDummyContentWindow)
public:
    // A child of the frame, made at (0, 0, 0, 0): the frame's layout places it.
    FXDummyContentWindow(FXComposite* p, FXTopWindow* top);
    // Leaves the graphics-layer window alone, as destroy does.
    ~FXDummyContentWindow() override;

    // Forgets the graphics-layer window: after the top window's create it is the top window's.
    void destroy() override;

    FXTopWindow* getTopWindow() const { return topWindow; }

    // The window's own handling, then the top window is told.
    long onFocusIn(FXObject*, FXSelector, void*);
    // The top window is told first.
    long onFocusOut(FXObject*, FXSelector, void*);

protected:
    FXDummyContentWindow() = default;

private:
    FXTopWindow* topWindow = nullptr;
};
