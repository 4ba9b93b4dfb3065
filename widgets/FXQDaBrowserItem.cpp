// The disk browser's items: construction from the engine's current objects, identity, selection in
// the engine and the bracketed load of what the views show. The column texts are in
// FXQDaItemText.cpp.
#include "widgets/FXQDaBrowserItem.h"

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/area_words.h"
#include "disks/engine/claim_names.h"
#include "disks/engine/da_codes.h"
#include "disks/engine/schedule_text.h"
#include "disks/holder.h"
#include "files/formatting.h"
#include "fsengine/generic/coded_message.h"
#include "widgets/FXQDaEngine.h"

#include <cstring>
#include <memory>

namespace {

// More holders than any disk has; a walk that goes on longer is an engine that never says "end".
constexpr int MAX_HOLDERS_WALKED = 1 << 20;
// Longest device name or model text taken from the engine.
constexpr size_t MAX_NAME_UNITS = 4096;

// An answer the engine refuses reads as 0, the same as "nothing selected", so callers need one
// test for both.
uint64_t idOf(uint32_t code) {
    return daQueryChecked(code).value_or(0);
}

// Two unknown values do not match. Comparing the optionals directly would call two empty ones
// equal, and items whose place could not be read would pass for the same one.
bool sameKnown(const std::optional<uint64_t>& a, const std::optional<uint64_t>& b) {
    return a && b && *a == *b;
}

// The engine's device path, a terminated text of 32-bit characters.
FXWString wideFromUnits32(const char32_t* text) {
    FXWString out;
    // The null test sits in the loop condition, so a null text gives an empty string; the unit
    // limit ends the read when no terminator turns up.
    for (size_t i = 0; text && i < MAX_NAME_UNITS && text[i]; ++i) out.append(UChar32(text[i]));
    return out;
}

// strnlen bounds the read, and the temporary std::string gives a text cut at the limit the
// terminator that c_str() needs.
FXWString textFrom8Bit(const char* text) {
    if (!text) return FXWString();
    return FXWString(std::string(text, strnlen(text, MAX_NAME_UNITS)).c_str());
}

// The walk of the disk's holders in the engine's order, from the first, to the table at `first`.
bool walkToTable(uint64_t diskId, uint64_t first) {
    // Ties the walk to this disk. The result is the engine's selection itself: on success
    // DA_HOLDER stands on the table, on failure it is 0. DA_ORDER_DISK_ID stays changed, so a
    // caller that must keep it has to restore it.
    daExecute(DA_ORDER_DISK_ID, diskId);
    // With no holder selected, the first DA_NEXT_IN_ORDER below lands on the first holder instead
    // of going on from an old selection.
    daExecute(DA_HOLDER, 0);
    for (int n = 0; n < MAX_HOLDERS_WALKED; ++n) {
        daExecute(DA_NEXT_IN_ORDER, 0);
        if (daQuery(DA_HOLDER) == 0) return false;
        // Both tests count: the flag keeps out a holder that starts at this sector but is no
        // table. An unanswered start compares unequal to every number, so it cannot pass for
        // sector 0.
        if (daQueryChecked(DA_START_SECTOR) == first && daQueryFlag(DA_IS_TABLE)) return true;
    }
    // Reached only when the step limit runs out; without this the last holder walked over would
    // stay selected and be read as the table.
    daExecute(DA_HOLDER, 0);
    return false;
}

// The engine's DA_FS_DATA_SECTORS counts the sectors NOT in use (block size times free blocks), so
// the used amount is taken from the cluster counts instead: clusters in use times their size.
std::optional<uint64_t> usedSectorsOfFileSystem() {
    const std::optional<uint64_t> perCluster = daQueryChecked(DA_SECTORS_PER_CLUSTER);
    const std::optional<uint64_t> clusters = daQueryChecked(DA_FS_BLOCK_COUNT);
    const std::optional<uint64_t> free = daQueryChecked(DA_FS_FREE_BLOCKS);
    // More free clusters than clusters would wrap the unsigned subtraction below into a huge
    // amount, so such counts give "unknown".
    if (!perCluster || !clusters || !free || *free > *clusters) return std::nullopt;
    const uint64_t used = *clusters - *free;
    // Tests by division, since the product itself could wrap; the zero test comes first to keep
    // the division valid. With 8 sectors per cluster, 1000 clusters and 250 free, 750 are in use
    // and the result is 6000 sectors.
    if (*perCluster && used > UINT64_MAX / *perCluster) return std::nullopt;
    return used * *perCluster;
}

} // namespace

