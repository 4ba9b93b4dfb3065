#include "wipe/algorithm_wipe_operation.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <unicode/msgfmt.h>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/disk_u.h"
#include "disks/engine/area_words.h"
#include "disks/engine/claim_names.h"
#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "disks/holder.h"
#include "disks/layout.h"
#include "disks/mbr_entry.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"
#include "disks/write_hold.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "fsengine/generic/coded_message.h"
#include "wipe/claimed_area_words.h"
#include "wipe/da_wipe.h"
#include "wipe/w_algorithm.h"
#include "wipe/wipe_hooks.h"
#include "wipe/wipe_queue.h"
#include "wipe/wipe_run_report.h"

namespace {

FXWString catalogue_text(int n) {
    return catalogueText(n);
}

// Why a wipe is refused, in the catalogue's words, as the engine's messages carry them (UTF-8).
std::string refusal_words(int number, const icu::Formattable* args = nullptr, int32_t count = 0) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    format_message(catalogue_text(number), args, count, out, status);
    std::string text;
    out.toUTF8String(text);
    // A refusal never reads as none: without the catalogue it is still one, by its number.
    if (text.empty()) text = "refusal " + std::to_string(number);
    return text;
}

// The catalogue's refusals of a wipe.
enum : int {
    REFUSED_NOTHING_SELECTED = 1741,
    REFUSED_READ_ONLY = 1742,
    REFUSED_NOT_ON_DISK = 1743,
    REFUSED_GPT = 1744,
    REFUSED_VOLUME_WITHOUT_TABLE = 1745,
    REFUSED_HOLDS_TABLE = 1746,
    REFUSED_PARTITIONS_NOT_CLEARED = 1747,
    REFUSED_OVERLAPS = 1748,
    REFUSED_DAMAGED_CHAIN = 1749,
    REFUSED_DISK_GONE = 1750,
    REFUSED_FOREIGN = 1707,
};

// The wipe of the sectors a volume holds beside the partition table ({0} the volume's name, {1}/{2}
// its label, {3} the disk, {4} the size written, {5} the algorithm, {6} its passes).
constexpr int TEXT_WIPE_VOLUME_BESIDE_TABLE = 1791;
// The wipe of an area that something claims whole ({0} the disk, {1} the size written, {2} what
// claims it, {3} the algorithm, {4} its passes, {5}/{6} the tables and partitions it takes along).
constexpr int TEXT_WIPE_CLAIMED_AREA = 2060;
// A volume in a partition by its kind and, where it is not the partition's, its own size; the kinds
// of several volumes found at a partition's start.
constexpr int TEXT_VOLUME_OF_SIZE = 2064;
constexpr int TEXT_KINDS_AND = 2065;

// The catalogue's words for how a wipe ended without its work done.
enum : int {
    ENDED_NOTHING_WIPED = 1719,
    ENDED_CANCELLED = 1720,
    ENDED_ABORTED = 1721,
    ENDED_ABORTED_BECAUSE = 1722,
    ENDED_ALGORITHM_REFUSED = 1723,
    ENDED_FAILED_AT_SECTOR = 1724,
    // A refusal names the area it refused, with its disk: in a run over several disks the refusal
    // of one must not read as the run's ({0} the area as the schedule names it, {1} why).
    ENDED_AREA_NOT_WIPED = 1973,
};


// The file-system name of the current partition, as the partition lists show it.
FXWString fs_kind_name() {
    return fsKindName(int32_t(da_query(DA_FS_KIND)), uint32_t(da_query(DA_FAT_BITS)), da_query(DA_FS_EXT4) == 1);
}

// A UTF-8 text the engine answers by address (empty for none).
std::string engine_text(uint32_t code) {
    const auto* text = reinterpret_cast<const char*>(da_query(code));
    return text ? std::string(text) : std::string();
}

