// FXWindow: the base of every window and widget. Windows form a tree (parent, children in creation
// order, the last child topmost); each created window owns one window of the graphics layer
// (GrWindow), which the layer keeps in absolute screen coordinates while the toolkit window keeps its
// position relative to its parent. Layout is lazy: setters mark the window dirty (recalc) and the
// GUI-update pass lays it out and maps it once it is laid out.
//
// Where the bodies live:
//   FXWindow.cpp          construction, the tree, create/detach/destroy, geometry, visibility,
//                         stacking, reparenting, layout marks, invalidation, persistence
//   FXWindowMessages.cpp  the message map and the handlers that only forward or run a command
//   FXWindowInput.cpp     focus, default and initial widgets, enabling, grabs and cursors, hot
//                         keys, the GUI-update handler, coordinates (the dispatch side)
//   FXWindowPaint.cpp     painting of exposed areas (the device-context side)
//   FXWindowExchange.cpp  selection, clipboard and drag and drop (over the application's exchange)
#pragma once

#include "toolkit/FXDrawable.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXExchange.h"
#include "toolkit/FXWString.h"

class FXAccelTable;
class FXCursor;
class FXDCWindow;
class FXImage;
class FXRegion;
class GrWindow;

// State flags of a window.
enum : FXuint {
    FLAG_SHOWN = 0x1,
    FLAG_ENABLED = 0x2,
    FLAG_UPDATE = 0x4,
    FLAG_DROPTARGET = 0x8,
    FLAG_FOCUSED = 0x10,
    FLAG_DIRTY = 0x20,
    FLAG_RECALC = 0x40,
    FLAG_TIP = 0x80,
    FLAG_HELP = 0x100,
    FLAG_DEFAULT = 0x200,
    FLAG_INITIAL = 0x400,
    FLAG_SHELL = 0x800,
    FLAG_ACTIVE = 0x1000,
    FLAG_PRESSED = 0x2000,     // a press is in progress; FLAG_UPDATE is off meanwhile
    FLAG_CARET = 0x4000,
    FLAG_CHANGED = 0x8000,
    FLAG_DRAG_ARMED = 0x20000,
    FLAG_DRAGGING = 0x40000,
    FLAG_SCROLLINSIDE = 0x80000,
    FLAG_PANNING = 0x100000,
    FLAG_WANTRETURN = 0x200000,
    FLAG_ENTER = FLAG_WANTRETURN,
    FLAG_POPUPOPEN = 0x800000,
    FLAG_WINDOWLESS = 0x1000000,
    FLAG_DOUBLEBUFFER = 0x2000000,
    FLAG_WINDOWLESSCHILDREN = 0x4000000,
    FLAG_OWNERHIDDEN = 0x8000000,
    FLAG_ANCESTORHIDDEN = 0x10000000,
    FLAG_DEFERCHANGES = 0x20000000,
};

// Layout hints: the bits of a window's options under LAYOUT_MASK.
enum : FXuint {
    LAYOUT_NORMAL = 0,
    LAYOUT_SIDE_TOP = 0,
    LAYOUT_SIDE_BOTTOM = 0x1,
    LAYOUT_SIDE_LEFT = 0x2,
    LAYOUT_SIDE_RIGHT = 0x3,
    LAYOUT_SIDE_MASK = 0x3,
    LAYOUT_FILL_COLUMN = 0x1,
    LAYOUT_FILL_ROW = 0x2,
    LAYOUT_STRETCH_COLUMN = 0x1,
    LAYOUT_STRETCH_ROW = 0x2,
    LAYOUT_LEFT = 0,
    LAYOUT_RIGHT = 0x4,
    LAYOUT_CENTER_X = 0x8,
    LAYOUT_FIX_X = 0xc,
    LAYOUT_TOP = 0,
    LAYOUT_BOTTOM = 0x10,
    LAYOUT_CENTER_Y = 0x20,
    LAYOUT_FIX_Y = 0x30,
    LAYOUT_IGNORE_WIDTH = 0x80,
    LAYOUT_NO_DEFAULT_WIDTH = LAYOUT_IGNORE_WIDTH,
    LAYOUT_FIX_WIDTH = 0x100,
    LAYOUT_FIX_HEIGHT = 0x200,
    LAYOUT_FILL_X = 0x400,
    LAYOUT_FILL_Y = 0x800,
    LAYOUT_FILL = LAYOUT_FILL_X | LAYOUT_FILL_Y,
    LAYOUT_EXPLICIT = LAYOUT_FIX_X | LAYOUT_FIX_Y | LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT,
    LAYOUT_MASK = 0xfbf,
};

