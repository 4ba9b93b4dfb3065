// FXTopWindow: the titled top-level window, the base of the program's main windows and of every
// dialog. There is no window manager: when created, the window builds its own frame on the desktop
// (an FXTopMDIChild, an MDI child of the application's desktop) and takes the frame's content
// window's graphics-layer window as its own, so its children live inside the frame while it stays
// a shell of its own in the window tree. Placement, stacking, iconifying and focus requests go to
// the frame; the window lays out its children like a packer, places itself on its first show by
// a placement code, and keeps its normal geometry and maximised state in the registry.
//
// Where the bodies live:
//   FXTopWindow.cpp           construction, create/destroy, the frame, show/hide, focus, messages
//   FXTopWindowLayout.cpp     the packer-like layout, default sizes, focus moves by position
//   FXTopWindowPlacement.cpp  placement codes, the saved placement and the registry
#pragma once

#include "toolkit/FXShell.h"
#include "toolkit/fxplacement.h"

class FXIcon;
class FXMDIClient;
class FXPopup;
class FXTopMDIChild;
class FXDummyContentWindow;

// The decoration bits a top window hands to its frame (title, minimise, maximise, close, border,
// resize, menu and the small title); their names are the MDI child's.
constexpr FXuint TOPWINDOW_DECOR_MASK = 0x1fe0000;

class FXTopWindow : public FXShell {
    FXDECLARE_ABSTRACT(FXTopWindow)
public:
    // Message ids of a top window (ID_ICONIFY and ID_DEICONIFY follow the window's ids).
    enum {
        ID_ICONIFY = FXShell::ID_LAST,
        ID_DEICONIFY,
        ID_LAST
    };

    FXTopWindow(FXApp* a, const FXWString& name, FXIcon* ic = nullptr, FXIcon* mi = nullptr,
                FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 0,
                FXint pr = 0, FXint pt = 0, FXint pb = 0, FXint hs = 0, FXint vs = 0);
    FXTopWindow(FXWindow* owner, const FXWString& name, FXIcon* ic = nullptr, FXIcon* mi = nullptr,
                FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 0,
                FXint pr = 0, FXint pt = 0, FXint pb = 0, FXint hs = 0, FXint vs = 0);
    // The icons are not the window's; the frame goes with destroy. A window deleted while a loop
    // runs modally for it ends that loop first.
    ~FXTopWindow() override;

    // Builds the frame on the desktop and takes its content window's graphics-layer window.
    void create() override;
    void detach() override;
    // Releases the window, then deletes the frame (and ends a modal loop that runs for it).
    void destroy() override;
    void resize(FXint w, FXint h) override;
    void layout() override;
    // Fills what is exposed with the back colour (children cover the rest).
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void setFocus() override;
    void killFocus() override;
    void raise() override;
    void lower() override;
    void move(FXint x, FXint y) override;
    void position(FXint x, FXint y, FXint w, FXint h) override;
    // showPlaced(PLACEMENT_NONE).
    void show() override;
    void hide() override;
    void setPopupOpen(FXbool flag) override;
    void saveGeometry() override;
    void restoreGeometry() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // The frame's title buttons for the options and state; the position is not used here.
    virtual void updateTitleButtons(FXint x, FXint y);
    // The application's shared window menu (made on first use); derived windows may make their own.
    virtual FXPopup* getWindowMenu(FXWindow* owner, FXWindow* client);
    // Places the window by the code on its first show (a saved placement wins), shows its frame
    // and takes the focus.
    virtual void showPlaced(FXuint placement);
    virtual void iconify();
    virtual void deiconify();
    // The frame's normal rectangle and state. Requires the frame.
    virtual void getNormalPlacement(FXWindowPlacement& placement);
    // Before the first show (and without `show`) only remembered for it.
    virtual void setNormalPlacement(const FXWindowPlacement& placement, FXbool show);
    // The smallest size a drag corner may give the window.
    virtual FXint getMinWidth() const { return 50; }
    virtual FXint getMinHeight() const { return 20; }

    // Moves the window by a placement code now.
    void place(FXuint placement);
    FXbool isMaximized() const;
    FXbool isMinimized() const;

    // An empty title is not shown: the frame keeps the one it has.
    void setTitle(const FXWString& name);
    const FXWString& getTitle() const { return title; }
    void setIcon(FXIcon* ic);
    FXIcon* getIcon() const { return icon; }
    void setMiniIcon(FXIcon* ic);
    FXIcon* getMiniIcon() const { return miniIcon; }
    void setDecorations(FXuint decorations);
    FXuint getDecorations() const { return options & TOPWINDOW_DECOR_MASK; }
    // Each lays out again only when the value changes.
    void setPackingHints(FXuint hints);
    FXuint getPackingHints() const;
    void setPadTop(FXint pt);
    void setPadBottom(FXint pb);
    void setPadLeft(FXint pl);
    void setPadRight(FXint pr);
    void setHSpacing(FXint hs);
    void setVSpacing(FXint vs);
    FXint getPadTop() const { return padTop; }
    FXint getPadBottom() const { return padBottom; }
    FXint getPadLeft() const { return padLeft; }
    FXint getPadRight() const { return padRight; }
    FXint getHSpacing() const { return hSpacing; }
    FXint getVSpacing() const { return vSpacing; }

    // The frame on the desktop (null until create and after destroy) and its content window.
    FXTopMDIChild* getFrame() const { return frame; }
    FXDummyContentWindow* getContentWindow() const { return content; }
    // The placement waiting for the first show (state -1 when none).
    const FXWindowPlacement& getSavedPlacement() const { return savedPlacement; }

    // The frame is destroyed (deleted: the window forgets it) without the window's destroy, as
    // when the desktop closes it or the application goes down: a modal loop running for the
    // window ends with cancel (result 0) and the window releases its graphics-layer window, a
    // child of the frame's. Called by the frame.
    void frameGone(FXbool deleted);

    long onClose(FXObject*, FXSelector, void*);
    long onFocusUp(FXObject*, FXSelector, void*);
    long onFocusDown(FXObject*, FXSelector, void*);
    long onFocusLeft(FXObject*, FXSelector, void*);
    long onFocusRight(FXObject*, FXSelector, void*);
    long onCmdSetStringValue(FXObject*, FXSelector, void*);
    long onCmdIconify(FXObject*, FXSelector, void*);
    long onCmdDeiconify(FXObject*, FXSelector, void*);
    long onCmdQueryMenu(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    // Alt+F4 that no child took acts as the close box, where the window has one.
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);

protected:
    FXTopWindow() = default;
    // The key is Alt+F4 and the window shows a close box.
    FXbool isCloseKey(const FXEvent* event) const;

    // Ends a modal loop that runs for this window, as cancel does (result 0).
    void endModalLoop();
    void changeSpacing(FXint& field, FXint value);

    FXWString title;
    FXIcon* icon = nullptr;
    FXIcon* miniIcon = nullptr;
    FXint padTop = 0;
    FXint padBottom = 0;
    FXint padLeft = 0;
    FXint padRight = 0;
    FXint hSpacing = 0;
    FXint vSpacing = 0;
    FXWindowPlacement savedPlacement;
    FXTopMDIChild* frame = nullptr;
    FXDummyContentWindow* content = nullptr;

private:
    void init(const FXWString& name, FXIcon* ic, FXIcon* mi, FXint pl, FXint pr, FXint pt, FXint pb, FXint hs,
              FXint vs);
    // The desktop (the application's MDI client under the root window); null when there is none.
    FXMDIClient* desktop() const;
    void recalcDesktop() const;
    // Destroys the window and its children, keeping which children are shown.
    void releaseWindows();
};
