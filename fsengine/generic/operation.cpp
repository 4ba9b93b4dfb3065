#include "fsengine/generic/operation.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "disks/disk.h"
#include "files/byte_order.h"
#include "fsengine/fsnone/no_fs_processor.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/kinds.h"
#include "fsengine/generic/old_area_guard.h"

namespace resizer {

namespace {

const fs_parameters& Need(const fs_parameters* params) {
    if (!params) throw Error(FS_MSG_NO_PARAMETERS);
    return *params;
}

// Runs a step that writes to the disk; when it fails after writing, the caller hears of it.
template <typename Step> void Writing(FSProcessor& processor, uint8_t* changed, Step step) {
    const uint64_t before = processor.written;
    try {
        step();
    } catch (...) {
        if (changed && processor.written != before) *changed = 1;
        throw;
    }
}

// D.CopyFrom(S) over S's own area: whatever it overwrites there is put back when it fails, and changed
// then tells whether the old area differs in the end.
void CopyOverOwnArea(FSProcessor& S, FSProcessor& D, uint8_t* changed) {
    UsedSectorMap used;
    S.UsedSectors(used);
    OldAreaGuard guard(*S.disk, S.start, std::max(S.size, S.fs_size), std::move(used), KeepLimit());
    S.guard = D.guard = &guard;
    std::exception_ptr failure;
    try {
        // A failed request stops the move as it is, and nobody is asked about a failed read: the
        // answer would be the put-back either way.
        whole_writes whole;
        quiet_reads quiet;
        D.CopyFrom(S);
        D.SyncWrites();
    } catch (...) {
        failure = std::current_exception();
    }
    S.guard = D.guard = nullptr;
    if (!failure) return;
    const OldAreaGuard::Outcome outcome = guard.PutBack();
    // An old area that could not be read back may differ: the record of it is no longer to be trusted.
    if (changed)
        *changed = outcome == OldAreaGuard::Outcome::damaged ||
                   outcome == OldAreaGuard::Outcome::unconfirmed ||
                   outcome == OldAreaGuard::Outcome::free_space_written;
    if (outcome == OldAreaGuard::Outcome::untouched) std::rethrow_exception(failure);
    coded_message message = FS_MSG_UNHANDLED_EXCEPTION;
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        message = e.Message();
    } catch (const std::bad_alloc&) {
        message = FS_MSG_NO_MEMORY;
    } catch (...) {
    }
    throw Error(WithPutBackWords(message, outcome));
}

bool AreasOverlap(const FSProcessor& a, const FSProcessor& b) {
    return a.disk == b.disk && uint64_t(b.start) < uint64_t(a.start) + a.fs_size &&
           uint64_t(a.start) < uint64_t(b.start) + b.fs_size;
}

// The label as the file system keeps it may differ from the one asked for in case and padding, and
// FAT keeps a first byte 0xE5 (its mark of a deleted entry) as 0x05.
bool LabelTaken(const uint8_t* asked, const uint8_t* stored, int32_t kind) {
    auto length = [](const uint8_t* text) {
        size_t n = strnlen(reinterpret_cast<const char*>(text), 64);
        while (n > 0 && text[n - 1] == ' ')
            --n;
        return n;
    };
    const size_t n = length(asked);
    if (n != length(stored)) return false;
    for (size_t i = 0; i < n; ++i) {
        auto upper = [&](uint8_t c) {
            if (i == 0 && c == 0xE5 && IsFatKind(kind)) return uint8_t(0x05);
            return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
        };
        if (upper(asked[i]) != upper(stored[i])) return false;
    }
    return true;
}

// The hidden-sector base that reproduces what the boot sector of src says now, so that a file system
// laid out again in place keeps its hidden-sector value; fallback when there is no boot sector to ask.
uint32_t CurrentHiddenBase(const partition_info& src, uint32_t fallback) {
    if (!IsNtfsOrFatKind(src.kind) || !src.disk) return fallback;
    std::unique_ptr<FSProcessor> raw = CreateProcessor(FS_KIND_NONE);
    raw->Setup(src.disk, src.sector_size, src.start, src.size, src.cancel_flag, nullptr, nullptr);
    std::vector<uint8_t> sector(std::max<uint32_t>(raw->sector_size, 512));
    raw->ReadSectors(0, 1, sector.data());
    if (!IsBootSector(sector.data())) return fallback;
    const uint32_t hidden = get_le32(sector.data() + 28);
    return hidden <= src.start ? uint32_t(src.start - hidden) : fallback;
}

// Lays D out, new or from the source. A layout from a source is a resize, move or copy of what is
// there: a kind that refuses it as a format is told as refusing the resize, with the reason it gave.
void LayOut(FSProcessor& D, const fs_parameters& p, FSProcessor* source) {
    try {
        D.Layout(p, source);
    } catch (const Error& e) {
        if (!source || e.Code() != FS_CODE_FORMAT_IMPOSSIBLE) throw;
        const std::string said = MessageText(e.Message());
        const std::string format = MessageText(FS_MSG_FORMAT_IMPOSSIBLE);
        if (said.rfind(format, 0) != 0 || said.size() == format.size()) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
        throw Error(InternMessage(FS_CODE_RESIZE_IMPOSSIBLE,
                                  MessageText(FS_MSG_RESIZE_IMPOSSIBLE) + said.substr(format.size())));
    }
}

} // namespace

