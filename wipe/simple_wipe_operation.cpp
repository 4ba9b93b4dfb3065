#include "wipe/simple_wipe_operation.h"

#include <string>

#include <unicode/msgfmt.h>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/engine/schedule_text.h"
#include "fsengine/generic/coded_message.h"
#include "wipe/da_wipe.h"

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
    if (U_SUCCESS(status)) text += FXWString(out);
}

bool SimpleWipeOperation::execute() {
    stddisk* disk = disk_id_ ? find_disk_by_id(disk_id_) : nullptr;
    const char* why = !disk               ? "the disk is no longer there"
                      : !disk->writable() ? "the disk cannot be written"
                      : count_ == 0 || first_ > disk->lastSector() || count_ > disk->sectorCount() - first_
                          ? "the area is not on the disk"
                          : nullptr;
    if (why) {
        da_report_user_operation_message(resizer::FS_CODE_INVALID_PARTITION_SIZE,
                                         std::string("Nothing was wiped: ") + why + ".", disk_id_, 0);
        return false;
    }
    da_simple_wipe wipe(disk, int(passes_));
    if (wipe.run(first_, count_)) return true;
    if (wipe.outcome() == wipe_outcome::cancelled)
        da_report_user_operation_message(resizer::FS_CODE_CANCELLED, "The wipe was cancelled.", disk_id_, 0);
    else if (const std::string why = disk->writeRefusal(); !why.empty())
        da_report_user_operation_message(resizer::FS_CODE_WRITE_ERROR, "The wipe was aborted: " + why + ".", disk_id_,
                                         0);
    else
        da_report_user_operation_message(resizer::FS_CODE_WRITE_ERROR, "The wipe was aborted.", disk_id_, 0);
    return false;
}
