/*
 * Turns Windows-style names into paths under "/mnt/", has the drive or share mounted where the
 * operation needs it, and passes the work to the wrapped directory, whose error it then takes
 * over. The paths have a fixed layout, "/mnt/C:/dir/" or "/mnt/net/WG/HOST/SHARE/", and the code
 * reads the kind of place from the character at index 5 and from the number of slashes. File
 * operations by name go through prepare_file, or rename_with for two names, so translation comes
 * before the mount and the mount before the wrapped call. Listings come back as iterators whose
 * class follows from the depth of the path. Drive and host records are looked up by letter or name
 * at each use and are not held by the directories.
 */
#include "files/mounter/mounter_dir.h"

#include <algorithm>
#include <cstring>

#include "files/byte_order.h"
#include "files/codepage.h"
#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_state.h"
#include "files/mounter/network_shares.h"
#include "files/mounter/secret_text.h"
#include "files/no_throw.h"
#include "files/posix_dir.h"

namespace {

// Five characters long, so index 5 of a tree path is the drive letter or the 'n' of "net". The
// literal offsets below (5, 8, 9, 10, 11) rest on the length of this text and the next and must
// change with them.
const std::u16string root_path = u"/mnt/";
// Nine characters long: the workgroup's name starts at index 9.
const std::u16string net_path = u"/mnt/net/";

// Only the first letter after "/mnt/" is tested. The size check keeps the root itself, which has
// no index 5, out of the comparison.
bool in_network(const std::u16string& path) {
    return path.size() > 5 && path[5] == u'n' && network_available();
}

// The check on from keeps the start iterator inside the text; a start at or past the end counts as
// no slashes.
size_t count_slashes(const std::u16string& path, size_t from) {
    return from >= path.size() ? 0 : size_t(std::count(path.begin() + from, path.end(), u'/'));
}

void replace_all(std::u16string& text, char16_t from, char16_t to) {
    std::replace(text.begin(), text.end(), from, to);
}

// The component of path that starts at from, up to the next '/' (or the end).
std::u16string component_at(const std::u16string& path, size_t from) {
    if (from >= path.size()) return {};
    size_t end = path.find(u'/', from);
    return path.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from);
}

// "/mnt/C:/dir/" gives "C:\dir\", and "/mnt/net/WG/HOST/SHARE/" gives "\\HOST\SHARE\": the
// workgroup does not appear in a Windows path. The root, "net" and a workgroup have no such name
// and give an empty text.
std::u16string location_of(const std::u16string& own) {
    if (own.compare(0, root_path.size(), root_path) != 0) return {};
    std::u16string rest = own.substr(root_path.size());
    if (rest.empty()) return {};
    if (rest[0] == u'n' && network_available()) {
        // Index 4 is just behind "net/", so w is the slash that ends the workgroup. With nothing
        // after it the path is the workgroup itself.
        size_t w = rest.find(u'/', 4);
        if (w == std::u16string::npos || w + 1 >= rest.size()) return {};
        // Keeps one character before the slash and overwrites it, which makes the two leading
        // separators: "net/WG/HOST/" has w = 6, is cut to "G/HOST/" and becomes "//HOST/".
        rest = rest.substr(w - 1);
        rest[0] = u'/';
    }
    replace_all(rest, u'/', u'\\');
    return rest;
}

// The wrapped directory's path as the tree names it: its place on the machine may lie under
// WIPER_SYSROOT.
std::u16string own_path_of(rio_dir* wrapped) {
    // A missing directory or display name gives an empty path, which later fails the length checks
    // instead of being read.
    const char16_t* shown = wrapped ? wrapped->display_name() : nullptr;
    return shown ? tree_path(shown) : std::u16string();
}

// Only a to z change; letters outside ASCII stay as they are.
std::u16string upper_ascii(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return text;
}

// The label of an NTFS volume: 32 UTF-16 units, up to the last one that is not zero.
std::u16string ntfs_label(const uint8_t* bytes) {
    std::u16string label;
    for (size_t i = 0; i < 32; ++i) label.push_back(char16_t(get_le16(bytes + 2 * i)));
    while (!label.empty() && label.back() == 0) label.pop_back();
    // Zeros inside the label become spaces, because copy_label hands out zero-terminated text that
    // would otherwise end early.
    std::replace(label.begin(), label.end(), char16_t(0), u' ');
    return label;
}