void PerformOperation(uint32_t ops, const fs_parameters* params, const partition_info* src,
                      partition_info* dst, uint8_t* changed, stddisk* backup_disk, CompactArray* used_map,
                      Bitmap* used_bitmap) {
    std::unique_ptr<FSProcessor> S;
    // Writes are made in large runs and waited for where their order matters and at the end of
    // each step, not one by one.
    unsynced_writes batched;

    if ((ops & (FSOP_OPEN | FSOP_BACKUP | FSOP_UPDATE_BOOT)) && (!src || !src->disk))
        throw Error(FS_MSG_NO_SOURCE_DRIVE);

    if (ops & FSOP_OPEN) {
        const bool copy_info = !(ops & (FSOP_SET_LABEL | FSOP_DESTINATION | FSOP_BACKUP));
        if (copy_info && !dst) throw Error(FS_MSG_NO_DESTINATION_DRIVE);
        try {
            if ((ops & FSOP_DESTINATION) && Need(params).kind == FS_KIND_NONE) {
                S = OpenProcessor(*src, FS_KIND_NONE);
                S->SetInfo(*src);
            } else if (!src->probe || (ops & FSOP_BACKUP)) {
                S = OpenProcessor(*src, src->kind);
            } else {
                S = ProbeProcessor(*src, src->kind);
            }
        } catch (const ErrorInSuperblock& e) {
            if (copy_info) {
                // The read side shows what could be read; whatever writes opens anew and is refused.
                if (e.ReadInfo()) *dst = *e.ReadInfo();
                dst->kind = e.Kind();
            }
            throw;
        }
        const bool same_kind = S->Kind() == src->kind;
        const bool src_checked = src->checked != 0;
        if (copy_info) {
            if (same_kind) {
                if (dst != src) *dst = *src;
            } else {
                S->GetInfo(*dst);
            }
        }
        if (ops & FSOP_EXAMINE) {
            // With src == dst the record may have been rewritten above; the checked flag was taken
            // before that.
            S->Examine(!(ops & FSOP_FULL_CHECK), (ops & FSOP_SKIP_FAT_COMPARE) != 0,
                       same_kind && src_checked ? src : nullptr);
        }
        if (copy_info) {
            S->GetInfo(*dst);
            if (ops & FSOP_FULL_CHECK) dst->checked = 1;
        }
        if (ops & FSOP_SNAPSHOT) {
            if (!used_map || !used_bitmap) throw Error(FS_MSG_NO_PARAMETERS);
            S->Snapshot(*used_map, *used_bitmap);
        }
    }

    if (ops & FSOP_FROM_RECORD) {
        const fs_parameters& p = Need(params);
        if (!src) throw Error(FS_MSG_NO_SOURCE_DRIVE);
        if (p.kind == FS_KIND_NONE) {
            S = CreateProcessor(FS_KIND_NONE);
        } else {
            if ((ops & FSOP_DESTINATION) && src->message) throw Error(FS_MSG_RESIZE_IMPOSSIBLE);
            if ((ops & FSOP_BACKUP) && !src->checked) throw Error(FS_MSG_BACKUP_UNCHECKED);
            S = CreateProcessor(src->kind);
        }
        if (ops & (FSOP_BACKUP | FSOP_UPDATE_BOOT))
            S->Setup(src->disk, src->sector_size, src->start, src->size, src->cancel_flag, nullptr, nullptr);
        S->SetInfo(*src);
    }

    if (ops & FSOP_SET_LABEL) {
        const fs_parameters& p = Need(params);
        if (!S || !dst) throw Error(FS_MSG_NO_SOURCE_DRIVE);
        Writing(*S, changed, [&] {
            S->SetLabel(p);
            S->SyncWrites();
        });
        partition_info scratch;
        S->GetInfo(scratch);
        std::memcpy(dst->label, scratch.label, sizeof dst->label);
    }

    if (ops & FSOP_DESTINATION) {
        const fs_parameters& p = Need(params);
        if (!dst) throw Error(FS_MSG_NO_DESTINATION_DRIVE);
        // Taken before dst is rewritten: src may be the same record.
        const uint8_t src_checked = src ? src->checked : 0;
        std::unique_ptr<FSProcessor> D = CreateProcessor(p.kind);
        if (ops & (FSOP_FORMAT | FSOP_COPY)) {
            if (!dst->disk) throw Error(FS_MSG_NO_DESTINATION_DRIVE);
            if ((ops & FSOP_COPY) && !src) throw Error(FS_MSG_NO_SOURCE_DRIVE);
            // The area must lie on the disk as it is now, before anything is written: the per-write
            // bounds of the disk would stop a move only after it had overwritten its source, and an
            // image file would simply grow.
            D->Setup(dst->disk, dst->sector_size, dst->start, dst->size,
                     (ops & FSOP_COPY) ? src->cancel_flag : dst->cancel_flag, p.progress, nullptr);
            const uint64_t sectors = dst->disk->sectorCount();
            if (dst->start >= sectors || dst->size > sectors - dst->start) throw Error(FS_MSG_AREA_BEYOND_DISK);
        } else {
            D->Setup(nullptr, dst->sector_size, 0, dst->size, nullptr, nullptr, nullptr);
        }
        LayOut(*D, p, S.get());
        if (ops & FSOP_FORMAT) {
            D->Create();
            D->SyncWrites();
        }
        if (ops & FSOP_COPY) {
            if (!S) throw Error(FS_MSG_NO_SOURCE_DRIVE);
            if (AreasOverlap(*S, *D)) {
                // Nothing moved may turn out unreadable once the first write is made.
                S->ReadEverythingMoved();
                // An in-place move cannot stop half way: the file system would be in neither place.
                S->DetachCancel();
                D->DetachCancel();
                CopyOverOwnArea(*S, *D, changed);
            } else {
                D->CopyFrom(*S);
                D->SyncWrites();
            }
        }
        D->GetInfo(*dst);
        dst->checked = (ops & FSOP_FROM_RECORD) ? src_checked : 1;
    }

    if (ops & FSOP_BACKUP) {
        const fs_parameters& p = Need(params);
        if (!backup_disk) throw Error(FS_MSG_NO_DESTINATION_DRIVE);
        if (!S) throw Error(FS_MSG_NO_SOURCE_DRIVE);
        std::unique_ptr<FSProcessor> B = CreateProcessor(FS_KIND_NONE);
        B->Setup(backup_disk, src->sector_size, 0, src->size, src->cancel_flag, p.progress, nullptr);
        S->CopyUsedBlocks(*B);
        B->SyncWrites();
    }

    if (ops & FSOP_UPDATE_BOOT) {
        if (!S) throw Error(FS_MSG_NO_SOURCE_DRIVE);
        S->UpdateBootSectors(Need(params), *src);
        S->SyncWrites();
    }
}

