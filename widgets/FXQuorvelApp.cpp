#include "widgets/FXQuorvelApp.h"

#include "files/file_object.h"
#include "files/formatting.h"
#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_dir.h"
#include "files/resource.h"
#include "gr/event_wait.h"
#include "toolkit/FXDialogBox.h"
#include "toolkit/FXPNGImage.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/fxplacement.h"
#include "toolkit/fxsecret.h"
#include "widgets/FXQPasswordDialog.h"
#include "widgets/FXQRegistry.h"
#include "widgets/fxqtext.h"

#include <memory>

FXIMPLEMENT(FXQuorvelApp, FXApp, nullptr, 0)

namespace {

FXQuorvelApp* current_app = nullptr;
// The credential prompt: how many are open (nested through the prompt's own loop), and the one
// dialog they share while any is open.
int prompt_nesting = 0;
FXQPasswordDialog* prompt_dialog = nullptr;

constexpr FXuint PROMPT_OPTIONS = 0x10320000; // title, close box, border, and a bit the dialog ignores

FXuint default_options(FXuint opts) {
    return opts == 0 ? FXuint(IMAGE_OPAQUE) : opts;
}

FXWString display_name_of(i_dir::iterator& entry) {
    const char16_t* name = entry.display_name();
    return FXWString(name ? name : u"");
}

} // namespace

FXQuorvelApp::FXQuorvelApp(const FXWString& name, const FXWString& vendor)
    : FXApp(name, vendor), guiThread(std::this_thread::get_id()) {}

FXQuorvelApp::~FXQuorvelApp() {
    // FXApp's destructor can no longer reach this class's destroy: the hooks go here.
    if (hooksInstalled) FXQuorvelApp::removeHooks();
    if (FXRootWindow* root = getRootWindow()) root->destroy();
    for (auto& [png, image] : imageCache)
        FXApp::deleteImage(image);
    for (auto& [png, icon] : iconCache)
        FXApp::deleteImage(icon);
    for (auto& [name, icon] : namedIconCache)
        FXApp::deleteImage(icon);
    imageCache.clear();
    iconCache.clear();
    namedIconCache.clear();
}

FXQuorvelApp* FXQuorvelApp::currentApp() {
    return current_app;
}

void FXQuorvelApp::create() {
    init_number_formats();
    FXApp::create();
    installHooks();
}

void FXQuorvelApp::destroy() {
    if (hooksInstalled) removeHooks();
    FXApp::destroy();
    free_number_formats();
}

FXRegistry* FXQuorvelApp::createRegistry() {
    return new FXQRegistry(getAppName(), getVendorName());
}

FXImage* FXQuorvelApp::createImage(const FXuchar* png, FXuint size, FXuint opts) {
    auto found = imageCache.find(png);
    if (found != imageCache.end()) return found->second;
    FXImage* image = FXApp::createImage(png, size, default_options(opts));
    imageCache.emplace(png, image);
    return image;
}

FXIcon* FXQuorvelApp::createIcon(const FXuchar* png, FXuint size, FXuint opts, FXColor transparent) {
    auto found = iconCache.find(png);
    if (found != iconCache.end()) return found->second;
    FXIcon* icon = FXApp::createIcon(png, size, default_options(opts), transparent);
    iconCache.emplace(png, icon);
    return icon;
}

FXIcon* FXQuorvelApp::createIcon(const char* resourceName, FXuint opts, FXColor transparent) {
    const std::string name = resourceName ? resourceName : "";
    auto found = namedIconCache.find(name);
    if (found != namedIconCache.end()) return found->second;
    // A picture that cannot be read still gives an icon, without pixels, cached like any other.
    resource_data data = load_resource_data(name.c_str());
    FXIcon* icon = new FXPNGIcon(this, data.bytes.get(), data.size, transparent, default_options(opts), 1, 1);
    namedIconCache.emplace(name, icon);
    return icon;
}

void FXQuorvelApp::deleteImage(FXImage*) {}

void FXQuorvelApp::installHooks() {
    prevCurrentApp = current_app;
    current_app = this;
    prevMountPrompt = get_mount_prompt();
    set_mount_prompt(credentialPrompt);
    hooksInstalled = true;
}

