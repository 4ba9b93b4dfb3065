// FXRootWindow: the window that stands for the whole screen. It is the root of the window tree and
// the parent of every shell, and it is bound to the graphics layer's root window record instead of
// a window of its own. The application makes exactly one.
//
// Its constructor makes the desktop, an FXRootMDIClient that covers the screen, never scrolls and
// holds the frames of the top-level windows; it is the root window's first child and the
// application keeps it as its root MDI client.
#pragma once

#include "toolkit/FXComposite.h"
#include "toolkit/FXMDIClient.h"

class FXRootMDIClient;

class FXRootWindow : public FXComposite {
    FXDECLARE(FXRootWindow)
public:
    // Makes the desktop as the first child and hands it to the application.
    FXRootWindow(FXApp* a, FXVisual* vis);
    // Deletes the children first; the screen's root record stays the graphics layer's.
    ~FXRootWindow() override;

    // Binds the graphics layer's root record, takes the screen's size, sizes the desktop to it and
    // creates the children (the desktop first).
    void create() override;
    void detach() override;
    // Destroys every top-level window before the desktop that holds their frames.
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

    // The desktop made by the constructor.
    FXRootMDIClient* getDesktop() const { return desktop; }

protected:
    FXRootWindow() = default;

private:
    FXRootMDIClient* desktop = nullptr;
};

// The desktop: an MDI client with both scroll directions switched off, painted in the desktop
// colour with the logo in its bottom-right corner (when the theme draws it).
class FXRootMDIClient : public FXMDIClient {
    FXDECLARE(FXRootMDIClient)
public:
    // The desktop colour: red 58, green 110, blue 165.
    static constexpr FXColor DESKTOP_COLOR = 0xFFA56E3A;

    FXRootMDIClient(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    ~FXRootMDIClient() override;

    // The theme's desktop drawing; without one the exposed area in the back colour.
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

protected:
    FXRootMDIClient() = default;
};