// ---- base ----

FXQDaBrowserItem::FXQDaBrowserItem(int kind, const FXQDaBrowserItem* parent) : kindCode(kind) {
    // The item owns a copy of its parent, and that copy holds copies of its own ancestors. The
    // caller's parent may therefore go away at once, as the temporary ones in create do.
    if (parent) parentItem = static_cast<FXQDaBrowserItem*>(parent->copy());
}

// Copies the whole parent chain; sharing the pointer would make both destructors delete the same
// parent. The flags come along, DAFLAG_LOADED included.
FXQDaBrowserItem::FXQDaBrowserItem(const FXQDaBrowserItem& other)
    : FXQBrowserItem(other), kindCode(other.kindCode), itemFlags(other.itemFlags) {
    if (other.parentItem) parentItem = static_cast<FXQDaBrowserItem*>(other.parentItem->copy());
}

// Each parent deletes its own parent in turn, so this frees the whole copied chain.
FXQDaBrowserItem::~FXQDaBrowserItem() {
    delete parentItem;
}

// The three ids only decide how deep the item goes. The constructors read their ids from the
// engine's current objects, so the engine must already stand on the computer, disk and holder
// meant here. The caller owns the result, which is null without a computer.
FXQDaBrowserItem* FXQDaBrowserItem::create(uint64_t computer, uint64_t disk, uint64_t holder) {
    if (!computer) return nullptr;
    auto top = std::make_unique<FXQDaComputer>();
    if (!disk) return top.release();
    auto middle = std::make_unique<FXQDaDisk>(top.get());
    if (!holder) return middle.release();
    // Asks about the engine's current holder, not about the id passed in.
    if (daQueryFlag(DA_IS_TABLE)) return new FXQDaExtended(middle.get());
    return new FXQDaHolder(middle.get());
}

// Follows the engine's selection as deep as it goes: with a disk selected and holder 0 the result
// is a disk item, with disk 0 a computer item. Ids the engine refuses count as 0. The caller owns
// the item.
FXQDaBrowserItem* FXQDaBrowserItem::createForCurrent() {
    const uint64_t holder = idOf(DA_HOLDER);
    const uint64_t disk = idOf(DA_DISK_ID);
    const uint64_t computer = idOf(DA_COMPUTER_ID);
    return create(computer, disk, holder);
}

bool FXQDaBrowserItem::getText(int, FXWString&) const {
    return false;
}

// Answers 1 for the same object, 2 when this item contains the other, and 0 otherwise. The order
// matters: a disk asked about a holder on it answers 2, while the holder asked about the disk
// answers 0.
int FXQDaBrowserItem::equals(const FXQBrowserItem* other) const {
    const auto* that = dynamic_cast<const FXQDaBrowserItem*>(other);
    if (!that) return FXQBrowserItem::equals(other);
    const int mine = kindCode, theirs = that->kindCode;
    if (mine == DAITEM_COMPUTER) {
        if (theirs == DAITEM_COMPUTER) return getComputerId() == that->getComputerId() ? 1 : 0;
        return getComputerId() == that->getComputerId() ? 2 : 0;
    }
    // Past this line both items lie on the same disk id and neither is a computer, so the tests
    // below need only the kind and the place.
    if (theirs == DAITEM_COMPUTER || getDiskId() != that->getDiskId()) return 0;
    if (mine == DAITEM_DISK) return theirs == DAITEM_DISK ? 1 : 2;
    if (mine == DAITEM_EXTENDED) {
        if (theirs == DAITEM_EXTENDED) {
            const auto* ext = static_cast<const FXQDaExtended*>(this);
            // An extended item whose start could not be read equals no extended item, not even its
            // own copy.
            return sameKnown(ext->getFirstSector(), static_cast<const FXQDaExtended*>(that)->getFirstSector()) ? 1
                                                                                                                : 0;
        }
        // Only logical partitions count as contained; free space gives 0 even when it lies between
        // them.
        return theirs == DAITEM_LOGICAL ? 2 : 0;
    }
    // Must stay ahead of the cast below: kinds under DAITEM_HOLDER are not FXQDaHolder objects.
    if (theirs < DAITEM_HOLDER) return 0;
    return static_cast<const FXQDaHolder*>(this)->isSameHolder(*static_cast<const FXQDaHolder*>(that)) ? 1 : 0;
}