// The label of a FAT volume: 11 bytes in the DOS code page, trailing spaces dropped.
std::u16string fat_label(const uint8_t* bytes) {
    std::string name = codepage_number() ? "cp" + std::to_string(codepage_number()) : "ascii";
    codepage_converter converter(name.c_str());
    char text[12];
    // A zero byte becomes a space before the conversion, since the converter is given
    // zero-terminated text and would stop there. The spaces this adds at the end are trimmed
    // below.
    for (int i = 0; i < 11; ++i) text[i] = bytes[i] ? char(bytes[i]) : ' ';
    text[11] = 0;
    auto wide = converter.from_bytes(text);
    std::u16string label = wide ? std::u16string(wide.get()) : std::u16string();
    std::replace(label.begin(), label.end(), char16_t(0), u' ');
    while (!label.empty() && label.back() == u' ') label.pop_back();
    return label;
}

// capacity counts the terminating zero too: a label of 11 units in a buffer of 8 is cut to 7 and a
// zero. With capacity 0 nothing is written, and the subtraction below cannot wrap around.
void copy_label(const std::u16string& label, char16_t* buffer, uint32_t capacity) {
    if (capacity == 0) return;
    size_t n = std::min<size_t>(label.size(), capacity - 1);
    std::copy(label.begin(), label.begin() + n, buffer);
    buffer[n] = 0;
}

} // namespace

// ---- the path translation ----

bool translate_path(mounter_dir* dir, std::u16string& out, const char16_t* name) {
    std::u16string combined;
    if (!normalize_windows_path(dir, combined, name)) return false;
    // An empty normalized name stands for the root of the tree.
    if (combined.empty()) {
        out = root_path;
        return true;
    }
    scan_drives();
    // A drive path keeps its letter and colon: "C:\dir\" becomes "/mnt/C:/dir/". A letter that
    // find_drive does not know is refused here, before any mount is tried.
    if (combined.size() >= 2 && combined[1] == u':') {
        if (!find_drive(char(combined[0] & 0xFF))) return false;
        replace_all(combined, u'\\', u'/');
        out = root_path + combined;
        return true;
    }
    if (combined.size() < 3 || combined[0] != u'\\' || combined[1] != u'\\') return false;
    if (!network_available() || !setup_network()) return false;
    // e is the separator that ends the host name, 6 in "\\HOST\SHARE\". The search starts behind
    // the two leading ones, so e == 2 means an empty host name.
    size_t e = combined.find(u'\\', 2);
    if (e == std::u16string::npos || e == 2) return false;
    const std::u16string& own_location = dir->location();
    const std::u16string& own = dir->own_path();
    // A location that starts with a backslash is a network one; a drive's starts with its letter.
    const bool own_network = own_location.size() > 1 && own_location[0] == u'\\';
    const std::u16string own_workgroup = own_network ? component_at(own, net_path.size()) : std::u16string();
    // The name lies on the host this directory is on, so the workgroup is taken from the own path
    // and no host has to be located. The comparison includes the separator at e; without it
    // "\\HOST" would also match the start of "\\HOST2\".
    if (own_network && own_location.compare(0, e + 1, combined, 0, e + 1) == 0) {
        // Dropping one of the two leading separators leaves the one that divides workgroup and
        // host: "\HOST\SHARE\" is appended to "/mnt/net/WG".
        std::u16string rest = combined.substr(1);
        replace_all(rest, u'\\', u'/');
        out = u"/mnt/net/" + own_workgroup + rest;
        return true;
    }
    auto host_name = to_codepage_owned(upper_ascii(combined.substr(2, e - 2)).c_str());
    if (!host_name) return false;
    std::optional<std::string> workgroup;
    // From inside the network the own workgroup goes along with the host name; from a drive or the
    // root there is none, and locate_host gets null.
    if (own_network) {
        auto w = to_codepage_owned(own_workgroup.c_str());
        if (!w) return false;
        workgroup = std::string(w.get());
    }
    host_record* host = locate_host(host_name.get(), workgroup ? &*workgroup : nullptr);
    if (!host) return false;
    // The path is built from the names in the host record, not from the spelling given, so it
    // carries the record's workgroup too.
    auto wg = from_codepage_owned(host->workgroup.c_str());
    auto hn = from_codepage_owned(host->name.c_str());
    if (!wg || !hn) return false;
    std::u16string rest = combined.substr(e);
    replace_all(rest, u'\\', u'/');
    out = u"/mnt/net/" + std::u16string(wg.get()) + u"/" + std::u16string(hn.get()) + rest;
    return true;
}

