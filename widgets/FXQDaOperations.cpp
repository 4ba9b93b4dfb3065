// The disk browser's user-level disk operations: the enable rules of the operation command ids,
// undo and redo over the engine's journal, and the procedures that prepare an engine operation on a
// partition and record it as one user-level operation.
//
// Every engine step is checked. A recording that meets a refused step is taken out of the journal
// again (undone and its redo part discarded), so the document never shows a change that the
// engine refused, and the procedure answers false with the step in lastOperationFailure().
//
// In direct mode (journaling off) ending a pending operation puts its result straight into the
// model, unrecorded; the recorded commands would then meet a model that already holds the change
// (a new partition's space is taken). So after such an end the model is rebuilt from the journal,
// and the recorded commands alone make the change.
#include "widgets/FXQDaBrowser.h"

#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "files/catalogue.h"
#include "fsengine/generic/kinds.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXMenuCaption.h"
#include "toolkit/FXWindow.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQDaEngine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// The engine's "no drive letter" value.
constexpr uint64_t NO_DRIVE_LETTER = 127;
constexpr int FS_KIND_FAT16 = 5;
constexpr int FS_KIND_EXT3 = 2;

// Catalogue texts of the operations, recorded with their marks and shown by undo and redo.
constexpr int TEXT_LABEL = 1447, TEXT_LETTER = 1448, TEXT_TYPE = 1449, TEXT_CONVERT = 1450, TEXT_MOVE = 1451,
              TEXT_COPY = 1452, TEXT_CREATE = 1453, TEXT_CHANGE = 1454, TEXT_DELETE = 1455, TEXT_FORMAT = 1456,
              TEXT_HIDE = 1457, TEXT_RESIZE = 1459, TEXT_UNHIDE = 1461, TEXT_ACTIVATE = 1462;
constexpr int TEXT_REDO = 120, TEXT_UNDO = 121;

bool isValidDriveLetter(uint64_t letter) {
    return letter >= 'C' && letter <= 'Z';
}

uint64_t markArgument(int text) {
    return reinterpret_cast<uint64_t>(message_texts[text]);
}

// Reads values for a procedure; the first query the engine refuses is kept as the failure.
struct Reader {
    FXQDaBrowser::OperationFailure& failure;
    uint64_t operator()(uint32_t code) {
        const uint64_t value = daQuery(code);
        const uint64_t error = daLastError();
        if (error && failure.code == 0) failure = {code, error};
        return value;
    }
    std::optional<uint64_t> optional(uint32_t code) { return daQueryChecked(code); }
    bool ok() const { return failure.code == 0; }
};

// Runs commands until the engine refuses one; the refused one is kept as the failure.
struct Runner {
    FXQDaBrowser::OperationFailure& failure;
    bool operator()(uint32_t code, uint64_t argument) {
        if (failure.code != 0) return false;
        daExecute(code, argument);
        if (const uint64_t error = daLastError()) failure = {code, error};
        return failure.code == 0;
    }
    bool ok() const { return failure.code == 0; }
};

// Selects the partition; false (with the failure) when the engine refuses or has no such partition.
bool selectPartition(uint64_t partitionId, FXQDaBrowser::OperationFailure& failure) {
    Runner run{failure};
    if (!run(DA_PARTITION_ID, partitionId)) return false;
    if (daQueryChecked(DA_PARTITION_ID) == partitionId) return true;
    failure = {DA_PARTITION_ID, DA_ERR_NO_PARTITION};
    return false;
}

// The model as the journal makes it: whatever direct mode put into it unrecorded goes.
void rebuildFromJournal() {
    if (!da_nothing_to_undo_redo(true))
        daExecute(DA_DISCARD_REDO, 0); // rebuilds
    else
        da_undo_redo(true, false); // with nothing to redo, only the rebuild
}

// The label the engine holds for its current partition; nothing when it cannot say.
std::optional<FXWString> currentLabel() {
    const std::optional<uint64_t> bytes = daQueryChecked(DA_VOLUME_LABEL);
    const std::optional<uint64_t> kind = daQueryChecked(DA_FS_KIND);
    if (!bytes || !kind) return std::nullopt;
    return volumeLabelText(reinterpret_cast<const uint8_t*>(*bytes), int32_t(*kind));
}

