// FXApp: the one application object of the user interface. It opens and closes the display, reads
// the toolkit's settings, keeps the timers, chores and signals, runs every loop (the main loop,
// modal loops, popup loops and short loops, nested as a stack of invocations), keeps the current
// event record and the in-process data exchange, and hands the GUI lock to other threads.
//
// The display is bound before init (setDisplay); tests bind a scripted one and a fake clock.
#pragma once

#include "toolkit/FXAppSettings.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXEventSource.h"
#include "toolkit/FXExchange.h"
#include "toolkit/FXGuiLock.h"
#include "toolkit/FXObject.h"
#include "toolkit/FXSignalTable.h"
#include "toolkit/FXTimerQueue.h"

#include <vector>

class FXCursor;
class FXFont;
class FXIcon;
class FXImage;
class FXRegistry;
class FXRootWindow;
class FXRootMDIClient;
class FXTheme;
class FXVisual;
class FXWindow;

// The application's stock cursors, by index.
enum : FXuint {
    DEF_ARROW_CURSOR = 0,
    DEF_MOVE_CURSOR = 1,
    DEF_TEXT_CURSOR = 2,
    DEF_HSPLIT_CURSOR = 3,
    DEF_VSPLIT_CURSOR = 4,
    DEF_XSPLIT_CURSOR = 5,
    DEF_SWATCH_CURSOR = 6,
    DEF_MOVE_CURSOR_GRAB = 7,
    DEF_DRAGH_CURSOR = 8,
    DEF_DRAGV_CURSOR = 9,
    DEF_DRAGTL_CURSOR = 10,
    DEF_DRAGTR_CURSOR = 11,
    DEF_NOT_CURSOR = 12,
    DEF_DNDSTOP_CURSOR = 13,
    DEF_DNDCOPY_CURSOR = 14,
    DEF_DNDMOVE_CURSOR = 15,
    DEF_CROSSHAIR_CURSOR = 16,
    DEF_CORNERNE_CURSOR = 17,
    DEF_CORNERNW_CURSOR = 18,
    DEF_CORNERSE_CURSOR = 19,
    DEF_CORNERSW_CURSOR = 20,
    DEF_ROTATE_CURSOR = 21,
    DEF_NUM_CURSORS = 22,
};

// Modality of a loop.
enum : FXuint {
    MODAL_NONE = 0,
    MODAL_FOR_WINDOW = 1,
    MODAL_POPUP = 2,
};

// One running loop. Links itself in as the innermost invocation when made and out when it ends.
struct FXInvocation {
    FXInvocation(FXInvocation** innermost, FXWindow* window, FXuint modality);
    ~FXInvocation();
    FXInvocation(const FXInvocation&) = delete;
    FXInvocation& operator=(const FXInvocation&) = delete;

    FXInvocation** invocation;
    FXInvocation* upper;
    FXWindow* window;
    FXuint modality;
    FXint code = 0;
    FXbool done = FALSE;
};

class FXApp : public FXObject {
    FXDECLARE(FXApp)
public:
    enum { ID_QUIT = 0, ID_DUMP = 1, ID_LAST };
    static constexpr FXuint MAX_DRAG_TYPES = 128;

    explicit FXApp(const FXWString& name = FXWString(), const FXWString& vendor = FXWString());
    ~FXApp() override;
    // The application object, null when there is none.
    static FXApp* instance();

    // ------------------------------------------------------------------ display, set-up, teardown
    // Binds the display (and the clock the loops run on; null: the monotonic clock). The display
    // is not owned. Without one, openDisplay binds the graphics layer's display (FXGrDisplay).
    void setDisplay(FXDisplayPort* display);
    void setClock(FXClock* clock);
    FXDisplayPort* getDisplay() const { return display_; }
    FXClock& getClock() const { return *clock_; }