void FXQuorvelApp::removeHooks() {
    if (!hooksInstalled) return;
    set_mount_prompt(prevMountPrompt);
    current_app = prevCurrentApp;
    prevMountPrompt = nullptr;
    prevCurrentApp = nullptr;
    hooksInstalled = false;
}

int FXQuorvelApp::defaultFlag() {
    return 0;
}

FXbool FXQuorvelApp::isGuiThread() const {
    return std::this_thread::get_id() == guiThread ? TRUE : FALSE;
}

// The graphics layer's lock is the one the GUI thread gives up only while it waits for input, and
// its release with the wake-up is what ends that wait: a second lock beside it would let a worker
// and the GUI thread each hold one and wait for the other.
void FXQuorvelApp::lockGui() {
    if (isGuiThread()) return;
    GrLockDisplay();
    GrLockDisplay();
}

void FXQuorvelApp::unlockGui() {
    if (isGuiThread()) return;
    GrUnlockDisplay(false);
    GrUnlockDisplay(true);
}

FXuint FXQuorvelApp::executeDialog(FXDialogBox* dialog, FXuint placement) {
    return dialog ? dialog->execute(placement) : 0;
}

FXWString FXQuorvelApp::defaultText() {
    return FXWString();
}

FXuint FXQuorvelApp::executeDialogRequest(FXbool skip, const DialogRequest& request) {
    if (skip || !request.dialog) return 0;
    return request.dialog->execute(request.placement);
}

FXQPasswordDialog* FXQuorvelApp::credentialDialog() {
    return prompt_dialog;
}

bool FXQuorvelApp::askCredentials(i_dir* directory, const FXWString& user) {
    if (prompt_nesting == 0) suspend();
    ++prompt_nesting;
    const FXuint waits = getWaitCount();
    if (waits) endWaitCursor();
    bool accepted = false;
    std::unique_ptr<i_dir::iterator> entry(directory ? directory->self() : nullptr);
    std::unique_ptr<si_dir> parent(entry ? directory->open_dir(u"..") : nullptr);
    std::unique_ptr<i_dir::iterator> parentEntry(parent ? parent->self() : nullptr);
    if (parentEntry) {
        FXWString host = display_name_of(*parentEntry);
        host.toTitle(nullptr);
        if (!prompt_dialog)
            prompt_dialog = new FXQPasswordDialog(getRootWindow(), fxqtext(192),
                                                  fxqformat(191, {display_name_of(*entry), host}), PROMPT_OPTIONS);
        prompt_dialog->setUserName(user);
        // A prompt that is already showing for an outer request is not run again.
        if (!prompt_dialog->isCreated()) accepted = prompt_dialog->execute(PLACEMENT_OWNER) != 0;
        if (accepted) {
            FXSecretString password;
            prompt_dialog->getPassword(password);
            FXWString name = prompt_dialog->getUserName();
            mounter_password_command answer;
            answer.user_name = reinterpret_cast<const char16_t*>(name.getTerminatedBuffer());
            answer.password = reinterpret_cast<const char16_t*>(password.terminated());
            directory->control(&answer);
        }
        // Handed over or refused, the password is not kept.
        prompt_dialog->clearPassword();
    }
    parentEntry.reset();
    parent.reset();
    entry.reset();
    if (waits) beginWaitCursor();
    // The application was suspended for the outermost prompt, dialog or not: it resumes with it.
    if (--prompt_nesting == 0) {
        if (prompt_dialog) {
            prompt_dialog->destroy();
            delete prompt_dialog;
            prompt_dialog = nullptr;
        }
        resume();
    }
    return accepted;
}

bool credentialPrompt(rio_dir* directory, const char16_t* user) {
    FXQuorvelApp* app = FXQuorvelApp::currentApp();
    if (!app) return false;
    return app->askCredentials(directory, FXWString(user ? user : u""));
}

int fxchoosefilename(FXWindow*, FXWString&, const FXWString&, FXuint) {
    return 0;
}

FXIcon* fxqNamedIcon(FXApp* app, const char* resourceName, FXuint opts, FXColor transparent) {
    auto* quorvel = dynamic_cast<FXQuorvelApp*>(app);
    return quorvel ? quorvel->createIcon(resourceName, opts, transparent) : nullptr;
}
