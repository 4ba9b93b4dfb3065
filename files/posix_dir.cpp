#include "files/posix_dir.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/statfs.h>
#include <unistd.h>

#include "files/binary_identifier.h"
#include "files/codepage.h"
#include "files/no_throw.h"
#include "files/posix_file.h"
#include "files/regular_input.h"
#include "files/trusted_path.h"

namespace {

// Splits a full path into its directory part (the root "/" when the '/' is the first character)
// and its last component.
void split_path(const std::string& full, std::string& directory, std::string& last) {
    size_t slash = full.rfind('/');
    if (slash == std::string::npos) {
        directory = "/";
        last = full;
        return;
    }
    directory = slash == 0 ? "/" : full.substr(0, slash);
    last = full.substr(slash + 1);
}

// Whether a new entry can be made in the directory: one is made under a name nobody holds and
// removed again at once. A directory reached through a link or folder another user controls
// cannot: what is written there could land anywhere.
bool can_make_entries(const std::string& directory) {
    static std::atomic<unsigned> counter{0};
    const trusted_folder folder(directory);
    for (int attempt = 0; folder && attempt < 16; ++attempt) {
        const std::string probe = ".wiper-write-check-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = open_trusted_file(folder, probe, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        ::close(fd);
        ::unlinkat(folder.fd(), probe.c_str(), 0);
        return true;
    }
    return false;
}

// Where a change to the entry at a full path is made: its folder, walked by the trusted rule,
// and its last part. Every change goes through one, so no link or folder of another user's on
// the way decides where the change lands.
struct trusted_place {
    std::string leaf; // before the folder: the folder's walk fills it
    trusted_folder folder;

    explicit trusted_place(const std::string& full) : folder(folder_of(full, leaf)) {}
    explicit operator bool() const { return folder && !leaf.empty(); }

private:
    static std::string folder_of(const std::string& full, std::string& leaf) {
        std::string folder;
        if (!split_file_path(full, folder, leaf)) leaf.clear();
        return folder.empty() ? std::string("/") : folder;
    }
};

} // namespace

posix_dir::posix_dir(std::string path) : path_(std::move(path)) {}

std::string posix_dir::join(const std::string& directory, const std::string& name) {
    std::string result;
    size_t i = 0;
    if (!name.empty() && name[0] == '/') {
        result = "/";
        i = 1;
    } else {
        result = directory;
    }
    while (i <= name.size()) {
        size_t end = name.find('/', i);
        if (end == std::string::npos) end = name.size();
        std::string component = name.substr(i, end - i);
        i = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            size_t cut = result.rfind('/');
            if (cut == std::string::npos || cut == 0) result = "/";
            else result.resize(cut);
            continue;
        }
        if (result != "/") result += '/';
        result += component;
    }
    return result;
}

std::optional<std::string> posix_dir::joined(const char16_t* name) const {
    if (!name) return std::nullopt;
    auto narrow = to_codepage_or_throw(name);
    if (!narrow) return std::nullopt;
    return join(path_, narrow.get());
}

std::optional<std::string> posix_dir::joined(i_dir::iterator* it) const {
    auto* entry = dynamic_cast<stat_iterator*>(it);
    if (!entry || entry->error) return std::nullopt;
    const char* narrow = entry->narrow_name();
    if (!narrow) return std::nullopt;
    return join(path_, narrow);
}

posix_file* posix_dir::open_path(const std::optional<std::string>& path, int flags, int32_t failure) {
    if (!path) {
        error = failure;
        return nullptr;
    }
    // Every open is reached by the trusted rule: no link or folder of another user's on the way,
    // and in a folder others may make names in, nothing of hers and no second name of root's file
    // at the name (what is read there, an algorithm file say, decides what root does). A reading
    // open never waits: a FIFO (perhaps put where a file was listed a moment before) would hold it
    // until some writer came, so it is not kept.
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    int fd = writing ? open_trusted_file(*path, flags, 0644)
                     : trusted_object(*path).open(flags | O_NONBLOCK | O_LARGEFILE);
    if (!writing && fd >= 0 && keep_open_file_if(fd, [](const struct stat& status, int& error) {
            error = ENXIO;
            return S_ISFIFO(status.st_mode) ? "it is a FIFO" : nullptr;
        }))
        fd = -1;
    if (fd < 0) {
        // A name that cannot be made on a full medium is told apart: the user can make room.
        const bool full = (flags & O_CREAT) && (errno == ENOSPC || errno == EDQUOT);
        error = full ? FO_NO_SPACE : failure;
        return nullptr;
    }
    auto* file = new_or_null<posix_file>(fd);
    if (!file) {
        ::close(fd);
        error = FO_MEMORY;
        return nullptr;
    }
    error = FO_OK;
    return file;
}