    // Options "-tracelevel" and "-maxcolors" (the program exits with status 1 after a warning
    // when one is wrong), the display, the registry and the settings.
    virtual void init(int& argc, char** argv);
    // Opens the display in 800x600x16, else 640x480x8, else 640x480x4; none working is fatal.
    FXbool openDisplay(const FXchar* name = nullptr);
    FXbool closeDisplay();
    FXbool isDisplayOpen() const { return displayOpen_; }
    FXuint getVideoWidth() const { return videoWidth_; }
    FXuint getVideoHeight() const { return videoHeight_; }
    FXuint getVideoDepth() const { return videoDepth_; }
    // Creates, in the graphics layer, the visuals, the fonts, the cursors, the theme's images, the
    // root window with the whole window tree, and the application icon.
    virtual void create();
    virtual void detach();
    // Releases the resources and writes the settings back to the registry.
    virtual void destroy();
    virtual void exit(FXint code = 0);
    virtual FXRegistry* createRegistry();
    // Null before init and after destroy.
    FXRegistry* getRegistry() const { return registry_; }
    const FXWString& getAppName() const { return appName_; }
    const FXWString& getVendorName() const { return vendorName_; }

    // ------------------------------------------------------------------ windows and resources
    FXRootWindow* getRootWindow() const { return rootWindow_; }
    FXVisual* getMonoVisual() const { return monoVisual_; }
    FXVisual* getDefaultVisual() const { return defaultVisual_; }
    // Null is a programming error.
    void setDefaultVisual(FXVisual* visual);
    // Prints the window tree to the error stream, one line per window.
    void dumpWidgets() const;

    // The windows input routing and the windows' own handlers keep track of. Deleting a window
    // clears every one of them that names it.
    FXWindow* getActiveWindow() const { return activeWindow_; }
    void setActiveWindow(FXWindow* w) { activeWindow_ = w; }
    FXWindow* getCursorWindow() const { return cursorWindow_; }
    void setCursorWindow(FXWindow* w) { cursorWindow_ = w; }
    FXWindow* getMouseGrabWindow() const { return mouseGrabWindow_; }
    void setMouseGrabWindow(FXWindow* w) { mouseGrabWindow_ = w; }
    FXWindow* getKeyboardGrabWindow() const { return keyboardGrabWindow_; }
    void setKeyboardGrabWindow(FXWindow* w) { keyboardGrabWindow_ = w; }
    FXWindow* getKeyWindow() const { return keyWindow_; }
    void setKeyWindow(FXWindow* w) { keyWindow_ = w; }
    // Receives keys while no window is active; the root window unless set.
    FXWindow* getKeyFallbackWindow() const { return keyFallbackWindow_; }
    void setKeyFallbackWindow(FXWindow* w) { keyFallbackWindow_ = w; }
    FXWindow* getPointerWindow() const { return pointerWindow_; }
    void setPointerWindow(FXWindow* w) { pointerWindow_ = w; }
    // Where the GUI-update pass goes on.
    FXWindow* getRefresher() const { return refresher_; }
    void setRefresher(FXWindow* w) { refresher_ = w; }
    // The desktop (the MDI client under the root window that holds the top-level windows' frames);
    // the root window makes it and sets it.
    FXRootMDIClient* getRootMDIClient() const;
    void setRootMDIClient(FXRootMDIClient* desktop);
    // The window menu that top windows' frames share, made by the first top window that needs it.
    FXWindow* getWindowMenu() const { return windowMenu_; }
    void setWindowMenu(FXWindow* w) { windowMenu_ = w; }
    // Called by a window that goes away: every reference above to it is cleared (the cursor
    // window and the refresher move to its parent), and it gives up what it owned in the data
    // exchange.
    void forgetWindow(FXWindow* window, FXWindow* parent);

