// FXMDIChild: a framed window inside an MDI client: border, title bar with the window-menu button
// (icon and window menu), the title text, the minimise, restore, maximise and close buttons, and
// one content window filling the rest. Every top-level window of the program is shown through a
// frame of this class (FXTopMDIChild), on the desktop.
//
// The user moves a frame by dragging its title and resizes it by dragging its edges and corners;
// both show an inverted outline on the client that is applied when the button is released. A
// double click maximises or restores. A frame is normal, minimised (title bar only, at its own
// minimised placement), maximised (filling the client) or, for the frame of a top-level window,
// top-maximised (filling the client without a border). The normal and minimised placements are
// remembered through state changes.
//
// The look is the theme's when the theme draws frames (drawMDITitle, layoutMDITitle, ...); with
// the plain theme the frame draws its classic bevelled look.
//
// Where the bodies live:
//   FXMDIChild.cpp         construction, the client's list, geometry, states, layout, setters,
//                          persistence
//   FXMDIChildPaint.cpp    the classic paint, the outline and the state-change animation
//   FXMDIChildInput.cpp    the message map: pointer, focus, activation, commands, update handlers
//   FXMDIChildGeometry.h   the arithmetic (hit areas, pointer shapes, drag steps, classic layout)
#pragma once

#include "toolkit/FXComposite.h"
#include "toolkit/FXThemeXPGeometry.h"

class FXFont;
class FXIcon;
class FXMDIClient;
class FXMDIDeleteButton;
class FXMDIMaximizeButton;
class FXMDIMinimizeButton;
class FXMDIRestoreButton;
class FXMDIWindowButton;
class FXPopup;

class FXMDIChild : public FXComposite {
    FXDECLARE(FXMDIChild)
    friend class FXMDIClient;

  public:
    // Drag actions (the `action` member): the grabbed edges, their corner combinations, the title.
    enum : FXuchar {
        DRAG_NONE = 0,
        DRAG_TOP = 1,
        DRAG_BOTTOM = 2,
        DRAG_LEFT = 4,
        DRAG_RIGHT = 8,
        DRAG_TOPLEFT = DRAG_TOP | DRAG_LEFT,
        DRAG_TOPRIGHT = DRAG_TOP | DRAG_RIGHT,
        DRAG_BOTTOMLEFT = DRAG_BOTTOM | DRAG_LEFT,
        DRAG_BOTTOMRIGHT = DRAG_BOTTOM | DRAG_RIGHT,
        DRAG_TITLE = 15,
        DRAG_INVERTED = 0x10,  // the outline is on the screen
    };