// Works on a local path, so out changes only on success.
bool translate_name(mounter_dir* dir, std::u16string& out, const char16_t* name) {
    std::u16string path;
    if (!translate_path(dir, path, name)) return false;
    // A bare drive is "/mnt/C:/", 8 characters, and "/mnt/net/" has 9; the shortest name inside a
    // drive, "/mnt/C:/a/", has 10.
    if (path.size() <= 9) return false;
    // "WG/HOST/SHARE/" from index 9 has three slashes and names the share itself; something inside
    // the share has at least four.
    if (path[5] == u'n' && count_slashes(path, 9) <= 3) return false;
    path.pop_back();
    out = path;
    return true;
}

namespace {

// refused is a name that leads nowhere in the tree, for which each caller picks its own error;
// reserved is a device name.
enum class translation { done, refused, reserved };

// A reserved device name ends the translation with FO_CREATE instead of an exception.
template <typename Translate>
translation translated(Translate&& translate, mounter_dir* dir, std::u16string& out, const char16_t* name) {
    // Only file_error is caught; any other exception, such as one for memory, goes on to the
    // caller.
    try {
        return translate(dir, out, name) ? translation::done : translation::refused;
    } catch (const file_error&) {
        return translation::reserved;
    }
}

} // namespace

// ---- the directory ----

mounter_dir* mounter_dir::wrap(rio_dir* wrapped) {
    mounter_dir* dir = new_or_null<mounter_dir>(wrapped);
    // The destructor does not run for an object that was never made, so the wrapped directory is
    // deleted here. Callers must not delete it after a null answer.
    if (!dir) delete wrapped;
    return dir;
}

mounter_dir::mounter_dir(rio_dir* wrapped) : wrapped_(wrapped), own_path_(own_path_of(wrapped)) {
    // Derived from own_path_, so it is set once that member is initialized.
    location_ = location_of(own_path_);
}

mounter_dir::~mounter_dir() {
    delete wrapped_;
}

// Called after a wrapped operation, successful or not, so error reflects the latest one. Clearing
// the wrapped error keeps an old failure from being reported again by a later call.
void mounter_dir::take_error() {
    error = wrapped_->error;
    wrapped_->error = FO_OK;
}

bool mounter_dir::mount(const std::u16string& path, bool for_write) {
    error = mount_for_path(path.c_str(), for_write);
    return error == FO_OK;
}

// failure is the error for a refused name, so that opening, creating and deleting each report
// their own; a reserved name gives FO_CREATE in every case. Nothing is mounted unless the
// translation succeeded.
bool mounter_dir::prepare_file(const char16_t* name, bool for_write, int32_t failure, std::u16string& path) {
    switch (translated(translate_name, this, path, name)) {
    case translation::refused: error = failure; return false;
    case translation::reserved: error = FO_CREATE; return false;
    case translation::done: break;
    }
    return mount(path, for_write);
}

si_file* mounter_dir::open_file(const char16_t* name) {
    return memory_guard(*this, static_cast<si_file*>(nullptr), [&]() -> si_file* {
        std::u16string path;
        if (!prepare_file(name, false, FO_NOT_FOUND, path)) return nullptr;
        // path is the tree's; the wrapped directory needs the place on the machine, which
        // machine_path gives.
        si_file* f = wrapped_->open_file(machine_path(path).c_str());
        take_error();
        return f;
    });
}

template <typename Result, typename Call>
Result mounter_dir::on_iterator(i_dir::iterator* it, bool for_write, Call&& call) {
    // The wrapped directory is handed its own iterator, so only one made by this class can be
    // unwrapped. Null, another class or an iterator already in error ends with FO_NOT_FOUND.
    auto* own = dynamic_cast<mounter_dir::iterator*>(it);
    if (!own || own->error != FO_OK) {
        error = FO_NOT_FOUND;
        return Result{};
    }
    // The entry lies in this directory, so its own path says what to mount.
    if (!mount(own_path_, for_write)) return Result{};
    Result r = call(own->wrapped());
    take_error();
    return r;
}

si_file* mounter_dir::open_file(i_dir::iterator* it) {
    return on_iterator<si_file*>(it, false, [&](i_dir::iterator* inner) { return wrapped_->open_file(inner); });
}