class engine_item : public wipe_target_item {
public:
    engine_item() {
        const uint64_t h = da_query(DA_HOLDER);
        computer_id_ = uint32_t(da_query(DA_COMPUTER_ID));
        disk_id_ = uint32_t(da_query(DA_DISK_ID));
        disk_number_ = uint32_t(da_query(DA_DISK_NUMBER));
        sector_size_ = uint32_t(da_query(DA_DISK_SECTOR_SIZE));
        if (!h) {
            kind_ = WIPE_ITEM_DISK;
            size_ = disk_id_ ? da_query(DA_DISK_LAST_SECTOR) + 1 : 0;
            return;
        }
        first_ = da_query(DA_START_SECTOR);
        size_ = da_query(DA_SIZE_SECTORS);
        if (da_query(DA_IS_PARTITION)) {
            kind_ = da_query(DA_PRIMARY) ? WIPE_ITEM_PRIMARY : WIPE_ITEM_LOGICAL;
            partition_id_ = uint32_t(da_query(DA_PARTITION_ID));
            if (da_query(DA_ACTIVE)) flags_ |= WIPE_ITEM_ACTIVE;
            if (da_query(DA_HIDE_STATE)) flags_ |= WIPE_ITEM_HIDDEN;
            const uint8_t type = uint8_t(da_query(DA_PARTITION_TYPE));
            type_ = type;
            has_file_system_ = da_query(DA_FS_KIND) != 0;
            const char* name = partition_type_name(type);
            column0_ = name ? FXWString(name) : catalogue_text(1463);
            column5_ = fs_kind_name();
            // The label as its file system stores it (an NTFS one in UTF-16 units, a FAT one in the
            // code page's bytes).
            column3_ = volumeLabelText();
            if (!has_file_system_) {
                foreign_signature found;
                found.type = engine_text(DA_FOUND_TYPE);
                if (!found.type.empty()) {
                    found_volume_ = foreignSignatureText(found);
                    column3_ = FXWString(engine_text(DA_FOUND_LABEL).c_str(), "UTF-8");
                }
            }
        } else {
            const uint64_t state = da_query(DA_DISK_MBR_STATE);
            // A disk whose overlay has not been looked for yet has none as far as free space goes.
            kind_ = da_query(DA_IS_FREE_SPACE) && (state == 0 || state == 187) ? WIPE_ITEM_FREE : WIPE_ITEM_OTHER;
            column0_ = catalogue_text(kind_ == WIPE_ITEM_FREE ? 1441 : 1463);
            if (kind_ == WIPE_ITEM_OTHER && is_disk_claim(state)) name_claim(state);
            else if (kind_ == WIPE_ITEM_OTHER && da_query(DA_HOLDER_CLAIM) == DISK_CLAIM_FOREIGN)
                name_volume();
        }
    }
    int kind() const override { return kind_; }
    uint32_t computerId() const override { return computer_id_; }
    uint32_t diskId() const override { return disk_id_; }
    uint32_t diskNumber() const override { return disk_number_; }
    uint32_t partitionId() const override { return partition_id_; }
    uint64_t firstSector() const override { return first_; }
    uint64_t sizeSectors() const override { return size_; }
    uint32_t sectorSize() const override { return sector_size_; }
    int sizeUnit() const override { return SIZE_AUTO; }
    uint8_t flagByte() const override { return flags_; }
    FXWString column(int n) const override {
        switch (n) {
        case 0: return column0_;
        case 3: return column3_;
        case 5: return column5_;
        default: return FXWString();
        }
    }
    bool claimsDisk() const override { return claims_disk_; }
    bool besideTable() const override { return beside_table_; }
    uint8_t partitionType() const override { return type_; }
    bool hasFileSystem() const override { return has_file_system_; }
    FXWString foundVolume() const override { return found_volume_; }

private:
    // What libblkid named on the disk, as the engine keeps it.
    static foreign_signature claimed_signature() {
        foreign_signature found;
        found.type = engine_text(DA_DISK_CLAIM_TYPE);
        const uint64_t table = da_query(DA_DISK_CLAIM_TABLE);
        found.table = table != 0;
        found.backup_header = table == 2;
        found.label = engine_text(DA_DISK_CLAIM_LABEL);
        return found;
    }
    // The volume beside the table whose sectors this area is: named as the map names it.
    void name_volume() {
        beside_table_ = true;
        const foreign_signature found = claimed_signature();
        column0_ = foreignSignatureText(found);
        column3_ = FXWString(found.label.c_str(), "UTF-8");
    }

