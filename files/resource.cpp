#include "files/resource.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <sys/stat.h>

#include "files/codepage.h"
#include "files/no_throw.h"
#include "files/posix_dir.h"
#include "files/posix_file.h"
#include "files/process.h"
#include "files/zip_file.h"

resource_open_function resource_open_hook = open_resource;

namespace {

// The one archive searched after the working directory, opened on the first lookup that needs
// it and kept for the run. The zip_file is destroyed before the file it reads.
struct resource_archive_state {
    ri_file* file = nullptr;
    zip_file* archive = nullptr;

    ~resource_archive_state() { close(); }
    void close() {
        delete archive;
        archive = nullptr;
        delete file;
        file = nullptr;
    }
};

resource_archive_state& archive_state() {
    static resource_archive_state state;
    return state;
}

ri_file* open_readable(const std::u16string& path) {
    si_file* file = posix_cwd()->open_file(path.c_str());
    if (!file) return nullptr;
    if (auto* random = dynamic_cast<ri_file*>(file)) return random;
    delete file;
    return nullptr;
}

// A directory opens for reading like a file, but is no resource: it must not hide the archive's
// member of the same name.
bool is_directory(si_file* file) {
    auto* local = dynamic_cast<posix_file*>(file);
    struct stat st {};
    return local && ::fstat(local->descriptor(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

si_file* open_resource(const char* name) {
    if (!name || !*name) return nullptr;
    // Resource names are ASCII; each byte keeps its value as a 16-bit unit.
    std::u16string wide;
    for (const char* p = name; *p; ++p)
        wide.push_back(char16_t(uint8_t(*p)));
    if (si_file* file = posix_cwd()->open_file(wide.c_str())) {
        if (!is_directory(file)) return file;
        delete file;
    }
    return open_in_resource_archive(wide.c_str());
}

si_file* open_in_resource_archive(const char16_t* name) {
    resource_archive_state& state = archive_state();
    if (!state.archive) {
        if (!state.file) {
            std::u16string executable = executable_path_wide();
            if (executable.empty()) return nullptr;
            // Only one archive is ever searched: with a ".dat" beside the executable, zip data
            // appended to the executable itself is ignored, even for names the ".dat" lacks.
            state.file = open_readable(executable + u".dat");
            if (!state.file) state.file = open_readable(executable);
            if (!state.file) return nullptr;
        }
        // Kept when it is no archive: lookups in it then simply find nothing.
        state.archive = new_or_null<zip_file>(state.file);
        if (!state.archive) return nullptr;
        // An archive that could not be read (a read error, no memory) is not given up for the
        // run: the next lookup opens it again.
        if (!state.archive->has_directory() && state.archive->error != FO_FORMAT) {
            state.close();
            return nullptr;
        }
    }
    return state.archive->open_file(name);
}

void close_resource_archive() {
    archive_state().close();
}

resource_data load_resource_data(const char* name) {
    std::unique_ptr<si_file> file(resource_open_hook(name));
    if (!file) return {};
    return read_resource(file.get());
}

namespace {
// What a resource's stated size may claim at once; the rest must arrive to be paid for.
constexpr uint64_t FIRST_BUFFER = 1 << 20;
} // namespace

resource_data read_resource(si_file* file) {
    resource_data result;
    uint64_t size = file->size();
    // One byte more is allocated for the terminating zero, and the count must fit 32 bits.
    if (file->error || size == 0 || size >= std::numeric_limits<uint32_t>::max()) return result;
    // The stated size (a zip member's is whatever its archive says) sizes the buffer only up to a
    // first step; beyond it the buffer grows as the bytes really arrive.
    uint64_t capacity = std::min<uint64_t>(size, FIRST_BUFFER);
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[capacity + 1]);
    if (!bytes) {
        if (file->error == FO_OK) file->error = FO_MEMORY;
        return result;
    }
    uint64_t have = 0;
    while (have < size) {
        if (have == capacity) {
            uint64_t grown = std::min<uint64_t>(size, capacity * 2);
            std::unique_ptr<uint8_t[]> larger(new (std::nothrow) uint8_t[grown + 1]);
            if (!larger) {
                if (file->error == FO_OK) file->error = FO_MEMORY;
                return result;
            }
            std::memcpy(larger.get(), bytes.get(), have);
            bytes = std::move(larger);
            capacity = grown;
        }
        uint32_t done = 0;
        file->read(bytes.get() + have, uint32_t(capacity - have), done);
        if (file->error || done == 0) break;
        have += done;
    }
    // A member of the archive checks its CRC-32 on its last byte, so the error is read after.
    if (have != size && file->error == FO_OK) file->error = FO_SHORT;
    if (have != size || file->error) return result;
    bytes[size] = 0;
    result.bytes = std::move(bytes);
    result.size = uint32_t(size);
    return result;
}

uint8_t* load_resource(const char* name, uint32_t* size) {
    resource_data data = load_resource_data(name);
    if (size) *size = data.size;
    return data.bytes.release();
}