posix_file* posix_dir::open_named(const char16_t* name, int flags, int32_t failure) {
    return memory_guard(*this, static_cast<posix_file*>(nullptr), [&]() -> posix_file* {
        auto path = joined(name);
        if (!path) {
            error = FO_MEMORY;
            return nullptr;
        }
        return open_path(path, flags, failure);
    });
}

posix_file* posix_dir::open_entry(i_dir::iterator* it, int flags) {
    return memory_guard(*this, static_cast<posix_file*>(nullptr),
                        [&] { return open_path(joined(it), flags, FO_NOT_FOUND); });
}

si_file* posix_dir::open_file(const char16_t* name) {
    return open_named(name, O_RDONLY, FO_NOT_FOUND);
}

si_file* posix_dir::open_file(i_dir::iterator* it) {
    return open_entry(it, O_RDONLY);
}

ro_file* posix_dir::open_file_w(const char16_t* name) {
    return open_named(name, O_WRONLY, FO_NOT_FOUND);
}

ro_file* posix_dir::open_file_w(i_dir::iterator* it) {
    return open_entry(it, O_WRONLY);
}

rio_file* posix_dir::open_file_rw(const char16_t* name) {
    return open_named(name, O_RDWR, FO_NOT_FOUND);
}

rio_file* posix_dir::open_file_rw(i_dir::iterator* it) {
    return open_entry(it, O_RDWR);
}

ro_file* posix_dir::create_file(const char16_t* name) {
    return open_named(name, O_WRONLY | O_CREAT | O_TRUNC, FO_CREATE);
}

ro_file* posix_dir::create_new_file(const char16_t* name) {
    // O_EXCL also refuses a symbolic link, dangling or not, instead of following it.
    return open_named(name, O_WRONLY | O_CREAT | O_EXCL, FO_CREATE);
}

si_dir* posix_dir::new_dir(const std::optional<std::string>& path, int32_t failure) {
    if (!path) {
        error = failure;
        return nullptr;
    }
    auto* dir = new_or_null<posix_dir>(*path);
    error = dir ? FO_OK : FO_MEMORY;
    return dir;
}

si_dir* posix_dir::open_dir(const char16_t* name) {
    return memory_guard(*this, static_cast<si_dir*>(nullptr), [&] { return new_dir(joined(name), FO_MEMORY); });
}

si_dir* posix_dir::open_dir(i_dir::iterator* it) {
    return memory_guard(*this, static_cast<si_dir*>(nullptr), [&] { return new_dir(joined(it), FO_NOT_FOUND); });
}

si_dir* posix_dir::open_parent(const char16_t*& path) {
    const char16_t* slash = nullptr;
    for (const char16_t* p = path; *p; ++p)
        if (*p == u'/') slash = p;
    if (!slash) return open_dir(u".");
    si_dir* d = memory_guard(*this, static_cast<si_dir*>(nullptr), [&] {
        std::u16string head(path, slash + 1);
        return open_dir(head.c_str());
    });
    if (d) path = slash + 1;
    return d;
}

o_dir* posix_dir::openWritable() {
    return memory_guard(*this, static_cast<o_dir*>(nullptr), [&]() -> o_dir* {
        if (!can_make_entries(path_)) {
            error = FO_NOT_WRITABLE;
            return nullptr;
        }
        auto* dir = new_or_null<posix_dir>(path_);
        error = dir ? FO_OK : FO_MEMORY;
        return dir;
    });
}

i_dir::iterator* posix_dir::iterate() {
    DIR* stream = ::opendir(path_.c_str());
    if (!stream) {
        error = FO_NOT_FOUND;
        return nullptr;
    }
    // The listing owns the stream only once it exists.
    auto* it = new_or_null<iterator>(path_, stream);
    if (!it) {
        ::closedir(stream);
        error = FO_MEMORY;
        return nullptr;
    }
    error = FO_OK;
    return it;
}

i_dir::iterator* posix_dir::found(const std::string& full_path) {
    auto* it = new_or_null<self_iterator>(full_path);
    if (!it) {
        error = FO_MEMORY;
        return nullptr;
    }
    error = it->error;
    if (error) {
        delete it;
        return nullptr;
    }
    return it;
}

