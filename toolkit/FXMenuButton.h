// FXMenuButton: a label-like button that opens a popup (normally a menu pane, or the list of a
// combo box) next to itself: below, above, to the left or to the right, aligned to either edge,
// centred or stretched to the button's size. The popup is opened with the button as grab owner,
// so every close request of the popup ends here; while it is up the button holds the keyboard grab
// and, whenever the pointer is outside the popup chain, the pointer grab. Losing the pointer grab
// to another window, the focus, or the popup itself closes it and leaves the button released.
// The target hears SEL_COMMAND ID_POST after each post and ID_UNPOST after each unpost.
#pragma once

#include "toolkit/FXLabel.h"

class FXPopup;

// Menu button options (besides the label's and the frame's).
constexpr FXuint MENUBUTTON_AUTOGRAY = 0x800000;   // disables itself in a GUI update nobody answers
constexpr FXuint MENUBUTTON_AUTOHIDE = 0x1000000;  // hides itself in a GUI update nobody answers
constexpr FXuint MENUBUTTON_GRAY_UNHANDLED = MENUBUTTON_AUTOGRAY;
constexpr FXuint MENUBUTTON_HIDE_UNHANDLED = MENUBUTTON_AUTOHIDE;
constexpr FXuint MENUBUTTON_TOOLBAR = 0x2000000;   // flat, raised only under the pointer
constexpr FXuint MENUBUTTON_DOWN = 0;              // popup below (above when it does not fit)
constexpr FXuint MENUBUTTON_UP = 0x4000000;
constexpr FXuint MENUBUTTON_LEFT = 0x8000000;
constexpr FXuint MENUBUTTON_RIGHT = 0xC000000;
constexpr FXuint MENUBUTTON_POPUP_DOWN = MENUBUTTON_DOWN;
constexpr FXuint MENUBUTTON_POPUP_UP = MENUBUTTON_UP;
constexpr FXuint MENUBUTTON_POPUP_LEFT = MENUBUTTON_LEFT;
constexpr FXuint MENUBUTTON_POPUP_RIGHT = MENUBUTTON_RIGHT;
constexpr FXuint MENUBUTTON_NOARROWS = 0x10000000; // no arrow drawn when there is no icon
constexpr FXuint MENUBUTTON_NOARROW = MENUBUTTON_NOARROWS;
constexpr FXuint MENUBUTTON_ATTACH_LEFT = 0;       // aligned with the left (top) edge
constexpr FXuint MENUBUTTON_ATTACH_TOP = 0;
constexpr FXuint MENUBUTTON_ATTACH_RIGHT = 0x20000000; // with the right (bottom) edge
constexpr FXuint MENUBUTTON_ATTACH_BOTTOM = MENUBUTTON_ATTACH_RIGHT;
constexpr FXuint MENUBUTTON_ATTACH_CENTER = 0x40000000;
constexpr FXuint MENUBUTTON_ATTACH_BOTH = 0x60000000; // as wide (high) as the button
constexpr FXuint MENUBUTTON_ALIGN_START = MENUBUTTON_ATTACH_LEFT;
constexpr FXuint MENUBUTTON_ALIGN_END = MENUBUTTON_ATTACH_RIGHT;
constexpr FXuint MENUBUTTON_ALIGN_CENTER = MENUBUTTON_ATTACH_CENTER;
constexpr FXuint MENUBUTTON_ALIGN_STRETCH = MENUBUTTON_ATTACH_BOTH;
constexpr FXuint MENUBUTTON_THEMED = 0x80000000;   // drawn by the theme, 15 x 15 by default

class FXMenuButton : public FXLabel {
    FXDECLARE(FXMenuButton)
public:
    FXMenuButton(FXComposite* p, const FXWString& text, FXIcon* ic = nullptr, FXPopup* pup = nullptr,
                 FXuint opts = JUSTIFY_NORMAL | ICON_BEFORE_TEXT | MENUBUTTON_DOWN, FXint x = 0, FXint y = 0,
                 FXint w = 0, FXint h = 0, FXint pl = DEFAULT_LABEL_PAD, FXint pr = DEFAULT_LABEL_PAD,
                 FXint pt = DEFAULT_LABEL_PAD, FXint pb = DEFAULT_LABEL_PAD);
    // Closes the popup first when it is posted.
    ~FXMenuButton() override;

    // The label, then the popup.
    void create() override;
    void detach() override;
    FXbool canFocus() const override { return FALSE; }
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // The window's handling, then unpost.
    void killFocus() override;
    // True only inside the posted popup chain (the point in the parent's coordinates); the
    // button's own rectangle does not count.
    FXbool contains(FXint parentx, FXint parenty) const override;
    // Without an icon, the arrow's block takes the icon's place in the label's placement.
    FXint getIconWidth() override;
    FXint getIconHeight() override;

    void setMenu(FXPopup* pup);
    FXPopup* getMenu() const;
    void setXOffset(FXint offx) { offsetX = offx; }
    FXint getXOffset() const { return offsetX; }
    void setYOffset(FXint offy) { offsetY = offy; }
    FXint getYOffset() const { return offsetY; }
    // Option bits 0x13800000 (toolbar, no arrow, gray and hide), 0xC000000 (direction) and
    // 0x60000000 (alignment); each repaints when it changed.
    void setButtonStyle(FXuint style);
    FXuint getButtonStyle() const { return options & BUTTON_STYLE_MASK; }
    void setPopupStyle(FXuint style);
    FXuint getPopupStyle() const { return options & POPUP_STYLE_MASK; }
    void setAttachment(FXuint att);
    FXuint getAttachment() const { return options & ATTACHMENT_MASK; }
    // 1 while the popup is posted by this button. Stores and repaints; no popup or popdown.
    void setState(FXint s);
    FXint getState() const { return state; }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    static constexpr FXuint BUTTON_STYLE_MASK = 0x13800000;
    static constexpr FXuint POPUP_STYLE_MASK = 0xC000000;
    static constexpr FXuint ATTACHMENT_MASK = 0x60000000;

    long onUpdate(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    long onCmdPost(FXObject*, FXSelector, void*);
    long onCmdUnpost(FXObject*, FXSelector, void*);

protected:
    FXMenuButton();
    // Where the popup goes, in root coordinates, and its size.
    void popupGeometry(FXint& x, FXint& y, FXint& w, FXint& h);
    // Takes the pointer grab when the pointer is outside the popup chain.
    void grabCheck();
    void post();
    void unpost();
    // The arrow's block without an icon (0 x 0 with MENUBUTTON_NOARROWS).
    FXint arrowWidth() const;
    FXint arrowHeight() const;

    // A popup deleted elsewhere reads as none.
    FXLiveRef<FXPopup> pane;
    FXint offsetX = 0;
    FXint offsetY = 0;
    FXint state = 0;
};
