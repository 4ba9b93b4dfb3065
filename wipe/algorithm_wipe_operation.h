// A wipe with an algorithm as a user operation of the disk-administration engine: made while the
// engine's selection names a disk (whole-disk wipe) or a partition or free region (partition wipe),
// scheduled with DA_USER_OPERATION, sized by the algorithm's repetitions, carried out by the wipe
// engine when the journal is committed, and described for the schedule.
//
// The operation keeps its disk's id, not the disk object: by the time it runs, the engine may have
// rebuilt its model. Just before writing it checks that its range still overlaps no table sector and
// no partition other than its own target (hidden ones included) and refuses otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "disks/engine/area_words.h"
#include "disks/engine/user_operation.h"
#include "wipe/claimed_area_words.h"
#include "wipe/wipe.h"
#include "wipe/wipe_target_item.h"

class WAlgorithm;
class stddisk;

// Catalogue pattern of an area's name in a run's report: {0} disk, free or partition, {1} the disk's
// number, {2} and {6} a free region's first and last sector, {3} whether a partition has a name, {4}
// that name (what it holds, or its type), {5} its details and size.
constexpr int AREA_NAME_TEXT = 1775;
// The area of a disk that a GUID partition table or a volume on the whole disk holds ({0} the
// disk's number, {1} the size, {2} what holds it, with its own size).
constexpr int CLAIMED_AREA_NAME_TEXT = 2061;

class AlgorithmWipeOperation : public FXQUserDAOperation {
public:
    // Registers itself and computes its range from the engine's current object: with partition_only
    // false the holder is deselected and the current disk is taken whole; with true the current
    // holder, widened over the unclaimed sectors next to it (never below the disk's first partition,
    // where boot loaders live, nor below the first track).
    AlgorithmWipeOperation(WAlgorithm* algorithm, bool partition_only);
    ~AlgorithmWipeOperation() override;

    // Total repetitions times sectors.
    uint64_t amountOfWork() override;
    // Catalogue text 1002 (disk), 1003 (free region) or 1004 (partition) with the range really written;
    // a region and a partition name their disk by its number.
    void describe(FXWString& text) override;
    bool execute() override;
    // The area as a run's report names it, as the schedule did: "Disk 2 (4 MB)", "The free space of
    // disk 1, sectors 63 to 2047 (1 MB)", "The FAT16 partition of disk 1 (16 MB, with the 3 unused
    // sectors after it)".
    FXWString areaName() const;

    // Why the wipe cannot run, in the catalogue's words, as the run's own checks (refusal) find it
    // with the model as the schedule last replayed it to this step (the model as it is now before any
    // replay); empty when nothing stands in its way. The schedule says it after the step.
    std::string cannotRunReason() const;
    // Notes what the run's checks would find at this step (the schedule's replay calls it).
    void foresee() override;
    // Whether the schedule's replay has reached the wipe since forgetForesight: false for a wipe
    // that is no step of the journal's schedule.
    bool foreseen() const { return foreseen_; }
    void forgetForesight() { foreseen_ = false; }

    // False when nothing to wipe was selected when it was made (execute then refuses).
    bool valid() const { return valid_; }
    bool partitionOnly() const { return partition_only_; }
    uint32_t diskId() const { return disk_id_; }
    uint64_t firstSector() const { return first_; }
    uint64_t sectorCount() const { return count_; }
    uint64_t targetFirst() const { return target_first_; }
    uint64_t targetCount() const { return target_count_; }
    const wipe_target_item* item() const { return item_.get(); }
    WAlgorithm* algorithm() const { return algorithm_; }

private:
    // The step's own words, without what stands in its way.
    void describeStep(FXWString& text);
    void widen(uint64_t sectors_per_track, uint64_t disk_sectors);
    // The size as the schedule says it: the area's own (the same as the map's), then the unused
    // sectors written beside it.
    FXWString sizeWords() const;
    partition_words partitionNaming() const;
    // What claims the disk of an area claimed whole, from the disk's account (null: the map's names).
    claimed_area_words claimedWords(const stddisk* disk) const;
    // The reason the range may not be written now, or empty when it may: the run's checks before
    // its first write, which the schedule asks too (foresee). Null: the disk is gone.
    std::string refusal(stddisk* disk) const;

    WAlgorithm* algorithm_;
    std::unique_ptr<wipe_target_item> item_;
    uint32_t disk_id_ = 0;
    uint64_t first_ = 0, count_ = 0;
    uint64_t target_first_ = 0, target_count_ = 0; // the holder as selected, before widening
    bool partition_only_;
    bool valid_ = false;
    // What the run's checks found where the schedule last replayed this step.
    bool foreseen_ = false;
    std::string foreseen_refusal_;
};

// Why nothing may be written to a wipe's disk now, in the catalogue's words: it is gone (null, or
// its entry leads elsewhere now) or it cannot be written; empty when it may. A wipe asks it before
// its first write, and the steps planned around it (the table cleared, a delete, a format) ask it
// when they are planned.
std::string wipeDiskRefusal(const stddisk* disk);