i_dir::iterator* posix_dir::find(const char16_t* name) {
    if (!name || !*name) {
        error = FO_NOT_FOUND;
        return nullptr;
    }
    return memory_guard(*this, static_cast<i_dir::iterator*>(nullptr), [&]() -> i_dir::iterator* {
        auto path = joined(name);
        if (!path) {
            error = FO_NOT_FOUND;
            return nullptr;
        }
        return found(*path);
    });
}

i_dir::iterator* posix_dir::find(const i_dir::identifier* id) {
    auto* binary = dynamic_cast<const binary_identifier*>(id);
    if (!binary || !binary->bytes()) {
        error = FO_NOT_FOUND;
        return nullptr;
    }
    return memory_guard(*this, static_cast<i_dir::iterator*>(nullptr), [&] {
        // The bytes are a name with its terminating zero; anything after a zero is not part of it.
        std::string name(reinterpret_cast<const char*>(binary->bytes()),
                         strnlen(reinterpret_cast<const char*>(binary->bytes()), binary->length()));
        return found(path_ == "/" ? "/" + name : path_ + "/" + name);
    });
}

i_dir::iterator* posix_dir::self() {
    return memory_guard(*this, static_cast<i_dir::iterator*>(nullptr), [&] { return found(path_); });
}

const char16_t* posix_dir::display_name() {
    return memory_guard(*this, static_cast<const char16_t*>(nullptr), [&]() -> const char16_t* {
        if (!display_made_) {
            std::string shown = path_ == "/" ? path_ : path_ + "/";
            auto wide = from_codepage_owned(shown.c_str());
            if (!wide) return nullptr;
            display_ = wide.get();
            display_made_ = true;
        }
        return display_.c_str();
    });
}

int posix_dir::relation(i_dir* other) {
    if (!other) return 2;
    if (other == this) return 0;
    auto* b = dynamic_cast<posix_dir*>(other);
    if (!b) return 2;
    const std::string& a = path_;
    const std::string& p = b->path_;
    if (p.size() < a.size()) return 2;
    if (p.size() > a.size() && a != "/" && p[a.size()] != '/') return 2;
    if (p.compare(0, a.size(), a) != 0) return 2;
    return p.size() == a.size() ? 0 : 1;
}

int posix_dir::compare(const i_dir::identifier* a, const i_dir::identifier* b) {
    auto text = [](const i_dir::identifier* id) -> std::string {
        auto* binary = dynamic_cast<const binary_identifier*>(id);
        if (!binary || !binary->bytes()) return {};
        auto p = reinterpret_cast<const char*>(binary->bytes());
        return std::string(p, strnlen(p, binary->length()));
    };
    return std::strcmp(text(a).c_str(), text(b).c_str());
}

void posix_dir::volume_space(uint64_t& total, uint64_t& free, uint64_t& available) {
    struct statfs fs {};
    if (::statfs(path_.c_str(), &fs) != 0) {
        total = free = available = 0;
        error = FO_READ;
        return;
    }
    uint64_t block = uint64_t(fs.f_bsize);
    total = uint64_t(fs.f_blocks) * block;
    free = uint64_t(fs.f_bfree) * block;
    available = uint64_t(fs.f_bavail) * block;
    error = FO_OK;
}

namespace {

// One change of the entry a path names, made in its trusted place; the failure code is the
// operation's own.
template <typename Path, typename Call>
bool change(posix_dir& dir, Path path, int32_t failure, Call call) {
    return memory_guard(dir, false, [&] {
        std::optional<std::string> full = path();
        if (!full) {
            dir.error = failure;
            return false;
        }
        const trusted_place place(*full);
        if (!place || call(place) != 0) {
            dir.error = failure;
            return false;
        }
        dir.error = FO_OK;
        return true;
    });
}

} // namespace

bool posix_dir::remove_file(const char16_t* name) {
    return change(*this, [&] { return joined(name); }, FO_DELETE,
                  [](const trusted_place& p) { return ::unlinkat(p.folder.fd(), p.leaf.c_str(), 0); });
}

bool posix_dir::rename(const char16_t* old_name, const char16_t* new_name) {
    std::optional<std::string> to;
    return change(
        *this,
        [&] {
            to = joined(new_name);
            return joined(old_name);
        },
        FO_RENAME, [&](const trusted_place& from) {
            if (!to) return -1;
            const trusted_place target(*to);
            return target ? ::renameat(from.folder.fd(), from.leaf.c_str(), target.folder.fd(), target.leaf.c_str())
                          : -1;
        });
}

