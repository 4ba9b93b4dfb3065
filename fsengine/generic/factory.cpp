/*
 * Makes processors from the table and opens them over a partition record, handing the caller sole
 * ownership of the result. Probing builds on opening, and opening on creating. InvalidFileSystem
 * is the one exception that sends the probe on to the next kind; any other error ends the search
 * at once.
 */
#include "fsengine/generic/factory.h"

namespace resizer {

std::array<ProcessorFactory, 9> processor_factories{};

std::unique_ptr<FSProcessor> CreateProcessor(int32_t kind) {
    if (kind < 0 || kind > 8 || !processor_factories[size_t(kind)]) throw InvalidFileSystem();
    return std::unique_ptr<FSProcessor>(processor_factories[size_t(kind)]());
}

std::unique_ptr<FSProcessor> OpenProcessor(const partition_info& info, int32_t kind) {
    if (info.size == 0) throw Error(FS_MSG_INVALID_PARTITION_SIZE);
    std::unique_ptr<FSProcessor> processor = CreateProcessor(kind);
    processor->Setup(info.disk, info.sector_size, info.start, info.size, info.cancel_flag, nullptr,
                     info.fs_id);
    try {
        processor->Open();
    } catch (ErrorInSuperblock& e) {
        // Caught by reference, so the kind and the record added here travel on with the rethrow.
        e.SetKind(processor->Kind());
        if (processor->read_despite_refusal) {
            auto read = std::make_shared<partition_info>();
            processor->GetInfo(*read);
            e.SetReadInfo(std::move(read));
        }
        throw;
    }
    return processor;
}

std::unique_ptr<FSProcessor> ProbeProcessor(const partition_info& info, int32_t kind) {
    if (kind != 0) {
        try {
            return OpenProcessor(info, kind);
        } catch (const InvalidFileSystem&) {
        }
    }
    // Kind 0 is held back until the others have refused; k = 8 meets the empty entry, which counts
    // as a refusal.
    for (int32_t k = 1; k <= 8; ++k) {
        if (k == kind) continue;
        try {
            return OpenProcessor(info, k);
        } catch (const InvalidFileSystem&) {
        }
    }
    if (kind == 0) return OpenProcessor(info, 0);
    throw InvalidFileSystem();
}

} // namespace resizer