// A parameter of the pending operation. While one is pending its values are the operation's own
// (the DA_PENDING_ codes); the property codes answer the model, which in direct mode does not show
// the operation until it ends.
uint32_t pendingCode(uint32_t code) {
    if (daQueryChecked(DA_OPERATION_KIND).value_or(0) == 0) return code;
    switch (code) {
    case DA_FS_KIND: return DA_PENDING_FS_KIND;
    case DA_SECTORS_PER_CLUSTER: return DA_PENDING_SECTORS_PER_CLUSTER;
    case DA_INODE_PARAMETER: return DA_PENDING_INODE_PARAMETER;
    case DA_ROOT_ENTRIES: return DA_PENDING_ROOT_ENTRIES;
    default: return code;
    }
}

class WaitCursor {
public:
    explicit WaitCursor(FXApp* app) : app(app) {
        if (app) app->beginWaitCursor();
    }
    ~WaitCursor() {
        if (app) app->endWaitCursor();
    }

private:
    FXApp* app;
};

} // namespace

// One user-level operation to record: its text, the commands between the partition's selection
// and the pop, and what follows the pop.
struct FXQDaRecording {
    enum After { NOTHING, END_OPERATION, SELECT_CURRENT, SELECT_AT_SECTOR };
    int text = 0;
    bool endFirst = true;        // DA_END_OPERATION before the bracket
    bool selectPartition = true; // DA_PARTITION_ID := the saved partition first
    std::vector<std::pair<uint32_t, uint64_t>> commands;
    After after = NOTHING;
    uint64_t sectorAfter = 0;
    // The bytes a DA_VOLUME_LABEL command points at (label() below).
    std::vector<std::unique_ptr<std::array<uint8_t, 64>>> labels;

    void command(uint32_t code, uint64_t argument) { commands.emplace_back(code, argument); }
    void label(const FXWString& text, int32_t kind) {
        labels.push_back(std::make_unique<std::array<uint8_t, 64>>(volumeLabelBytes(text, kind)));
        command(DA_VOLUME_LABEL, reinterpret_cast<uint64_t>(labels.back()->data()));
    }
};

// ---- enable rules ----

