// A volume beside the partition table that starts in the disk's first sector (an XFS or LUKS
// volume made on the whole disk before the table) keeps its magic bytes there, in the boot-code
// area before the disk signature and the table's entries, when a wipe overwrites the sectors it
// holds: libblkid would still name it, and the disk would still show it. This step of the schedule
// erases those bytes, and only those, after the wipe: nothing of the table changes.
#pragma once

#include <cstdint>

struct foreign_signature;

// Queues the erase for the engine's current disk when the volume beside its table has its magic
// there; nothing otherwise. The engine owns the step from then on. Answers the step's user
// operation id, 0 when none was queued.
uint32_t queueVolumeSignatureErase();
// Whether the disk's first sector no longer holds the magic of the signature (what the erase was
// to leave); false when the sector cannot be read or the disk is gone.
bool volumeSignatureErased(uint32_t disk_id, const foreign_signature& signature);
