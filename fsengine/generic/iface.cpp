/*
 * Turns each entry point into a set of FSOP_ flags and passes it on with the caller's records, so
 * the flags decide which steps run. RunInfoOperation takes a single record, RunOperation takes
 * settings, source and destination apart, and RunGuarded also takes a backup disk and the two
 * snapshot outputs. Nothing is kept here between calls.
 */
#include "fsengine/generic/iface.h"

#include "fsengine/generic/operation.h"

namespace resizer {

coded_message AnalyseFileSystem(partition_info& info) {
    return RunInfoOperation(FSOP_OPEN | FSOP_EXAMINE, info);
}

coded_message CheckFileSystem(partition_info& info) {
    return RunInfoOperation(FSOP_OPEN | FSOP_EXAMINE | FSOP_FULL_CHECK, info);
}

coded_message OpenFileSystem(partition_info& info) {
    return RunInfoOperation(FSOP_OPEN, info);
}

coded_message PlanNewFileSystem(partition_info& dst, const fs_parameters& params) {
    return RunOperation(FSOP_DESTINATION, &params, nullptr, &dst, nullptr);
}

coded_message PlanFileSystemChange(partition_info& dst, const partition_info& src,
                                   const fs_parameters& params) {
    return RunOperation(FSOP_FROM_RECORD | FSOP_DESTINATION, &params, &src, &dst, nullptr);
}

coded_message CreateFileSystem(partition_info& dst, const fs_parameters& params) {
    // No source record is passed, since a new file system takes nothing from an old one.
    return RunOperation(FSOP_DESTINATION | FSOP_FORMAT, &params, nullptr, &dst, nullptr);
}

coded_message ResizeFileSystem(partition_info& dst, const partition_info& src, const fs_parameters& params,
                               uint8_t& changed) {
    // Cleared first, so that the caller reads 0 when the run ends before anything sets it.
    changed = 0;
    return RunOperation(FSOP_OPEN | FSOP_EXAMINE | FSOP_FULL_CHECK | FSOP_DESTINATION | FSOP_COPY, &params,
                        &src, &dst, &changed);
}

coded_message SetVolumeLabel(partition_info& info, const fs_parameters& params, uint8_t& changed) {
    changed = 0;
    // The same record is both source and destination, because the label is changed in place.
    return RunOperation(FSOP_OPEN | FSOP_SET_LABEL, &params, &info, &info, &changed);
}

coded_message BackupFileSystem(const partition_info& info, stddisk* backup_disk, progress_fn progress) {
    // Only the kind and the progress function differ from the cleared defaults. params lives on
    // this stack, so its address must not be kept beyond the call.
    fs_parameters params;
    ClearFsParameters(params);
    params.kind = info.kind;
    params.progress = progress;
    return RunGuarded(FSOP_FROM_RECORD | FSOP_BACKUP, &params, &info, nullptr, nullptr, backup_disk, nullptr,
                      nullptr);
}

coded_message FixupFileSystem(const partition_info& info, const fs_parameters& params) {
    return RunGuarded(FSOP_FROM_RECORD | FSOP_UPDATE_BOOT, &params, &info, nullptr, nullptr, nullptr, nullptr,
                      nullptr);
}

coded_message SnapshotFileSystem(partition_info& info, CompactArray& used_map, Bitmap& used_bitmap) {
    return RunGuarded(FSOP_OPEN | FSOP_EXAMINE | FSOP_SNAPSHOT, nullptr, &info, &info, nullptr, nullptr,
                      &used_map, &used_bitmap);
}

coded_message VerifyFileSystem(partition_info& info) {
    return RunGuarded(FSOP_OPEN | FSOP_EXAMINE | FSOP_FULL_CHECK | FSOP_SKIP_FAT_COMPARE, nullptr, &info,
                      &info, nullptr, nullptr, nullptr, nullptr);
}

// The same steps as ResizeFileSystem plus FSOP_SKIP_FAT_COMPARE; with null passed for changed, the
// caller learns the outcome from the message and dst alone.
coded_message ResizeFileSystemKeepFat(partition_info& dst, const partition_info& src,
                                      const fs_parameters& params) {
    return RunGuarded(FSOP_OPEN | FSOP_EXAMINE | FSOP_FULL_CHECK | FSOP_SKIP_FAT_COMPARE | FSOP_DESTINATION |
                          FSOP_COPY,
                      &params, &src, &dst, nullptr, nullptr, nullptr, nullptr);
}

} // namespace resizer