namespace {

bool isPartition(const FXQDaBrowserItem& item) {
    return (item.kind() == DAITEM_PRIMARY || item.kind() == DAITEM_LOGICAL) && !(item.getFlags() & DAFLAG_GONE);
}

bool isWritablePartition(const FXQDaBrowserItem& item) {
    return isPartition(item) && (item.getFlags() & DAFLAG_WRITABLE);
}

std::optional<uint64_t> fsKindOf(const FXQDaBrowserItem& item) {
    const auto* holder = dynamic_cast<const FXQDaHolder*>(&item);
    return holder ? holder->getFsKind() : std::nullopt;
}

bool enabledFor(FXSelector id, const FXQDaBrowserItem& item) {
    const FXuint flags = item.getFlags();
    const std::optional<uint64_t> kind = fsKindOf(item);
    switch (id) {
    case FXQDaBrowser::ID_DAOP_DISK_OR_FREE:
        return item.kind() == DAITEM_DISK || (item.kind() == DAITEM_FREE && !(flags & DAFLAG_GONE));
    case FXQDaBrowser::ID_DAOP_DISK:
        return item.kind() == DAITEM_DISK;
    case FXQDaBrowser::ID_DAOP_CHANGE:
    case FXQDaBrowser::ID_DAOP_FORMAT:
        return isWritablePartition(item);
    case FXQDaBrowser::ID_DAOP_PARTITION_A:
    case FXQDaBrowser::ID_DAOP_PARTITION_B:
    case FXQDaBrowser::ID_DAOP_PARTITION_C:
        return isPartition(item);
    case FXQDaBrowser::ID_DAOP_LABEL: {
        const auto* holder = dynamic_cast<const FXQDaHolder*>(&item);
        return isWritablePartition(item) && kind && resizer::MaxLabelLength(int32_t(*kind)) != 0 && holder &&
               holder->getFsMessageCode() == uint64_t(0);
    }
    case FXQDaBrowser::ID_DAOP_LETTER:
        return isPartition(item) && (flags & DAFLAG_LETTERS);
    case FXQDaBrowser::ID_DAOP_FAT:
    case FXQDaBrowser::ID_DAOP_CLUSTERS:
        return isWritablePartition(item) && kind && resizer::IsFatKind(int32_t(*kind));
    case FXQDaBrowser::ID_DAOP_HIDE:
        return isWritablePartition(item) && !(flags & DAFLAG_HIDDEN);
    case FXQDaBrowser::ID_DAOP_UNHIDE:
        return isWritablePartition(item) && (flags & DAFLAG_HIDDEN);
    case FXQDaBrowser::ID_DAOP_ACTIVATE:
        return isWritablePartition(item) && item.kind() == DAITEM_PRIMARY && !(flags & DAFLAG_ACTIVE);
    case FXQDaBrowser::ID_DAOP_ROOT_ENTRIES:
        return isWritablePartition(item) && kind == uint64_t(FS_KIND_FAT16);
    case FXQDaBrowser::ID_DAOP_INODES:
        return isWritablePartition(item) && kind == uint64_t(FS_KIND_EXT3);
    case FXQDaBrowser::ID_DAOP_CREATE: {
        if (item.kind() != DAITEM_FREE || (flags & DAFLAG_GONE)) return false;
        // A region the table cannot reach (past 2^32 sectors) is shown but takes no partition.
        FXQDaEngineBracket bracket{DA_COMPUTER_ID, DA_DISK_ID, DA_ORDER_DISK_ID, DA_HOLDER};
        item.selectInEngine();
        return daQuery(DA_HOLDER) != 0 && daQueryFlag(DA_CAN_CREATE);
    }
    case FXQDaBrowser::ID_DAOP_ORIGINAL_PLACE: {
        // Asked of the current item's own holder, not of whatever the engine has selected.
        if (item.kind() < DAITEM_HOLDER || (flags & DAFLAG_GONE)) return false;
        FXQDaEngineBracket bracket{DA_COMPUTER_ID, DA_DISK_ID, DA_ORDER_DISK_ID, DA_HOLDER};
        item.selectInEngine();
        return daQuery(DA_HOLDER) != 0 && daQueryFlag(DA_ORIGINAL_PLACE);
    }
    default:
        return false;
    }
}

void enable(FXObject* sender, FXObject* from, bool on) {
    if (sender) sender->handle(from, FXSEL(SEL_COMMAND, on ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE), nullptr);
}

} // namespace

long FXQDaBrowser::onUpdOperation(FXObject* sender, FXSelector sel, void*) {
    const FXSelector id = FXSELID(sel);
    if (id == 10025) return 0; // no rule of its own
    const auto* item = dynamic_cast<const FXQDaBrowserItem*>(currentItem);
    bool on = false;
    if (item) {
        item->load();
        on = enabledFor(id, *item);
    }
    enable(sender, this, on);
    return 1;
}

// The operations' own commands are sent by a front end's controls, which carry them out through
// the procedures; the ids have no action here.
long FXQDaBrowser::onCmdOperation(FXObject*, FXSelector, void*) {
    return 1;
}

// ---- undo and redo ----

namespace {

bool isRedo(FXSelector id) {
    return id == FXQDaBrowser::ID_REDO || id == FXQDaBrowser::ID_REDO_COUNT || id == FXQDaBrowser::ID_REDO_ALL;
}

} // namespace

long FXQDaBrowser::onUpdUndoRedo(FXObject* sender, FXSelector sel, void*) {
    const FXSelector id = FXSELID(sel);
    const bool redo = isRedo(id);
    if (sender && (id == ID_UNDO || id == ID_REDO) && sender->isMemberOf(&FXMenuCaption::metaClass)) {
        FXWString caption = catalogueText(redo ? TEXT_REDO : TEXT_UNDO);
        if (const auto* description = reinterpret_cast<const char16_t*>(da_undo_redo_description(redo)))
            caption += FXWString(u" ") + FXWString(description);
        static_cast<FXMenuCaption*>(sender)->setText(caption);
    }
    enable(sender, this, !da_nothing_to_undo_redo(redo));
    return 1;
}

