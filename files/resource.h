// The resource opener: every named file the program reads as part of itself (the message
// catalogue, the algorithm file, images, the font, keyboard layouts, Unicode data) is opened by
// name through resource_open_hook. The default looks in the working directory first and then in
// the one resource archive that travels with the executable: the file named like the executable
// with ".dat" appended when it exists, otherwise the executable itself read as a zip archive.
// The two archives are never both searched.
#pragma once

#include <cstdint>
#include <memory>

#include "files/file_object.h"

// Opens a resource by its 8-bit NUL-terminated (ASCII) name: a new readable sized file that the
// caller deletes, or null. Every reader goes through this pointer so that it can be replaced.
using resource_open_function = si_file* (*)(const char* name);
extern resource_open_function resource_open_hook;

// The default opener: the name relative to the working directory (an absolute name as it
// stands), then open_in_resource_archive. A file found by the name serves only when it is a
// regular file (not a link, FIFO or device) within its kind's size limit (resource_size_limit),
// owned by root or the user running the program, that nobody else may write, in a folder of the
// same owners that nobody else may write (a sticky folder open to all included): whoever else can
// write there must not decide the program's texts, algorithms or data. A file passed over is
// said in one line on the error stream; a folder of the name is passed over silently.
si_file* open_resource(const char* name);

// The second stage: the name as a member of the resource archive (case of ASCII letters and
// '\' against '/' do not matter). The archive is opened on first use and kept; when neither the
// ".dat" file nor the executable can be opened, nothing is kept and the next call tries again.
si_file* open_in_resource_archive(const char16_t* name);

// Closes the resource archive and the file under it; the next lookup opens them again. Runs by
// itself at exit.
void close_resource_archive();

// A whole resource in memory. One zero byte follows the data (not counted in size), so text
// resources can be scanned as NUL-terminated strings without running past the buffer.
struct resource_data {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;

    explicit operator bool() const { return bytes != nullptr; }
};

// The largest size a resource of this name's kind (by its extension: catalogue, keyboard
// layouts, pictures, font, algorithm file, ICU data) may have, far above any real one: a larger
// file in the working directory is passed over, and a larger archive member is not read.
uint64_t resource_size_limit(const char* name);

// Reads the whole resource through resource_open_hook. Empty (null bytes) when the resource
// cannot be opened, is empty, is larger than its kind's limit or 4 GiB - 2, or cannot be read in
// full: a short read never yields a partly filled buffer.
resource_data load_resource_data(const char* name);
// The same for a file already open (the caller keeps and deletes it); its error tells why an
// empty result came back (FO_FORMAT for a size beyond the limit).
resource_data read_resource(si_file* file, uint64_t limit = UINT64_MAX);

// The same as a plain array for callers that only want the bytes (self-delimiting data such as
// PNG images): null on any failure; the caller frees it with delete[]. When size is not null it
// receives the byte count (0 on failure).
uint8_t* load_resource(const char* name, uint32_t* size = nullptr);
