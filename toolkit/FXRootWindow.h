// FXRootWindow: the window that stands for the whole screen. It is the root of the window tree and
// the parent of every shell, and it is bound to the graphics layer's root window record instead of
// a window of its own. The application makes exactly one.
//
// This is the root window's least form: it creates, detaches, destroys and deletes its children
// itself. Once composites exist it derives from FXComposite, and the desktop is made here.
#pragma once

#include "toolkit/FXWindow.h"

class FXRootWindow : public FXWindow {
    FXDECLARE(FXRootWindow)
public:
    FXRootWindow(FXApp* a, FXVisual* vis);
    // Deletes the children first; the screen's root record stays the graphics layer's.
    ~FXRootWindow() override;

    // Binds the graphics layer's root record, takes the screen's size and creates the children.
    void create() override;
    void detach() override;
    void destroy() override;
    // The screen's geometry cannot be changed: these do nothing.
    void resize(FXint w, FXint h) override;
    void move(FXint x, FXint y) override;
    void position(FXint x, FXint y, FXint w, FXint h) override;
    // Only clears FLAG_DIRTY: shells place themselves.
    void layout() override;
    // The screen's size, also before create.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void setFocus() override {}
    void killFocus() override {}
    // Marks the root dirty and asks the application for a GUI-update pass starting here.
    void recalc() override;
    FXbool isModalExempt() const override { return TRUE; }

protected:
    FXRootWindow() = default;
};