long FXQDaBrowser::onCmdUndoRedo(FXObject*, FXSelector sel, void* data) {
    const FXSelector id = FXSELID(sel);
    const bool redo = isRedo(id);
    const bool all = id == ID_UNDO_ALL || id == ID_REDO_ALL;
    // A count from the message data; a negative one asks for nothing.
    const intptr_t asked = (id == ID_UNDO_COUNT || id == ID_REDO_COUNT) ? reinterpret_cast<intptr_t>(data) : 1;
    std::optional<uint64_t> disk, first, size;
    if (const auto* item = dynamic_cast<const FXQDaBrowserItem*>(currentItem)) {
        item->selectInEngine();
        disk = daQueryChecked(DA_DISK_ID);
        if (daQuery(DA_HOLDER) != 0) {
            first = daQueryChecked(DA_START_SECTOR);
            size = daQueryChecked(DA_SIZE_SECTORS);
        }
    }
    // Each step moves by one operation; once there is nothing left the rest would do nothing.
    for (intptr_t n = 0; n < asked && !da_nothing_to_undo_redo(redo); ++n)
        da_undo_redo(redo, all);
    if (disk) {
        daExecute(DA_DISK_ID, *disk);
        // The holder that now covers the middle of the old selection becomes current.
        if (first && size && daQueryChecked(DA_DISK_ID) == disk) daExecute(DA_SELECT_AT_SECTOR, *first + *size / 2);
    }
    selectEngineCurrent();
    changed(FXuint(-1));
    return 1;
}

long FXQDaBrowser::onCmdRefreshAll(FXObject*, FXSelector, void*) {
    changed(FXuint(-1));
    return 1;
}

// ---- shared steps ----

bool FXQDaBrowser::lockPartition(uint64_t partitionId) {
    operationFailure = {};
    if (!selectPartition(partitionId, operationFailure)) return false;
    WaitCursor wait(app);
    const uint64_t locked = daExecute(DA_VOLUME_LOCK, 1);
    if (const uint64_t error = daLastError()) operationFailure = {DA_VOLUME_LOCK, error};
    else if (!locked) operationFailure = {DA_VOLUME_LOCK, DA_ERR_LOCK_FAILED};
    return operationFailure.code == 0;
}

namespace {

// The pending operation's parameters as the engine answers them now.
FXQDaBrowser::PendingParameters readPendingParameters() {
    FXQDaBrowser::PendingParameters p;
    p.partitionId = daQueryChecked(DA_PARTITION_ID);
    p.diskId = daQueryChecked(DA_PARTITION_DISK_ID);
    p.primary = daQueryChecked(DA_PRIMARY);
    p.newStart = daQueryChecked(DA_NEW_START);
    p.newSize = daQueryChecked(DA_NEW_SIZE);
    p.rootEntries = daQueryChecked(pendingCode(DA_ROOT_ENTRIES));
    p.fsKind = daQueryChecked(pendingCode(DA_FS_KIND));
    p.label = currentLabel();
    const std::optional<uint64_t> pendingClusters = daQueryChecked(DA_PENDING_SECTORS_PER_CLUSTER);
    p.clusterSizeUnset = pendingClusters ? std::optional<bool>(*pendingClusters == 0) : std::nullopt;
    p.clusterSize = daQueryChecked(pendingCode(DA_SECTORS_PER_CLUSTER));
    p.driveLetter = daQueryChecked(DA_DRIVE_LETTER);
    p.inodeParameter = daQueryChecked(pendingCode(DA_INODE_PARAMETER));
    p.partitionType = daQueryChecked(DA_PARTITION_TYPE);
    return p;
}

} // namespace

void FXQDaBrowser::savePendingParameters() {
    if (!pendingParameters) pendingParameters = std::make_unique<PendingParameters>();
    *pendingParameters = readPendingParameters();
}

