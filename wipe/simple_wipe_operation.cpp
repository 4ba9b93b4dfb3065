/*
 * Overwrites a sector range of one disk in a given number of passes, as a step of the engine's
 * schedule. It holds the disk's id, so describing and executing each look the disk up afresh.
 * Execution checks the target, runs the wipe to its end and reports a message for each way it can
 * fail before returning false.
 */
#include "wipe/simple_wipe_operation.h"

#include <string>

#include <unicode/msgfmt.h>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/schedule_text.h"
#include "files/formatting.h"
#include "fsengine/generic/coded_message.h"
#include "wipe/da_wipe.h"

namespace {

// The catalogue's words for a wipe that did not do its work.
enum : int {
    ENDED_NOTHING_WIPED = 1719,
    ENDED_CANCELLED = 1720,
    ENDED_ABORTED = 1721,
    ENDED_ABORTED_BECAUSE = 1722,
    REFUSED_DISK_GONE = 1725,
    REFUSED_NOT_WRITABLE = 1726,
    REFUSED_NOT_ON_DISK = 1727,
};

} // namespace

// A null disk becomes id 0, which describe and execute take as no disk without a lookup.
SimpleWipeOperation::SimpleWipeOperation(stddisk* disk, uint64_t first, uint64_t count, uint32_t passes)
    : disk_id_(disk ? disk->id() : 0), first_(first), count_(count), passes_(passes) {}

uint64_t SimpleWipeOperation::amountOfWork() {
    return uint64_t(passes_) * count_;
}

void SimpleWipeOperation::describe(FXWString& text) {
    stddisk* disk = disk_id_ ? find_disk_by_id(disk_id_) : nullptr;
    const FXWString pattern = catalogueText(1038);
    UErrorCode status = U_ZERO_ERROR;
    icu::MessageFormat format(pattern, status);
    const icu::Formattable args[] = {icu::Formattable(int64_t(passes_)),
                                     icu::Formattable(int64_t(disk ? disk->position() : 0)),
                                     icu::Formattable(int64_t(count_))};
    icu::FieldPosition position;
    icu::UnicodeString out;
    format.format(args, 3, out, position, status);
    // ICU carries an earlier error through status, so a bad pattern adds nothing to the text.
    if (U_SUCCESS(status)) text += FXWString(out);
}

bool SimpleWipeOperation::execute() {
    stddisk* disk = disk_id_ ? find_disk_by_id(disk_id_) : nullptr;
    // The order matters: null is ruled out before the disk is asked anything, and first_ is
    // bounded before the subtraction, which could otherwise wrap. Comparing count_ with what
    // remains also avoids overflow in first_ + count_: on 1000 sectors with first_ 990, a count of
    // 10 passes and 11 is refused.
    const int why = !disk               ? REFUSED_DISK_GONE
                    : !disk->writable() ? REFUSED_NOT_WRITABLE
                    : count_ == 0 || first_ > disk->lastSector() || count_ > disk->sectorCount() - first_
                        ? REFUSED_NOT_ON_DISK
                        : 0;
    if (why) {
        da_report_user_operation_message(resizer::FS_CODE_REFUSED,
                                         catalogue_utf8(ENDED_NOTHING_WIPED, catalogue_utf8(why)), disk_id_, 0);
        return false;
    }
    da_simple_wipe wipe(disk, int(passes_));
    if (wipe.run(first_, count_)) return true;
    // Cancelling is tested first, so a cancelled run is never reported as a write error; otherwise
    // the disk's own refusal is quoted if it gives one.
    if (wipe.outcome() == wipe_outcome::cancelled)
        da_report_user_operation_message(resizer::FS_CODE_CANCELLED, catalogue_utf8(ENDED_CANCELLED), disk_id_, 0);
    else if (const std::string why = disk->writeRefusal(); !why.empty())
        da_report_user_operation_message(resizer::FS_CODE_WRITE_ERROR, catalogue_utf8(ENDED_ABORTED_BECAUSE, why),
                                         disk_id_, 0);
    else
        da_report_user_operation_message(resizer::FS_CODE_WRITE_ERROR, catalogue_utf8(ENDED_ABORTED), disk_id_, 0);
    return false;
}