    // What claims the disk, named as the map names it: the table, the volume by its kind, or what
    // libblkid found, with its label.
    void name_claim(uint64_t state) {
        claims_disk_ = true;
        if (state == DISK_CLAIM_GPT) {
            column0_ = foreignTableText("gpt");
        } else if (state == DISK_CLAIM_VOLUME) {
            column0_ = fs_kind_name();
            column5_ = column0_;
            column3_ = volumeLabelText();
        } else {
            const foreign_signature found = claimed_signature();
            column0_ = foreignSignatureText(found);
            column3_ = FXWString(found.label.c_str(), "UTF-8");
        }
    }

    bool claims_disk_ = false, beside_table_ = false;
    int kind_ = 0;
    uint32_t computer_id_ = 0, disk_id_ = 0, disk_number_ = 0, partition_id_ = 0, sector_size_ = 512;
    uint64_t first_ = 0, size_ = 0;
    uint8_t flags_ = 0;
    uint8_t type_ = 0;
    bool has_file_system_ = false;
    FXWString column0_, column3_, column5_, found_volume_;
};

std::atomic<wipe_target_maker> target_maker{nullptr};

// While a wipe runs for the engine: its cancel query is the engine's, its progress goes to the
// engine's progress hook, and the error questions it raises are remembered so that a failure can
// name its sector.
struct engine_wipe_hooks {
    static inline io_error_hook_fn outer = nullptr;
    static inline int last_operation = 0;
    static inline uint64_t last_sector = 0;
    static inline bool aborted = false;

    wipe_cancel_hook_fn cancel_before;
    wipe_progress_hook_fn progress_before;

    engine_wipe_hooks() {
        last_operation = 0;
        last_sector = 0;
        aborted = false;
        cancel_before = set_wipe_cancel_hook([] { return da_query(DA_CANCEL) != 0; });
        progress_before = set_wipe_progress_hook([](uint64_t position, uint64_t total) {
            da_invoke_progress(position, total);
        });
        outer = set_io_error_hook(&answer);
    }
    ~engine_wipe_hooks() {
        set_io_error_hook(outer);
        set_wipe_progress_hook(progress_before);
        set_wipe_cancel_hook(cancel_before);
    }
    static int answer(uint32_t disk, int operation, uint64_t sector) {
        const int a = outer ? outer(disk, operation, sector) : IO_ABORT;
        if (a == IO_ABORT) {
            aborted = true;
            last_operation = operation;
            last_sector = sector;
        }
        return a;
    }
};

// The operation as the catalogue's text of a failure selects it.
const char* operation_word(int op) {
    switch (op) {
    case DISK_READ: return "read";
    case DISK_VERIFY: return "verify";
    case DISK_FLUSH: return "flush";
    default: return "write";
    }
}

} // namespace

std::unique_ptr<wipe_target_item> engine_wipe_target() {
    return std::make_unique<engine_item>();
}

wipe_target_maker set_wipe_target_maker(wipe_target_maker maker) {
    return target_maker.exchange(maker);
}

std::unique_ptr<wipe_target_item> make_wipe_target() {
    wipe_target_maker maker = target_maker.load();
    return maker ? maker() : engine_wipe_target();
}

AlgorithmWipeOperation::AlgorithmWipeOperation(WAlgorithm* algorithm, bool partition_only)
    : algorithm_(algorithm), partition_only_(partition_only) {
    if (!partition_only_) da_execute(DA_HOLDER, 0);
    item_ = make_wipe_target();
    disk_id_ = uint32_t(da_query(DA_DISK_ID));
    if (!disk_id_) return;
    const uint64_t disk_sectors = da_query(DA_DISK_LAST_SECTOR) + 1;
    if (!partition_only_) {
        first_ = 0;
        count_ = disk_sectors;
        valid_ = true;
        return;
    }
    if (!da_query(DA_HOLDER)) return;
    first_ = target_first_ = da_query(DA_START_SECTOR);
    count_ = target_count_ = da_query(DA_SIZE_SECTORS);
    if (count_ == 0) return;
    valid_ = true;
    widen(da_query(DA_DISK_SECTORS_PER_TRACK), disk_sectors);
}