// A value the engine could not tell then and can tell now (or the other way round) has changed too.
bool FXQDaBrowser::pendingChanged() const {
    return !pendingParameters || !(*pendingParameters == readPendingParameters());
}

// ---- preparing procedures ----

namespace {

bool fsKindAllowed(FXApp* app, uint64_t kind) {
    auto* application = dynamic_cast<FXQDaApp*>(app);
    return !application || application->isFsKindAllowed(int(kind));
}

} // namespace

bool FXQDaBrowser::prepareSelect(uint64_t partitionId) {
    operationFailure = {};
    if (!selectPartition(partitionId, operationFailure)) return false;
    savePendingParameters();
    return true;
}

bool FXQDaBrowser::prepareLocked(uint64_t partitionId) {
    if (!lockPartition(partitionId)) return false;
    savePendingParameters();
    return true;
}

bool FXQDaBrowser::prepareChange(uint64_t partitionId) {
    if (!lockPartition(partitionId)) return false;
    // A problem the check finds is kept in the file-system message code, which the callers read;
    // a partition without a file system to check is no failure either.
    daExecute(DA_CHECK_FS, 0);
    Runner run{operationFailure};
    if (!run(DA_BEGIN_CHANGE, 0)) return false;
    savePendingParameters();
    return true;
}

bool FXQDaBrowser::prepareResize(uint64_t partitionId) {
    if (!prepareChange(partitionId)) return false;
    Runner run{operationFailure};
    const std::optional<uint64_t> message = daQueryChecked(DA_FS_MESSAGE_CODE);
    const std::optional<uint64_t> kind = daQueryChecked(pendingCode(DA_FS_KIND));
    if (message != uint64_t(0) || !kind || !fsKindAllowed(app, *kind))
        if (!run(DA_FS_KIND, 0)) return false;
    return daQueryFlag(DA_NEW_VALID);
}

bool FXQDaBrowser::prepareFormat(uint64_t partitionId) {
    if (!lockPartition(partitionId)) return false;
    Runner run{operationFailure};
    Reader read{operationFailure};
    uint64_t kind = read(DA_FS_KIND);
    if (kind == 0) kind = uint64_t(resizer::FsKindOfPartitionType(uint8_t(read(DA_PARTITION_TYPE))));
    const std::optional<FXWString> label = currentLabel();
    const uint64_t toBeFormatted = read(DA_FORMAT);
    if (!read.ok()) return false;
    // The engine takes the new kind from DA_FS_KIND: DA_FORMAT only turns the change into a format.
    if (!run(DA_PARTITION_TAG, toBeFormatted) || !run(DA_FORMAT, kind) || !run(DA_FS_KIND, kind) ||
        !run(DA_BEGIN_CHANGE, 0))
        return false;
    savePendingParameters();
    // Formatting drops the analysed file system and with it the label; the user keeps it.
    if (label && !label->isEmpty()) {
        const std::array<uint8_t, 64> bytes = volumeLabelBytes(*label, int32_t(kind));
        if (!run(DA_VOLUME_LABEL, reinterpret_cast<uint64_t>(bytes.data()))) return false;
    }
    // The old file system's problems (its message code) do not stand in the way of a new one:
    // formatting is how a damaged partition is made usable again.
    const std::optional<uint64_t> newKind = daQueryChecked(pendingCode(DA_FS_KIND));
    if (!newKind || !fsKindAllowed(app, *newKind))
        if (!run(DA_FS_KIND, 0)) return false;
    return daQueryFlag(DA_NEW_VALID);
}

bool FXQDaBrowser::prepareHide(uint64_t partitionId) {
    operationFailure = {};
    if (!selectPartition(partitionId, operationFailure)) return false;
    if (daQueryFlag(DA_LETTERS_ACTIVE) && isValidDriveLetter(daQueryChecked(DA_DRIVE_LETTER).value_or(0)))
        if (!lockPartition(partitionId)) return false;
    savePendingParameters();
    return true;
}

