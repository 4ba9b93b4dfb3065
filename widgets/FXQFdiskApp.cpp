#include "widgets/FXQFdiskApp.h"

#include "disks/computer.h"
#include "disks/disk.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqtext.h"

#include "toolkit/FXRootWindow.h"

int ioErrorAnswerForButton(FXuint button) {
    // Each answer follows the label the user pressed; anything else (the close button) stops the
    // request, the one answer that never loses data silently.
    switch (button) {
    case MBOX_RETRY: return IO_RETRY;
    case MBOX_IGNORE: return IO_IGNORE;
    case MBOX_IGNORE_ALL: return IO_IGNORE_ALL;
    default: return IO_ABORT;
    }
}

int ioErrorPatternNumber(int operation) {
    switch (operation) {
    case DISK_READ: return 421;
    case DISK_WRITE: return 424;
    case DISK_VERIFY: return 423;
    case DISK_FLUSH: return 422;
    default: return 0;
    }
}

namespace {

int ioErrorForwarder(uint32_t diskId, int operation, uint64_t sector) {
    FXQFdiskApp* app = FXQFdiskApp::currentFdiskApp();
    return app ? app->showEngineMessage(diskId, operation, sector) : IO_ABORT;
}

int volumeLockedForwarder(void*, uint32_t volumeId, const char16_t* description) {
    FXQFdiskApp* app = FXQFdiskApp::currentFdiskApp();
    return app ? app->askVolumeLock(volumeId, description) : 1;
}

void diskProgressForwarder(void*, uint64_t done, uint64_t total) {
    // The disk layer names the object that locks, not a partition: the report has no drive.
    if (FXQFdiskApp* app = FXQFdiskApp::currentFdiskApp()) app->processEngineEvents(0, done, total);
}

// The disk's position in its computer, counted from 1; 0 when the id is unknown.
uint32_t diskNumber(uint32_t diskId) {
    stddisk* wanted = find_disk_by_id(diskId);
    if (!wanted || !wanted->computer()) return 0;
    uint32_t n = 1;
    for (stddisk* disk = wanted->computer()->firstDisk(); disk && disk != wanted; disk = disk->nextInComputer()) ++n;
    return n;
}

} // namespace

FXQFdiskApp::GuiScope::GuiScope(FXQFdiskApp* app) : app_(app), locked_(!app->isGuiThread()) {
    if (locked_) app_->lockGui();
}

FXQFdiskApp::GuiScope::~GuiScope() {
    if (locked_) app_->unlockGui();
}

FXQFdiskApp::FXQFdiskApp(const FXWString& name, const FXWString& vendor) : FXQuorvelApp(name, vendor) {}

FXQFdiskApp::~FXQFdiskApp() = default;

FXQFdiskApp* FXQFdiskApp::currentFdiskApp() {
    return dynamic_cast<FXQFdiskApp*>(FXQuorvelApp::currentApp());
}

void FXQFdiskApp::installHooks() {
    FXQuorvelApp::installHooks();
    prevIoError = set_io_error_hook(ioErrorForwarder);
    prevVolumeLocked = set_volume_locked_hook(volumeLockedForwarder);
    prevDiskProgress = set_disk_progress_hook(diskProgressForwarder);
}

void FXQFdiskApp::removeHooks() {
    set_disk_progress_hook(prevDiskProgress);
    set_volume_locked_hook(prevVolumeLocked);
    set_io_error_hook(prevIoError);
    FXQuorvelApp::removeHooks();
}

int FXQFdiskApp::showEngineMessage(uint32_t diskId, int operation, uint64_t sector) {
    const int pattern = ioErrorPatternNumber(operation);
    const FXWString text =
        pattern ? fxqformat(pattern, {icu::Formattable(int64_t(sector)), icu::Formattable(int32_t(diskNumber(diskId)))})
                : FXWString();
    FXWindow* owner = nullptr;
    const bool waited = suspendWaitCursor();
    {
        GuiScope gui(this);
        owner = getKeyWindow() ? getKeyWindow() : static_cast<FXWindow*>(getRootWindow());
    }
    // Asked without the GUI lock: on a worker the GUI thread shows the box and this thread waits.
    // A failed sector is an error, and the box is titled and marked as one.
    const FXuint button = FXQMessageBox::showFromAnyThread(
        owner, MBOX_ERROR, text, FXWString(), MBOX_ABORT | MBOX_RETRY | MBOX_IGNORE | MBOX_IGNORE_ALL);
    resumeWaitCursor(waited);
    processPendingEvents();
    return ioErrorAnswerForButton(button);
}

int FXQFdiskApp::askVolumeLock(uint32_t, const char16_t*) {
    return 1;
}

void FXQFdiskApp::processEngineEvents(uint32_t, uint64_t, uint64_t) {
    processPendingEvents();
}

void FXQFdiskApp::processPendingEvents() {
    GuiScope gui(this);
    runWhileEvents();
}

bool FXQFdiskApp::suspendWaitCursor() {
    GuiScope gui(this);
    const bool waiting = getWaitCount() != 0;
    if (waiting) endWaitCursor(TRUE);
    return waiting;
}

void FXQFdiskApp::resumeWaitCursor(bool was) {
    if (!was) return;
    GuiScope gui(this);
    beginWaitCursor();
}
