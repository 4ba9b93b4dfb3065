// The table of processor factories, indexed by file-system kind, and how processors are made and
// opened over a partition record. Internal to the engine (and its tests).
#pragma once

#include <array>
#include <memory>

#include "fsengine/generic/fs_processor.h"

namespace resizer {

using ProcessorFactory = FSProcessor* (*)();
// Entries 0 to 7 by kind; entry 8 stays empty. Filled once at start-up.
extern std::array<ProcessorFactory, 9> processor_factories;

// Registration: each fills its kind's entry.
void RegisterNoFSProcessor();
void RegisterLinuxSwapProcessor();
void RegisterExt2fsProcessor();
void RegisterExt3fsProcessor();
void RegisterNTFSProcessor();
void RegisterFAT16Processor();
void RegisterFAT32Processor();
void RegisterReiserFSProcessor();
// Every processor built into this program, and the mark that they are there. The engine's start-up,
// fs-driver and the tests all register through this one list, so a new file system is added once.
void RegisterFileSystems();

// A new processor of kind; "Invalid format" for a kind without a processor.
std::unique_ptr<FSProcessor> CreateProcessor(int32_t kind);
// Creates, sets up over the record's partition and opens a processor of kind. A damaged superblock
// leaves as ErrorInSuperblock carrying the processor's kind.
std::unique_ptr<FSProcessor> OpenProcessor(const partition_info& info, int32_t kind);
// Tries kind first, then every other kind; falls back to the no-file-system processor only when kind
// is 0.
std::unique_ptr<FSProcessor> ProbeProcessor(const partition_info& info, int32_t kind);

} // namespace resizer