bool FXQDaBrowser::prepareCreate() {
    operationFailure = {};
    const auto* item = dynamic_cast<const FXQDaHolder*>(currentItem);
    if (!item || item->kind() <= DAITEM_EXTENDED) return false;
    item->load();
    if (!item->getFirstSector()) return false;
    WaitCursor wait(app);
    Runner run{operationFailure};
    // The item's disk is selected first: the engine begins a new partition on its current disk.
    if (!run(DA_DISK_ID, item->getDiskId()) || !run(DA_BEGIN_CREATE, 0) ||
        !run(DA_PARTITION_DISK_ID, item->getDiskId()) || !run(DA_START_SECTOR, *item->getFirstSector()))
        return false;
    const int* order = fsKindOrder();
    const uint64_t k0 = daQueryChecked(DA_FS_KIND).value_or(0);
    int k = 0;
    for (int i = 0; i < 8; ++i)
        if (uint64_t(order[i]) == k0) k = i;
    bool primary = daQueryFlag(DA_PRIMARY);
    for (;;) {
        if (daQueryFlag(DA_NEW_VALID) && k0 == 0) break;
        bool valid = false;
        for (int n = 0; n < 8 && !valid; ++n) {
            const int kind = order[(k + n) % 8];
            if (!fsKindAllowed(app, uint64_t(kind))) continue;
            // A kind the engine refuses is simply not a candidate.
            daExecute(DA_FS_KIND, uint64_t(kind));
            valid = daLastError() == 0 && daQueryFlag(DA_NEW_VALID);
        }
        if (valid || primary) break;
        if (!run(DA_PRIMARY, 1) || !run(DA_FS_KIND, FS_KIND_FAT16)) return false;
        primary = true;
    }
    return daQueryFlag(DA_NEW_VALID);
}

// ---- recording procedures ----

bool FXQDaBrowser::recordOperation(const FXQDaRecording& recording) {
    Runner run{operationFailure};
    const bool havePartition = pendingParameters && pendingParameters->partitionId;
    const uint64_t partitionId = havePartition ? *pendingParameters->partitionId : 0;
    if (recording.selectPartition && !havePartition) {
        // Nothing was prepared: there is no partition to record the operation on.
        operationFailure = {DA_PARTITION_ID, DA_ERR_NO_PARTITION};
        changed(FXuint(-1));
        return false;
    }
    if (recording.endFirst) run(DA_END_OPERATION, 0);
    // What the front end set unrecorded goes (the values to record were read already), and so does
    // the redo part, which the mark would discard anyway: the journal alone makes the model, and
    // its length tells whether the mark went in.
    if (daQuery(DA_NO_JOURNAL) != 0 || !da_nothing_to_undo_redo(true)) rebuildFromJournal();
    const uint64_t before = daQuery(DA_JOURNAL_COUNT);
    const uint64_t mark = markArgument(recording.text);
    if (run.ok()) {
        daExecute(DA_PUSH, DA_PUSH_MARKER);
        daExecute(DA_PUSH, DA_NO_JOURNAL);
        run(DA_NO_JOURNAL, 0);
        run(DA_OPERATION_MARK, mark);
        // Only an operation whose mark is in the journal can be taken out again as a whole; the
        // engine journals a command even when it reports a failure of it.
        const bool marked = daQuery(DA_JOURNAL_COUNT) == before + 1 && da_undo_redo_description(false) == mark;
        if (run.ok() && !marked) operationFailure = {DA_OPERATION_MARK, 0};
        if (recording.selectPartition) run(DA_PARTITION_ID, partitionId);
        for (const auto& [code, argument] : recording.commands)
            run(code, argument);
        daExecute(DA_POP, DA_PUSH_MARKER);
        if (recording.after == FXQDaRecording::END_OPERATION) run(DA_END_OPERATION, 0);
        // Where the selection lands afterwards is no part of the change.
        if (recording.after == FXQDaRecording::SELECT_AT_SECTOR && run.ok())
            daExecute(DA_SELECT_AT_SECTOR, recording.sectorAfter);
        if (!run.ok()) {
            const OperationFailure failure = operationFailure;
            if (marked) {
                da_undo_redo(false, false);
                daExecute(DA_DISCARD_REDO, 0);
            } else {
                rebuildFromJournal();
            }
            if (havePartition) daExecute(DA_PARTITION_ID, partitionId);
            operationFailure = failure;
        }
    } else {
        rebuildFromJournal();
    }
    if (!run.ok() || recording.after != FXQDaRecording::NOTHING) selectEngineCurrent();
    const bool ok = run.ok();
    const OperationFailure failure = operationFailure;
    changed(FXuint(-1));
    operationFailure = failure;
    return ok;
}