// ---- computer ----

FXQDaComputer::FXQDaComputer() : FXQDaBrowserItem(DAITEM_COMPUTER, nullptr), computerId(idOf(DA_COMPUTER_ID)) {}

FXQBrowserItem* FXQDaComputer::copy() const {
    return new FXQDaComputer(*this);
}

// Clears the disk and the holder too, so that later queries do not answer for something selected
// earlier inside the computer.
void FXQDaComputer::selectInEngine() const {
    daExecute(DA_COMPUTER_ID, computerId);
    daExecute(DA_DISK_ID, 0);
    daExecute(DA_HOLDER, 0);
}

// ---- disk ----

FXQDaDisk::FXQDaDisk(const FXQDaBrowserItem* parent)
    : FXQDaBrowserItem(DAITEM_DISK, parent), computerId(idOf(DA_COMPUTER_ID)), diskId(idOf(DA_DISK_ID)) {}

FXQBrowserItem* FXQDaDisk::copy() const {
    return new FXQDaDisk(*this);
}

// Goes from the outermost object inwards and reports no failure. A caller that needs to know
// whether the disk still exists reads DA_DISK_ID back, as load does.
void FXQDaDisk::selectInEngine() const {
    daExecute(DA_COMPUTER_ID, computerId);
    daExecute(DA_DISK_ID, diskId);
    daExecute(DA_HOLDER, 0);
}

// Runs before each load, so a load that stops early leaves unknown values rather than those of the
// time before.
void FXQDaDisk::clearCache() const {
    diskNumber.reset();
    sectorCount.reset();
    sectorSize.reset();
    busKind.reset();
    host.reset();
    bus.reset();
    target.reset();
    letters.remove();
    deviceName.reset();
    model.reset();
    holdsTable.reset();
    readOnly.reset();
}