ro_file* mounter_dir::open_file_w(i_dir::iterator* it) {
    return on_iterator<ro_file*>(it, true, [&](i_dir::iterator* inner) { return wrapped_->open_file_w(inner); });
}

rio_file* mounter_dir::open_file_rw(i_dir::iterator* it) {
    return on_iterator<rio_file*>(it, true, [&](i_dir::iterator* inner) { return wrapped_->open_file_rw(inner); });
}

namespace {

// A directory the wrapped one opened, wrapped in turn.
si_dir* wrapped_result(mounter_dir& self, si_dir* opened) {
    if (!opened) return nullptr;
    // A mounter_dir can only hold a rio_dir; any other directory is deleted and reported as
    // FO_UNSUPPORTED.
    auto* local = dynamic_cast<rio_dir*>(opened);
    if (!local) {
        delete opened;
        self.error = FO_UNSUPPORTED;
        return nullptr;
    }
    // wrap deletes local itself when it fails, so only the error is left to set.
    mounter_dir* d = mounter_dir::wrap(local);
    self.error = d ? FO_OK : FO_MEMORY;
    return d;
}

} // namespace

si_dir* mounter_dir::open_dir(const char16_t* name) {
    return memory_guard(*this, static_cast<si_dir*>(nullptr), [&]() -> si_dir* {
        if (!name) return nullptr;
        std::u16string path;
        std::u16string given(name);
        // These two skip the translation and reach the wrapped directory as relative names. At the
        // root ".." is turned into ".", which keeps the caller from climbing out of "/mnt".
        if (given == u"." || given == u"..") {
            path = (given == u".." && own_path_ == root_path) ? u"." : given;
        } else {
            switch (translated(translate_path, this, path, name)) {
            case translation::refused: return nullptr;
            case translation::reserved: error = FO_CREATE; return nullptr;
            case translation::done: break;
            }
        }
        // No mount is asked for here; iterate on the new directory does that with its own path.
        si_dir* opened = wrapped_->open_dir(machine_path(path).c_str());
        if (!opened) {
            take_error();
            return nullptr;
        }
        return wrapped_result(*this, opened);
    });
}

si_dir* mounter_dir::open_dir(i_dir::iterator* it) {
    auto* own = dynamic_cast<mounter_dir::iterator*>(it);
    if (!own || own->error != FO_OK) {
        error = FO_NOT_FOUND;
        return nullptr;
    }
    si_dir* opened = wrapped_->open_dir(own->wrapped());
    if (!opened) {
        take_error();
        return nullptr;
    }
    return wrapped_result(*this, opened);
}

// Takes ownership of wrapped, also on failure. path is either the listed directory with its
// trailing '/' or, from self, one entry without it. Both have the same number of slashes for the
// same kind of entry: "/mnt/net/" lists workgroups and "/mnt/net/WG" is one, and each has one
// slash from index 5 on.
i_dir::iterator* mounter_dir::wrap_iterator(i_dir::iterator* wrapped, const std::u16string& path) {
    if (!wrapped) {
        take_error();
        return nullptr;
    }
    mounter_dir::iterator* it = nullptr;
    // No slash from index 5 on means the root's listing ("/mnt/") or one of its entries
    // ("/mnt/C:", "/mnt/net").
    if (path.find(u'/', 5) == std::u16string::npos) {
        it = new_or_null<drive_iterator>(wrapped);
    } else if (in_network(path)) {
        switch (count_slashes(path, 5)) {
        case 1: it = new_or_null<workgroup_iterator>(wrapped); break;
        case 2: it = new_or_null<host_iterator>(wrapped); break;
        case 3: it = new_or_null<share_iterator>(wrapped); break;
        default: it = new_or_null<iterator>(wrapped); break;
        }
    } else {
        it = new_or_null<iterator>(wrapped);
    }
    if (!it) {
        delete wrapped;
        error = FO_MEMORY;
        return nullptr;
    }
    error = FO_OK;
    return it;
}

i_dir::iterator* mounter_dir::iterate() {
    if (!mount(own_path_, false)) return nullptr;
    return wrap_iterator(wrapped_->iterate(), own_path_);
}

