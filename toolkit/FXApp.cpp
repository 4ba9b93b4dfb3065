// The application object: construction, the display, settings, registry and drag types.
#include "toolkit/FXApp.h"

#include "toolkit/FXGrDisplay.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXVisual.h"
#include "toolkit/fxutils.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// Lets the free functions below, which are handed no application, reach the display. The
// constructor sets it and the destructor clears it last.
FXApp* the_application = nullptr;

// Closes the display directly, not through closeDisplay(), so displayOpen_, the hooks and the GUI
// lock stay as they are. openDisplay() calls it when no mode opens and also registers it as a
// display service.
void close_for_fatal_error() {
    if (the_application && the_application->getDisplay()) the_application->getDisplay()->close();
}

// Gives 0 when there is no application or no display to ask.
FXuint keysym_for_char(FXuint character) {
    if (!the_application || !the_application->getDisplay()) return 0;
    return the_application->getDisplay()->keysymForChar(character);
}

struct VideoMode {
    FXuint width, height, depth;
};
// Tried in this order, and only after the mode asked for has failed.
constexpr VideoMode fallback_modes[] = {{640, 480, 8}, {640, 480, 4}};

} // namespace

FXDEFMAP(FXApp)
FXAppMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXApp::ID_QUIT, FXApp::onCmdQuit),
    FXMAPFUNC(SEL_COMMAND, FXApp::ID_DUMP, FXApp::onCmdDump),
};

FXIMPLEMENT(FXApp, FXObject, FXAppMap, ARRAYNUMBER(FXAppMap))

FXApp::FXApp(const FXWString& name, const FXWString& vendor)
    : appName_(name), vendorName_(vendor), clock_(&FXClock::monotonic()), exchange_(this, event_) {
    if (the_application) fxerror("Warning: Trying to construct multiple application objects.\n");
    // Index 0 must be taken first: registerDragType() returns 0 when the table is full, and
    // getDragTypeName() falls back to entry 0 for an unknown type. The string type follows as 1,
    // so the first newly registered name gets 2.
    dragTypes_.push_back(FXWString());
    dragTypes_.push_back(FXWString(u"*** STRING ***"));
    monoVisual_ = new FXVisual(this, VISUAL_MONOCHROME, 32);
    defaultVisual_ = new FXVisual(this, VISUAL_DEFAULT, 32);
    makeDrawingResources();
    // Set before the root window is built, so instance() already answers while its constructor
    // runs.
    the_application = this;
    rootWindow_ = new FXRootWindow(this, defaultVisual_);
    keyFallbackWindow_ = rootWindow_;
}

// destroy() comes first, while the root window and visuals it works on still exist; it also writes
// and deletes the registry, so the delete below then sees null. The display is closed only after
// the windows, visuals, drawing resources and text services are gone.
FXApp::~FXApp() {
    destroy();
    delete registry_;
    registry_ = nullptr;
    delete rootWindow_;
    rootWindow_ = nullptr;
    keyFallbackWindow_ = nullptr;
    delete monoVisual_;
    delete defaultVisual_;
    monoVisual_ = defaultVisual_ = nullptr;
    deleteDrawingResources();
    deleteTextServices();
    closeDisplay();
    // Nothing here advances invocation_, so the loop relies on each deletion to move it on.
    while (invocation_)
        delete invocation_;
    the_application = nullptr;
}

FXApp* FXApp::instance() {
    return the_application;
}

// Must come before openDisplay(). With null, openDisplay() picks the shared display.
void FXApp::setDisplay(FXDisplayPort* display) {
    if (displayOpen_) fxerror("%s::setDisplay: display already open.\n", getClassName());
    display_ = display;
}

// Null restores the monotonic clock, so clock_ is never null.
void FXApp::setClock(FXClock* clock) {
    clock_ = clock ? clock : &FXClock::monotonic();
}

// Options are parsed before the display opens, so a nonzero status ends the program without
// touching the screen. The registry has to be read before the settings, which are taken from it
// together with the colour limit from the command line.
void FXApp::init(int& argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    FXuint commandLineMaxColors = 0;
    if (FXint status = FXAppSettings::parseOptions(argc, argv, getClassName(), commandLineMaxColors))
        std::exit(status);
    openDisplay();
    registry_ = createRegistry();
    registry_->read();
    settings_.read(*registry_, commandLineMaxColors);
    applyFontSetting();
}