// Fills the cache on first use. A value the engine cannot tell stays unset, which the views can
// tell apart from zero or an empty text.
void FXQDaDisk::load() const {
    if (isLoaded()) return;
    clearCache();
    itemFlags = 0;
    {
        // Names the selections that the reading below moves, so that showing an item does not
        // change what the user has selected. The early return leaves through the same scope.
        FXQDaEngineBracket bracket{DA_COMPUTER_ID, DA_DISK_ID, DA_ORDER_DISK_ID, DA_HOLDER};
        selectInEngine();
        // A disk the engine no longer has (or never had) shows nothing of another disk.
        if (diskId == 0 || idOf(DA_DISK_ID) != diskId) {
            // A missing disk counts as loaded as well; otherwise every request for a text would
            // ask the engine again.
            itemFlags = DAFLAG_GONE | DAFLAG_LOADED;
            return;
        }
        diskNumber = daQueryChecked(DA_DISK_NUMBER);
        // Inverts the engine's answer and stays unset without one, so "unknown" is not shown as
        // writable.
        if (const std::optional<uint64_t> writable = daQueryChecked(DA_DISK_WRITABLE)) readOnly = *writable == 0;
        bool seen[26] = {};
        // A disk something else claims (a GUID table, a volume) carries no table of ours, whatever
        // sector 0 holds; otherwise its main table tells, read with or without its signature.
        const std::optional<uint64_t> claim = daQueryChecked(DA_DISK_MBR_STATE);
        // A claim of 0 leaves the decision to the main table met in the walk. With no answer about
        // the claim, or no main table found, holdsTable stays unset.
        if (claim && *claim != 0) holdsTable = false;
        daExecute(DA_HOLDER, 0);
        for (int n = 0; n < MAX_HOLDERS_WALKED; ++n) {
            daExecute(DA_NEXT_HOLDER, 0);
            if (daQuery(DA_HOLDER) == 0) break;
            // The claim is tested again because the walk also runs on claimed disks, for their
            // drive letters; there a main table must not overrule the false set above.
            if (claim && *claim == 0 && daQueryFlag(DA_IS_MAIN_TABLE))
                if (const std::optional<uint64_t> flags = daQueryChecked(DA_HOLDER_FLAGS))
                    holdsTable = (*flags & HOLDER_NO_SIGNATURE) == 0;
            // Letters are only marked here, since holders need not come in letter order.
            const std::optional<uint64_t> letter = daQueryChecked(DA_DRIVE_LETTER);
            if (letter && *letter >= 'A' && *letter <= 'Z') seen[*letter - 'A'] = true;
        }
        // Going through the marks sorts the letters and drops duplicates: holders with D, C and D
        // give "C:, D:".
        for (int i = 0; i < 26; ++i) {
            if (!seen[i]) continue;
            if (!letters.isEmpty()) letters.append(u", ");
            letters.append(UChar(u'A' + i));
            letters.append(UChar(u':'));
        }
        sectorSize = daQueryChecked(DA_DISK_SECTOR_SIZE);
        const std::optional<uint64_t> last = daQueryChecked(DA_DISK_LAST_SECTOR);
        // Turns the last sector's number into a count, so last sector 2047 gives 2048 sectors.
        // UINT64_MAX would wrap to 0, so the count then stays unknown.
        if (last && *last != UINT64_MAX) sectorCount = *last + 1;
        busKind = daQueryChecked(DA_DISK_BUS_KIND);
        // The three address parts are asked for only with a known, non-zero bus kind; otherwise
        // they stay unset.
        if (busKind && *busKind != 0) {
            host = daQueryChecked(DA_DISK_HOST);
            bus = daQueryChecked(DA_DISK_BUS);
            target = daQueryChecked(DA_DISK_TARGET);
        }
        if (daQueryFlag(DA_ARCHIVE_COMPUTER)) itemFlags |= DAFLAG_ARCHIVE;
        // The 64-bit answer is the address of the text. A null address gives a known but empty
        // name, a refused query leaves the name unset.
        if (const std::optional<uint64_t> name = daQueryChecked(DA_DISK_NAME))
            deviceName = wideFromUnits32(reinterpret_cast<const char32_t*>(*name));
        if (const std::optional<uint64_t> text = daQueryChecked(DA_DISK_MODEL))
            model = textFrom8Bit(reinterpret_cast<const char*>(*text));
    }
    itemFlags |= DAFLAG_LOADED;
}

// Needs load to have run, as both factors come from the cache. The product is formed in double
// because 64-bit integers could overflow: 2^55 sectors of 512 bytes are already 2^64 bytes.
std::optional<double> FXQDaDisk::byteSize() const {
    if (!sectorCount || !sectorSize) return std::nullopt;
    return double(*sectorCount) * double(*sectorSize);
}

// Answers -1 while the size is unknown, so callers must test for it before using the unit.
int FXQDaDisk::getSizeUnit() const {
    const std::optional<double> bytes = byteSize();
    return bytes ? size_unit_for(*bytes, SIZE_BYTES) : -1;
}

// Uses the same size and unit as getSizeUnit, so that the digits fit the unit shown; -1 when the
// size is unknown.
int FXQDaDisk::getFractionDigits() const {
    const std::optional<double> bytes = byteSize();
    return bytes ? size_fraction_digits(*bytes, getSizeUnit(), 1000) : -1;
}

// ---- extended ----

FXQDaExtended::FXQDaExtended(const FXQDaBrowserItem* parent)
    : FXQDaBrowserItem(DAITEM_EXTENDED, parent), computerId(idOf(DA_COMPUTER_ID)), diskId(idOf(DA_DISK_ID)),
      firstSector(daQueryChecked(DA_START_SECTOR)), typeByte(daQueryChecked(DA_PARTITION_TYPE)) {}

