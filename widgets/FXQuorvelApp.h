// FXQuorvelApp: the application class every application of the program derives from. Above the
// toolkit's FXApp it adds
//   - picture caches: each PNG (by the address of its bytes, or by resource name) is decoded once
//     and shared; the application owns every cached picture, and deleteImage never frees one;
//   - the GUI lock for worker threads (lockGui/unlockGui), taken through the graphics layer's
//     lock, the one the GUI thread gives up while it waits for input, with its wake-up;
//   - the credential prompt that the drive mounter calls when a network share asks for a user name
//     and a password (askCredentials, through the password dialog);
//   - the settings registry in the ".ini" file beside the executable (FXQRegistry);
//   - the shared number formats, made with the windows and freed with them.
//
// Threads: everything here is for the GUI thread except lockGui, unlockGui and isGuiThread, which
// any thread may call (on the GUI thread the first two do nothing).
#pragma once

#include "toolkit/FXApp.h"

#include <map>
#include <string>
#include <thread>

class FXDialogBox;
class FXQPasswordDialog;
class FXWindow;
class i_dir;
class rio_dir;

// A dialog to run and where to place it (executeDialogRequest).
struct DialogRequest {
    FXDialogBox* dialog = nullptr;
    FXuint placement = 0;
};

class FXQuorvelApp : public FXApp {
    FXDECLARE(FXQuorvelApp)
public:
    explicit FXQuorvelApp(const FXWString& name = FXWString(), const FXWString& vendor = FXWString());
    // Destroys the windows, then deletes every cached picture.
    ~FXQuorvelApp() override;

    // The application whose hooks are installed (between create and destroy); null before.
    static FXQuorvelApp* currentApp();

    // Number formats, then the toolkit's create, then installHooks of the most derived class.
    void create() override;
    // removeHooks of the most derived class, then the toolkit's destroy, then the number formats.
    void destroy() override;
    // An FXQRegistry: the settings file beside the executable.
    FXRegistry* createRegistry() override;

    // The cached image for these PNG bytes (by their address); options 0 become IMAGE_OPAQUE.
    FXImage* createImage(const FXuchar* png, FXuint size, FXuint opts) override;
    // The cached icon for these PNG bytes (by their address); options 0 become IMAGE_OPAQUE.
    FXIcon* createIcon(const FXuchar* png, FXuint size, FXuint opts, FXColor transparent) override;
    // The cached icon of a named resource (looked up the resource opener's way). Never null: a
    // resource that cannot be read gives an icon without pixels, cached like any other.
    virtual FXIcon* createIcon(const char* resourceName, FXuint opts = 0, FXColor transparent = 0);
    // Pictures belong to the caches: nothing is freed, so any code may hand a cached one here.
    void deleteImage(FXImage* image) override;

    // This application becomes the current one and its credential prompt the mounter's; an
    // override calls this one first.
    virtual void installHooks();
    // Puts back what installHooks replaced; an override calls this one last.
    virtual void removeHooks();
    virtual int defaultFlag();

    // A thread other than the GUI thread takes the GUI lock before it touches any window and gives
    // it back afterwards; the release wakes the GUI thread, which then repaints. The lock is held
    // twice in between, so a modal loop run by the worker (a message box) keeps it while it waits
    // for input and the GUI thread stays out until unlockGui. No-ops on the GUI thread.
    virtual void lockGui();
    virtual void unlockGui();
    // The thread that constructed the application.
    FXbool isGuiThread() const;

    // Runs the dialog modally with the placement; its result.
    virtual FXuint executeDialog(FXDialogBox* dialog, FXuint placement);
    virtual FXWString defaultText();
    // Asks for the user name and password of the network directory (user: the name known so far)
    // and hands them to the directory; TRUE when the user confirmed. GUI thread only. A prompt
    // asked for while one is showing answers FALSE at once.
    virtual bool askCredentials(i_dir* directory, const FXWString& user);
    // skip: 0 without showing anything; else the request's dialog run with its placement.
    virtual FXuint executeDialogRequest(FXbool skip, const DialogRequest& request);

    // The dialog of the open credential prompt; null when no prompt is open.
    static FXQPasswordDialog* credentialDialog();

private:
    std::map<const FXuchar*, FXImage*> imageCache;
    std::map<const FXuchar*, FXIcon*> iconCache;
    std::map<std::string, FXIcon*> namedIconCache;
    bool (*prevMountPrompt)(rio_dir*, const char16_t*) = nullptr;
    FXQuorvelApp* prevCurrentApp = nullptr;
    bool hooksInstalled = false;
    const std::thread::id guiThread;
};

// The mounter's credential callback: the current application's askCredentials.
bool credentialPrompt(rio_dir* directory, const char16_t* user);

// The application's cached picture of that resource name; none when the application is not this
// program's (a bare FXApp keeps no named pictures).
FXIcon* fxqNamedIcon(FXApp* app, const char* resourceName, FXuint opts = 0, FXColor transparent = 0);

// Lets the user choose a file name; this program offers no chooser: answers 0 and leaves the
// result unchanged.
int fxchoosefilename(FXWindow* owner, FXWString& result, const FXWString& title, FXuint flags);