// Does nothing when already open, and ignores its argument. If the mode asked for is 800x600x8 and
// fails, 640x480x8 and then 640x480x4 are tried; if those fail too, the process exits with status
// 1.
FXbool FXApp::openDisplay(const FXchar*) {
    if (displayOpen_) return TRUE;
    if (!display_) display_ = &FXGrDisplay::shared();
    FXbool open = display_ && display_->open(videoWidth_, videoHeight_, videoDepth_);
    // Kept because the loop overwrites the members, while the failure message must name the mode
    // first asked for.
    const VideoMode asked{videoWidth_, videoHeight_, videoDepth_};
    for (const VideoMode& mode : fallback_modes) {
        // Tested at the top, so a first success skips the fallbacks; the result of the last
        // fallback is checked after the loop.
        if (open) break;
        videoWidth_ = mode.width;
        videoHeight_ = mode.height;
        videoDepth_ = mode.depth;
        open = display_ && display_->open(videoWidth_, videoHeight_, videoDepth_);
    }
    if (!open) {
        // A machine without a usable display is not a programming error: say so and end with
        // status 1 (an abort would read as a crash to the boot environment and leave a core).
        close_for_fatal_error();
        // The mode asked for is the one named: the fallbacks tried after it are only listed.
        std::string tried;
        for (const VideoMode& mode : fallback_modes)
            tried += ", nor " + std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                     std::to_string(mode.depth);
        // Skipping two characters drops the leading comma and space, so the bracket reads "nor
        // 640x480x8, nor 640x480x4".
        fxwarning("%s: unable to set video mode %ux%ux%u (%s)\n", getClassName(), asked.width, asked.height,
                  asked.depth, tried.c_str() + 2);
        std::exit(1);
    }
    // The framebuffer opens in the mode it is in, which need not be the one asked for.
    display_->getMode(videoWidth_, videoHeight_, videoDepth_);
    display_->setEventCallback(&FXApp::displayEventCallback);
    FXDisplayServices services;
    services.close_display = close_for_fatal_error;
    services.keysym_for_char = keysym_for_char;
    fxsetdisplayservices(services);
    FXSignalTable::setWakeTarget(display_);
    // The opening thread holds the GUI lock from here on; closeDisplay() gives it back.
    guiLock_.lock();
    displayOpen_ = TRUE;
    openDrawingResources();
    return TRUE;
}

// The wake target, services and event callback are removed before close(), so none of them is left
// hooked to a closed display. Calling it again is harmless, as displayOpen_ is then FALSE.
FXbool FXApp::closeDisplay() {
    if (!displayOpen_) return TRUE;
    FXSignalTable::setWakeTarget(nullptr);
    fxsetdisplayservices(FXDisplayServices());
    display_->setEventCallback(nullptr);
    display_->close();
    displayOpen_ = FALSE;
    // A thread that does not hold the lock must not unlock it.
    if (guiLock_.heldByCaller()) guiLock_.unlock();
    return TRUE;
}

void FXApp::create() {
    // The colour limit the settings give goes to the root's visual before anything is created.
    FXVisual* rootVisual = rootWindow_->getVisual();
    // Once the visual is created, a later create() leaves its limit alone.
    if (!rootVisual->isCreated()) rootVisual->setMaxColors(settings_.maxColors);
    monoVisual_->create();
    defaultVisual_->create();
    createDrawingResources();
    rootWindow_->create();
}

// Goes the opposite way to create(): the root window first, then the drawing resources, then the
// visuals.
void FXApp::detach() {
    rootWindow_->detach();
    detachDrawingResources();
    monoVisual_->detach();
    defaultVisual_->detach();
}

// Releases the window before the resources and visuals, then writes the registry back and deletes
// it. A second call stops at the null registry, so the settings are written once; setters called
// afterwards change only the fields in memory.
void FXApp::destroy() {
    if (rootWindow_) rootWindow_->destroy();
    destroyDrawingResources();
    if (monoVisual_) monoVisual_->destroy();
    if (defaultVisual_) defaultVisual_->destroy();
    if (!registry_) return;
    registry_->write();
    registry_->clear();
    delete registry_;
    registry_ = nullptr;
}

// Inside this class a plain exit() means this member, which hands the code to stop(). Code that
// must end the process at once has to write std::exit.
void FXApp::exit(FXint code) {
    stop(code);
}

// The result is owned by the application and deleted in destroy().
FXRegistry* FXApp::createRegistry() {
    return new FXRegistry(appName_, vendorName_);
}

// Shared by the setters below. Once init() has made a registry, the value goes through the
// FXAppSettings setter along with it; before that, or after destroy(), only the field is assigned.
// T is deduced from all three arguments, so the setter's parameter, the field and the value must
// have exactly the same type.
template <typename T>
void FXApp::change(void (FXAppSettings::*setter)(FXRegistry&, T), T FXAppSettings::*field, T value) {
    if (registry_)
        (settings_.*setter)(*registry_, value);
    else
        settings_.*field = value;
}