class FXWindow : public FXDrawable {
    FXDECLARE(FXWindow)
public:
    // Message ids every window understands; derived classes number theirs from ID_LAST.
    enum {
        ID_NONE = 0,
        ID_HIDE = 1,
        ID_SHOW = 2,
        ID_TOGGLESHOWN = 3,
        ID_LOWER = 4,
        ID_RAISE = 5,
        ID_DELETE = 6,
        ID_DISABLE = 7,
        ID_ENABLE = 8,
        ID_UNCHECK = 9,
        ID_CHECK = 10,
        ID_UNKNOWN = 11,
        ID_UPDATE = 12,
        ID_AUTOSCROLL = 13,
        ID_HSCROLLED = 15,
        ID_VSCROLLED = 16,
        ID_SETVALUE = 17,
        ID_SETINTVALUE = 18,
        ID_SETREALVALUE = 19,
        ID_SETSTRINGVALUE = 20,
        ID_SETINTRANGE = 21,
        ID_SETREALRANGE = 22,
        ID_GETINTVALUE = 23,
        ID_GETREALVALUE = 24,
        ID_GETSTRINGVALUE = 25,
        ID_GETINTRANGE = 26,
        ID_GETREALRANGE = 27,
        ID_QUERY_TIP = 28,
        ID_QUERY_HELP = 29,
        ID_QUERY_MENU = 31,
        ID_HOTKEY = 32,
        ID_ACCEL = 33,
        ID_UNPOST = 34,
        ID_POST = 35,
        ID_MDI_TILE_HORIZONTAL = 36,
        ID_MDI_TILE_VERTICAL = 37,
        ID_MDI_CASCADE = 38,
        ID_MDI_MAXIMIZE = 39,
        ID_MDI_MINIMIZE = 40,
        ID_MDI_RESTORE = 41,
        ID_MDI_CLOSE = 42,
        ID_MDI_WINDOW = 43,
        ID_MDI_MENU_WINDOW = 44,
        ID_MDI_MENU_MINIMIZE = 45,
        ID_MDI_MENU_RESTORE = 46,
        ID_MDI_MENU_CLOSE = 47,
        ID_MDI_NEXT = 48,
        ID_MDI_PREVIOUS = 49,
        ID_MDI_CLOSE_DOCUMENT = 50,
        ID_MDI_CLOSE_ALL = 51,
        ID_OWNERSTATE = 53,
        ID_CHANGES = 54,
        ID_PARENTSHOWN = 55,
        ID_LAST = 56,
    };