    // Fonts, cursors, images, the icon and the theme belong to the drawing side of the toolkit
    // (FXAppResources.cpp): it makes them with the application, opens the theme with the display,
    // and creates, detaches, destroys and deletes them with the application.
    FXFont* getNormalFont() const { return normalFont_; }
    // Null is a programming error; the old font is not deleted.
    void setNormalFont(FXFont* font);
    FXFont* getBoldFont() const { return boldFont_; }
    FXCursor* getWaitCursor() const { return waitCursor_; }
    FXuint getWaitCount() const { return waitCount_; }
    void beginWaitCursor();
    // all: ends every nested wait at once.
    void endWaitCursor(FXbool all = FALSE);
    void setWaitCursor(FXCursor* cursor);
    // Null when the cursor was not made (yet).
    FXCursor* getDefaultCursor(FXuint which) const;
    // Replaces a stock cursor; null is a programming error; the old one is not deleted.
    void setDefaultCursor(FXuint which, FXCursor* cursor);
    FXIcon* getAppIcon() const { return appIcon_; }
    FXTheme* getTheme() const { return theme_; }
    virtual FXImage* createImage(const FXuchar* png, FXuint size, FXuint opts);
    virtual FXIcon* createIcon(const FXuchar* png, FXuint size, FXuint opts, FXColor transparent);
    // Destroys the image's resource and deletes it; null is ignored.
    virtual void deleteImage(FXImage* image);
    virtual FXTheme* createTheme(FXint width, FXint height, FXint depth);
    // Puts a theme (owned from now on) in the place of the current one, which is destroyed and
    // deleted; the new one takes its colour scheme and is created when the application is. Null
    // or the current theme changes nothing.
    void setTheme(FXTheme* theme);
    // The colour limit handed to the root window's visual.
    FXuint getMaxColors() const { return settings_.maxColors; }

    // ------------------------------------------------------------------ speeds and colours
    FXuint getTypingSpeed() const { return settings_.typingSpeed; }
    FXuint getClickSpeed() const { return settings_.clickSpeed; }
    FXuint getScrollSpeed() const { return settings_.scrollSpeed; }
    FXuint getScrollDelay() const { return settings_.scrollDelay; }
    FXuint getBlinkSpeed() const { return settings_.blinkSpeed; }
    FXuint getAnimSpeed() const { return settings_.animSpeed; }
    FXuint getMenuPause() const { return settings_.menuPause; }
    FXuint getTipPause() const { return settings_.tipPause; }
    FXuint getTipTime() const { return settings_.tipTime; }
    FXint getDragDelta() const { return settings_.dragDelta; }
    FXint getWheelLines() const { return settings_.wheelLines; }
    FXColor getBorderColor() const { return settings_.borderColor; }
    FXColor getBaseColor() const { return settings_.baseColor; }
    FXColor getHiliteColor() const { return settings_.hiliteColor; }
    FXColor getShadowColor() const { return settings_.shadowColor; }
    FXColor getBackColor() const { return settings_.backColor; }
    FXColor getForeColor() const { return settings_.foreColor; }
    FXColor getSelforeColor() const { return settings_.selforeColor; }
    FXColor getSelbackColor() const { return settings_.selbackColor; }
    FXColor getTipforeColor() const { return settings_.tipforeColor; }
    FXColor getTipbackColor() const { return settings_.tipbackColor; }

    // ------------------------------------------------------------------ settings
    const FXAppSettings& getSettings() const { return settings_; }
    // Each stores the value and, once init has made the registry, writes it there.
    void setTypingSpeed(FXuint value);
    void setClickSpeed(FXuint value);
    void setScrollSpeed(FXuint value);
    void setScrollDelay(FXuint value);
    void setBlinkSpeed(FXuint value);
    void setAnimSpeed(FXuint value);
    void setMenuPause(FXuint value);
    void setTipPause(FXuint value);
    void setTipTime(FXuint value);
    void setDragDelta(FXint value);
    void setWheelLines(FXint value);
    void setBorderColor(FXColor value);
    void setBaseColor(FXColor value);
    void setHiliteColor(FXColor value);
    void setShadowColor(FXColor value);
    void setBackColor(FXColor value);
    void setForeColor(FXColor value);
    void setSelforeColor(FXColor value);
    void setSelbackColor(FXColor value);
    void setTipforeColor(FXColor value);
    void setTipbackColor(FXColor value);
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // ------------------------------------------------------------------ timers, chores, signals
    // Fires once, delay milliseconds from now (0 or less: at the next look at the timers).
    FXTimer addTimeout(FXint delay, FXObject* target, FXSelector message = 0);
    // Always null; a stale handle gets a warning and changes nothing.
    FXTimer removeTimeout(FXTimer timer);
    FXbool hasTimeout(FXTimer timer) const { return timers_.isWaiting(timer); }
    FXChore addChore(FXObject* target, FXSelector message = 0);
    FXChore removeChore(FXChore chore);
    FXbool hasChore(FXChore chore) const { return chores_.isWaiting(chore); }
    // Some chore is waiting for the loop to go idle.
    FXbool hasChores() const { return !chores_.empty(); }
    // The message goes to the target from the loop after the signal arrived. immediate is
    // accepted for compatibility and means the same: nothing but the loop ever sends it.
    void addSignal(FXint sig, FXObject* target, FXSelector message, FXbool immediate = FALSE,
                   FXuint flags = 0);
    void removeSignal(FXint sig);