void AlgorithmWipeOperation::widen(uint64_t sectors_per_track, uint64_t disk_sectors) {
    struct area {
        uint64_t first, end;
        bool partition;
    };
    std::vector<area> areas;
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_PUSH, DA_HOLDER);
    da_execute(DA_NO_JOURNAL, 1);
    da_execute(DA_HOLDER, 0);
    for (;;) {
        da_execute(DA_NEXT_HOLDER, 0);
        if (!da_query(DA_HOLDER)) break;
        const uint64_t first = da_query(DA_START_SECTOR);
        uint64_t size = da_query(DA_SIZE_SECTORS);
        // A partition table claims its own sector; the extended partition around logical partitions
        // is not an area of its own.
        if (da_query(DA_IS_TABLE)) size = 1;
        areas.push_back({first, first + size, da_query(DA_IS_PARTITION) != 0});
    }
    da_execute(DA_POP, DA_PUSH_MARKER);
    const uint64_t end = first_ + count_;
    // What a damaged partition chain may still hold, and what the disk's account holds that the
    // engine's holders do not show (a table sector, a partition only the system's readers list, a
    // volume past its partition's end), is nobody's free space to widen into. What lies inside the
    // range itself is the range's own.
    if (stddisk* disk = find_disk_by_id(disk_id_)) {
        for (const auto& [first, count] : damagedAreas(disk))
            areas.push_back({first, first + count, false});
        for (const auto& [first, count] : heldBeyondPlan(*disk))
            if (first < first_ || first + count > end) areas.push_back({first, first + count, false});
    }

    // Never below the first track, and never into the area before the disk's first partition: on
    // today's disks the boot loader lives there, and no holder need claim it.
    uint64_t floor = sectors_per_track;
    for (const area& a : areas)
        if (a.partition) {
            floor = std::max(floor, a.first);
            break;
        }
    uint64_t lower = std::min(first_, floor);
    uint64_t upper = std::max(disk_sectors, end);
    for (const area& a : areas) {
        if (a.first == first_ && a.end == end) continue; // the range's own holder
        if (a.end <= first_) {
            lower = std::max(lower, a.end);
        } else if (a.first >= end) {
            upper = std::min(upper, a.first);
        } else {
            return; // an overlapping holder: the range stays as selected
        }
    }
    first_ = lower;
    count_ = upper - lower;
}

AlgorithmWipeOperation::~AlgorithmWipeOperation() = default;

uint64_t AlgorithmWipeOperation::amountOfWork() {
    return algorithm_ ? uint64_t(std::max(algorithm_->totalRepetitions(), 0)) * count_ : 0;
}

FXWString AlgorithmWipeOperation::sizeWords() const {
    const wipe_target_item* item = item_.get();
    const uint64_t sector_size = item && item->sectorSize() ? item->sectorSize() : 512;
    if (!partition_only_) return areaSizeText(count_ * sector_size);
    // The area as the map lists it, by the same size there and here; the sectors beside it that
    // belong to no area and that the wipe writes too are counted apart, so that neither the size nor
    // the sectors said are mistaken for the other.
    const uint64_t end = first_ + count_, target_end = target_first_ + target_count_;
    const uint64_t before = target_first_ > first_ ? target_first_ - first_ : 0;
    const uint64_t after = end > target_end ? end - target_end : 0;
    return slackText(areaSizeText(target_count_ * sector_size), before, after);
}

