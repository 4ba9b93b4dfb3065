// FXThemeXP: the image theme of screens of 9 bits per pixel and more. It supplies the colour scheme
// and the metrics, and draws the elements it takes over from the shared sprite table
// (FXThemeSprites), built once per process.
#pragma once

#include "toolkit/FXTheme.h"
#include "toolkit/FXThemeSpriteTable.h"

class FXDCWindow;
class FXImage;

class FXThemeXP : public FXTheme {
  public:
    // logo: the bytes of the desktop logo the application read at start-up; empty when the file
    // was missing (the desktop is then drawn without it).
    explicit FXThemeXP(FXApp* app, FXSpriteBytes logo = {nullptr, 0});
    ~FXThemeXP() override;

    void create() override;
    void destroy() override;
    FXbool getColor(FXColor& out, FXuint index) override;
    FXbool getCheckBoxSize(FXint& out, FXbool check) override;
    FXbool getScrollArrowSize(FXint& out) override;
    FXbool drawScrollbar(FXDC& dc, FXScrollbar* bar, FXuchar mode, FXint thumbSize, FXint thumbPos) override;
    FXbool drawDesktop(FXDC& dc, FXWindow* desktop) override;
    // Entry borders (FXThemeXPEntries.cpp): the text field's outline, the combo box's and spinner's.
    FXbool drawTextFieldBorder(FXDC& dc, const FXRectangle& r, FXTextField* field) override;
    FXbool drawComboBorder(FXDC& dc, FXPacker* frame) override;
    FXbool drawMenuTitle(FXDC& dc, FXMenuTitle* title, const FXRectangle& r) override;
    // The small controls (FXThemeXPControls.cpp).
    FXbool drawProgressBar(FXDC& dc, FXProgressBar* bar) override;
    FXbool updateProgressBar(FXProgressBar* bar, FXuint newValue, FXuint oldValue) override;
    FXbool drawDragCorner(FXDC& dc, FXDragCorner* corner) override;
    FXbool drawCheckBox(FXDC& dc, FXLabel* button, FXbool check, FXuchar value) override;
    // Framed windows (FXThemeXPFrame.cpp): title bar, title text and border, title layout, the
    // title buttons and the window-menu button, the metrics and the rounded shape.
    FXbool getMDITitleHeight(FXMDIChild* frame, FXint& out) override;
    FXbool getMDIBorderWidth(FXMDIChild* frame, FXint& out) override;
    FXbool getWindowShape(FXWindow* frame, FXRegion& out) override;
    FXbool drawMDITitle(FXDC& dc, FXMDIChild* frame) override;
    FXbool layoutMDITitle(FXMDIChild* frame) override;
    FXbool getMDIButtonWidth(FXButton* button, FXint& out) override;
    FXbool getMDIButtonHeight(FXButton* button, FXint& out) override;
    FXbool drawMDIButton(FXDC& dc, FXButton* button, FXint kind) override;
    FXbool drawMDIWindowButton(FXDC& dc, FXMDIWindowButton* button) override;
    // The drop-down button's face for its state and the down arrow (FXThemeXPMenuButton.cpp).
    FXbool drawMenuButton(FXDC& dc, FXMenuButton* button) override;
    // Horizontal list headers (FXThemeXPHeader.cpp); vertical ones keep the classic look.
    FXbool drawHeaderItem(FXDC& dc, FXHeader* header) override;
    FXbool isThemed() override { return TRUE; }

    // The source rectangle (sx, sy, sw, sh) of the image over the destination in nine parts: the
    // corners copied (blended by alpha), the edges and the middle stretched. The parts form takes
    // only the parts of the mask (NINEPART_*) and reads their colours from the image itself.
    static void drawStretchedImage(FXDCWindow& dc, FXint x, FXint y, FXint w, FXint h, const FXImage* image,
                                   FXint sx, FXint sy, FXint sw, FXint sh);
    static void drawStretchedImageParts(FXDCWindow& dc, FXint x, FXint y, FXint w, FXint h, const FXImage* image,
                                        FXint sx, FXint sy, FXint sw, FXint sh, FXuint parts);

    FXApp* getApp() const { return app; }
    // Sprite i of the table (null when the toolkit has no picture for it).
    FXImage* sprite(int i) const { return sprites[i]; }

  private:
    FXApp* app;
    FXImage* const* sprites;
};

// The bytes of the logo file the desktop shows, read through the resource opener on first use and
// kept until exit; empty when the file cannot be read.
FXSpriteBytes fxThemeLogoBytes();
