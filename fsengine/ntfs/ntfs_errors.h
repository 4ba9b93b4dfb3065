// The failures of the NTFS processor that its own code catches; the others are plain resizer::Error.
#pragma once

#include "fsengine/generic/error.h"
#include "fsengine/ntfs/ntfs_messages.h"

namespace resizer {

// A record without the "FILE" signature, or a free record whose update sequence fails: the full
// check skips such records when the MFT bitmap says they are free.
class NoFileRecordMagic : public Error {
public:
    NoFileRecordMagic() : Error(FS_MSG_FILE_RECORD_CORRUPTED) {}
};

// A rewritten record or runlist does not fit, or the kept-in-place window would fragment the MFT:
// the copy must pack every cluster instead.
class FullCopyingRequired : public Error {
public:
    explicit FullCopyingRequired(coded_message why) : Error(why) {}
};

// A bitmap attribute that cannot be used, or a used cluster marked free.
class CorruptBitmap : public Error {
public:
    CorruptBitmap() : Error(FS_MSG_BLOCK_BITMAP_CORRUPTED) {}
};

} // namespace resizer