FXQBrowserItem* FXQDaExtended::copy() const {
    return new FXQDaExtended(*this);
}

// The item keeps no id for its table, only the disk and the start sector, so the table has to be
// found again by walking the disk's holders.
void FXQDaExtended::selectInEngine() const {
    daExecute(DA_COMPUTER_ID, computerId);
    daExecute(DA_DISK_ID, diskId);
    // Without its disk or its place the walk would run over every disk (an ordering disk of 0).
    if (diskId == 0 || !firstSector || idOf(DA_DISK_ID) != diskId) {
        daExecute(DA_HOLDER, 0);
        return;
    }
    // The result can be ignored, because a failed walk leaves the engine's holder at 0, like the
    // refusal above.
    walkToTable(diskId, *firstSector);
}

// ---- holder ----

FXQDaHolder::FXQDaHolder(const FXQDaBrowserItem* parent)
    : FXQDaBrowserItem(DAITEM_HOLDER, parent), computerId(idOf(DA_COMPUTER_ID)), diskId(idOf(DA_DISK_ID)) {
    // The kind is settled step by step, and a missing answer stops the refinement: the item then
    // stays a plain DAITEM_HOLDER instead of being taken for free space or a partition.
    const std::optional<uint64_t> partition = daQueryChecked(DA_IS_PARTITION);
    if (partition && *partition) {
        partitionId = idOf(DA_PARTITION_ID);
        const std::optional<uint64_t> primary = daQueryChecked(DA_PRIMARY);
        if (primary) kindCode = *primary ? DAITEM_PRIMARY : DAITEM_LOGICAL;
    } else if (partition) {
        const std::optional<uint64_t> free = daQueryChecked(DA_IS_FREE_SPACE);
        const std::optional<uint64_t> state = daQueryChecked(DA_DISK_MBR_STATE);
        // The condition groups as (free and state 0). Free space on a disk with any other table
        // state is therefore unusable, and so is a holder that is neither a partition nor free.
        if (free && state) kindCode = *free && *state == 0 ? DAITEM_FREE : DAITEM_UNUSABLE;
    }
    // Read here and not in load, because for a holder that is no partition the start sector is
    // part of its identity: selectInEngine and isSameHolder depend on it.
    firstSector = daQueryChecked(DA_START_SECTOR);
    sizeSectors = daQueryChecked(DA_SIZE_SECTORS);
}

FXQBrowserItem* FXQDaHolder::copy() const {
    return new FXQDaHolder(*this);
}

// Partitions are compared by id, so one stays the same after a move or resize. Other holders are
// compared by start sector, so free space that only changed its size still matches. Id 0 and
// unknown starts match nothing.
bool FXQDaHolder::isSameHolder(const FXQDaHolder& other) const {
    if (kindCode != other.kindCode || diskId != other.diskId) return false;
    if (kindCode == DAITEM_PRIMARY || kindCode == DAITEM_LOGICAL)
        return partitionId != 0 && partitionId == other.partitionId;
    return sameKnown(firstSector, other.firstSector);
}

void FXQDaHolder::selectInEngine() const {
    daExecute(DA_COMPUTER_ID, computerId);
    if (kindCode == DAITEM_PRIMARY || kindCode == DAITEM_LOGICAL) {
        // The partition is selected by its id alone; readsAsThisHolder checks afterwards that the
        // engine really stands on that id and on this disk.
        daExecute(DA_PARTITION_ID, partitionId);
        return;
    }
    daExecute(DA_DISK_ID, diskId);
    // Without a place to look for, the holder is cleared, so that one selected earlier is not read
    // in its stead.
    if (!firstSector || diskId == 0) {
        daExecute(DA_HOLDER, 0);
        return;
    }
    // Selects whatever lies at that sector now, which need not be this holder, so
    // readsAsThisHolder has to follow before anything is read.
    daExecute(DA_SELECT_AT_SECTOR, *firstSector);
}