    // ------------------------------------------------------------------ events and loops
    virtual FXbool getNextEvent(FXRawEvent& event, FXbool blocking = TRUE);
    // One step of the GUI-update pass; TRUE when it did work.
    virtual FXbool updateStep();
    // Turns a raw event into a message; nested calls leave the outer event record as it was.
    virtual long dispatchEvent(FXRawEvent& event);
    FXbool peekEvent();
    void runOneEvent();
    FXint run();
    FXint runModal();
    FXint runModalFor(FXWindow* window);
    FXbool runModalWhileShown(FXWindow* window);
    FXint runPopup(FXWindow* window);
    FXuint runUntil(FXuint& condition);
    FXbool runWhileEvents(FXWindow* window = nullptr);
    FXInvocation* beginModalSession(FXWindow* window);
    FXint endModalSession(FXWindow* window);
    FXbool isModal(FXWindow* window) const;
    // A modal loop runs for the window and has not been told to stop yet.
    FXbool isModalRunning(FXWindow* window) const;
    FXWindow* getModalWindow() const;
    FXuint getModality() const;
    void stop(FXint code = 0);
    void stopModal(FXWindow* window, FXint code = 0);
    void stopModal(FXint code = 0);
    void refresh() { refreshRequested_ = TRUE; }
    FXbool refreshRequested() const { return refreshRequested_; }
    void flush();
    void suspend();
    void resume();
    FXbool isSuspended() const { return suspended_; }
    void beep();

    // The current event record.
    FXEvent& getEvent() { return event_; }
    const FXEvent& getEvent() const { return event_; }

    // ------------------------------------------------------------------ threads
    // Another thread takes the GUI lock before it touches the user interface; unlockGui wakes the
    // GUI thread so that it sees the change. Virtual, so that an application class whose GUI lock
    // is the graphics layer's own is never bypassed by a caller that holds a plain FXApp pointer.
    virtual void lockGui() { guiLock_.lock(); }
    virtual void unlockGui();
    FXGuiLock& getGuiLock() { return guiLock_; }

    // ------------------------------------------------------------------ data exchange
    FXExchange& getExchange() { return exchange_; }
    // Index of the name in the drag-type table, added when new; 0 when the table is full.
    FXDragType registerDragType(const FXWString& name);
    FXWString getDragTypeName(FXDragType type) const;

    long onCmdQuit(FXObject* sender, FXSelector sel, void* data);
    long onCmdDump(FXObject* sender, FXSelector sel, void* data);

    // ------------------------------------------------------------------ dispatch (FXAppDispatch.cpp)
    // Whether user input may reach the window under the innermost loop: always outside modal
    // loops; under a loop modal for a window, inside that window or a shell it owns; popups,
    // tooltips and the root window always.
    FXbool isInputAllowed(FXWindow* window) const;
    // The toolkit window that owns a display window; null for null.
    FXWindow* findWindowWithId(void* grWindow) const;
    // The window under a screen point (windowless children included); null off the screen.
    FXWindow* findWindowAt(FXint rootx, FXint rooty) const;
    // SEL_UPDATE at once to every window of the tree, root first.
    void forceRefresh();
    // The cursor the pointer shows, as windows, grabs and the wait cursor choose it.
    void showCursor(FXCursor* cursor);
    FXCursor* getPointerCursor() const { return pointerCursor_; }

protected:
    // Sends a raw event, already known to the loop, to the window that should have it.
    virtual long routeEvent(FXRawEvent& event);
    // Whether a window a loop runs for is still shown.
    virtual FXbool windowShown(FXWindow* window) const;

private:
    // The drawing side's share of construction, display opening, create, detach, destroy and
    // deletion (FXAppResources.cpp).
    void makeDrawingResources();
    void openDrawingResources();
    void createDrawingResources();
    void detachDrawingResources();
    void destroyDrawingResources();
    void deleteDrawingResources();
    // The theme's colour scheme; an index it does not answer keeps the application's colour.
    void applyThemeColors();
    // The "normalfont" setting, once init has read the settings (FXAppDrawing.cpp).
    void applyFontSetting();