void FXApp::setTypingSpeed(FXuint v) {
    change(&FXAppSettings::setTypingSpeed, &FXAppSettings::typingSpeed, v);
}
void FXApp::setClickSpeed(FXuint v) {
    change(&FXAppSettings::setClickSpeed, &FXAppSettings::clickSpeed, v);
}
void FXApp::setScrollSpeed(FXuint v) {
    change(&FXAppSettings::setScrollSpeed, &FXAppSettings::scrollSpeed, v);
}
void FXApp::setScrollDelay(FXuint v) {
    change(&FXAppSettings::setScrollDelay, &FXAppSettings::scrollDelay, v);
}
void FXApp::setBlinkSpeed(FXuint v) {
    change(&FXAppSettings::setBlinkSpeed, &FXAppSettings::blinkSpeed, v);
}
void FXApp::setAnimSpeed(FXuint v) {
    change(&FXAppSettings::setAnimSpeed, &FXAppSettings::animSpeed, v);
}
void FXApp::setMenuPause(FXuint v) {
    change(&FXAppSettings::setMenuPause, &FXAppSettings::menuPause, v);
}
void FXApp::setTipPause(FXuint v) {
    change(&FXAppSettings::setTipPause, &FXAppSettings::tipPause, v);
}
void FXApp::setTipTime(FXuint v) {
    change(&FXAppSettings::setTipTime, &FXAppSettings::tipTime, v);
}
// This and the wheel lines are signed, so T becomes FXint here.
void FXApp::setDragDelta(FXint v) {
    change(&FXAppSettings::setDragDelta, &FXAppSettings::dragDelta, v);
}
void FXApp::setWheelLines(FXint v) {
    change(&FXAppSettings::setWheelLines, &FXAppSettings::wheelLines, v);
}
void FXApp::setBorderColor(FXColor v) {
    change(&FXAppSettings::setBorderColor, &FXAppSettings::borderColor, v);
}
void FXApp::setBaseColor(FXColor v) {
    change(&FXAppSettings::setBaseColor, &FXAppSettings::baseColor, v);
}
void FXApp::setHiliteColor(FXColor v) {
    change(&FXAppSettings::setHiliteColor, &FXAppSettings::hiliteColor, v);
}
void FXApp::setShadowColor(FXColor v) {
    change(&FXAppSettings::setShadowColor, &FXAppSettings::shadowColor, v);
}
void FXApp::setBackColor(FXColor v) {
    change(&FXAppSettings::setBackColor, &FXAppSettings::backColor, v);
}
void FXApp::setForeColor(FXColor v) {
    change(&FXAppSettings::setForeColor, &FXAppSettings::foreColor, v);
}
void FXApp::setSelforeColor(FXColor v) {
    change(&FXAppSettings::setSelforeColor, &FXAppSettings::selforeColor, v);
}
void FXApp::setSelbackColor(FXColor v) {
    change(&FXAppSettings::setSelbackColor, &FXAppSettings::selbackColor, v);
}
void FXApp::setTipforeColor(FXColor v) {
    change(&FXAppSettings::setTipforeColor, &FXAppSettings::tipforeColor, v);
}
void FXApp::setTipbackColor(FXColor v) {
    change(&FXAppSettings::setTipbackColor, &FXAppSettings::tipbackColor, v);
}

// The base part goes first and load() must read in the same order. Drag types and the video mode
// are not stored.
void FXApp::save(FXStream& store) const {
    FXObject::save(store);
    settings_.save(store);
}

// Fills settings_ straight from the stream, without passing the values through change().
void FXApp::load(FXStream& store) {
    FXObject::load(store);
    settings_.load(store);
}

void FXApp::beep() {
    if (!displayOpen_) fxerror("%s::beep: Should open display first.\n", getClassName());
    display_->beep();
}

// Registering a name again returns its earlier type. The table is searched before the limit is
// checked, so known names are still found when it is full; a new name then gets 0. The two entries
// made by the constructor count towards MAX_DRAG_TYPES, which makes MAX_DRAG_TYPES - 1 the highest
// type.
FXDragType FXApp::registerDragType(const FXWString& name) {
    if (!displayOpen_) fxerror("%s::registerDragType: Should open display first.\n", getClassName());
    for (size_t i = 0; i < dragTypes_.size(); ++i)
        if (dragTypes_[i] == name) return FXDragType(i);
    if (dragTypes_.size() >= MAX_DRAG_TYPES) return 0;
    dragTypes_.push_back(name);
    return FXDragType(dragTypes_.size() - 1);
}

// Types are indexes into the table: with three entries, 2 gives the last name and 3 gives entry 0.
FXWString FXApp::getDragTypeName(FXDragType type) const {
    if (!displayOpen_) fxerror("%s::getDragTypeName: Should open display first.\n", getClassName());
    return type < dragTypes_.size() ? dragTypes_[type] : dragTypes_[0];
}

// Quits through the member exit(), always with code 0; returning 1 marks the message as handled.
long FXApp::onCmdQuit(FXObject*, FXSelector, void*) {
    exit(0);
    return 1;
}

long FXApp::onCmdDump(FXObject*, FXSelector, void*) {
    dumpWidgets();
    return 1;
}