// After a rebuild the engine may find another holder where this one was (a new partition in what
// was free space), or a partition id may now be unknown: only the holder this item stands for is
// read.
bool FXQDaHolder::readsAsThisHolder() const {
    // Expects selectInEngine to have just run and judges only the selection it left behind.
    if (daQuery(DA_HOLDER) == 0 || idOf(DA_DISK_ID) != diskId) return false;
    switch (kindCode) {
    case DAITEM_PRIMARY:
    case DAITEM_LOGICAL:
        return partitionId != 0 && idOf(DA_PARTITION_ID) == partitionId;
    case DAITEM_FREE:
        return daQueryFlag(DA_IS_FREE_SPACE) && sameKnown(daQueryChecked(DA_START_SECTOR), firstSector);
    default:
        // Comparing the optional with 0 demands an actual "no": when the engine gives no answer,
        // the holder is not accepted.
        return daQueryChecked(DA_IS_PARTITION) == 0u && sameKnown(daQueryChecked(DA_START_SECTOR), firstSector);
    }
}

// Leaves the kind, the ids, the start and the size alone. They say which holder this is, and
// selectInEngine needs them for the next load.
void FXQDaHolder::clearCache() const {
    partitionNumber.reset();
    driveLetter.reset();
    boundA.reset();
    boundB.reset();
    sectorSize.reset();
    usedSectors.reset();
    typeByte.reset();
    fsKind.reset();
    fsExt4 = false;
    // The same width load falls back to when the engine does not tell the FAT bits.
    fatWidth = 16;
    label.reset();
    claimType.reset();
    foundVolume.reset();
    fsMessageCode.reset();
    fsMessageText.remove();
    tableState.reset();
    holderClaim.reset();
    claimWord.clear();
    accountNames.clear();
    attributesKnown = false;
}

void FXQDaHolder::loadFoundVolume() const {
    const std::optional<uint64_t> type = daQueryChecked(DA_FOUND_TYPE);
    // Stops on a refused query, a null address or an empty type word alike, before the label is
    // touched, so a label set earlier by load survives.
    if (!type || !*type || !*reinterpret_cast<const char*>(*type)) return;
    foreign_signature found;
    found.type = reinterpret_cast<const char*>(*type);
    foundVolume = foreignSignatureText(found);
    // The engine keeps libblkid's label bounded and in UTF-8.
    const std::optional<uint64_t> text = daQueryChecked(DA_FOUND_LABEL);
    label = text && *text ? FXWString(reinterpret_cast<const char*>(*text), "UTF-8") : FXWString();
}