bool posix_dir::rename_new(const char16_t* old_name, const char16_t* new_name) {
    std::optional<std::string> to;
    return change(
        *this,
        [&] {
            to = joined(new_name);
            return joined(old_name);
        },
        FO_RENAME, [&](const trusted_place& from) {
            if (!to) return -1;
            const trusted_place target(*to);
            return target ? rename_no_replace(from.folder.fd(), from.leaf.c_str(), target.folder.fd(), target.leaf.c_str())
                          : -1;
        });
}

bool posix_dir::make_dir(const char16_t* name) {
    return change(*this, [&] { return joined(name); }, FO_CREATE,
                  [](const trusted_place& p) { return ::mkdirat(p.folder.fd(), p.leaf.c_str(), 0755); });
}

bool posix_dir::remove_dir(const char16_t* name) {
    return change(*this, [&] { return joined(name); }, FO_DELETE,
                  [](const trusted_place& p) { return ::unlinkat(p.folder.fd(), p.leaf.c_str(), AT_REMOVEDIR); });
}

// --- iterators ---

void posix_dir::stat_iterator::read_status(const std::string& full_path) {
    if (::lstat(full_path.c_str(), &status_) != 0) {
        error = FO_READ;
        status_read_ = false;
        status_failed_ = true;
        return;
    }
    error = FO_OK;
    status_read_ = true;
    status_failed_ = false;
    if (S_ISLNK(status_.st_mode)) {
        link_path_ = full_path;
        link_resolved_ = false;
    }
}

void posix_dir::stat_iterator::moved() {
    name_.reset();
    status_read_ = false;
    status_failed_ = false;
    link_resolved_ = false;
    link_path_.clear();
}

bool posix_dir::stat_iterator::refreshed() {
    refresh();
    return error == FO_OK;
}

bool posix_dir::stat_iterator::entry_lost() const {
    return error && !status_failed_;
}

i_dir::identifier* posix_dir::stat_iterator::identifier() {
    if (entry_lost()) return nullptr;
    const char* narrow = narrow_name();
    if (!narrow) return nullptr;
    auto* id = new_or_null<binary_identifier>(narrow, std::strlen(narrow) + 1);
    if (!id) error = FO_MEMORY;
    return id;
}

const char16_t* posix_dir::stat_iterator::name() {
    if (entry_lost()) return nullptr;
    return memory_guard(*this, static_cast<const char16_t*>(nullptr), [&]() -> const char16_t* {
        if (!name_) {
            const char* narrow = narrow_name();
            if (!narrow) return nullptr;
            auto wide = from_codepage_owned(narrow);
            if (!wide) return nullptr;
            name_ = std::u16string(wide.get());
        }
        return name_->c_str();
    });
}

uint64_t posix_dir::stat_iterator::size() {
    return refreshed() ? uint64_t(status_.st_size) : 0;
}

uint64_t posix_dir::stat_iterator::allocated_size() {
    return refreshed() ? uint64_t(status_.st_blocks) * 512 : 0;
}

namespace {
int32_t kind_of_mode(mode_t mode) {
    if (S_ISFIFO(mode)) return KIND_FIFO;
    if (S_ISCHR(mode)) return KIND_CHAR_DEVICE;
    if (S_ISDIR(mode)) return KIND_DIRECTORY;
    if (S_ISBLK(mode)) return KIND_BLOCK_DEVICE;
    if (S_ISLNK(mode)) return KIND_SYMLINK;
    if (S_ISSOCK(mode)) return KIND_SOCKET;
    return KIND_FILE;
}
} // namespace

int32_t posix_dir::stat_iterator::kind() {
    return refreshed() ? kind_of_mode(status_.st_mode) : KIND_FILE;
}

int64_t posix_dir::stat_iterator::modification_time() {
    return refreshed() ? int64_t(status_.st_mtime) * 1000 : 0;
}

int64_t posix_dir::stat_iterator::change_time() {
    return refreshed() ? int64_t(status_.st_ctime) * 1000 : 0;
}

int64_t posix_dir::stat_iterator::access_time() {
    return refreshed() ? int64_t(status_.st_atime) * 1000 : 0;
}

int32_t posix_dir::stat_iterator::mode() {
    return refreshed() ? int32_t(status_.st_mode) : -1;
}

bool posix_dir::stat_iterator::hidden() {
    if (entry_lost()) return true;
    const char* narrow = narrow_name();
    return !narrow || narrow[0] == '.';
}

