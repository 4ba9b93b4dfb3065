// FXToolbarGrip: the ridged handle at the start of a toolbar. Pressing and dragging it tells its
// target (the toolbar, message ID_TOOLBAR_GRIP) SEL_BEGINDRAG, SEL_DRAGGED and SEL_ENDDRAG with
// the pointer event; it lights up while the pointer is over it.
#pragma once

#include "toolkit/FXComposite.h"

// Grip options.
enum : FXuint {
    TOOLBARGRIP_SINGLE = 0,
    TOOLBARGRIP_DOUBLE = 0x8000,
    TOOLBARGRIP_DOUBLEBAR = TOOLBARGRIP_DOUBLE,
    // Not enabled (cannot be dragged), drawn with the shading reversed.
    TOOLBARGRIP_FIXED = 0x10000,
};

class FXToolbarGrip : public FXWindow {
    FXDECLARE(FXToolbarGrip)
public:
    // Drag states of the grip's flags.
    enum : FXuint {
        FLAG_DRAG_ARMED = 0x20000,
        FLAG_DRAGGING = 0x40000,
    };

    FXToolbarGrip(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = TOOLBARGRIP_SINGLE,
                  FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);

    // 7 wide and high with two bars, else 3.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Each repaints when the value changes; the bar count lays out again.
    void setDoubleBar(FXbool dbl = TRUE);
    FXbool isDoubleBar() const { return (options & TOOLBARGRIP_DOUBLE) != 0; }
    void setHiliteColor(FXColor c);
    void setShadowColor(FXColor c);
    void setActiveColor(FXColor c);
    FXColor getHiliteColor() const { return hiliteColor; }
    FXColor getShadowColor() const { return shadowColor; }
    FXColor getActiveColor() const { return activeColor; }

    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);

protected:
    FXToolbarGrip() = default;
    // Opaque blue.
    FXColor activeColor = 0xFFFF0000;
    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;

private:
    void setColor(FXColor& field, FXColor c);
    // One bar, standing (in a horizontal toolbar) or lying, offset by `at` pixels.
    void drawBar(FXDCWindow& dc, FXbool lying, FXint at);
};
