/*
 * Starts and stops the disk engine for the application, receives its callbacks and turns its codes
 * into texts. The engine calls plain functions, which look up the running application object and
 * pass the call on to its methods. Hooks are installed before the engine starts, and the earlier
 * ones are put back before destroy shuts it down. Disk checks and partition texts work through the
 * engine's current selection, which da_execute moves and da_query reads, so the order of those
 * calls matters.
 */
#include "widgets/FXQDaApp.h"

#include "disks/engine/da.h"
#include "disks/engine/user_operation.h"
#include "disks/mbr_entry.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQPendingDialog.h"
#include "widgets/fxqtext.h"

#include "toolkit/FXRootWindow.h"

FXDEFMAP(FXQDaApp) FXQDaAppMap[] = {
    FXMAPFUNC(SEL_COMMAND, 1, FXQDaApp::onCmdIgnore),
};
FXIMPLEMENT(FXQDaApp, FXQuorvelApp, FXQDaAppMap, ARRAYNUMBER(FXQDaAppMap))

int operationCodeTextNumber(int code) {
    static constexpr int table[][2] = {
        {0, 0},     {2, 1243},  {3, 1244},  {4, 1252},  {5, 1240},  {6, 1241},  {7, 1235},
        {8, 1245},  {9, 1247},  {10, 1250}, {11, 1223}, {14, 1222}, {15, 1239}, {18, 1228},
        {19, 1236}, {20, 1237}, {22, 1221}, {23, 1229}, {24, 1230}, {25, 1225}, {26, 1238},
        {27, 1220}, {28, 1232}, {29, 1231}, {30, 1248}, {31, 1251}, {32, 1227}, {33, 1246},
    };
    // 0 and -1 mean different things to textForOperationCode: 0 gives an empty text, while -1, as
    // for code 12, makes it fall back on the engine's own words.
    for (const auto& entry : table)
        if (entry[0] == code) return entry[1];
    return -1;
}

// A failure's sentence followed by the engine's own words for it.
constexpr int TEXT_CODE_AND_REASON = 1893;

int computerStatusTextNumber(uint64_t status) {
    switch (status) {
    case 0: return 0;
    case 1: return 419;
    case 2: return 418;
    case 3: return 416;
    default: return 186;
    }
}

namespace {

// Null when no application is running or it is of another class; the forwarders then do nothing
// beyond returning their fixed answer.
FXQDaApp* current() {
    return dynamic_cast<FXQDaApp*>(FXQuorvelApp::currentApp());
}

void startForwarder(uint32_t partitionId, uint8_t flag, uint64_t step, uint64_t steps) {
    if (FXQDaApp* app = current()) app->operationStarted(partitionId, flag, step, steps);
}

uint64_t endForwarder(uint32_t code) {
    if (FXQDaApp* app = current()) app->operationFinished(code);
    return 0;
}

// The message is only recorded: the engine gets its own default answer back whatever the
// application does with it.
uint8_t messageForwarder(uint32_t, uint32_t partitionId, uint8_t kind, uint8_t code, const char* text,
                         uint8_t defaultAnswer) {
    if (FXQDaApp* app = current()) app->setOperationInfo(partitionId, kind, code, text);
    return defaultAnswer;
}

void progressForwarder(uint64_t position, uint64_t total) {
    if (FXQDaApp* app = current()) app->operationProgress(position, total);
}

void passForwarder(int number, int count, bool verify) {
    if (FXQDaApp* app = current()) app->operationPass(number, count, verify);
}

bool runForwarder(uint64_t serial, uint64_t currentValue, uint64_t* id) {
    FXQDaApp* app = current();
    return app ? app->executeUserOperation(serial, currentValue, id) : false;
}

void deleteForwarder(uint64_t handle) {
    if (FXQDaApp* app = current()) app->deleteUserOperation(handle);
}

void workForwarder(uint64_t serial, uint64_t* currentValue, uint64_t* newValue, uint64_t* id, uint64_t* work) {
    if (FXQDaApp* app = current()) app->userOperationAmount(serial, currentValue, newValue, id, work);
}

// Keeps 0 and negative numbers away from the catalogue lookup.
FXWString textOrEmpty(int number) {
    return number > 0 ? fxqtext(number) : FXWString();
}

} // namespace