int32_t posix_dir::stat_iterator::uid() {
    return refreshed() ? int32_t(status_.st_uid) : -1;
}

int32_t posix_dir::stat_iterator::gid() {
    return refreshed() ? int32_t(status_.st_gid) : -1;
}

uint32_t posix_dir::stat_iterator::link_count() {
    return refreshed() ? uint32_t(status_.st_nlink) : 1;
}

bool posix_dir::stat_iterator::resolve_link(i_dir*& directory, i_dir::identifier*& id) {
    if (!refreshed() || !S_ISLNK(status_.st_mode)) return false;
    return memory_guard(*this, false, [&] { return follow_link(directory, id); });
}

bool posix_dir::stat_iterator::follow_link(i_dir*& directory, i_dir::identifier*& id) {
    std::string dir_part, last;
    split_path(link_path_, dir_part, last);
    if (!link_resolved_) {
        link_resolved_ = true;
        // Follow the chain to its end, a relative target taken from the directory of the link
        // that names it; a loop stops after a bounded number of steps.
        for (int step = 0; step < 128; ++step) {
            char target[4096];
            ssize_t n = ::readlink(link_path_.c_str(), target, sizeof target - 1);
            if (n <= 0) break;
            target[n] = 0;
            link_path_ = posix_dir::join(dir_part, target);
            split_path(link_path_, dir_part, last);
        }
    }
    std::unique_ptr<posix_dir> made_directory(new_or_null<posix_dir>(dir_part));
    std::unique_ptr<binary_identifier> made_id(new_or_null<binary_identifier>(last.c_str(), last.size() + 1));
    if (!made_directory || !made_id) {
        error = FO_MEMORY;
        return false;
    }
    directory = made_directory.release();
    id = made_id.release();
    return true;
}

posix_dir::iterator::iterator(const std::string& directory, DIR* stream)
    : prefix_(directory == "/" ? directory : directory + "/"), stream_(stream) {
    next();
}

posix_dir::iterator::~iterator() {
    if (stream_) ::closedir(stream_);
}

void posix_dir::iterator::next() {
    // Only the end of the stream, or a stream that failed, stops the listing. An entry whose status
    // could not be read (removed since, not accessible) leaves its error on that entry alone.
    if (ended_) return;
    moved();
    error = FO_OK;
    for (;;) {
        errno = 0;
        entry_ = ::readdir(stream_);
        if (!entry_) {
            // readdir gives null both at the end and on failure; only errno tells them apart.
            error = errno != 0 ? FO_READ : FO_SHORT;
            ended_ = true;
            return;
        }
        if (std::strcmp(entry_->d_name, ".") != 0 && std::strcmp(entry_->d_name, "..") != 0) return;
    }
}

int32_t posix_dir::iterator::kind() {
    // The listing's own entry type spares a status read while it is known.
    // It stays known when the status cannot be read.
    if (entry_ && !status_read_) {
        switch (entry_->d_type) {
        case DT_FIFO: return KIND_FIFO;
        case DT_CHR: return KIND_CHAR_DEVICE;
        case DT_DIR: return KIND_DIRECTORY;
        case DT_BLK: return KIND_BLOCK_DEVICE;
        case DT_REG: return KIND_FILE;
        case DT_LNK: return KIND_SYMLINK;
        case DT_SOCK: return KIND_SOCKET;
        default: break;
        }
    }
    return stat_iterator::kind();
}

const char* posix_dir::iterator::narrow_name() {
    return entry_ ? entry_->d_name : nullptr;
}

void posix_dir::iterator::refresh() {
    if (!entry_) {
        error = FO_READ;
        status_read_ = false;
        return;
    }
    read_status(prefix_ + entry_->d_name);
}

posix_dir::self_iterator::self_iterator(const std::string& full_path) {
    size_t slash = full_path.rfind('/');
    name_bytes_ = slash == std::string::npos ? full_path : full_path.substr(slash + 1);
    if (name_bytes_.empty()) name_bytes_ = "/";
    read_status(full_path);
    stat_ok_ = status_read_;
}

void posix_dir::self_iterator::next() {
    error = FO_UNSUPPORTED;
}

void posix_dir::self_iterator::refresh() {
    if (!stat_ok_) error = FO_UNSUPPORTED;
}

posix_dir* posix_cwd() {
    // Made at start-up, before anything could exhaust memory; without it nothing can be opened.
    static posix_dir* cwd = [] {
        char buffer[4096];
        const char* path = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
        return new posix_dir(path);
    }();
    return cwd;
}