i_dir::iterator* mounter_dir::find(const char16_t* name) {
    return memory_guard(*this, static_cast<i_dir::iterator*>(nullptr), [&]() -> i_dir::iterator* {
        std::u16string path;
        if (!is_valid_windows_name(this, name) ||
            translated(translate_path, this, path, name) != translation::done || path.size() < 2) {
            error = FO_NOT_FOUND;
            return nullptr;
        }
        // The translated path ends with '/', which must go before the last component can be cut
        // out: "/mnt/C:/dir/a.txt/" gives "a.txt". Only that leaf is looked up, in this directory.
        path.pop_back();
        std::u16string leaf = path.substr(path.rfind(u'/') + 1);
        if (!mount(own_path_, false)) return nullptr;
        return wrap_iterator(wrapped_->find(leaf.c_str()), own_path_);
    });
}

i_dir::iterator* mounter_dir::find(const i_dir::identifier* id) {
    return wrap_iterator(wrapped_->find(id), own_path_);
}

i_dir::iterator* mounter_dir::self() {
    if (own_path_ == root_path) {
        auto* it = new_or_null<windows_dir::root_iterator>();
        error = it ? FO_OK : FO_MEMORY;
        return it;
    }
    // Without its slash the path stands for the entry itself: "/mnt/C:" gets a drive_iterator,
    // where "/mnt/C:/" would get the plain one used for a drive's contents.
    std::u16string path = own_path_.substr(0, own_path_.size() - 1);
    if (!mount(path, false)) return nullptr;
    return wrap_iterator(wrapped_->self(), path);
}

int mounter_dir::relation(i_dir* other) {
    // Only the wrapped directories can be compared with each other, so a directory of another
    // class gets a fixed answer.
    auto* o = dynamic_cast<mounter_dir*>(other);
    if (!o) return 2;
    return wrapped_->relation(o->wrapped_);
}

int mounter_dir::compare(const i_dir::identifier* a, const i_dir::identifier* b) {
    return wrapped_->compare(a, b);
}

int32_t mounter_dir::volume_kind() {
    if (own_path_.size() <= 5) return KIND_UNKNOWN_VOLUME;
    if (in_network(own_path_)) return KIND_NETWORK_VOLUME;
    return drive_kind(char(own_path_[5] & 0xFF));
}

void mounter_dir::volume_space(uint64_t& total, uint64_t& free, uint64_t& available) {
    total = free = available = 0;
    // The root is too short to have a volume, and in the network only a share or a place inside it
    // has one: "WG/HOST/SHARE/" has three slashes from index 9.
    if (own_path_.size() < 8 || (in_network(own_path_) && count_slashes(own_path_, 9) < 3)) {
        error = FO_NOT_FOUND;
        return;
    }
    if (!mount(own_path_, false)) return;
    wrapped_->volume_space(total, free, available);
    take_error();
}

void mounter_dir::volume_label(char16_t* buffer, uint32_t capacity) {
    // Set first, so that each early return below reports it with an empty label; only the paths
    // that copy a label set FO_OK.
    error = FO_UNSUPPORTED;
    if (capacity != 0) buffer[0] = 0;
    if (own_path_.size() < 8) return;
    if (in_network(own_path_)) {
        // "WG/HOST/" is depth 2, a host, and "WG/HOST/SHARE/" is depth 3, a share. Both show their
        // comment as label; folders inside a share have none.
        size_t depth = count_slashes(own_path_, 9);
        if (depth != 2 && depth != 3) return;
        std::u16string workgroup = component_at(own_path_, 9);
        // Each offset skips the names before it and one slash apiece: with "WG" and "HOST" the
        // host starts at 12 and the share at 11 + 2 + 4 = 17.
        std::u16string host_name = component_at(own_path_, 10 + workgroup.size());
        host_record* host = find_host(workgroup.c_str(), host_name.c_str());
        if (!host) return;
        if (depth == 2) {
            copy_label(host->comment, buffer, capacity);
        } else {
            std::u16string share_name = component_at(own_path_, 11 + workgroup.size() + host_name.size());
            share_record* share = find_share(*host, share_name.c_str());
            if (!share) return;
            copy_label(share->comment, buffer, capacity);
        }
        error = FO_OK;
        return;
    }
    // Exactly "/mnt/C:/": the label belongs to the top of a drive, not to the folders in it.
    if (own_path_.size() != 8) return;
    const drive_record* d = find_drive(char(own_path_[5] & 0xFF));
    if (!d || d->drive_kind != KIND_HD_PARTITION) return;
    if (d->fs_kind == 4) {
        copy_label(ntfs_label(d->label), buffer, capacity);
    } else if (d->fs_kind == 5 || d->fs_kind == 6) {
        copy_label(fat_label(d->label), buffer, capacity);
    } else {
        return;
    }
    error = FO_OK;
}