FXQDaApp::FXQDaApp(const FXWString& name, const FXWString& vendor, const char*) : FXQFdiskApp(name, vendor) {}

FXQDaApp::~FXQDaApp() {
    closeProgress();
    // Covers an application deleted without destroy(), which clears the flag after its own da_done
    // so that the engine is not shut down twice.
    if (engineStarted) da_done();
}

void FXQDaApp::create() {
    FXQFdiskApp::create();
    // Comes after the base class has installed the hooks, so that what the engine reports while
    // starting already reaches this object.
    scanDisks();
}

void FXQDaApp::destroy() {
    FXQFdiskApp::destroy();
    if (engineStarted) {
        da_done();
        engineStarted = false;
    }
}

void FXQDaApp::installHooks() {
    FXQFdiskApp::installHooks();
    installEngineHooks();
}

void FXQDaApp::removeHooks() {
    removeEngineHooks();
    FXQFdiskApp::removeHooks();
}

void FXQDaApp::installEngineHooks() {
    // Each setter hands back the hook it replaces, kept for removeEngineHooks. Calls must
    // alternate with removal: a second install in a row would store these forwarders as the
    // previous hooks and lose the real ones.
    prevStartHook = da_set_operation_start_hook(startForwarder);
    prevEndHook = da_set_operation_end_hook(endForwarder);
    prevMessageHook = da_set_message_hook(messageForwarder);
    prevProgressHook = da_set_progress_hook(progressForwarder);
    prevRunHook = da_set_run_user_operation_hook(runForwarder);
    prevDeleteHook = da_set_delete_user_operation_hook(deleteForwarder);
    prevWorkHook = da_set_user_operation_work_hook(workForwarder);
    prevPassHook = set_wipe_pass_hook(passForwarder);
}

void FXQDaApp::removeEngineHooks() {
    // Restored in the reverse order of installing.
    set_wipe_pass_hook(prevPassHook);
    da_set_user_operation_work_hook(prevWorkHook);
    da_set_delete_user_operation_hook(prevDeleteHook);
    da_set_run_user_operation_hook(prevRunHook);
    da_set_progress_hook(prevProgressHook);
    da_set_message_hook(prevMessageHook);
    da_set_operation_end_hook(prevEndHook);
    da_set_operation_start_hook(prevStartHook);
}

long FXQDaApp::onCmdIgnore(FXObject*, FXSelector, void*) {
    return 0;
}

uint32_t FXQDaApp::engineInitFlags() {
    return 0;
}

FXWindow* FXQDaApp::getDialogOwner() {
    GuiScope gui(this);
    if (FXWindow* key = getKeyFallbackWindow(); key && key->shown()) return key;
    if (pendingDialog && pendingDialog->shown()) return pendingDialog;
    return nullptr;
}

bool FXQDaApp::openLocalComputer() {
    da_execute(DA_LOCAL_COMPUTER, 0);
    // A computer that is already open is not checked again; checkAfterScan closes one on which it
    // finds no usable disk.
    if (da_query(DA_COMPUTER_ID) != 0) return true;
    da_execute(DA_OPEN_LOCAL_COMPUTER, 0);
    return checkAfterScan();
}

void FXQDaApp::scanDisks() {
    const uint32_t flags = engineInitFlags();
    const bool scan = !(flags & 0x200);
    if (scan) beginWaitCursor();
    da_init(flags);
    // Set even when the flags skip the scan, since da_init has run and da_done must follow.
    engineStarted = true;
    if (!scan) return;
    endWaitCursor();
    // Handles waiting events, with the wait cursor already gone, before checkAfterScan may put up
    // a message box.
    runWhileEvents();
    checkAfterScan();
}