partition_words AlgorithmWipeOperation::partitionNaming() const {
    const wipe_target_item* item = item_.get();
    if (!item) return {};
    // What libblkid found in the partition, as the disk's account holds it: each volume at its start
    // by its kind, the only one with its label and, where it is not the partition's, its own size.
    // The account's other volumes the range touches are named after these words (withVolumesElsewhere).
    const stddisk* disk = find_disk_by_id(disk_id_);
    static const disk_account none;
    const disk_account& account = disk ? disk->account() : none;
    int32_t partition = -1;
    for (size_t i = 0; i < account.items.size(); ++i)
        if (account.items[i].what == account_item::kind::partition && account.items[i].first == target_first_ &&
            account.items[i].count == target_count_)
            partition = int32_t(i);
    std::vector<const account_item*> found;
    for (const account_item& v : account.items)
        if (partition >= 0 && v.what == account_item::kind::volume && v.within == partition) found.push_back(&v);
    // The engine's file system names the partition where it is the one volume there; where several
    // start there, each is named once, with its own label and size, after the kinds.
    if (item->hasFileSystem() && found.size() < 2) {
        // A FAT whose label its boot sector alone keeps (its root directory holds no label entry) has
        // no label the engine's reader keeps; the account read it.
        FXWString label = item->column(3);
        if (label.isEmpty()) label = fatLabelOfAccount(account, partition);
        return partitionWords(item->partitionType(), item->column(5), label, sizeWords());
    }
    if (!disk) return partitionWords(item->partitionType(), FXWString(), item->column(3), sizeWords(), item->foundVolume());
    FXWString kinds, label;
    for (const account_item* v : found) {
        FXWString kind = foreignTypeText(v->type);
        if (found.size() == 1) {
            label = FXWString(v->label.c_str(), "UTF-8");
            if (v->count != target_count_) {
                const icu::Formattable sized[] = {icu::Formattable(kind),
                                                  icu::Formattable(accountSizeText(*v, account.sector_size))};
                kind = format_message(catalogue_text(TEXT_VOLUME_OF_SIZE), sized, 2);
            }
        }
        if (kinds.isEmpty()) {
            kinds = kind;
        } else {
            const icu::Formattable pair[] = {icu::Formattable(kinds), icu::Formattable(kind)};
            kinds = format_message(catalogue_text(TEXT_KINDS_AND), pair, 2);
        }
    }
    return partitionWords(item->partitionType(), FXWString(), label, sizeWords(), kinds);
}

claimed_area_words AlgorithmWipeOperation::claimedWords(const stddisk* disk) const {
    const wipe_target_item* item = item_.get();
    claimer_name map;
    if (item) map = {item->column(0), !item->column(5).isEmpty(), item->column(3)};
    return claimedAreaWords(disk, first_, count_, map);
}

std::string wipeDiskRefusal(const stddisk* disk) {
    if (!disk || !diskStillThere(*disk)) return refusal_words(REFUSED_DISK_GONE);
    return disk->writable() ? std::string() : refusal_words(REFUSED_READ_ONLY);
}

std::string AlgorithmWipeOperation::cannotRunReason() const {
    return foreseen_ ? foreseen_refusal_ : refusal(disk_id_ ? find_disk_by_id(disk_id_) : nullptr);
}

void AlgorithmWipeOperation::foresee() {
    foreseen_refusal_ = refusal(disk_id_ ? find_disk_by_id(disk_id_) : nullptr);
    foreseen_ = true;
}

void AlgorithmWipeOperation::describe(FXWString& text) {
    FXWString step;
    describeStep(step);
    const std::string why = cannotRunReason();
    text += why.empty() ? step : stepThatCannotRun(step, why);
}