namespace {

// Starts a procedure: the failure of the last one is forgotten; the values are read next.
FXQDaRecording recordingOf(int text, FXQDaRecording::After after, bool endFirst = true) {
    FXQDaRecording r;
    r.text = text;
    r.after = after;
    r.endFirst = endFirst;
    return r;
}

} // namespace

// An operation that sets one property to the value the engine answers for a code.
bool FXQDaBrowser::recordProperty(int text, uint32_t code, uint32_t readCode, int after) {
    operationFailure = {};
    Reader read{operationFailure};
    FXQDaRecording r = recordingOf(text, FXQDaRecording::After(after));
    r.command(code, read(readCode));
    return read.ok() && recordOperation(r);
}

bool FXQDaBrowser::commitResize() {
    operationFailure = {};
    Reader read{operationFailure};
    FXQDaRecording r = recordingOf(TEXT_RESIZE, FXQDaRecording::SELECT_CURRENT);
    r.command(DA_START_SECTOR, read(DA_NEW_START));
    r.command(DA_SIZE_SECTORS, read(DA_NEW_SIZE));
    return read.ok() && recordOperation(r);
}

// The root entries are the pending value of their own code (not the new first sector).
bool FXQDaBrowser::commitRootEntries() {
    return recordProperty(TEXT_CHANGE, DA_ROOT_ENTRIES, pendingCode(DA_ROOT_ENTRIES), FXQDaRecording::NOTHING);
}

bool FXQDaBrowser::commitInodeParameter() {
    return recordProperty(TEXT_CHANGE, DA_INODE_PARAMETER, pendingCode(DA_INODE_PARAMETER), FXQDaRecording::NOTHING);
}

bool FXQDaBrowser::commitFormat() {
    operationFailure = {};
    Reader read{operationFailure};
    const uint64_t kind = read(pendingCode(DA_FS_KIND));
    const std::optional<FXWString> label = currentLabel();
    const uint64_t clusters = read(pendingCode(DA_SECTORS_PER_CLUSTER));
    const uint64_t pendingClusters = read(DA_PENDING_SECTORS_PER_CLUSTER);
    FXQDaRecording r = recordingOf(TEXT_FORMAT, FXQDaRecording::SELECT_CURRENT);
    r.command(DA_FORMAT, kind);
    r.command(DA_FS_KIND, kind);
    r.command(DA_BEGIN_CHANGE, 0);
    if (label && !label->isEmpty()) r.label(*label, int32_t(kind));
    r.command(DA_SECTORS_PER_CLUSTER, pendingClusters == 0 ? 0 : clusters);
    return read.ok() && recordOperation(r);
}

bool FXQDaBrowser::commitPlacement(bool change) {
    operationFailure = {};
    Reader read{operationFailure};
    FXQDaRecording r = recordingOf(change ? TEXT_MOVE : TEXT_COPY, FXQDaRecording::END_OPERATION);
    r.command(change ? DA_BEGIN_CHANGE : DA_BEGIN_COPY, 1);
    r.command(DA_PARTITION_DISK_ID, read(DA_DISK_ID));
    r.command(DA_START_SECTOR, read(DA_NEW_START));
    r.command(DA_SIZE_SECTORS, read(DA_NEW_SIZE));
    r.command(DA_PRIMARY, read(DA_PRIMARY));
    return read.ok() && recordOperation(r);
}

bool FXQDaBrowser::commitLabel() {
    operationFailure = {};
    Reader read{operationFailure};
    const uint64_t kind = read(DA_FS_KIND);
    const std::optional<FXWString> label = currentLabel();
    if (!label && read.ok()) operationFailure = {DA_VOLUME_LABEL, daLastError()};
    FXQDaRecording r = recordingOf(TEXT_LABEL, FXQDaRecording::END_OPERATION);
    if (label) r.label(*label, int32_t(kind));
    return read.ok() && recordOperation(r);
}

