// FXQDaApp: the application class that connects the disk-administration engine to the user
// interface. When the application is created it installs the engine's hooks, starts the engine and
// scans the disks under the wait cursor, then tells the user when no disk can be used; destroy
// shuts the engine down. Coded messages of the engine are kept for the run's final result.
#pragma once

#include "widgets/FXQFdiskApp.h"

#include "disks/engine/hooks.h"
#include "wipe/wipe_run_report.h"

#include <string>

// The catalogue number of the text for an engine operation code; 0 for code 0 (an empty text) and
// -1 for codes without one of their own.
int operationCodeTextNumber(int code);
// The catalogue number of the text for a computer's status; 0 for status 0 (an empty text).
int computerStatusTextNumber(uint64_t status);

class FXQDaApp : public FXQFdiskApp {
    FXDECLARE(FXQDaApp)
public:
    explicit FXQDaApp(const FXWString& name = FXWString(), const FXWString& vendor = FXWString(),
                      const char* unused = nullptr);
    ~FXQDaApp() override;

    // The windows and hooks (FXQuorvelApp::create), then the engine's start and the disk scan.
    void create() override;
    // The windows and hooks go, then the engine is shut down.
    void destroy() override;

    void installHooks() override;
    void removeHooks() override;

    // Flags handed to da_init; bit 0x200 starts the engine without scanning.
    virtual uint32_t engineInitFlags();
    // Starts the engine and, unless the flags say otherwise, scans the disks under the wait cursor
    // and checks what it found.
    virtual void scanDisks();
    // Whether a usable disk was found; otherwise closes the computer and tells the user why.
    virtual bool checkAfterScan();
    // The owner of the application's dialogs; null means the root window.
    virtual FXWindow* getDialogOwner();

    // Carries the engine's journal out on a worker thread (started with every signal blocked) while
    // this thread keeps the user interface running, and answers what the run did: failure, cancel,
    // success, or done with skipped or unverified sectors, with the counts. GUI thread only.
    // (The pending dialog that shows the run's progress is added by the scheduled run's own class.)
    virtual run_summary runScheduledOperations();

    // An engine message (coded) kept as the last one: kind, code and 8-bit text.
    virtual void setOperationInfo(uint32_t partitionId, uint8_t kind, uint8_t code, const char* text);

    virtual FXWString textForOperationCode(int code, const char* text);
    virtual FXWString textForComputerStatus(uint64_t status);
    // The partition's drive letter ("C", or "C:" with the colon flag); empty without one.
    virtual FXWString describePartition(uint32_t partitionId, bool colon);

    uint8_t lastMessageKind() const { return lastMessageKind_; }
    uint8_t lastResultCode() const { return resultCode_; }
    const std::string& lastMessageText() const { return lastMessageText_; }

private:
    uint8_t lastMessageKind_ = 0;
    uint8_t resultCode_ = 0;
    std::string lastMessageText_;
    da_message_hook_fn prevMessageHook = nullptr;
    bool engineStarted = false;
};
