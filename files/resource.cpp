#include "files/resource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/codepage.h"
#include "files/no_throw.h"
#include "files/posix_dir.h"
#include "files/posix_file.h"
#include "files/process.h"
#include "files/regular_input.h"
#include "files/trusted_path.h"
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

// Why a file's or a folder's status keeps it from standing for the program's own resource, or
// null when nothing does: the program reads its texts, algorithms and Unicode data from it, so
// nobody but the user running it (or root) may have put it there or be able to change it.
const char* distrust(const struct stat& st, bool folder) {
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return folder ? "its folder belongs to another user" : "it belongs to another user";
    // A sticky folder open to all still lets anyone make a new name in it.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return folder ? "others may write its folder" : "others may write it";
    return nullptr;
}

// The file at path when it may serve as a resource; null when there is none (silently, as for a
// name the working directory does not hold, or a folder of that name), or when it is passed over:
// then passed_over says so, the first time a file is passed over (the caller says it in one line
// with what serves instead). The resource's name sets how large its file may be.
si_file* open_local(const std::string& path, const char* name, std::string& passed_over) {
    std::string folderPath, leaf;
    const size_t slash = path.rfind('/');
    folderPath = slash == 0 ? "/" : path.substr(0, slash);
    leaf = path.substr(slash + 1);
    std::string why;
    int fd = -1;
    // The folder is walked from the root as every file the program reads or writes is
    // (files/trusted_path.h), at each lookup: the working folder's path was fixed at start-up, and
    // a folder of another user's on the way could be moved and her link put in its place, leading
    // later loads to files of her choosing. The folder is held open while the file is opened in it,
    // so the folder judged is the one the file came from.
    const trusted_folder folder(folderPath);
    if (!folder) {
        // A folder that is not there (or cannot be searched) holds no resource and says nothing;
        // one refused by the rule is said, with the part of the way and why.
        if (folder.error() != EPERM) return nullptr;
        why = folder.why();
    } else {
        // A link is never followed (it could lead anywhere, a device included), and a FIFO must
        // not block the open.
        fd = ::openat(folder.fd(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_LARGEFILE);
        struct stat st {
        }, dir_st{};
        const char* refused = nullptr;
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) return nullptr;
            refused = error == ELOOP ? "it is a symbolic link" : std::strerror(error);
        } else if (::fstat(fd, &st) != 0) {
            refused = std::strerror(errno);
        } else if (S_ISDIR(st.st_mode)) {
            // A folder of that name is no resource and says nothing: the archive's member serves.
            ::close(fd);
            return nullptr;
        } else if (!S_ISREG(st.st_mode)) {
            refused = "it is not a regular file";
        } else if ((refused = input_refusal(st, resource_size_limit(name)))) {
            // Far larger than any real file of its kind: reading it would take minutes and the
            // memory of the machine before it could be found wrong.
        } else if (!(refused = distrust(st, false))) {
            if (::fstat(folder.fd(), &dir_st) != 0)
                refused = std::strerror(errno);
            else
                refused = distrust(dir_st, true);
        }
        if (!refused) {
            // Reads block again, as they would on any local file.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            auto* file = new_or_null<posix_file>(fd);
            if (file) return file;
            refused = "no memory";
        }
        why = refused;
    }
    if (fd >= 0) ::close(fd);
    // Said once a file: a resource looked up again (pictures, the font) needs no second line.
    static std::mutex said_lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> hold(said_lock);
    if (!said.insert(path).second) return nullptr;
    passed_over = path + " is passed over (" + why + ")";
    return nullptr;
}

} // namespace

si_file* open_resource(const char* name) {
    if (!name || !*name) return nullptr;
    // Resource names are ASCII; each byte keeps its value as a 16-bit unit.
    std::u16string wide;
    for (const char* p = name; *p; ++p)
        wide.push_back(char16_t(uint8_t(*p)));
    std::string passed_over;
    if (si_file* file = open_local(posix_dir::join(posix_cwd()->path(), name), name, passed_over)) return file;
    si_file* archived = open_in_resource_archive(wide.c_str());
    // What serves instead is said as it is: the archive does not hold every resource (ICU's data,
    // for one, is then ICU's own).
    if (!passed_over.empty())
        std::fprintf(stderr, "resource %s: %s; %s\n", name, passed_over.c_str(),
                     archived ? "the resource archive's copy is used instead"
                              : "the resource archive holds none either");
    return archived;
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

uint64_t resource_size_limit(const char* name) {
    struct kind {
        const char* extension;
        uint64_t limit;
    };
    // Each far above the largest file of its kind the program ships or could be given.
    static constexpr kind kinds[] = {
        {".msg", 16ull << 20}, // the message catalogue (under 100 KiB)
        {".kbd", 4ull << 20},  // keyboard layouts (about 11 KiB)
        {".png", 16ull << 20}, // pictures (a few KiB)
        {".qgf", 64ull << 20}, // the bitmap font (about 200 KiB)
        {".ini", 1ull << 20},  // the algorithm file (under 2 KiB), as the algorithm reader bounds it
        {".dat", 256ull << 20}, // ICU's data (about 32 MiB whole)
    };
    const size_t length = name ? std::strlen(name) : 0;
    for (const kind& k : kinds) {
        const size_t n = std::strlen(k.extension);
        if (length >= n && ::strcasecmp(name + length - n, k.extension) == 0) return k.limit;
    }
    return 64ull << 20;
}

resource_data load_resource_data(const char* name) {
    std::unique_ptr<si_file> file(resource_open_hook(name));
    if (!file) return {};
    return read_resource(file.get(), resource_size_limit(name));
}

namespace {
// What a resource's stated size may claim at once; the rest must arrive to be paid for.
constexpr uint64_t FIRST_BUFFER = 1 << 20;
} // namespace

resource_data read_resource(si_file* file, uint64_t limit) {
    resource_data result;
    uint64_t size = file->size();
    // A size beyond the kind's limit (an archive member's stated one included) is refused before
    // anything is read.
    if (file->error == FO_OK && size > limit) file->error = FO_FORMAT;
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
