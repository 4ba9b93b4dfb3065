// The file-system engine's entry points: what the disk-administration engine calls to analyse,
// check, plan, create, resize, copy and label the file system of a partition. Each returns a coded
// message (fsengine/generic/coded_message.h): null on success. No exception leaves them; a failed
// allocation is answered with "Not enough memory".
//
// A partition whose start or size does not fit the engine's 32-bit sector fields is refused with
// "Invalid partition size"; nothing is truncated.
#pragma once

#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/kinds.h"
#include "fsengine/generic/partition_info.h"

class stddisk;

namespace resizer {

class CompactArray;
class Bitmap;

// Opens and examines quickly; the record becomes the processor's description (checked clear). On
// failure the record keeps what the opening found, with the message; a cancelled run changes nothing.
// An ext4 volume is described under kind ext3 or ext2 with FS_FLAG_EXT4 in fs_flags
// (fsengine/generic/partition_info.h), and refused with "Unsupported FS version".
coded_message AnalyseFileSystem(partition_info& info);
// As AnalyseFileSystem with a full examination; the record is marked checked. A healthy volume that
// an unclean shutdown left with work for its recovery (ext2/ext3 orphans) is not damaged, but it is
// refused by this and by every operation that writes, with "File system was not cleanly unmounted".
coded_message CheckFileSystem(partition_info& info);
coded_message OpenFileSystem(partition_info& info);

// Lays a new file system of params.kind out in dst without touching the disk.
coded_message PlanNewFileSystem(partition_info& dst, const fs_parameters& params);
// Lays src's file system out, resized into dst, from src's record alone.
coded_message PlanFileSystemChange(partition_info& dst, const partition_info& src,
                                   const fs_parameters& params);
// Writes a new, empty file system of params.kind into dst's area.
coded_message CreateFileSystem(partition_info& dst, const fs_parameters& params);
// Opens and examines src, lays it out in dst and copies it there (resize, move, copy). changed is
// set when an in-place move failed after writing.
coded_message ResizeFileSystem(partition_info& dst, const partition_info& src, const fs_parameters& params,
                               uint8_t& changed);
// Writes params.label into the file system of info; changed is set when it failed after writing.
coded_message SetVolumeLabel(partition_info& info, const fs_parameters& params, uint8_t& changed);

// Entry points without a caller in the program yet; guarded like the others.
coded_message BackupFileSystem(const partition_info& info, stddisk* backup_disk, progress_fn progress);
coded_message FixupFileSystem(const partition_info& info, const fs_parameters& params);
coded_message SnapshotFileSystem(partition_info& info, CompactArray& used_map, Bitmap& used_bitmap);
coded_message VerifyFileSystem(partition_info& info);
coded_message ResizeFileSystemKeepFat(partition_info& dst, const partition_info& src,
                                      const fs_parameters& params);

} // namespace resizer
