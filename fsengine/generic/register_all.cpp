// The one list of file-system processors built into this program.
#include "fsengine/generic/factory.h"
#include "fsengine/generic/kinds.h"

namespace resizer {

void RegisterFileSystems() {
    RegisterNoFSProcessor();
    RegisterFAT16Processor();
    RegisterFAT32Processor();
    RegisterLinuxSwapProcessor();
    RegisterExt2fsProcessor();
    RegisterExt3fsProcessor();
    RegisterNTFSProcessor();
    RegisterReiserFSProcessor();
    file_systems_registered = true;
}

} // namespace resizer
