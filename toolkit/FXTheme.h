// FXTheme: the look of the toolkit, one object per application. Widgets ask it for colours and
// metrics and offer to have themselves drawn; every operation answers TRUE when it drew (or filled
// its out-parameter) and FALSE when the caller is to use its own classic drawing or default.
//
// This base class answers FALSE to everything but the scroll-arrow size, so with it every widget
// keeps its classic bevelled look (the plain theme of screens of 8 bits per pixel or fewer). The
// image theme, FXThemeXP, draws from sprites.
#pragma once

#include "toolkit/FXEvent.h"
#include "toolkit/fxdefs.h"

class FXApp;
class FXButton;
class FXDC;
class FXDragCorner;
class FXFrame;
class FXHeader;
class FXLabel;
class FXMDIChild;
class FXMDIWindowButton;
class FXMenuButton;
class FXMenuTitle;
class FXPacker;
class FXProgressBar;
class FXRegion;
class FXScrollbar;
class FXSlider;
class FXTextField;
class FXWindow;

class FXTheme {
  public:
    FXTheme() = default;
    virtual ~FXTheme() = default;
    FXTheme(const FXTheme&) = delete;
    FXTheme& operator=(const FXTheme&) = delete;

    // Make and free the theme's pictures in the graphics layer, with the application's own.
    virtual void create() {}
    virtual void destroy() {}

    // Colour scheme: 0 base, 1 border, 2 highlight, 3-7 shadow, fore, back, selection fore and
    // back, 8 the outer border of framed composites.
    virtual FXbool getColor(FXColor& out, FXuint index) { return FALSE; }
    virtual FXbool drawHeaderItem(FXDC& dc, FXHeader* header) { return FALSE; }
    virtual FXbool getMDITitleHeight(FXMDIChild* frame, FXint& out) { return FALSE; }
    virtual FXbool getMDIBorderWidth(FXMDIChild* frame, FXint& out) { return FALSE; }
    virtual FXbool getWindowShape(FXWindow* frame, FXRegion& out) { return FALSE; }
    virtual FXbool drawMDITitle(FXDC& dc, FXMDIChild* frame) { return FALSE; }
    virtual FXbool layoutMDITitle(FXMDIChild* frame) { return FALSE; }
    virtual FXbool getMDIButtonWidth(FXButton* button, FXint& out) { return FALSE; }
    virtual FXbool getMDIButtonHeight(FXButton* button, FXint& out) { return FALSE; }
    // kind: 0 close, 1 maximise, 2 minimise, 3 restore.
    virtual FXbool drawMDIButton(FXDC& dc, FXButton* button, FXint kind) { return FALSE; }
    virtual FXbool drawMDIWindowButton(FXDC& dc, FXMDIWindowButton* button) { return FALSE; }
    virtual FXbool getCheckBoxSize(FXint& out, FXbool check) { return FALSE; }
    // check: TRUE for a check button, FALSE for a radio button; value 0 off, 1 on, 2 undetermined.
    virtual FXbool drawCheckBox(FXDC& dc, FXLabel* button, FXbool check, FXuchar value) { return FALSE; }
    // The one operation the plain theme answers: classic arrows are 15 pixels.
    virtual FXbool getScrollArrowSize(FXint& out) {
        out = 15;
        return TRUE;
    }
    // mode: the bar's pressed part (SCROLL_MODE_*).
    virtual FXbool drawScrollbar(FXDC& dc, FXScrollbar* bar, FXuchar mode, FXint thumbSize, FXint thumbPos) {
        return FALSE;
    }
    virtual FXbool drawDesktop(FXDC& dc, FXWindow* desktop) { return FALSE; }
    virtual FXbool drawDragCorner(FXDC& dc, FXDragCorner* corner) { return FALSE; }
    virtual FXbool drawProgressBar(FXDC& dc, FXProgressBar* bar) { return FALSE; }
    virtual FXbool updateProgressBar(FXProgressBar* bar, FXuint newValue, FXuint oldValue) { return FALSE; }
    virtual FXbool drawTextFieldBorder(FXDC& dc, const FXRectangle& r, FXTextField* field) { return FALSE; }
    virtual FXbool drawMenuButton(FXDC& dc, FXMenuButton* button) { return FALSE; }
    virtual FXbool drawComboBorder(FXDC& dc, FXPacker* frame) { return FALSE; }
    virtual FXbool drawSlider(FXDC& dc, const FXRectangle& clip, FXSlider* slider) { return FALSE; }
    virtual FXbool drawFrame(FXDC& dc, FXint x, FXint y, FXint w, FXint h) { return FALSE; }
    // TRUE when a hover look exists (widgets repaint on enter and leave).
    virtual FXbool isThemed() { return FALSE; }
    virtual FXbool drawMenuTitle(FXDC& dc, FXMenuTitle* title, const FXRectangle& r) { return FALSE; }
};

// The theme for a screen: the plain one below 9 bits per pixel, the image theme from 9 on. The
// caller owns the result.
FXTheme* fxMakeTheme(FXApp* app, FXint bitsPerPixel);
