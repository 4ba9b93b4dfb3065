// FXQFdiskApp: the application class that answers the disk layer. It installs forwarders on the
// disk layer's hooks (sector I/O errors, volumes that cannot be locked, progress of long disk-layer
// steps) that call its virtual operations on the current application object; subclasses show more
// (FXQDaApp).
//
// Threads: the hooks run on the thread that does the I/O. A question asked from a worker is shown
// by the GUI thread (FXQMessageBox::showFromAnyThread) while the worker waits without the GUI lock.
#pragma once

#include "disks/disk_hooks.h"
#include "widgets/FXQuorvelApp.h"

#include <cstdint>

// The disk layer's answer for the button that closed the I/O error question: Abort (or the box
// closed) stops the request, Retry tries the sector again, Ignore skips it, Ignore all skips it and
// every later failing sector of that disk for the rest of the run.
int ioErrorAnswerForButton(FXuint button);
// The catalogue number of the question's pattern by disk operation (read, write, verify, flush); 0
// for any other operation, which still asks, with an empty text.
int ioErrorPatternNumber(int operation);

class FXQFdiskApp : public FXQuorvelApp {
public:
    explicit FXQFdiskApp(const FXWString& name = FXWString(), const FXWString& vendor = FXWString());
    ~FXQFdiskApp() override;

    void installHooks() override;
    void removeHooks() override;

    // Puts an I/O error to the user; the answer goes back to the disk layer (IO_* of disk_hooks.h).
    virtual int showEngineMessage(uint32_t diskId, int operation, uint64_t sector);
    // Without a lock dialog the answer is to give up (1).
    virtual int askVolumeLock(uint32_t volumeId, const char16_t* description);
    // Progress of a long disk-layer step (partition id or 0, position, total): here only pending
    // events are processed.
    virtual void processEngineEvents(uint32_t partitionId, uint64_t position, uint64_t total);

    // The current application as this class, or null when none of this kind is installed.
    static FXQFdiskApp* currentFdiskApp();

protected:
    // Takes the GUI lock when called from another thread; releases it when it goes.
    class GuiScope {
    public:
        explicit GuiScope(FXQFdiskApp* app);
        ~GuiScope();
        GuiScope(const GuiScope&) = delete;
        GuiScope& operator=(const GuiScope&) = delete;

    private:
        FXQFdiskApp* app_;
        bool locked_;
    };
    // Processes pending events: on the GUI thread as they are, from a worker under the GUI lock.
    void processPendingEvents();
    // Whether a wait cursor is up; every level of it ends. (Before a question: the user must see the
    // normal pointer.)
    bool suspendWaitCursor();
    // One level of the wait cursor again when `was` says one was up.
    void resumeWaitCursor(bool was);

private:
    io_error_hook_fn prevIoError = nullptr;
    volume_locked_hook_fn prevVolumeLocked = nullptr;
    disk_progress_hook_fn prevDiskProgress = nullptr;
};