bool FXQDaBrowser::commitLetter() {
    return recordProperty(TEXT_LETTER, DA_DRIVE_LETTER, DA_DRIVE_LETTER, FXQDaRecording::END_OPERATION);
}

bool FXQDaBrowser::commitConvert() {
    operationFailure = {};
    Reader read{operationFailure};
    const uint64_t kind = read(pendingCode(DA_FS_KIND));
    const uint64_t primary = read(DA_PRIMARY);
    FXQDaRecording r = recordingOf(TEXT_CONVERT, FXQDaRecording::END_OPERATION);
    const PendingParameters* saved = pendingParameters.get();
    if (saved && saved->fsKind != kind) {
        r.command(DA_FS_KIND, kind);
        if (saved->label && !saved->label->isEmpty()) r.label(*saved->label, int32_t(kind));
    }
    if (saved && saved->primary != primary) r.command(DA_PRIMARY, primary);
    return read.ok() && recordOperation(r);
}

bool FXQDaBrowser::commitHide() {
    operationFailure = {};
    FXQDaRecording r = recordingOf(TEXT_HIDE, FXQDaRecording::END_OPERATION);
    if (daQueryFlag(DA_LETTERS_ACTIVE) && isValidDriveLetter(daQueryChecked(DA_DRIVE_LETTER).value_or(0)))
        r.command(DA_DRIVE_LETTER, NO_DRIVE_LETTER);
    r.command(DA_HIDE_STATE, 1);
    return recordOperation(r);
}

bool FXQDaBrowser::commitUnhide() {
    operationFailure = {};
    FXQDaRecording r = recordingOf(TEXT_UNHIDE, FXQDaRecording::END_OPERATION);
    r.command(DA_HIDE_STATE, 0);
    return recordOperation(r);
}

bool FXQDaBrowser::commitCreate() {
    operationFailure = {};
    Reader read{operationFailure};
    // The new partition has no holder to ask for its disk yet: it is made on the current disk.
    const uint64_t disk = read(DA_DISK_ID);
    const uint64_t start = read(DA_NEW_START);
    const uint64_t size = read(DA_NEW_SIZE);
    const uint64_t primary = read(DA_PRIMARY);
    const uint64_t kind = read(DA_FS_KIND);
    const std::optional<FXWString> label = currentLabel();
    FXQDaRecording r = recordingOf(TEXT_CREATE, FXQDaRecording::SELECT_CURRENT);
    r.selectPartition = false;
    // The disk is recorded too: when the journal is replayed nothing else selects it.
    r.command(DA_DISK_ID, disk);
    r.command(DA_BEGIN_CREATE, 0);
    r.command(DA_PARTITION_DISK_ID, disk);
    r.command(DA_START_SECTOR, start);
    r.command(DA_SIZE_SECTORS, size);
    r.command(DA_PRIMARY, primary);
    r.command(DA_FS_KIND, kind);
    if (label && !label->isEmpty()) r.label(*label, int32_t(kind));
    return read.ok() && recordOperation(r);
}

bool FXQDaBrowser::commitDelete() {
    operationFailure = {};
    Reader read{operationFailure};
    const uint64_t first = read(DA_START_SECTOR);
    const uint64_t size = read(DA_SIZE_SECTORS);
    FXQDaRecording r = recordingOf(TEXT_DELETE, FXQDaRecording::SELECT_AT_SECTOR, false);
    r.command(DA_DELETE_PARTITION, 0);
    r.sectorAfter = first + size / 2;
    return read.ok() && recordOperation(r);
}

bool FXQDaBrowser::commitActivate() {
    operationFailure = {};
    FXQDaRecording r = recordingOf(TEXT_ACTIVATE, FXQDaRecording::NOTHING, false);
    r.command(DA_ACTIVE, 1);
    return recordOperation(r);
}

bool FXQDaBrowser::commitType() {
    return recordProperty(TEXT_TYPE, DA_PARTITION_TYPE, DA_PARTITION_TYPE, FXQDaRecording::NOTHING);
}
