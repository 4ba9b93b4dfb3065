// FXComposite: a window with children, the base of every container. It creates, detaches,
// destroys, shows and hides its subtree and tells its children when it is shown or hidden; it
// sizes itself from its children; it routes keys down its focus chain, then to the shell's
// default widget, its target and its accelerator table, and turns the navigation keys into
// focus-movement messages; it moves the focus among its children; and it paints the children
// that have no graphics-layer window of their own.
//
// A composite owns its children: its destructor deletes them first, in child order.
#pragma once

#include "toolkit/FXWindow.h"

class FXComposite : public FXWindow {
    FXDECLARE(FXComposite)
public:
    // A child of p, at its own geometry.
    FXComposite(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    ~FXComposite() override;

    // Creates the window, then every child in child order (made windowless first when this
    // composite is windowless or has windowless children). A child added later is created by
    // whoever adds it.
    void create() override;
    void detach() override;
    void destroy() override;
    // Positions every shown child at its own geometry.
    void layout() override;
    void drawExposed(const FXRectangle& r, FXDCWindow* dc) override;
    // The far edge of the shown children: the largest x + width (y + height); 0 without any.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // Hands the changes to every child, then clears those bits in the child.
    void applyPendingChanges(FXuint mask) override;
    // Each also tells the children that their parent is shown (hidden).
    void show() override;
    void hide() override;
    // TRUE while shown and no ancestor is hidden, so focus moves pass over hidden containers.
    FXbool isComposite() const override;
    FXWindow* findWindowlessChild(FXint x, FXint y) override;

    // The widest (tallest at that width) shown child: its own size when fixed, else its default.
    FXint maxChildWidth();
    FXint maxChildHeight(FXint width);
    // Paints the shown windowless children inside the rectangle, each at its own origin and
    // clipped to its part of r.
    void drawWindowlessChildren(FXDCWindow& dc, const FXRectangle& r);

    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    // SEL_FOCUS_NEXT, SEL_FOCUS_RIGHT and SEL_FOCUS_DOWN: the next focusable child after the
    // focus child (child containers search inside); no wrapping here.
    long onFocusNext(FXObject*, FXSelector, void*);
    long onFocusPrev(FXObject*, FXSelector, void*);
    long onCmdUpdate(FXObject*, FXSelector, void*);
    long onCmdParentShown(FXObject*, FXSelector, void*);
    long onCmdQueryMenu(FXObject*, FXSelector, void*);

protected:
    // Class factories, before load.
    FXComposite();
    // The root window's form.
    FXComposite(FXApp* a, FXVisual* vis);
    // The shell's form: a child of the root window with the given owner.
    FXComposite(FXApp* a, FXWindow* owner, FXuint opts, FXint x, FXint y, FXint w, FXint h);

    // The part of the key routing that shells share: the focus chain, the default widget, the
    // target and the accelerator table. press: a key press (else a release).
    long routeKey(FXObject* sender, FXSelector sel, FXEvent* event, FXbool press);
    // Offers a focus move to one child: a focusable child takes the focus, a container searches
    // inside. sender is what a child container is told the move came from.
    static FXbool offerFocus(FXWindow* child, FXObject* self, FXObject* sender, FXSelector sel, void* data);
    // Without a focus child: offers the move to the shown children from the first (forward) or
    // from the last, until one takes it.
    long offerFocusInOrder(FXSelector sel, void* data, FXbool forward);
    // Arrow-key focus moves by position (the packers and top windows): the nearest child above
    // (vertical, backward), below, to the left or to the right of the focus child that takes it.
    long moveFocusByPosition(FXSelector sel, void* data, FXbool vertical, FXbool forward);
};

// Key symbols the containers read.
constexpr FXuint KEY_Tab = 0xFF09;
constexpr FXuint KEY_Return = 0xFF0D;
constexpr FXuint KEY_ISO_Left_Tab = 0xFE20;
constexpr FXuint KEY_Home = 0xFF50;
constexpr FXuint KEY_Left = 0xFF51;
constexpr FXuint KEY_Up = 0xFF52;
constexpr FXuint KEY_Right = 0xFF53;
constexpr FXuint KEY_Down = 0xFF54;
constexpr FXuint KEY_Page_Up = 0xFF55;
constexpr FXuint KEY_Page_Down = 0xFF56;
constexpr FXuint KEY_End = 0xFF57;
constexpr FXuint KEY_KP_Enter = 0xFF8D;
constexpr FXuint KEY_KP_Home = 0xFF95;
constexpr FXuint KEY_KP_Left = 0xFF96;
constexpr FXuint KEY_KP_Up = 0xFF97;
constexpr FXuint KEY_KP_Right = 0xFF98;
constexpr FXuint KEY_KP_Down = 0xFF99;
constexpr FXuint KEY_KP_End = 0xFF9C;
