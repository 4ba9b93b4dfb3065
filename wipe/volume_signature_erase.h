// A volume beside the partition table that starts in the disk's first sector (an XFS or LUKS
// volume made on the whole disk before the table) keeps its magic bytes there, in the boot-code
// area before the disk signature and the table's entries, when a wipe overwrites the sectors it
// holds: libblkid would still name it, and the disk would still show it. This step of the schedule
// erases those bytes, and only those, after the wipe: nothing of the table changes.
#pragma once

#include <cstdint>

// Queues the erase for the engine's current disk when the volume beside its table has its magic
// there; nothing otherwise. The engine owns the step from then on.
void queueVolumeSignatureErase();