void AlgorithmWipeOperation::describeStep(FXWString& text) {
    const wipe_target_item* item = item_.get();
    FXWString name;
    if (algorithm_) {
        const std::string& cp = algorithm_->codePage();
        name = FXWString(algorithm_->name().c_str(), cp.empty() ? nullptr : cp.c_str());
        if (name.isEmpty()) name = FXWString(algorithm_->name().c_str());
    }
    const int32_t repetitions = algorithm_ ? algorithm_->totalRepetitions() : 0;
    // Writes and checks are counted apart: "One pass of zeros, verified" makes one pass and a check.
    const FXWString passes =
        algorithm_ ? passesText(algorithm_->writeRepetitions(), algorithm_->verifyRepetitions()) : passesText(0, 0);
    const FXWString size = sizeWords();
    UErrorCode status = U_ZERO_ERROR;
    if (!partition_only_ || (item && item->kind() == WIPE_ITEM_FREE)) {
        const bool disk = !partition_only_;
        // A free region is named by its own sectors, the ones the disk map shows and a selection by
        // sector finds; the unused sectors around it that the wipe writes too are counted after its
        // size. The region's disk is named too: two disks of one size and layout are told apart only so.
        const uint64_t last = count_ ? first_ + count_ - 1 : first_;
        const uint64_t target_last = target_count_ ? target_first_ + target_count_ - 1 : target_first_;
        const int32_t disk_number = int32_t(item ? item->diskNumber() : 0);
        const icu::Formattable args[] = {
            disk ? icu::Formattable(disk_number) : icu::Formattable(int64_t(target_first_)),
            icu::Formattable(size),
            icu::Formattable(name),
            icu::Formattable(repetitions),
            icu::Formattable(int64_t(first_)),
            icu::Formattable(int64_t(last)),
            icu::Formattable(disk_number),
            icu::Formattable(passes),
            // sector numbers as texts: shown without digit grouping
            icu::Formattable(std::to_string(target_first_).c_str()),
            icu::Formattable(std::to_string(target_last).c_str()),
            icu::Formattable(size)};
        format_message(catalogue_text(disk ? 1002 : 1003), args, 11, text, status);
        // What the region holds all the same is named: a volume of a partition the plan deletes
        // first, also the part of it past the entry's end that was never free space.
        const stddisk* d = disk ? nullptr : find_disk_by_id(disk_id_);
        if (d)
            text = withMembersElsewhere(withVolumesNotNamed(text, d->account(), first_, count_, {}), *d,
                                        first_, count_);
        return;
    }
    const FXWString column0 = item ? item->column(0) : FXWString();
    if (item && item->besideTable()) {
        // The sectors of a volume beside the partitions: wiping them destroys that volume.
        const FXWString label = item->column(3);
        const icu::Formattable volume_args[] = {
            icu::Formattable(column0),    icu::Formattable(int32_t(label.isEmpty() ? 0 : 1)),
            icu::Formattable(label),      icu::Formattable(int32_t(item->diskNumber())),
            icu::Formattable(size),       icu::Formattable(name),
            icu::Formattable(repetitions), icu::Formattable(passes)};
        format_message(catalogue_text(TEXT_WIPE_VOLUME_BESIDE_TABLE), volume_args, 8, text, status);
        return;
    }
    if (item && item->claimsDisk()) {
        // Not a partition: the part of a disk that what claims it holds (a wipe of it is refused),
        // named with the claimer's own size and every table, partition and volume it takes along.
        const stddisk* disk = find_disk_by_id(disk_id_);
        const claimed_area_words claimed = claimedWords(disk);
        const icu::Formattable claim_args[] = {icu::Formattable(int32_t(item->diskNumber())),
                                               icu::Formattable(size),
                                               icu::Formattable(claimed.holder),
                                               icu::Formattable(name),
                                               icu::Formattable(passes),
                                               icu::Formattable(claimed.other_count),
                                               icu::Formattable(claimed.others)};
        format_message(catalogue_text(TEXT_WIPE_CLAIMED_AREA), claim_args, 7, text, status);
        if (disk)
            text = withMembersElsewhere(withVolumesNotNamed(text, disk->account(), first_, count_, claimed.named), *disk,
                                        first_, count_);
        return;
    }
    // The partition is named by what it holds in plain words; the type table's name (column 0) stays
    // an argument for patterns that want it.
    const partition_words words = partitionNaming();
    icu::Formattable args[] = {
        icu::Formattable(int64_t(disk_id_)),
        icu::Formattable(int64_t(item ? item->partitionId() : 0)),
        icu::Formattable(int32_t(da_query(DA_DISK_COUNT) >= 2 ? 1 : 0)),
        icu::Formattable(int32_t(item ? item->flagByte() : 0)),
        icu::Formattable(column0),
        icu::Formattable(int32_t(column0.isEmpty() ? 0 : 1)),
        icu::Formattable(item ? item->column(5) : FXWString()),
        icu::Formattable(item ? item->column(3) : FXWString()),
        icu::Formattable(size),
        icu::Formattable(name),
        icu::Formattable(repetitions),
        // The partition's disk by the number the user sees (argument 0 is the engine's id).
        icu::Formattable(int32_t(item ? item->diskNumber() : 0)),
        icu::Formattable(words.name),
        icu::Formattable(int32_t(words.name.isEmpty() ? 0 : 1)),
        icu::Formattable(words.details),
        icu::Formattable(passes)};
    format_message(catalogue_text(1004), args, 16, text, status);
    // A volume of several devices in the partition is lost on all of them: said, with where the
    // others are.
    if (const stddisk* disk = find_disk_by_id(disk_id_))
        text = withVolumesElsewhere(text, *disk, target_first_, target_count_);
}