    // A shell: parent is the application's root window; owner may be null.
    FXWindow(FXApp* a, FXWindow* own, FXuint opts, FXint x, FXint y, FXint w, FXint h);
    // A child of p (normally a composite); owner is the parent.
    FXWindow(FXWindow* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    // Unlinks the window and clears every reference the application holds to it. Children are not
    // deleted here: a composite deletes its children first.
    ~FXWindow() override;

    // ------------------------------------------------------------------ tree
    FXWindow* getParent() const { return parent; }
    FXWindow* getOwner() const { return owner; }
    // The window itself when it is a shell, else the first shell along the owner links.
    FXWindow* getShell() const;
    FXWindow* getRoot() const;
    FXWindow* getNext() const { return next; }
    FXWindow* getPrev() const { return prev; }
    FXWindow* getFirst() const { return first; }
    FXWindow* getLast() const { return last; }
    FXWindow* getFocus() const { return focus; }
    // Ordinal among the siblings, given when the window joins its parent; never renumbered.
    FXuint getKey() const { return key; }
    FXbool isShell() const { return (flags & FLAG_SHELL) != 0; }
    // w is a proper ancestor.
    FXbool isChildOf(const FXWindow* w) const;
    // w is this window or a descendant.
    FXbool containsChild(const FXWindow* w) const;
    // The topmost shown child containing the point (window coordinates); null outside or none.
    FXWindow* getChildAt(FXint x, FXint y) const;
    FXint numChildren() const;
    // -1 when w is null or not a child.
    FXint indexOfChild(const FXWindow* w) const;
    FXWindow* childAtIndex(FXint index) const;
    // The deepest window that is an ancestor of both (or one of them); with one null, the root of
    // the other.
    static FXWindow* commonAncestor(FXWindow* a, FXWindow* b);
    // Moves the window within its parent's list: just before sibling (to the end for null), or
    // just after it (to the front for null).
    void linkBefore(FXWindow* sibling);
    void linkAfter(FXWindow* sibling);

    // ------------------------------------------------------------------ target and message
    void setTarget(FXObject* t) { target = t; }
    FXObject* getTarget() const { return target; }
    void setSelector(FXSelector sel) { message = sel; }
    FXSelector getSelector() const { return message; }
    void setAccelTable(FXAccelTable* table) { accelTable = table; }
    FXAccelTable* getAccelTable() const { return accelTable; }

    // ------------------------------------------------------------------ geometry
    FXint getX() const { return xpos; }
    FXint getY() const { return ypos; }
    // Stored and marked for layout; the graphics layer's window moves at the next layout.
    void setX(FXint x);
    void setY(FXint y);
    void setWidth(FXint w);
    void setHeight(FXint h);
    FXuint getLayoutHints() const { return options & LAYOUT_MASK; }
    void setLayoutHints(FXuint lout);
    FXuint getOptions() const { return options; }
    FXColor getBackColor() const { return backColor; }
    // Position recorded by create before the graphics layer's window was made.
    FXint getCreateX() const { return createX; }
    FXint getCreateY() const { return createY; }
    // Registry section under which the geometry is kept; empty for none.
    void setRegistrySection(const FXWString& section) { registrySection = section; }
    const FXWString& getRegistrySection() const { return registrySection; }
    // The graphics layer's window; null when not created (always for a windowless window).
    GrWindow* getGrWindow() const { return static_cast<GrWindow*>(xid); }

    // ------------------------------------------------------------------ state
    FXuint getFlags() const { return flags; }
    FXbool shown() const { return (flags & FLAG_SHOWN) != 0; }
    // TRUE without a graphics-layer window, else whether the layer has it mapped.
    FXbool isMapped() const;
    FXbool isEnabled() const { return (flags & (FLAG_ENABLED | FLAG_SHOWN)) == (FLAG_ENABLED | FLAG_SHOWN); }
    FXbool isActive() const { return (flags & FLAG_ACTIVE) != 0; }
    FXbool hasFocus() const { return (flags & FLAG_FOCUSED) != 0; }
    FXbool isDefault() const { return (flags & FLAG_DEFAULT) != 0; }
    FXbool isInitial() const { return (flags & FLAG_INITIAL) != 0; }
    FXbool isWindowless() const { return (flags & FLAG_WINDOWLESS) != 0; }
    FXbool isDropEnabled() const { return (flags & FLAG_DROPTARGET) != 0; }
    // The window is the application's cursor window.
    FXbool underCursor() const;
    // The first child with FLAG_ACTIVE.
    FXWindow* findActiveChild() const;
    // Before create only: the window draws inside its parent's graphics-layer window.
    void makeWindowless();

    // ------------------------------------------------------------------ for the containers
    // (FXComposite, FXShell)
    FXuint getPendingChanges() const { return pendingChanges; }
    // A container clears the changes it has passed on to the child.
    void clearPendingChanges(FXuint mask) { pendingChanges &= ~mask; }
    // A top window hidden (shown) together with its owner.
    void setOwnerHidden(FXbool hidden) {
        flags = hidden ? (flags | FLAG_OWNERHIDDEN) : (flags & ~FLAG_OWNERHIDDEN);
    }

    // ------------------------------------------------------------------ invalidation
    // Marks the part of the rectangle inside the window unpainted; the graphics layer reports it
    // as an exposure, which paints it.
    void update(FXint x, FXint y, FXint w, FXint h) const;
    void update() const;
    // Nothing is copied: the rectangle is invalidated when dx or dy is not 0.
    void scroll(FXint x, FXint y, FXint w, FXint h, FXint dx, FXint dy) const;
    // Drops the paint buffer of a double-buffered window (FXWindowPaint.cpp).
    void releasePaintBuffer();

    // ------------------------------------------------------------------ focus, default, input
    // (FXWindowInput.cpp)
    static FXWindow* findDefault(FXWindow* w);
    static FXWindow* findInitial(FXWindow* w);
    void setInitial(FXbool enable = TRUE);
    void setDefaultCursor(FXCursor* cur);
    FXCursor* getDefaultCursor() const { return defaultCursor; }
    void setDragCursor(FXCursor* cur);
    FXCursor* getDragCursor() const { return dragCursor; }
    void grab();
    void ungrab();
    FXbool grabbed() const;
    void grabKeyboard();
    void ungrabKeyboard();
    FXbool grabbedKeyboard() const;
    void addHotKey(FXHotKey code);
    void remHotKey(FXHotKey code);
    // Sends SEL_UPDATE to the window and then to each child, depth first.
    void forceRefresh();
    void translateCoordinatesFrom(FXint& tox, FXint& toy, const FXWindow* from, FXint fromx,
                                  FXint fromy) const;
    void translateCoordinatesTo(FXint& tox, FXint& toy, const FXWindow* to, FXint fromx, FXint fromy) const;
    FXbool getCursorPosition(FXint& x, FXint& y, FXuint& buttons) const;
    void setDropEnabled(FXbool enable);

    // ------------------------------------------------------------------ selection, clipboard, drag
    // (FXWindowExchange.cpp). Requests for data are messages sent synchronously to the owner
    // (SEL_SELECTION_REQUEST, SEL_CLIPBOARD_REQUEST, SEL_DND_REQUEST, the wanted type in the
    // current event's target), which answers with setDNDData. Calling setDNDData, getDNDData,
    // offeredDNDType or the drag operations on a window that is not created is a programming
    // error and ends the program.
    static const FXWString dragTypeDelete;
    static const FXWString dragTypeText;
    static const FXWString dragTypeColor;
    static const FXWString dragTypeUriList;
    // FALSE for a window that is not created. The old owner, this window included, is told it
    // lost the selection; unless it took it back, this window offers a copy of the types and is
    // told it gained it. At least one type is required.
    FXbool acquireSelection(const FXDragType* types, FXuint count);
    // FALSE (and nothing sent) unless the window is created and owns the selection.
    FXbool releaseSelection();
    FXbool hasSelection() const;
    FXbool acquireClipboard(const FXDragType* types, FXuint count);
    FXbool releaseClipboard();
    FXbool hasClipboard() const;
    // The owner's answer to a request. The block is the application's from then on: it is copied
    // for the requester and freed here, so the caller must not use it again.
    FXbool setDNDData(FXDNDOrigin origin, FXDragType type, FXuchar* data, FXuint size);
    // The text's UTF-16 units and a terminating zero unit.
    FXbool setDNDData(FXDNDOrigin origin, FXDragType type, const FXWString& text);
    // Asks the owner for the type: TRUE with a new block (the caller's, fxfree) and its size.
    FXbool getDNDData(FXDNDOrigin origin, FXDragType type, FXuchar*& data, FXuint& size);
    // The received block read as UTF-16 units (a zero unit the owner sent is kept); FALSE and
    // the text unchanged when nothing came.
    FXbool getDNDData(FXDNDOrigin origin, FXDragType type, FXWString& text);
    // A copy (the caller's, fxfree) of the types offered; FALSE with null and 0 when none.
    FXbool inquireDNDTypes(FXDNDOrigin origin, FXDragType*& types, FXuint& count) const;
    FXbool offeredDNDType(FXDNDOrigin origin, FXDragType type) const;
    void dropEnable() { setDropEnabled(TRUE); }
    void dropDisable() { setDropEnabled(FALSE); }
    FXbool isDragging() const;
    FXbool isDropTarget() const;
    // A drop target's rectangle (window coordinates) inside which further motion of the drag is
    // not reported to it; wantupdates is not used.
    void setDragRectangle(FXint x, FXint y, FXint w, FXint h, FXbool wantupdates);
    void clearDragRectangle();
    // A drop target's answer to motion: DRAG_ACCEPT takes the action the source proposes.
    void acceptDrop(FXDragAction action);
    FXDragAction inquireDNDAction() const;
    FXDragAction didAccept() const;
    // FALSE when the window is already dragging.
    FXbool beginDrag(const FXDragType* types, FXuint count);
    // The pointer at (x, y) on the screen during the window's drag, proposing the action
    // (DRAG_COPY to DRAG_PRIVATE); the windows under it are told enter, leave and motion.
    FXbool handleDrag(FXint x, FXint y, FXDragAction action);
    // Drops on a target that accepted, else tells it the drag left; the drag is over either way.
    FXbool endDrag(FXbool drop);

    // ------------------------------------------------------------------ virtual operations
    // (in this order; FXDrawable's come first)
    void create() override;
    void detach() override;
    void destroy() override;
    GrContext* getContext() override;
    void releaseContext(GrContext* context) override;
    void resize(FXint w, FXint h) override;
    virtual FXbool doesOverrideRedirect() const { return FALSE; }
    // Drops the paint buffer and clears FLAG_DIRTY; containers place their children.
    virtual void layout();
    // Paints an exposed area (window coordinates); dc may be null.
    virtual void drawExposed(const FXRectangle& r, FXDCWindow* dc);
    virtual FXint getDefaultWidth();
    virtual FXint getDefaultHeight(FXint w = -1);
    virtual FXint getWidthForHeight(FXint h);
    virtual FXbool canFocus() const { return FALSE; }
    virtual void setFocus();
    virtual void killFocus();
    // TRUE makes the window its shell's default widget, FALSE clears it, 2 repaints the current one.
    virtual void setDefault(FXbool enable = TRUE);
    virtual void paint(FXDCWindow& dc, const FXRectangle& r);
    virtual void paintThemed(FXDCWindow& dc, const FXRectangle& r);
    virtual void enable();
    virtual void disable();
    virtual void raise();
    virtual void lower();
    virtual void move(FXint x, FXint y);
    virtual void position(FXint x, FXint y, FXint w, FXint h);
    // Marks the window and its ancestors for layout.
    virtual void recalc();
    virtual void applyPendingChanges(FXuint mask);
    virtual void reparent(FXWindow* newparent);
    virtual void repaint(FXint x, FXint y, FXint w, FXint h) const;
    virtual void repaint() const;
    virtual void show();
    virtual void hide();
    virtual FXbool isComposite() const { return FALSE; }
    // The point is in the parent's coordinates.
    virtual FXbool contains(FXint parentx, FXint parenty) const;
    virtual void setBackColor(FXColor clr);
    virtual FXbool isModalExempt() const { return FALSE; }
    // The window's shape in window coordinates (FXRegion, built by the region class); the plain
    // window is its rectangle, which is what the graphics layer gets when no region class is there.
    virtual void buildShape(FXRegion& region);
    virtual FXWindow* getDefaultWidget() const { return nullptr; }
    virtual FXWindow* getFocusWindow() const { return focus; }
    virtual void setPopupOpen(FXbool) {}
    virtual void saveGeometry();
    virtual void restoreGeometry();
    virtual FXWindow* findWindowlessChild(FXint x, FXint y);

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Which paint operation exposures use: paint with the plain theme, paintThemed with the image
    // theme. The application sets it when it makes its theme.
    static void setThemedPainting(FXbool themed);
    static FXbool themedPainting();
    // The chosen paint operation.
    void paintChosen(FXDCWindow& dc, const FXRectangle& r);

    // ------------------------------------------------------------------ message handlers
    long onUpdate(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onConfigure(FXObject*, FXSelector, void*);
    long onMouseWheel(FXObject*, FXSelector, void*);
    long onMap(FXObject*, FXSelector, void*);
    long onUnmap(FXObject*, FXSelector, void*);
    long onDragged(FXObject*, FXSelector, void*);
    long onEnter(FXObject*, FXSelector, void*);
    long onLeave(FXObject*, FXSelector, void*);
    long onDestroy(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onSelectionLost(FXObject*, FXSelector, void*);
    long onSelectionGained(FXObject*, FXSelector, void*);
    long onSelectionRequest(FXObject*, FXSelector, void*);
    long onClipboardLost(FXObject*, FXSelector, void*);
    long onClipboardGained(FXObject*, FXSelector, void*);
    long onClipboardRequest(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMiddleBtnPress(FXObject*, FXSelector, void*);
    long onMiddleBtnRelease(FXObject*, FXSelector, void*);
    long onRightBtnPress(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onDNDEnter(FXObject*, FXSelector, void*);
    long onDNDLeave(FXObject*, FXSelector, void*);
    long onDNDDrop(FXObject*, FXSelector, void*);
    long onDNDMotion(FXObject*, FXSelector, void*);
    long onDNDRequest(FXObject*, FXSelector, void*);
    long onFocusSelf(FXObject*, FXSelector, void*);
    long onBeginDrag(FXObject*, FXSelector, void*);
    long onEndDrag(FXObject*, FXSelector, void*);
    long onUpdToggleShown(FXObject*, FXSelector, void*);
    long onUpdYes(FXObject*, FXSelector, void*);
    long onCmdShow(FXObject*, FXSelector, void*);
    long onCmdHide(FXObject*, FXSelector, void*);
    long onCmdToggleShown(FXObject*, FXSelector, void*);
    long onCmdRaise(FXObject*, FXSelector, void*);
    long onCmdLower(FXObject*, FXSelector, void*);
    long onCmdEnable(FXObject*, FXSelector, void*);
    long onCmdDisable(FXObject*, FXSelector, void*);
    long onCmdUpdate(FXObject*, FXSelector, void*);
    long onCmdDelete(FXObject*, FXSelector, void*);
    long onCmdQueryMenu(FXObject*, FXSelector, void*);
    long onChanges(FXObject*, FXSelector, void*);
    long onCmdParentShown(FXObject*, FXSelector, void*);

    // ------------------------------------------------------------------ dispatch side
    // (FXWindowInput.cpp)
    // The update pass found the window shown and laid out but not mapped: shows it again.
    void remap();
    // The nearest accelerator table, from this window up through its parents; null when none.
    FXAccelTable* nearestAccelTable() const;

protected:
    // Button press and release as every window handles them: the focus, the grab, the target.
    long pressed(FXuint type, void* ptr);
    long released(FXuint type, void* ptr);
    // Focus in or out: the focus child (or the shell's default widget) and the target are told.
    long focusChanged(FXuint type, void* ptr);

protected:
    // Class factories, before load.
    FXWindow();
    // The root window: the application's screen, shown from the start.
    FXWindow(FXApp* a, FXVisual* vis);

    // Tells the target: handle(this, FXSEL(type, message), data); 0 without a target.
    long notify(FXuint type, void* data);
    // Absolute screen position of the parent's graphics-layer window (0, 0 without one).
    void parentOrigin(FXlong& x, FXlong& y) const;
    // Hands the window's shape to the graphics layer.
    void applyShape();
    // Clears the application's pointer-grab and keyboard-grab references to this window.
    void dropGrabs();
    // destroy's share of the exchange (FXWindowExchange.cpp): the selection and the clipboard are
    // released (their lost messages sent), a running drag of the window ends without a drop, and
    // the window is no longer the drop target.
    void dropExchange();
    // The drawing side's share (FXWindowPaint.cpp): the paint buffer, and the cursors, which
    // are created with the window and saved as object references.
    void freePaintBuffer();
    void createCursors();
    void saveCursors(FXStream& store) const;
    void loadCursors(FXStream& store);

    FXWindow* parent = nullptr;
    FXWindow* owner = nullptr;
    FXWindow* first = nullptr;
    FXWindow* last = nullptr;
    FXWindow* next = nullptr;
    FXWindow* prev = nullptr;
    FXWindow* focus = nullptr;
    FXuint key = 0;
    FXCursor* defaultCursor = nullptr;
    FXCursor* dragCursor = nullptr;
    FXAccelTable* accelTable = nullptr;
    FXObject* target = nullptr;
    FXSelector message = 0;
    FXint xpos = 0;
    FXint ypos = 0;
    FXColor backColor = 0;
    FXuint flags = 0;
    FXuint options = 0;
    FXWString registrySection;
    FXint createX = 0;
    FXint createY = 0;
    FXImage* paintImage = nullptr;
    FXDCWindow* paintDC = nullptr;
    FXuint pendingChanges = ~0u;

public:
    // Scratch of the horizontal frame's distribution pass; not set by the constructors.
    FXshort layoutX;
    FXshort layoutWidth;

private:
    void append();
    void unlink();
    // Links the window into its parent's list between two neighbours (null: that end).
    void linkBetween(FXWindow* before, FXWindow* after);
    FXWindow(const FXWindow&) = delete;
    FXWindow& operator=(const FXWindow&) = delete;
};