void FXQDaHolder::load() const {
    if (isLoaded()) return;
    clearCache();
    // The flags below are only ever OR-ed in, so bits of an earlier load have to go first. The
    // mask keeps the low four: 0x35 becomes 0x05.
    itemFlags &= 0xF;
    {
        FXQDaEngineBracket bracket{DA_COMPUTER_ID, DA_DISK_ID, DA_ORDER_DISK_ID, DA_HOLDER};
        // With an operation pending, the engine's current holder is the operation's partition.
        const uint64_t operation = daQuery(DA_OPERATION_KIND);
        // daLastError refers to the query just made, so no other engine call may come between
        // them. A refused query counts as no pending operation.
        const bool pending = daLastError() == 0 && operation != 0;
        // Selecting during an operation would move the engine off the partition being edited.
        if (!pending) selectInEngine();
        // With an operation pending the identity check is left out: the item may stand for free
        // space in which a partition is being created, and its kind is read anew further down.
        const bool found = pending ? daQuery(DA_HOLDER) != 0 : readsAsThisHolder();
        if (!found) {
            // Nothing of another holder, and nothing of what this one was.
            itemFlags |= DAFLAG_GONE | DAFLAG_LOADED;
            return;
        }
        partitionNumber = daQueryChecked(DA_PARTITION_NUMBER);
        typeByte = daQueryChecked(DA_PARTITION_TYPE);
        fsKind = daQueryChecked(DA_FS_KIND);
        fsExt4 = fsKind && daQueryChecked(DA_FS_EXT4) == uint64_t(1);
        if (fsKind) fatWidth = uint32_t(daQueryChecked(DA_FAT_BITS).value_or(16));
        sectorSize = daQueryChecked(DA_DISK_SECTOR_SIZE);
        boundA = daQueryChecked(DA_NEW_SIZE_BOUND_A);
        boundB = daQueryChecked(DA_NEW_SIZE_BOUND_B);
        // Keeps two cases apart: unset when the engine could not tell, 0 when it answered with
        // something that is no letter from A to Z.
        if (const std::optional<uint64_t> letter = daQueryChecked(DA_DRIVE_LETTER))
            driveLetter = *letter >= 'A' && *letter <= 'Z' ? FXuint(*letter) : 0;
        usedSectors = usedSectorsOfFileSystem();

        const std::optional<uint64_t> active = daQueryChecked(DA_ACTIVE);
        const std::optional<uint64_t> hidden = daQueryChecked(DA_HIDE_STATE);
        // Lets the views tell a partition that is not active or not hidden from one whose state
        // could not be read; the flags alone are clear in both cases.
        attributesKnown = active && hidden;
        if (active.value_or(0)) itemFlags |= DAFLAG_ACTIVE;
        if (hidden.value_or(0)) itemFlags |= DAFLAG_HIDDEN;
        if (daQueryFlag(DA_CHECK_FS)) itemFlags |= DAFLAG_FS_CHECKED;
        if (daQueryFlag(DA_FS_IN_USE)) itemFlags |= DAFLAG_FS_IN_USE;
        if (daQueryFlag(DA_IS_MAIN_TABLE)) itemFlags |= DAFLAG_MAIN_TABLE;
        if (daQueryFlag(DA_MARKED) || daQueryFlag(DA_PARTITION_TAG)) itemFlags |= DAFLAG_MARKED;
        if (daQueryFlag(DA_DISK_WRITABLE)) itemFlags |= DAFLAG_WRITABLE;
        if (daQueryFlag(DA_LETTERS_ACTIVE)) itemFlags |= DAFLAG_LETTERS;

        tableState = daQueryChecked(DA_DISK_MBR_STATE);
        holderClaim = daQueryChecked(DA_HOLDER_CLAIM);
        if (claimedVolume()) {
            const std::optional<uint64_t> bytes = daQueryChecked(DA_VOLUME_LABEL);
            // The label bytes are read according to the file-system kind, so without a kind the
            // label stays unknown. An address of 0 means a known, empty label.
            if (bytes && fsKind)
                label = *bytes ? volumeLabelText(reinterpret_cast<const uint8_t*>(*bytes), int32_t(*fsKind),
                                                 wholeLabel())
                               : FXWString();
        } else if (claimedByForeign()) {
            // The engine keeps libblkid's texts bounded and in UTF-8; its type words are shown by
            // the names a person reads.
            const std::optional<uint64_t> type = daQueryChecked(DA_DISK_CLAIM_TYPE);
            const std::optional<uint64_t> text = daQueryChecked(DA_DISK_CLAIM_LABEL);
            if (type && *type) {
                foreign_signature found;
                found.type = reinterpret_cast<const char*>(*type);
                // The engine's raw word is kept beside the readable text in claimType, because
                // volumesNotNamed compares it with the type words of the account.
                claimWord = found.type;
                // Any non-zero value means a table was found, and 2 also means that it was found
                // by its backup header; a missing answer counts as no table.
                const uint64_t table = daQueryChecked(DA_DISK_CLAIM_TABLE).value_or(0);
                found.table = table != 0;
                found.backup_header = table == 2;
                claimType = foreignSignatureText(found);
            }
            if (text && *text) label = FXWString(reinterpret_cast<const char*>(*text), "UTF-8");
        }
        if (kindCode == DAITEM_PRIMARY || kindCode == DAITEM_LOGICAL || pending) {
            // The item takes over the operation's new start and size, so the views show the
            // partition as it would become, not as it lies now.
            if (pending) {
                firstSector = daQueryChecked(DA_NEW_START);
                sizeSectors = daQueryChecked(DA_NEW_SIZE);
            }
            // The kind can change here: free space in which a partition is being created becomes
            // primary or logical.
            if (const std::optional<uint64_t> primary = daQueryChecked(DA_PRIMARY))
                kindCode = *primary ? DAITEM_PRIMARY : DAITEM_LOGICAL;
            const std::optional<uint64_t> bytes = daQueryChecked(DA_VOLUME_LABEL);
            if (bytes && fsKind)
                label = *bytes ? volumeLabelText(reinterpret_cast<const uint8_t*>(*bytes), int32_t(*fsKind),
                                                 wholeLabel())
                               : FXWString();
            // Runs after the label bytes were read, so that the label of a volume recognised in
            // the partition replaces them. An unset fsKind does not equal 0 and skips this.
            if (fsKind == uint64_t(0)) loadFoundVolume();
            fsMessageCode = daQueryChecked(DA_FS_MESSAGE_CODE);
            if (fsMessageCode.value_or(0) != 0) {
                const std::optional<uint64_t> text = daQueryChecked(DA_FS_MESSAGE_TEXT);
                if (text && *text) fsMessageText = FXWString(reinterpret_cast<const char*>(*text));
            }
        }
        // What the disk holds in these sectors, from the one account the wipe's words are drawn from.
        if (const stddisk* disk = find_disk_by_id(uint32_t(diskId)); disk && firstSector && sizeSectors)
            accountNames = accountItemNames(disk->account(), *firstSector, *sizeSectors);
    }
    // Set last and outside the block, when all values are in place.
    itemFlags |= DAFLAG_LOADED;
}