ro_file* mounter_dir::open_file_w(const char16_t* name) {
    return memory_guard(*this, static_cast<ro_file*>(nullptr), [&]() -> ro_file* {
        std::u16string path;
        if (!prepare_file(name, true, FO_NOT_FOUND, path)) return nullptr;
        ro_file* f = wrapped_->open_file_w(machine_path(path).c_str());
        take_error();
        return f;
    });
}

rio_file* mounter_dir::open_file_rw(const char16_t* name) {
    return memory_guard(*this, static_cast<rio_file*>(nullptr), [&]() -> rio_file* {
        std::u16string path;
        if (!prepare_file(name, true, FO_NOT_FOUND, path)) return nullptr;
        rio_file* f = wrapped_->open_file_rw(machine_path(path).c_str());
        take_error();
        return f;
    });
}

ro_file* mounter_dir::create_file(const char16_t* name) {
    return memory_guard(*this, static_cast<ro_file*>(nullptr), [&]() -> ro_file* {
        std::u16string path;
        // A name that cannot be translated is reported as FO_CREATE here, not as FO_NOT_FOUND.
        if (!prepare_file(name, true, FO_CREATE, path)) return nullptr;
        ro_file* f = wrapped_->create_file(machine_path(path).c_str());
        take_error();
        return f;
    });
}

ro_file* mounter_dir::create_new_file(const char16_t* name) {
    return memory_guard(*this, static_cast<ro_file*>(nullptr), [&]() -> ro_file* {
        std::u16string path;
        if (!prepare_file(name, true, FO_CREATE, path)) return nullptr;
        ro_file* f = wrapped_->create_new_file(machine_path(path).c_str());
        take_error();
        return f;
    });
}

// Shared by the operations that change one name: call receives the machine path once the drive or
// share is mounted for writing, and its answer is returned after the wrapped error has been taken
// over.
template <typename Call>
bool mounter_dir::change(const char16_t* name, int32_t failure, Call&& call) {
    return memory_guard(*this, false, [&]() -> bool {
        std::u16string path;
        if (!prepare_file(name, true, failure, path)) return false;
        bool done = call(machine_path(path).c_str());
        take_error();
        return done;
    });
}

bool mounter_dir::remove_file(const char16_t* name) {
    return change(name, FO_DELETE, [&](const char16_t* p) { return wrapped_->remove_file(p); });
}

bool mounter_dir::make_dir(const char16_t* name) {
    return change(name, FO_CREATE, [&](const char16_t* p) { return wrapped_->make_dir(p); });
}

bool mounter_dir::remove_dir(const char16_t* name) {
    return change(name, FO_DELETE, [&](const char16_t* p) { return wrapped_->remove_dir(p); });
}

bool mounter_dir::rename(const char16_t* old_name, const char16_t* new_name) {
    return rename_with(old_name, new_name, false);
}

bool mounter_dir::rename_new(const char16_t* old_name, const char16_t* new_name) {
    return rename_with(old_name, new_name, true);
}

bool mounter_dir::rename_with(const char16_t* old_name, const char16_t* new_name, bool only_new) {
    return memory_guard(*this, false, [&]() -> bool {
        std::u16string from, to;
        // Index 5 exists in both, because translate_name answers at least 9 characters. It is the
        // drive letter, so a rename from C: to D: ends with FO_RENAME, as does any name that fails
        // to translate, a reserved one included.
        if (translated(translate_name, this, from, old_name) != translation::done ||
            translated(translate_name, this, to, new_name) != translation::done || from[5] != to[5]) {
            error = FO_RENAME;
            return false;
        }
        if (!mount(from, true)) return false;
        const std::u16string source = machine_path(from), target = machine_path(to);
        bool done = only_new ? wrapped_->rename_new(source.c_str(), target.c_str())
                             : wrapped_->rename(source.c_str(), target.c_str());
        take_error();
        return done;
    });
}