coded_message RunGuarded(uint32_t ops, const fs_parameters* params, const partition_info* src,
                         partition_info* dst, uint8_t* changed, stddisk* backup_disk, CompactArray* used_map,
                         Bitmap* used_bitmap) {
    // No process-wide allocation handler is swapped in: the GUI thread keeps allocating while an
    // operation runs. A failed allocation reaches here as std::bad_alloc instead.
    try {
        PerformOperation(ops, params, src, dst, changed, backup_disk, used_map, used_bitmap);
        return nullptr;
    } catch (const ResizeRequired&) {
        if (!(ops & FSOP_SET_LABEL) || !params || !src || !dst) return FS_MSG_UNEXPECTED_RESIZE_REQUIRED;
    } catch (const Error& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return FS_MSG_NO_MEMORY;
    } catch (...) {
        return FS_MSG_UNHANDLED_EXCEPTION;
    }

    // The label needs room the file system lacks: lay the same file system out again in place, at
    // the same start and with the same hidden sectors, carrying the new label.
    fs_parameters retry;
    ClearFsParameters(retry);
    retry.kind = src->kind;
    retry.keep_start = 1;
    retry.label_given = params->label_given;
    std::memcpy(retry.label, params->label, sizeof retry.label);
    uint8_t asked[64];
    std::memcpy(asked, params->label, sizeof asked);
    if (changed) *changed = 0;
    try {
        retry.hidden_base = CurrentHiddenBase(*src, params->hidden_base);
        PerformOperation(FSOP_OPEN | FSOP_EXAMINE | FSOP_FULL_CHECK | FSOP_DESTINATION | FSOP_COPY, &retry,
                         src, dst, changed, nullptr, nullptr, nullptr);
    } catch (const ResizeRequired&) {
        return FS_MSG_LABEL_FAILED;
    } catch (const Error& e) {
        return e.Code() == FS_CODE_RESIZE_IMPOSSIBLE || e.Code() == FS_CODE_FORMAT_IMPOSSIBLE
                   ? FS_MSG_LABEL_FAILED
                   : e.Message();
    } catch (const std::bad_alloc&) {
        return FS_MSG_NO_MEMORY;
    } catch (...) {
        return FS_MSG_UNHANDLED_EXCEPTION;
    }
    // A layout that ignored the label would otherwise pass for success.
    if (!LabelTaken(asked, dst->label, src->kind)) return FS_MSG_LABEL_FAILED;
    return nullptr;
}

coded_message RunOperation(uint32_t ops, const fs_parameters* params, const partition_info* src,
                           partition_info* dst, uint8_t* changed) {
    return RunGuarded(ops, params, src, dst, changed, nullptr, nullptr, nullptr);
}

coded_message RunInfoOperation(uint32_t ops, partition_info& info) {
    partition_info scratch;
    ClearPartitionInfo(scratch);
    scratch.disk = info.disk;
    scratch.start = info.start;
    scratch.size = info.size;
    scratch.cancel_flag = info.cancel_flag;
    scratch.sector_size = info.disk ? info.disk->sectorSize() : info.sector_size;
    coded_message result = RunOperation(ops, nullptr, &info, &scratch, nullptr);
    if (MessageCode(result) == FS_CODE_CANCELLED) return result;
    if (result) {
        scratch.probe = 0;
        scratch.checked = 0;
        scratch.message = result;
    }
    info = scratch;
    return result;
}

} // namespace resizer