    // A frame in the client, linked at the end of the client's list. Without MDI_TOPFRAME the
    // frame gets every decoration (title, minimise, maximise, close, border, resize, menu). The
    // window menu and the icon go to the window-menu button.
    FXMDIChild(FXMDIClient* p, const FXWString& name, FXIcon* ic = nullptr, FXPopup* pup = nullptr,
               FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    // Unlinks the frame from the client's list; the client forgets it as its active child.
    ~FXMDIChild() override;

    // The frame's font first, then the theme's border width, then the windows.
    void create() override;
    void detach() override;
    void destroy() override;
    // A drag in progress ends first (its outline taken off the screen).
    void hide() override;
    // Places the title buttons and the content window for the state (the theme's layout when it
    // gives one).
    void layout() override;
    // The minimised size: the title bar and the buttons; the content is not counted.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXbool canFocus() const override { return TRUE; }
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override;
    // Records the placement for the state: the minimised one while minimised, else the normal one.
    // A maximised frame ignores move; position at (0, y) or (x, 0) keeps a frame top-maximised,
    // resize always ends it.
    void move(FXint x, FXint y) override;
    void resize(FXint w, FXint h) override;
    void position(FXint x, FXint y, FXint w, FXint h) override;
    // The theme's shape (rounded top corners) or the plain rectangle.
    void buildShape(FXRegion& region) override;
    // Every message the map does not take goes to the content window.
    long onDefault(FXObject* sender, FXSelector sel, void* data) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // State changes, each allowed only by its decoration; notify sends SEL_MAXIMIZE, SEL_MINIMIZE
    // or SEL_RESTORE to the frame itself (and from there to its target).
    virtual FXbool maximize(FXbool notify = FALSE);
    virtual FXbool minimize(FXbool notify = FALSE);
    virtual FXbool restore(FXbool notify = FALSE);

    // includeTop: also the top-maximised state of a top-level window's frame.
    FXbool isMaximized(FXbool includeTop = FALSE) const;
    FXbool isTopMaximized() const { return (options & MDI_TOPMAXIMIZED) != 0; }
    FXbool isMinimized() const { return (options & MDI_MINIMIZED) != 0; }
    FXbool isResizable() const { return (options & DECOR_RESIZE) != 0; }

    // The close button's next sibling; null without one.
    FXWindow* contentWindow() const;
    FXMDIChild* getMDINext() const { return mdiNext; }
    FXMDIChild* getMDIPrev() const { return mdiPrev; }

    void setTitle(const FXWString& name);
    const FXWString& getTitle() const { return title; }
    void setIcon(FXIcon* icon);
    FXIcon* getIcon() const;
    void setWindowMenu(FXPopup* menu);
    FXPopup* getWindowMenu() const;
    // Null is a programming error.
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setBaseColor(FXColor clr);
    void setHiliteColor(FXColor clr);
    void setShadowColor(FXColor clr);
    void setBorderColor(FXColor clr);
    void setTitleColor(FXColor clr);
    void setTitleBackColor(FXColor clr);
    FXColor getBaseColor() const { return baseColor; }
    FXColor getHiliteColor() const { return hiliteColor; }
    FXColor getShadowColor() const { return shadowColor; }
    FXColor getBorderColor() const { return borderColor; }
    FXColor getTitleColor() const { return titleColor; }
    FXColor getTitleBackColor() const { return titleBackColor; }
    // Replaces the whole options word (decorations and state).
    void setMDIOptions(FXuint opts);
    FXuint getMDIOptions() const { return options; }
    // Shows or hides the title buttons for the decorations and the state.
    void updateButtons();
    // Puts the title buttons and the content window where a title layout says (the classic one or
    // the theme's); buttons it does not place stay where they are.
    void applyTitleLayout(const FXThemeTitleLayout& layout);

    FXMDIWindowButton* getWindowButton() const { return windowButton; }
    FXMDIMinimizeButton* getMinimizeButton() const { return minimizeButton; }
    FXMDIRestoreButton* getRestoreButton() const { return restoreButton; }
    FXMDIMaximizeButton* getMaximizeButton() const { return maximizeButton; }
    FXMDIDeleteButton* getDeleteButton() const { return deleteButton; }
    FXint getBorder() const { return border; }
    // The title bar's height as the layout uses it (0 without DECOR_TITLE).
    FXint getTitleHeight();
    // The minimised and the normal placement.
    FXRectangle getMinimizedPlacement() const;
    FXRectangle getNormalPlacement() const;

    // Placement of a top-level window: the frame goes where its content window gets the
    // rectangle. Each does nothing while maximised or minimised.
    void moveForContent(FXint x, FXint y);
    void resizeForContent(FXint w, FXint h);
    void positionForContent(FXint x, FXint y, FXint w, FXint h);

    // The drag in progress: its action (DRAG_*, with DRAG_INVERTED while the outline is on the
    // screen) and the outline's rectangle in the frame's coordinates.
    FXuchar getDragAction() const { return action; }
    FXRectangle getDragRectangle() const;
    // The drag action of a point in the frame's coordinates.
    FXuchar where(FXint x, FXint y);

    // ------------------------------------------------------------------ message handlers
    // (FXMDIChildInput.cpp)
    long onMotion(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMiddleBtnPress(FXObject*, FXSelector, void*);
    long onMiddleBtnRelease(FXObject*, FXSelector, void*);
    long onRightBtnPress(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onClose(FXObject*, FXSelector, void*);
    long onCloseAll(FXObject*, FXSelector, void*);
    long onDelete(FXObject*, FXSelector, void*);
    long onSelected(FXObject*, FXSelector, void*);
    long onDeselected(FXObject*, FXSelector, void*);
    long onMinimize(FXObject*, FXSelector, void*);
    long onRestore(FXObject*, FXSelector, void*);
    long onMaximize(FXObject*, FXSelector, void*);
    long onFocusSelf(FXObject*, FXSelector, void*);
    long onUpdClose(FXObject*, FXSelector, void*);
    long onUpdMaximize(FXObject*, FXSelector, void*);
    long onUpdMinimize(FXObject*, FXSelector, void*);
    long onUpdRestore(FXObject*, FXSelector, void*);
    long onUpdWindow(FXObject*, FXSelector, void*);
    long onUpdMenuClose(FXObject*, FXSelector, void*);
    long onUpdMenuRestore(FXObject*, FXSelector, void*);
    long onUpdMenuMinimize(FXObject*, FXSelector, void*);
    long onUpdMenuWindow(FXObject*, FXSelector, void*);
    long onCmdDelete(FXObject*, FXSelector, void*);
    long onCmdClose(FXObject*, FXSelector, void*);
    long onCmdMaximize(FXObject*, FXSelector, void*);
    long onCmdMinimize(FXObject*, FXSelector, void*);
    long onCmdRestore(FXObject*, FXSelector, void*);
    long onCmdSetStringValue(FXObject*, FXSelector, void*);
    long onCmdQueryMenu(FXObject*, FXSelector, void*);

  protected:
    // Class factories, before load.
    FXMDIChild();

    // The client (the parent) as a window; the outline and the animation draw on it.
    FXWindow* client() const { return parent; }
    // The outline of a drag, in the frame's coordinates, inverted on the client (drawn twice it
    // is gone).
    void drawRubberBox(FXint x, FXint y, FXint w, FXint h);
    // Takes the outline off the screen when it is there.
    void eraseRubberBox();
    // Ends a drag: the outline erased, the action and the drag rectangle cleared. Safe at any
    // time, also without a drag.
    void cancelDrag();
    // The outline moved from one rectangle to the other in the client's coordinates (skipped
    // with the animation speed 0 or before create).
    void animateRectangles(FXint ox, FXint oy, FXint ow, FXint oh, FXint nx, FXint ny, FXint nw, FXint nh);
    // Pointer shape for a drag action, default and drag cursor both.
    void changeCursor(FXuchar act);
    // Back colour of the window-menu button.
    void setWindowButtonBack(FXColor clr);
    // Repaints the title bar (and with the image theme the four buttons).
    void repaintTitle();

    FXWString title;
    FXMDIWindowButton* windowButton = nullptr;
    FXMDIMinimizeButton* minimizeButton = nullptr;
    FXMDIRestoreButton* restoreButton = nullptr;
    FXMDIMaximizeButton* maximizeButton = nullptr;
    FXMDIDeleteButton* deleteButton = nullptr;
    FXFont* font = nullptr;
    FXColor baseColor = 0;
    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
    FXColor borderColor = 0;
    FXColor titleColor = 0;
    FXColor titleBackColor = 0;
    FXint iconX = 0;
    FXint iconY = 0;
    FXint iconWidth = 0;
    FXint iconHeight = 0;
    FXint normalX = 0;
    FXint normalY = 0;
    FXint normalWidth = 0;
    FXint normalHeight = 0;
    FXint dragOffsetX = 0;
    FXint dragOffsetY = 0;
    FXint newX = 0;
    FXint newY = 0;
    FXint newWidth = 0;
    FXint newHeight = 0;
    FXuchar action = DRAG_NONE;
    FXint border = 5;
    FXMDIChild* mdiNext = nullptr;
    FXMDIChild* mdiPrev = nullptr;

  private:
    void linkIntoClient(FXMDIClient* client);
    void unlinkFromClient();
};