// Lists the volumes in these sectors that the item's own name does not cover. load must come
// before the kind is tested, since it fills accountNames and may change the kind.
std::vector<account_item_name> FXQDaHolder::volumesNotNamed() const {
    load();
    std::vector<account_item_name> out;
    const bool partition = kindCode == DAITEM_PRIMARY || kindCode == DAITEM_LOGICAL;
    for (const account_item_name& n : accountNames) {
        if (n.what != account_item::kind::volume) continue;
        // A partition names what starts in it; a volume that claims the disk names itself.
        const bool own = (partition && n.in_partition && n.first == firstSector) ||
                         (claimedVolume() && !n.in_partition && n.first == 0) ||
                         (claimedByForeign() && !n.in_partition && n.type == claimWord);
        // An area that stands for a volume is as large as the disk, the volume maybe not; one whose
        // kind records no size is held as far as the area goes.
        const bool sized = partition || !n.size_known ||
                           (sizeSectors && sectorSize && n.size == areaSizeText(*sizeSectors * *sectorSize));
        // Sizes are compared as display texts, so two that round to the same text count as equal.
        // An area of 2048 sectors of 512 bytes is compared by the text for 1048576 bytes; a
        // claiming volume with another size text is listed too.
        if (!own || !sized) out.push_back(n);
    }
    return out;
}

// Asks the engine at the moment of the call and caches nothing, so it is only right while load has
// this holder selected.
std::string FXQDaHolder::wholeLabel() const {
    // The engine keeps a label its label bytes cut (an NTFS one) whole, in UTF-8.
    const std::optional<uint64_t> text = daQueryChecked(DA_FOUND_LABEL);
    return text && *text ? std::string(reinterpret_cast<const char*>(*text)) : std::string();
}

// Reads the cached code without loading, so it answers false before load has run. The two codes
// left out concern a format or version the engine does not handle, not a fault in the file system.
bool FXQDaHolder::hasFsProblem() const {
    const uint64_t code = fsMessageCode.value_or(0);
    return code != 0 && code != resizer::FS_CODE_INVALID_FORMAT && code != resizer::FS_CODE_UNSUPPORTED_VERSION;
}

// Unknown until load has read the sector size, even though the sector count is there from
// construction. With an operation pending, it is the new size.
std::optional<double> FXQDaHolder::byteSize() const {
    if (!sizeSectors || !sectorSize) return std::nullopt;
    return double(*sizeSectors) * double(*sectorSize);
}

int FXQDaHolder::getSizeUnit() const {
    const std::optional<double> bytes = byteSize();
    return bytes ? size_unit_for(*bytes, SIZE_BYTES) : -1;
}

int FXQDaHolder::getFractionDigits() const {
    const std::optional<double> bytes = byteSize();
    return bytes ? size_fraction_digits(*bytes, getSizeUnit(), 1000) : -1;
}