    // Dispatch (FXAppDispatch.cpp).
    long dispatchMotion(FXRawEvent& raw, FXWindow* window);
    long dispatchButton(FXRawEvent& raw);
    long dispatchKey(FXRawEvent& raw);
    // Leave and enter messages from the window under the pointer to the receiver.
    void crossTo(FXWindow* receiver);
    long sendEvent(FXWindow* window, FXuint type);
    // The event's window position in the window, from its root position.
    void placePointer(const FXWindow* window);
    // Screen position of the window's top left corner.
    void windowOrigin(const FXWindow* window, FXint& x, FXint& y) const;
    FXCursor* pointerCursor_ = nullptr;
    // Where the running update pass began; it does not climb above it.
    FXWindow* refreshStart_ = nullptr;
    // The window after this one in the running update pass; null at its end.
    FXWindow* nextInPass(FXWindow* window) const;

    // Counts the messages being handled, so that a dispatch knows when it runs inside another.
    class Handling;
    static void displayEventCallback(FXRawEvent& event);
    void sendQueued(const FXQueuedMessage& queued, FXuint type, void* data);
    FXInvocation* findModal(FXWindow* window) const;
    // Stamps input events from the display with the clock's milliseconds; TRUE.
    FXbool stamped(FXRawEvent& event) const;
    void runInvocation(FXInvocation& invocation, FXbool whileShown);
    template <typename T>
    void change(void (FXAppSettings::*setter)(FXRegistry&, T), T FXAppSettings::*field, T value);

    FXWString appName_;
    FXWString vendorName_;
    FXDisplayPort* display_ = nullptr;
    FXClock* clock_;
    FXRegistry* registry_ = nullptr;
    FXAppSettings settings_;
    FXuint videoWidth_ = 800;
    FXuint videoHeight_ = 600;
    FXuint videoDepth_ = 16;
    FXbool displayOpen_ = FALSE;

    FXTimerQueue timers_;
    FXChoreQueue chores_;
    FXSignalTable signals_;
    FXInvocation* invocation_ = nullptr;
    FXbool suspended_ = FALSE;
    FXbool refreshRequested_ = TRUE;
    FXuint handling_ = 0;

    FXEvent event_;
    FXGuiLock guiLock_;
    FXExchange exchange_;
    std::vector<FXWString> dragTypes_;

    FXRootWindow* rootWindow_ = nullptr;
    FXVisual* monoVisual_ = nullptr;
    FXVisual* defaultVisual_ = nullptr;
    FXWindow* keyFallbackWindow_ = nullptr;
    FXWindow* activeWindow_ = nullptr;
    FXWindow* cursorWindow_ = nullptr;
    FXWindow* mouseGrabWindow_ = nullptr;
    FXWindow* keyboardGrabWindow_ = nullptr;
    FXWindow* keyWindow_ = nullptr;
    FXWindow* refresher_ = nullptr;
    FXWindow* pointerWindow_ = nullptr;
    FXWindow* rootMDIClient_ = nullptr;
    FXWindow* windowMenu_ = nullptr;
    FXFont* normalFont_ = nullptr;
    FXFont* boldFont_ = nullptr;
    FXCursor* waitCursor_ = nullptr;
    FXuint waitCount_ = 0;
    FXCursor* stockCursors_[DEF_NUM_CURSORS] = {};
    FXIcon* appIcon_ = nullptr;
    FXTheme* theme_ = nullptr;
};