bool FXQDaApp::checkAfterScan() {
    // With no computer open there is nothing to close, and the answer is false without a message.
    if (da_query(DA_COMPUTER_ID) == 0) return false;
    FXWString message;
    bool usable = false;
    if (const uint64_t status = da_query(DA_COMPUTER_STATUS)) {
        message = textForComputerStatus(status);
    } else if (da_query(DA_DISK_COUNT)) {
        message = fxqtext(435);
        // Selecting disk 0 puts the walk before the first disk; DA_NEXT_DISK then steps on until
        // the id reads 0 again. The walk goes to the end even after a usable disk is found, so no
        // disk stays selected.
        da_execute(DA_DISK_ID, 0);
        while (true) {
            da_execute(DA_NEXT_DISK, 0);
            if (da_query(DA_DISK_ID) == 0) break;
            // A disk something else claims whole (a GUID partition table, a volume without a
            // table) can still be wiped whole: on today's machines that is often every disk.
            if (const uint64_t state = da_query(DA_DISK_MBR_STATE); state == 0 || is_disk_claim(state)) usable = true;
        }
    } else {
        message = fxqtext(434);
    }
    // The message prepared above is shown only when no disk qualified, or when the computer's
    // status was not 0.
    if (usable) return true;
    da_execute(DA_CLOSE_COMPUTER, 0);
    FXWindow* owner = getDialogOwner();
    FXQMessageBox::showFromAnyThread(owner ? owner : static_cast<FXWindow*>(getRootWindow()), MBOX_INFORMATION,
                                     message);
    return false;
}

void FXQDaApp::setOperationInfo(uint32_t, uint8_t kind, uint8_t code, const char* text) {
    {
        // The inner block holds the GUI lock just for closing the dialog. The fields below are
        // overwritten by each message, so the last one counts as the run's result.
        GuiScope gui(this);
        closeProgress();
    }
    lastMessageKind_ = kind;
    resultCode_ = code;
    lastMessageText_ = text ? text : "";
}

bool FXQDaApp::executeUserOperation(uint64_t, uint64_t, uint64_t* id) {
    // Done before the operation starts, so that a cancel confirmed while the run was still
    // starting reaches the engine before any of this work.
    carryRunCancel();
    FXQUserDAOperation* operation = id ? findOperation(*id) : nullptr;
    return operation ? operation->execute() : false;
}

void FXQDaApp::deleteUserOperation(uint64_t handle) {
    // Deleting a null result does nothing, so a handle without an operation needs no test.
    delete findOperationByHandle(handle);
}

void FXQDaApp::userOperationAmount(uint64_t, uint64_t*, uint64_t*, uint64_t* id, uint64_t* work) {
    FXQUserDAOperation* operation = id ? findOperation(*id) : nullptr;
    if (operation && work) *work = operation->amountOfWork();
}

bool FXQDaApp::isFsKindAllowed(int) {
    return true;
}

FXWString FXQDaApp::textForOperationCode(int code, const char* text) {
    // Three outcomes: code 7 with a reason gives text 1235 joined to that reason; code 12 gives
    // the reason alone, or text 1249 without one; code 0 gives an empty text even if the engine
    // supplied words.
    const int number = operationCodeTextNumber(code);
    const FXWString reason = text && *text ? FXWString(text) : FXWString();
    if (number >= 0) {
        // The code's own sentence says what failed; the engine's text, where it gave one, says why
        // (which sizes a file system needs, which sector could not be read): both are told.
        const FXWString known = textOrEmpty(number);
        if (known.isEmpty() || reason.isEmpty()) return known;
        return fxqformat(TEXT_CODE_AND_REASON, {known, reason});
    }
    if (!reason.isEmpty()) return reason;
    return fxqtext(1249);
}

FXWString FXQDaApp::textForComputerStatus(uint64_t status) {
    return textOrEmpty(computerStatusTextNumber(status));
}

FXWString FXQDaApp::describePartition(uint32_t partitionId, bool colon) {
    // Saves the current computer, disk and holder above a marker, because selecting the partition
    // moves the engine's selection. Popping back to the marker restores them, so a caller in the
    // middle of a walk over disks keeps its place.
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_COMPUTER_ID);
    da_execute(DA_PUSH, DA_DISK_ID);
    da_execute(DA_PUSH, DA_HOLDER);
    da_execute(DA_PARTITION_ID, partitionId);
    const uint64_t letter = da_query(DA_DRIVE_LETTER);
    da_execute(DA_POP, DA_PUSH_MARKER);
    FXWString result;
    // Anything but a letter from A to Z counts as no drive letter and leaves the text empty; 'C'
    // with the colon flag gives "C:".
    if (letter >= 'A' && letter <= 'Z') {
        result.append(UChar(letter));
        if (colon) result.append(UChar(u':'));
    }
    return result;
}