void mounter_dir::control(const void* record) {
    if (!record) {
        fail(FO_UNSUPPORTED);
        return;
    }
    // record must hold at least these four bytes; the code decides how the rest is read.
    const uint32_t code = get_le32(static_cast<const uint8_t*>(record));
    if (code == MOUNTER_RELEASE) {
        // Other kinds of volume have nothing to release and still answer FO_OK. location_ starts
        // with the drive letter, as in "A:\".
        int32_t kind = volume_kind();
        if ((kind == KIND_FLOPPY || kind == KIND_REMOVABLE) && !location_.empty())
            unmount_drive(char(location_[0] & 0xFF));
        error = FO_OK;
        return;
    }
    if (code != MOUNTER_SET_PASSWORD) {
        fail(FO_UNSUPPORTED);
        return;
    }
    auto* command = static_cast<const mounter_password_command*>(record);
    host_record* host = nullptr;
    if (in_network(own_path_) && own_path_.size() >= 10) {
        std::u16string workgroup = component_at(own_path_, 9);
        size_t host_at = 10 + workgroup.size();
        std::u16string host_name = component_at(own_path_, host_at);
        // The host's name must be followed by a slash within the path. In "/mnt/net/WG/" host_at
        // is 12, the length of the path, so no host is looked up; "/mnt/net/WG/HOST/" gives 16
        // against 17. A share or folder further down finds its host the same way.
        if (host_at + host_name.size() < own_path_.size()) host = find_host(workgroup.c_str(), host_name.c_str());
    }
    if (!host) {
        error = FO_UNSUPPORTED;
        return;
    }
    auto user = to_codepage_owned(command->user_name ? command->user_name : u"");
    // A null or unconvertible user name is stored as an empty one, replacing what the record held.
    host->user_name = user ? user.get() : "";
    // Kept as a plain buffer so that it can be cleared before it is freed. The order matters:
    // store it in the record, clear it while strlen still finds its end, then delete it.
    char* password = to_codepage(command->password ? command->password : u"");
    host->password.assign(password ? password : "");
    if (password) clear_memory(password, std::strlen(password));
    delete[] password;
    error = FO_OK;
}

mounter_dir* mounter_root() {
    static mounter_dir* root = mounter_dir::wrap(new posix_dir(mount_root_path()));
    return root;
}

// ---- the iterators ----

mounter_dir::iterator::iterator(i_dir::iterator* wrapped) : wrapped_(wrapped) {
    // A listing that starts in error shows it at once, and the queries then never reach the
    // wrapped iterator. wrapped must not be null; wrap_iterator checks that.
    error = wrapped->error;
}

mounter_dir::iterator::~iterator() {
    delete wrapped_;
}

template <typename Result, typename Call>
Result mounter_dir::iterator::forward(Result none, Call&& call) {
    // Once an error is set it stays: later queries answer none and leave the wrapped iterator
    // alone.
    if (error != FO_OK) return none;
    Result r = call();
    error = wrapped_->error;
    return r;
}

void mounter_dir::iterator::next() {
    if (error != FO_OK) return;
    wrapped_->next();
    error = wrapped_->error;
}

// Defines one query that goes through forward; none is its answer once an error is set.
#define MOUNTER_FORWARD(type, query, none)                                                                  \
    type mounter_dir::iterator::query() { return forward<type>(none, [&] { return wrapped_->query(); }); }

MOUNTER_FORWARD(i_dir::identifier*, identifier, nullptr)
MOUNTER_FORWARD(const char16_t*, name, nullptr)
MOUNTER_FORWARD(const char16_t*, display_name, nullptr)
MOUNTER_FORWARD(uint64_t, size, 0)
MOUNTER_FORWARD(uint64_t, allocated_size, 0)
MOUNTER_FORWARD(int32_t, kind, 0)
MOUNTER_FORWARD(int64_t, modification_time, 0)
MOUNTER_FORWARD(int64_t, change_time, 0)
MOUNTER_FORWARD(int64_t, access_time, 0)
MOUNTER_FORWARD(int32_t, mode, 0)
MOUNTER_FORWARD(bool, hidden, false)
MOUNTER_FORWARD(int32_t, uid, 0)
MOUNTER_FORWARD(int32_t, gid, 0)
MOUNTER_FORWARD(bool, hasChildren, false)
MOUNTER_FORWARD(uint32_t, link_count, 0)

#undef MOUNTER_FORWARD

int32_t mounter_dir::drive_iterator::kind() {
    // name goes through forward, so after an error it is null and the kind is unknown. A leading
    // 'n' is the "net" entry only while the network is available; otherwise it is looked up like a
    // drive letter.
    const char16_t* n = name();
    if (!n || !n[0]) return KIND_UNKNOWN_VOLUME;
    if (n[0] == u'n' && network_available()) return KIND_NETWORK_ROOT;
    return drive_kind(char(n[0] & 0xFF));
}