FXWString AlgorithmWipeOperation::areaName() const {
    const wipe_target_item* item = item_.get();
    if (partition_only_ && item && item->claimsDisk()) {
        // No partition: the part of the disk that what claims it holds, named by what holds it
        // (a GUID partition table, a volume made on the whole disk) as the schedule named it.
        const icu::Formattable args[] = {icu::Formattable(int32_t(item->diskNumber())),
                                         icu::Formattable(sizeWords()),
                                         icu::Formattable(claimedWords(find_disk_by_id(disk_id_)).holder)};
        return format_message(catalogue_text(CLAIMED_AREA_NAME_TEXT), args, 3);
    }
    // A volume beside the partition table is no partition: it is named by its kind and label, as
    // the schedule named it.
    const bool volume = partition_only_ && item && item->besideTable();
    const char* kind = !partition_only_                         ? "disk"
                       : item && item->kind() == WIPE_ITEM_FREE ? "free"
                       : volume                                 ? "volume"
                                                                : "partition";
    // Named as the schedule named it: a partition by what it holds, a free region by its sectors.
    const bool partition = std::string(kind) == "partition";
    const partition_words words = partition ? partitionNaming() : partition_words{};
    const uint64_t target_last = target_count_ ? target_first_ + target_count_ - 1 : target_first_;
    // The sector as a text: a sector number is shown without digit grouping.
    const icu::Formattable args[] = {icu::Formattable(kind),
                                     icu::Formattable(int32_t(item ? item->diskNumber() : 0)),
                                     icu::Formattable(std::to_string(target_first_).c_str()),
                                     icu::Formattable(int32_t(words.name.isEmpty() ? 0 : 1)),
                                     icu::Formattable(volume ? item->column(0) : words.name),
                                     icu::Formattable(partition ? words.details : sizeWords()),
                                     icu::Formattable(std::to_string(target_last).c_str()),
                                     icu::Formattable(int32_t(volume && !item->column(3).isEmpty() ? 1 : 0)),
                                     icu::Formattable(volume ? item->column(3) : FXWString())};
    return format_message(catalogue_text(AREA_NAME_TEXT), args, 9);
}

std::string AlgorithmWipeOperation::refusal(stddisk* disk) const {
    if (!valid_ || !algorithm_) return refusal_words(REFUSED_NOTHING_SELECTED);
    if (std::string why = wipeDiskRefusal(disk); !why.empty()) return why;
    if (partition_only_ && target_count_ != 0 &&
        (target_first_ > disk->lastSector() || target_count_ > disk->sectorCount() - target_first_)) {
        // A partition of a disk cloned onto a smaller one: the part on the disk is all that is
        // left of it, but a wipe of a part would report it as the partition wiped, and its entry
        // would still claim sectors that do not exist. The whole disk takes it with everything else.
        const icu::Formattable args[] = {icu::Formattable(std::to_string(target_first_).c_str()),
                                         icu::Formattable(std::to_string(target_first_ + target_count_ - 1).c_str()),
                                         icu::Formattable(std::to_string(disk->lastSector()).c_str())};
        return refusal_words(1590, args, 3);
    }
    if (count_ == 0 || first_ > disk->lastSector() || count_ > disk->sectorCount() - first_)
        return refusal_words(REFUSED_NOT_ON_DISK);
    int why = 0;
    const uint64_t end = first_ + count_;
    // A GUID partition table, a volume without a table or a RAID member's metadata holds the disk as
    // one whole that this program does not lay out: a part of it is nobody's free space, and only the whole disk goes.
    if (partition_only_ && disk->claim() == DISK_CLAIM_FOREIGN) {
        const icu::Formattable args[] = {
            icu::Formattable(foreignSignatureUtf8(disk->foreignSignature()).c_str()),
            icu::Formattable(
                int32_t(disk->foreignSignature().raid_member || disk->foreignSignature().covers_partitions ? 1 : 0))};
        return refusal_words(REFUSED_FOREIGN, args, 2);
    }
    if (partition_only_ && disk->claim() != DISK_CLAIM_NONE)
        return refusal_words(disk->claim() == DISK_CLAIM_GPT ? REFUSED_GPT : REFUSED_VOLUME_WITHOUT_TABLE);
    if (table_holder* root = disk->rootTable())
        forEachHolder(root, [&](holder* h) {
            if (why) return;
            if (h->isTable()) {
                if (partition_only_ && h->first_sector >= first_ && h->first_sector < end)
                    why = REFUSED_HOLDS_TABLE;
                return;
            }
            if (!h->isPartition()) return;
            if (!partition_only_) {
                why = REFUSED_PARTITIONS_NOT_CLEARED;
                return;
            }
            const bool overlaps = h->first_sector < end && first_ < h->first_sector + h->sector_count;
            if (!overlaps || (h->first_sector == target_first_ && h->sector_count == target_count_)) return;
            why = REFUSED_OVERLAPS;
        });
    if (!why && partition_only_)
        for (const auto& [first, count] : damagedAreas(disk))
            if (first < end && first_ < first + count)
                why = REFUSED_DAMAGED_CHAIN;
    return why ? refusal_words(why) : std::string();
}

