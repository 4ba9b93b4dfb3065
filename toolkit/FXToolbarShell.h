// FXToolbarShell: the small framed top window a toolbar floats in when it is undocked. It shows
// and hides with the toolbar inside it (its first child), is exactly as big as that toolbar plus
// its own frame, and draws the frame only: the toolbar paints the inside. Its frame on the desktop
// has a title bar in the small title font.
#pragma once

#include "toolkit/FXTopWindow.h"
#include "toolkit/FXWString.h"
#include "toolkit/fxframedraw.h"

class FXToolbarShell : public FXTopWindow {
    FXDECLARE(FXToolbarShell)
public:
    FXToolbarShell(FXWindow* owner, const FXWString& title = FXWString(), FXuint opts = FRAME_RAISED | FRAME_THICK,
                   FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint hs = 4, FXint vs = 4);

    // Shows itself when its toolbar is there and shown.
    void create() override;
    FXbool doesOverrideRedirect() const override { return TRUE; }
    FXbool isModalExempt() const override { return FALSE; }
    // The toolbar fills the inside; a hidden toolbar hides the shell.
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    void setFrameStyle(FXuint style);
    FXuint getFrameStyle() const;
    FXint getBorderWidth() const { return border; }
    void setBaseColor(FXColor c);
    void setHiliteColor(FXColor c);
    void setShadowColor(FXColor c);
    void setBorderColor(FXColor c);
    FXColor getBaseColor() const { return baseColor; }
    FXColor getHiliteColor() const { return hiliteColor; }
    FXColor getShadowColor() const { return shadowColor; }
    FXColor getBorderColor() const { return borderColor; }

protected:
    FXToolbarShell() = default;
    // Popups and floating toolbars: windows that close or float above the others.
    static constexpr FXuint FLAG_POPUPWINDOW = 0x400000;
    FXColor baseColor = 0;
    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
    FXColor borderColor = 0;
    FXint border = 0;

private:
    void changeColor(FXColor& field, FXColor c);
};