bool AlgorithmWipeOperation::execute() {
    wipe_run_record record;
    record.operation_id = id();
    record.disk_id = disk_id_;
    record.first = first_;
    record.count = count_;
    record.passes = plannedPasses(algorithm_);
    const uint32_t partition_id = item_ ? item_->partitionId() : 0;
    stddisk* disk = disk_id_ ? find_disk_by_id(disk_id_) : nullptr;
    const std::string why = refusal(disk);
    if (!why.empty()) {
        record.outcome = wipe_outcome::refused;
        wipe_run_records().push_back(record);
        const FXWString area = areaName();
        std::string named;
        if (!area.isEmpty()) {
            const icu::Formattable args[] = {icu::Formattable(area), icu::Formattable(icu::UnicodeString::fromUTF8(why))};
            named = catalogue_utf8(ENDED_AREA_NOT_WIPED, args, 2);
        }
        da_report_user_operation_message(resizer::FS_CODE_REFUSED,
                                         named.empty() ? catalogue_utf8(ENDED_NOTHING_WIPED, why) : named, disk_id_,
                                         partition_id);
        return false;
    }
    bool completed = false;
    if (da_query(DA_CANCEL)) {
        // Stopped before this wipe began (while its step was announced): none of it is written. The
        // wipe itself looks at the flag only once a block is settled, when many may have been sent.
        record.outcome = wipe_outcome::cancelled;
    } else {
        engine_wipe_hooks hooks;
        da_algorithm_wipe wipe(disk, algorithm_);
        completed = wipe.run(first_, count_);
        record.outcome = wipe.outcome();
        record.counts = wipe.counts();
        record.every_pass_written = wipe.everyPassWritten();
        record.sectors = wipe.sectors();
        record.passes = wipe.passReach();
        record.failure_known = engine_wipe_hooks::aborted;
        record.failure_operation = engine_wipe_hooks::last_operation;
        record.failure_sector = engine_wipe_hooks::last_sector;
        // A write turned down because the user stopped the run before anything was written is the
        // stop, not a failure of the disk.
        if (!completed && !record.failure_known && disk_writes_refused()) record.outcome = wipe_outcome::cancelled;
    }
    wipe_run_records().push_back(record);
    if (completed) return true;
    switch (record.outcome) {
    case wipe_outcome::cancelled:
        da_report_user_operation_message(resizer::FS_CODE_CANCELLED, catalogue_utf8(ENDED_CANCELLED), disk_id_,
                                         partition_id);
        break;
    case wipe_outcome::refused:
        da_report_user_operation_message(resizer::FS_CODE_REFUSED,
                                         catalogue_utf8(ENDED_ALGORITHM_REFUSED), disk_id_, partition_id);
        break;
    default: {
        std::string why;
        uint8_t code = resizer::FS_CODE_WRITE_ERROR;
        if (record.failure_known) {
            const icu::Formattable args[] = {icu::Formattable(operation_word(record.failure_operation)),
                                             icu::Formattable(std::to_string(record.failure_sector).c_str())};
            why = catalogue_utf8(ENDED_FAILED_AT_SECTOR, args, 2);
            if (record.failure_operation == DISK_READ || record.failure_operation == DISK_VERIFY)
                code = resizer::FS_CODE_READ_ERROR;
        } else {
            why = disk->writeRefusal();
        }
        da_report_user_operation_message(
            code, why.empty() ? catalogue_utf8(ENDED_ABORTED) : catalogue_utf8(ENDED_ABORTED_BECAUSE, why), disk_id_,
            partition_id);
        break;
    }
    }
    return false;
}
